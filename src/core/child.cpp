#include "core/child.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace zelt {

namespace {

// Everything the child needs, prepared before the fork: between fork and
// exec the child allocates nothing and touches no shared state.
struct Plan {
	std::vector<std::string> paths;      // candidate files to exec
	std::vector<const char *> candidates;
	std::vector<char *> argv;
	std::vector<std::string> env_store;
	std::vector<char *> envp;
	char *const *env = nullptr;
	const char *name = "";
	int fd_in = -1, fd_out = -1, fd_err = -1;
	bool close_stdin = false, new_session = false, default_signals = false, detach = false;
	bool report = true;
	unsigned alarm_seconds = 0;
	int failure_status = 127;
	sigset_t old_mask;
};

const char *describe(int err)
{
#ifdef __GLIBC__
	// Unlike strerror, a constant table lookup: safe in a vfork child.
	const char *s = strerrordesc_np(err);
	return s ? s : "Unknown error";
#else
	return strerror(err);
#endif
}

// perror() without stdio, for the child.
void report_error(const char *what, int err)
{
	const char *msg = describe(err);
	struct iovec v[4] = {
		{const_cast<char *>(what), strlen(what)},
		{const_cast<char *>(": "), 2},
		{const_cast<char *>(msg), strlen(msg)},
		{const_cast<char *>("\n"), 1},
	};
	ssize_t ignored = writev(2, v, 4);
	(void)ignored;
}

[[noreturn]] void child_main(const Plan &p)
{
	// A vfork child shares the parent's memory: no handler of the parent
	// may run here. Signals are blocked until this is done.
	struct sigaction dfl = {};
	dfl.sa_handler = SIG_DFL;
	sigemptyset(&dfl.sa_mask);
	for (int sig = 1; sig < NSIG; sig++) {
		struct sigaction cur;
		if (p.default_signals)
			sigaction(sig, &dfl, nullptr);
		else if (sigaction(sig, nullptr, &cur) == 0 && cur.sa_handler != SIG_DFL &&
			 cur.sa_handler != SIG_IGN)
			sigaction(sig, &dfl, nullptr);
	}
	if (p.detach) {
		pid_t grandchild = fork();
		if (grandchild < 0) {
			int err = errno;
			report_error("fork", err);
			_exit(err);
		}
		if (grandchild > 0)
			_exit(0);
	}
	if (p.new_session)
		ioctl(0, TIOCNOTTY);
	if (p.close_stdin)
		close(0);
	if (p.new_session)
		setsid();
	if (p.fd_in >= 0)
		dup2(p.fd_in, 0);
	if (p.fd_out >= 0)
		dup2(p.fd_out, 1);
	if (p.fd_err >= 0)
		dup2(p.fd_err, 2);
	sigprocmask(SIG_SETMASK, &p.old_mask, nullptr);
	if (p.alarm_seconds)
		alarm(p.alarm_seconds);

	int err = ENOENT;
	bool denied = false;
	for (const char *file : p.candidates) {
		execve(file, p.argv.data(), p.env);
		err = errno;
		if (err == EACCES)
			denied = true;
		else if (err != ENOENT && err != ENOTDIR)
			break;
	}
	if (denied && (err == ENOENT || err == ENOTDIR))
		err = EACCES;
	if (p.report)
		report_error(p.name, err);
	_exit(p.failure_status < 0 ? err : p.failure_status);
}

// Kept out of line and free of locals, so that nothing the parent uses
// after vfork returns can have been changed by the child.
__attribute__((noinline)) pid_t start(const Plan &p)
{
#if defined(__SANITIZE_ADDRESS__)
	pid_t pid = fork(); // the sanitizer's bookkeeping does not survive vfork
#else
	pid_t pid = p.detach ? fork() : vfork();
#endif
	if (pid == 0)
		child_main(p);
	return pid;
}

// The child overwrites 0..2 with dup2: a descriptor it still needs must not
// sit there. Returns the descriptor to use (a CLOEXEC copy when lifted).
int lift(int fd, UniqueFd &copy)
{
	if (fd < 0 || fd > 2)
		return fd;
	copy.reset(fcntl(fd, F_DUPFD_CLOEXEC, 3));
	return copy.get();
}

void plan_program(Plan &p, const ChildSpec &s)
{
	const std::string &file = s.program.empty() ? s.argv[0] : s.program;
	if (file.find('/') != std::string::npos || s.search_path.empty()) {
		if (!file.empty())
			p.paths.push_back(file);
	} else if (!file.empty()) {
		size_t start = 0;
		for (;;) {
			size_t end = s.search_path.find(':', start);
			std::string dir = s.search_path.substr(start, end - start);
			p.paths.push_back((dir.empty() ? "." : dir) + "/" + file);
			if (end == std::string::npos)
				break;
			start = end + 1;
		}
	}
	for (auto &path : p.paths)
		p.candidates.push_back(path.c_str());
	p.name = s.argv[0].c_str();
}

void reap(pid_t pid)
{
	while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
	}
}

} // namespace

Child Child::spawn(const ChildSpec &s)
{
	Child c;
	if (s.argv.empty()) {
		c.error_ = EINVAL;
		return c;
	}
	Plan p;
	plan_program(p, s);
	for (auto &a : s.argv)
		p.argv.push_back(const_cast<char *>(a.c_str()));
	p.argv.push_back(nullptr);
	if (s.env) {
		p.env_store = *s.env;
		for (auto &e : p.env_store)
			p.envp.push_back(e.data());
		p.envp.push_back(nullptr);
		p.env = p.envp.data();
	} else {
		p.env = environ;
	}

	UniqueFd in_copy, out_copy, err_copy, rd, wr;
	p.fd_in = lift(s.stdin_fd, in_copy);
	p.fd_out = lift(s.stdout_fd, out_copy);
	p.fd_err = lift(s.stderr_fd, err_copy);
	if (s.capture_stdout) {
		int fds[2];
		if (pipe2(fds, O_CLOEXEC) != 0) {
			c.error_ = errno;
			return c;
		}
		rd.reset(fds[0]);
		wr.reset(fds[1]);
		UniqueFd wr_copy;
		int w = lift(wr.get(), wr_copy);
		if (wr_copy)
			wr = std::move(wr_copy);
		p.fd_out = w;
	}
	if ((s.stdin_fd >= 0 && p.fd_in < 0) || (s.stdout_fd >= 0 && p.fd_out < 0) ||
	    (s.stderr_fd >= 0 && p.fd_err < 0) || (s.capture_stdout && p.fd_out < 0)) {
		c.error_ = errno ? errno : EBADF;
		return c;
	}
	p.close_stdin = s.close_stdin;
	p.new_session = s.new_session;
	p.default_signals = s.default_signals;
	p.detach = s.detach;
	p.report = s.report_exec_failure;
	p.alarm_seconds = s.alarm_seconds;
	p.failure_status = s.exec_failure_status;

	sigset_t all;
	sigfillset(&all);
	pthread_sigmask(SIG_SETMASK, &all, &p.old_mask);
	pid_t pid = start(p);
	int err = errno;
	pthread_sigmask(SIG_SETMASK, &p.old_mask, nullptr);
	if (pid < 0) {
		c.error_ = err;
		return c;
	}
	c.pid_ = pid;
	c.out_ = std::move(rd);
	return c;
}

Child::Child(Child &&o) noexcept : pid_(o.pid_), error_(o.error_), out_(std::move(o.out_))
{
	o.pid_ = -1;
}

Child &Child::operator=(Child &&o) noexcept
{
	if (this != &o) {
		if (pid_ > 0) {
			::kill(pid_, SIGKILL);
			reap(pid_);
		}
		pid_ = o.pid_;
		error_ = o.error_;
		out_ = std::move(o.out_);
		o.pid_ = -1;
	}
	return *this;
}

Child::~Child()
{
	out_.reset();
	if (pid_ > 0) {
		::kill(pid_, SIGKILL);
		reap(pid_);
	}
}

int Child::wait()
{
	if (pid_ <= 0)
		return -ECHILD;
	int status = 0;
	for (;;) {
		pid_t r = waitpid(pid_, &status, 0);
		if (r == pid_) {
			pid_ = -1;
			return status;
		}
		if (r < 0 && errno == EINTR)
			continue;
		int err = errno;
		pid_ = -1; // not ours to reap any more (SIGCHLD ignored, or reaped elsewhere)
		return -err;
	}
}

pid_t Child::release()
{
	pid_t pid = pid_;
	pid_ = -1;
	out_.reset();
	return pid;
}

} // namespace zelt
