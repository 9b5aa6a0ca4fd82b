// Shared helpers of the UCI tests: a temp config dir and save dir per test,
// file helpers, and a runner for the built uci command.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <uci.h>
#include <vector>

namespace zelt::test::uci {

// A fresh temp dir with conf/ and save/ inside, removed at the end.
class TempDirs {
public:
	TempDirs();
	~TempDirs();
	TempDirs(const TempDirs &) = delete;
	TempDirs &operator=(const TempDirs &) = delete;

	const std::string &root() const { return root_; }
	std::string conf() const { return root_ + "/conf"; }
	std::string save() const { return root_ + "/save"; }
	std::string conf_file(const std::string &pkg) const { return conf() + "/" + pkg; }
	std::string save_file(const std::string &pkg) const { return save() + "/" + pkg; }

private:
	std::string root_;
};

void write_text(const std::string &path, const std::string &text, unsigned mode = 0644);
std::string read_text_file(const std::string &path); // "" when missing
bool exists(const std::string &path);

// A libuci context on the temp dirs (savedir also the only delta path that
// exists).
struct Ctx {
	explicit Ctx(const TempDirs &d);
	~Ctx() { uci_free_context(c); }
	Ctx(const Ctx &) = delete;
	Ctx &operator=(const Ctx &) = delete;
	uci_context *c;
};

// Looks a tuple up (extended) in c; the text is kept alive in the returned
// holder so the ptr's strings stay valid.
struct Lookup {
	std::vector<char> text;
	uci_ptr ptr{};
	int rc = 0;
};
Lookup lookup(uci_context *c, const std::string &tuple, bool extended = true);

// The package's export text (as commit writes it), without header.
std::string export_of(uci_context *c, uci_package *p);

struct CmdResult {
	int status; // exit status, or 128+signal
	std::string out, err;
};
// Runs the built uci command with the given arguments and standard input.
CmdResult run_uci(const std::vector<std::string> &args, const std::string &input = "");
// The same with -c/-t pointing at the temp dirs first.
CmdResult run_uci(const TempDirs &d, const std::vector<std::string> &args, const std::string &input = "");
std::string uci_path();

} // namespace zelt::test::uci
