// Running a shell line with its output captured (what popen is used for),
// and cutting text the way fgets reads it.
//   run_capture("lsmod | grep ...", 64 * 1024) -> {text, wait status}
//   fgets_lines(text, 256) -> the pieces fgets(buf, 256, f) would return
#pragma once
#include "core/internal.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelt {

struct ShellOutput {
	std::string text;   // at most the limit's bytes of standard output
	int status = 0;     // raw wait status of the shell, or -errno
};

// Runs "/bin/sh -c line" with the caller's standard input and error and its
// standard output into a pipe. Past limit bytes the output is not read (the
// shell then meets a closed pipe). nullopt (errno set) when it cannot start.
std::optional<ShellOutput> run_capture(const std::string &line, size_t limit);

// The text in the pieces fgets(buf, size, f) returns: each line with its
// '\n', a longer line in pieces of size-1 bytes.
std::vector<std::string_view> fgets_lines(std::string_view text, size_t size);

} // namespace zelt
