// The pure parts of the program runners: redirection texts and the word
// splitting of system_to_eval_daemon.
#pragma once
#include "core/internal.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace zelt::core {

struct Redirect {
	std::string file;
	int flags = 0;          // open() flags
	bool to_stdin = false;  // "<": standard input; otherwise stdout and stderr
};

// ">>f" "2>>f" "3>>f" append, ">f" truncate, "<f" input, "2>f" "3>f"
// truncate, anything else: the whole text is the file (no truncation).
Redirect parse_redirect(std::string_view text);

// At most 31 words split at spaces; a word starting with '"' takes the words
// up to one ending in an unescaped '"' (quotes removed, joined by single
// spaces, at most 255 characters).
std::vector<std::string> split_command_line(std::string_view line);

} // namespace zelt::core
