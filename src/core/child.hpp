// Child processes without a shell.
//
//   ChildSpec  what to run and how: argv and environment are built before
//              the fork; the child itself only resets signals, dup2s, closes,
//              starts its session and alarm, and execs.
//   Child      owns the process and its output pipe. wait() returns the raw
//              wait status; release() hands the process to the caller (not
//              waited for); otherwise the destructor kills and reaps a child
//              that still runs, so no zombie is left behind.
//
//   ChildSpec s;
//   s.argv = {"ip", "link", "show"};
//   s.search_path = kSystemPath;
//   s.capture_stdout = true;
//   Child c = Child::spawn(s);
//   if (!c.ok()) return -c.error();
//   auto out = read_fd(c.stdout_fd(), 64 * 1024);
//   int status = c.wait();
#pragma once
#include "core/internal.hpp"
#include "core/fd.hpp"

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zelt {

// The PATH programs run with on the router.
inline constexpr const char *kSystemPath = "/sbin:/bin:/usr/sbin:/usr/bin";

struct ChildSpec {
	std::vector<std::string> argv;      // argv[0] is the program's name
	std::string program;                // file to exec; empty: argv[0]
	std::string search_path;            // dirs searched for a name without '/'; empty: none
	std::optional<std::vector<std::string>> env; // nullopt: the caller's environment
	int stdin_fd = -1;                  // dup2'd onto 0 / 1 / 2 when >= 0 (the caller
	int stdout_fd = -1;                 // keeps owning them)
	int stderr_fd = -1;
	bool capture_stdout = false;        // standard output into a pipe: Child::stdout_fd()
	bool close_stdin = false;           // descriptor 0 closed unless stdin_fd is given
	bool new_session = false;           // drop the controlling terminal, setsid()
	bool default_signals = false;       // every handler to SIG_DFL, ignored ones too
	unsigned alarm_seconds = 0;         // SIGALRM after that long; 0: none
	bool detach = false;                // fork twice: the program is nobody's child;
	                                    // wait() reaps the short-lived middle process
	int exec_failure_status = 127;      // exit status when exec fails; -1: the errno
	bool report_exec_failure = true;    // "program: reason" on stderr when exec fails
};

class Child {
public:
	// Starts the child; check ok(), error() is the errno of a failed fork.
	static Child spawn(const ChildSpec &opts);

	Child() = default;
	Child(Child &&o) noexcept;
	Child &operator=(Child &&o) noexcept;
	Child(const Child &) = delete;
	Child &operator=(const Child &) = delete;
	~Child();

	bool ok() const { return pid_ > 0; }
	int error() const { return error_; }
	pid_t pid() const { return pid_; }
	int stdout_fd() const { return out_.get(); }
	void close_stdout() { out_.reset(); }

	// Waits for the end; the raw wait status, or -errno.
	int wait();
	// Stops owning the process: neither killed nor reaped by this object.
	[[nodiscard]] pid_t release();

private:
	pid_t pid_ = -1;
	int error_ = 0;
	UniqueFd out_;
};

} // namespace zelt
