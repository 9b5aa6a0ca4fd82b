// Program runners without a shell: _eval_daemon, _eval,
// system_to_eval_daemon, fork_execute_cmd.
#include "core/eval.hpp"
#include "core/c_boundary.hpp"
#include "core/child.hpp"
#include "zelt/exec.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

// The C library's list of "NAME=value" strings, which system_environment() copies for each program
// started by _eval_daemon.
extern char **environ;

namespace zelt::core {

namespace {

constexpr size_t kMaxWords = 31;
constexpr size_t kMaxQuoted = 255;
constexpr size_t kMaxForkArgs = 100;

bool starts(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Leaves out inherited PATH entries and adds the fixed one last, so the child sees exactly one
// PATH, whatever the caller's environment held.
std::vector<std::string> system_environment()
{
	std::vector<std::string> env;
	for (char **e = environ; e && *e; e++)
		if (std::strncmp(*e, "PATH=", 5) != 0)
			env.emplace_back(*e);
	env.emplace_back(std::string("PATH=") + kSystemPath);
	return env;
}

// A quoted argument ends at a word whose last character is a '"' that no
// backslash escapes.
bool closes_quote(std::string_view word)
{
	// The size test comes first, so a word that is just '"' closes the quote without looking at a
	// character before it. For example, b" closes and b\" does not.
	return !word.empty() && word.back() == '"' && (word.size() < 2 || word[word.size() - 2] != '\\');
}

} // namespace

Redirect parse_redirect(std::string_view text)
{
	// The first matching prefix wins, so each ">>" form must stand before its ">" form; otherwise
	// ">>f" would match ">" and truncate a file named ">f". "3>/dev/console" fails "3>>", matches
	// "3>" and leaves "/dev/console".
	struct Form {
		const char *prefix;
		int flags;
		bool in;
	} forms[] = {
		{">>", O_WRONLY | O_CREAT | O_APPEND, false},
		{"2>>", O_WRONLY | O_CREAT | O_APPEND, false},
		{"3>>", O_WRONLY | O_CREAT | O_APPEND, false},
		{">", O_WRONLY | O_CREAT | O_TRUNC, false},
		{"<", O_RDONLY, true},
		{"2>", O_WRONLY | O_CREAT | O_TRUNC, false},
		{"3>", O_WRONLY | O_CREAT | O_TRUNC, false},
	};
	for (const auto &f : forms)
		if (starts(text, f.prefix))
			return {std::string(text.substr(std::strlen(f.prefix))), f.flags, f.in};
	// Without O_TRUNC an existing file is overwritten from its start, and any longer old tail
	// stays.
	return {std::string(text), O_WRONLY | O_CREAT, false};
}

std::vector<std::string> split_command_line(std::string_view line)
{
	std::vector<std::string_view> words;
	for (size_t i = 0; i < line.size();) {
		if (line[i] == ' ') {
			i++;
			continue;
		}
		size_t end = line.find(' ', i);
		if (end == std::string_view::npos)
			end = line.size();
		words.push_back(line.substr(i, end - i));
		i = end;
	}
	std::vector<std::string> args;
	// The limit counts finished arguments, so a quoted group of many words uses up just one of the
	// 31.
	for (size_t w = 0; w < words.size() && args.size() < kMaxWords; w++) {
		std::string_view word = words[w];
		if (word.front() != '"') {
			args.emplace_back(word);
			continue;
		}
		std::string arg(word.substr(1));
		// The opening quote is dropped before the test, or a lone '"' would close itself. The word
		// "" leaves one quote, which closes at once and gives an empty argument.
		bool closed = closes_quote(word.substr(1));
		// Joins words until one closes the quote: say "a   b" c gives say, a b and c. The run of
		// spaces shrinks to one because the first pass already dropped it. An unclosed quote takes
		// all the remaining words.
		while (!closed && w + 1 < words.size()) {
			std::string_view next = words[++w];
			arg += ' ';
			arg += next;
			closed = closes_quote(next);
		}
		if (closed)
			arg.pop_back();
		// Cut after the closing quote is gone, so the quote does not count towards the 255.
		if (arg.size() > kMaxQuoted)
			arg.resize(kMaxQuoted);
		args.push_back(std::move(arg));
	}
	return args;
}

} // namespace zelt::core

extern "C" {

// The result depends on how the call ends: with daemon set, 0 or an error number; with ppid, 0 as
// soon as the child is started; otherwise the value of child.wait(). An empty argv gives -1.
ZELT_API int _eval_daemon(char *const argv[], const char *path, int timeout, int *ppid, int daemon)
{
	if (!argv || !argv[0])
		return -1;
	return c_boundary(-1, [&]() -> int {
		zelt::ChildSpec opts;
		for (char *const *a = argv; *a; a++)
			opts.argv.emplace_back(*a);
		opts.search_path = zelt::kSystemPath;
		opts.env = zelt::core::system_environment();
		opts.default_signals = true;
		opts.new_session = true;
		opts.close_stdin = true;
		opts.alarm_seconds = timeout > 0 ? static_cast<unsigned>(timeout) : 0;
		opts.detach = daemon != 0;
		opts.exec_failure_status = -1; // the errno of the failed exec

		// Declared outside the if so that the descriptor stays open until spawn() has used it; it
		// is closed when the lambda returns.
		zelt::UniqueFd redirect;
		if (path) {
			auto r = zelt::core::parse_redirect(path);
			redirect.reset(::open(r.file.c_str(), r.flags | O_CLOEXEC, 0644));
			if (!redirect)
				std::perror(r.file.c_str()); // runs without the redirection
			else if (r.to_stdin)
				opts.stdin_fd = redirect.get();
			else
				opts.stdout_fd = opts.stderr_fd = redirect.get();
		}

		zelt::Child child = zelt::Child::spawn(opts);
		if (!child.ok()) {
			errno = child.error();
			std::perror("fork");
			return child.error();
		}
		if (daemon) {
			int st = child.wait();
			return st >= 0 || st == -ECHILD ? 0 : -st;
		}
		// Nothing is waited for here, so 0 tells the caller that the program was started, not how
		// it ended.
		if (ppid) {
			*ppid = child.release();
			return 0;
		}
		int st = child.wait();
		if (st >= 0)
			return st;
		// ECHILD means there is no child left to wait for, so its status is lost; this counts as
		// success.
		if (st == -ECHILD)
			return 0;
		errno = -st;
		std::perror("waitpid");
		return -st;
	});
}

ZELT_API int _eval(char *const argv[], const char *path, int timeout, int *ppid)
{
	return _eval_daemon(argv, path, timeout, ppid, 0);
}

ZELT_API int system_to_eval_daemon(const char *cmd)
{
	if (!cmd)
		return -1;
	return c_boundary(-1, [&] {
		auto args = zelt::core::split_command_line(cmd);
		// These pointers lead into the strings of args, which must stay alive and unchanged until
		// the call below returns. A blank command leaves only the null pointer, and _eval_daemon
		// answers -1.
		std::vector<char *> argv;
		for (auto &a : args)
			argv.push_back(a.data());
		argv.push_back(nullptr);
		// Passing &pid is what makes _eval_daemon return without waiting; the pid itself is
		// dropped.
		int pid = 0;
		return _eval_daemon(argv.data(), "3>/dev/console", 0, &pid, 0);
	});
}

ZELT_API pid_t fork_execute_cmd(const char *path, ...)
{
	if (!path) {
		errno = EINVAL;
		return -1;
	}
	std::vector<const char *> args;
	va_list ap;
	va_start(ap, path);
	// The caller must end the list with a null pointer. The count is tested before va_arg, so
	// nothing is read after the 100th argument. The first one becomes argv[0]; path is not put in
	// front of it.
	for (const char *a; args.size() < zelt::core::kMaxForkArgs && (a = va_arg(ap, const char *));)
		args.push_back(a);
	va_end(ap);
	// Kept outside the lambda so that the spawn error outlives it. If c_boundary itself yields the
	// -1, err is still 0 and ENOMEM is reported.
	int err = 0;
	pid_t pid = c_boundary(-1, [&]() -> pid_t {
		zelt::ChildSpec opts;
		opts.program = path;
		for (const char *a : args)
			opts.argv.emplace_back(a);
		if (opts.argv.empty())
			opts.argv.emplace_back(path);
		opts.exec_failure_status = 1;
		opts.report_exec_failure = false;
		zelt::Child child = zelt::Child::spawn(opts);
		if (!child.ok()) {
			err = child.error();
			return -1;
		}
		return child.release();
	});
	if (pid < 0) {
		// A library must not end its caller: report and hand the failure back.
		errno = err ? err : ENOMEM;
		std::perror("fork failed");
		// Set again because perror may change errno.
		errno = err ? err : ENOMEM;
	}
	return pid;
}

} // extern "C"
