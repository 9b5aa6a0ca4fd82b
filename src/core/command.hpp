// Shell command lines built from fixed text and quoted values: the one way a
// value from a caller, NVRAM or a file enters a shell line.
//
//   Command("ps | grep ").quoted(name).text(" > /tmp/x").str()
//     -> ps | grep 'x; reboot' > /tmp/x
//
// text() appends program text as written; quoted() appends one literal shell
// word (shell_quote); number() appends a decimal integer.
#pragma once
#include "core/internal.hpp"
#include "core/shell_quote.hpp"

#include <string>
#include <string_view>

namespace zelt {

class Command {
public:
	Command() = default;
	explicit Command(std::string_view fixed) : line_(fixed) {}

	Command &text(std::string_view fixed)
	{
		line_ += fixed;
		return *this;
	}
	Command &quoted(std::string_view value)
	{
		append_shell_quoted(line_, value);
		return *this;
	}
	// A NULL value is the empty word ''.
	Command &quoted(const char *value) { return quoted(std::string_view(value ? value : "")); }
	Command &number(long long value)
	{
		line_ += std::to_string(value);
		return *this;
	}

	const std::string &str() const { return line_; }
	const char *c_str() const { return line_.c_str(); }

private:
	std::string line_;
};

// Runs the line through doSystem only when doSystem keeps it whole (1,279
// characters): a cut line could act on a shorter path than the one quoted.
// The wait status, or -1 when the line was too long and nothing ran.
int run_whole(const Command &line);

} // namespace zelt
