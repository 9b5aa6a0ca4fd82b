// Contexts of the UCI wrapper: every libuci context it opens starts from the
// same directories (libuci's own defaults unless a test points them at
// temp dirs), and its reports share one form.
#pragma once
#include "core/internal.hpp"

#include <cstdio>
#include <string>

struct uci_context;
struct uci_ptr;

namespace zelt::uci {

// Directories for contexts opened from now on; empty texts restore libuci's
// defaults. For tests, which must not touch /etc/config.
void set_context_dirs(const std::string &confdir, const std::string &savedir);

// A new libuci context with those directories, or nullptr.
uci_context *open_context();

// The commit step for one package tuple in c: look up, commit (merging the
// saved changes), drop the package. 0 or libuci's code; reports on stderr.
int commit_step(uci_context *c, const char *tuple);

} // namespace zelt::uci

// "function(line): " reports of the wrapper, on standard error.
#define UCI_REPORT(...) ::zelt::uci::report(__func__, __LINE__, __VA_ARGS__)

namespace zelt::uci {
void report(const char *func, int line, const char *fmt, ...) __attribute__((format(printf, 3, 4)));
}
