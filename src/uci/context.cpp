// Contexts and the commit step shared by both wrapper families.
#include "uci/context.hpp"

#include <cstdarg>
#include <string>
#include <uci.h>

namespace zelt::uci {

namespace {

// An empty string leaves libuci's own default directory in force.
std::string g_confdir;
std::string g_savedir;

} // namespace

void set_context_dirs(const std::string &confdir, const std::string &savedir)
{
	g_confdir = confdir;
	g_savedir = savedir;
}

uci_context *open_context()
{
	uci_context *c = uci_alloc_context();
	if (!c)
		return nullptr;
	// If either directory is refused, the context is freed here, so callers get a fully set up
	// context, which they must free, or null.
	if ((!g_confdir.empty() && uci_set_confdir(c, g_confdir.c_str()) != UCI_OK) ||
	    (!g_savedir.empty() && uci_set_savedir(c, g_savedir.c_str()) != UCI_OK)) {
		uci_free_context(c);
		return nullptr;
	}
	return c;
}

int commit_step(uci_context *c, const char *tuple)
{
	// uci_lookup_ptr splits its string in place, so it works on a copy and tuple stays whole for
	// the messages.
	std::string copy = tuple;
	uci_ptr ptr{};
	if (uci_lookup_ptr(c, &ptr, copy.data(), true) != UCI_OK) {
		uci_perror(c, tuple);
		return c->err;
	}
	int rc = uci_commit(c, &ptr.p, false);
	if (rc != UCI_OK)
		uci_perror(c, tuple);
	// uci_commit takes the package pointer by address and may change it, hence the test before
	// unloading.
	if (ptr.p)
		uci_unload(c, ptr.p);
	return rc;
}

void report(const char *func, int line, const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	std::fprintf(stderr, "%s(%d): ", func, line);
	std::vfprintf(stderr, fmt, ap);
	va_end(ap);
}

} // namespace zelt::uci
