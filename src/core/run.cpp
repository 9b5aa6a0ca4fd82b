/*
 * Runs a shell line in a child process, collecting its output through a pipe before waiting for
 * it, and cuts text into line pieces that are views of the caller's buffer.
 */
#include "core/run.hpp"
#include "core/child.hpp"
#include "core/read_file.hpp"

#include <cerrno>

namespace zelt {

std::optional<ShellOutput> run_capture(const std::string &line, size_t limit)
{
	ChildSpec opts;
	opts.argv = {"sh", "-c", line};
	opts.program = "/bin/sh";
	opts.capture_stdout = true;
	Child child = Child::spawn(opts);
	if (!child.ok()) {
		errno = child.error();
		return std::nullopt;
	}
	auto text = read_fd(child.stdout_fd(), limit);
	// Closed before the wait: a shell still writing past the limit could otherwise block on a full
	// pipe and never exit.
	child.close_stdout();
	ShellOutput out;
	out.status = child.wait();
	if (text)
		out.text = std::move(*text);
	return out;
}

std::vector<std::string_view> fgets_lines(std::string_view text, size_t size)
{
	std::vector<std::string_view> out;
	if (size < 2)
		return out;
	while (!text.empty()) {
		size_t n = text.find('\n');
		n = n == std::string_view::npos ? text.size() : n + 1;
		if (n > size - 1)
			n = size - 1;
		out.push_back(text.substr(0, n));
		text.remove_prefix(n);
	}
	return out;
}

} // namespace zelt
