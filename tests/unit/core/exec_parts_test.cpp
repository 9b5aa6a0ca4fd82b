// The pure parts of command execution: command lines, redirection texts,
// word splitting, fgets-style line pieces.
#include "core/command.hpp"
#include "core/eval.hpp"
#include "core/run.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <vector>

namespace {

using zelt::core::parse_redirect;
using zelt::core::split_command_line;

// text() passes its words through as shell syntax, while quoted() makes one literal word. In the
// first case the ';' is data inside quotes and the '>' still redirects. A null pointer becomes '',
// which keeps an argument in its place.
TEST(Command, FixedTextAndQuotedWords)
{
	EXPECT_EQ(zelt::Command("ps | grep ").quoted("x; reboot").text(" > /tmp/x").str(),
		  "ps | grep 'x; reboot' > /tmp/x");
	EXPECT_EQ(zelt::Command("kill ").quoted("it's").str(), "kill 'it'\\''s'");
	EXPECT_EQ(zelt::Command("a ").quoted(static_cast<const char *>(nullptr)).text(" b").str(), "a '' b");
	EXPECT_EQ(zelt::Command().text("sleep ").number(-12).str(), "sleep -12");
	std::string v = "$(id)";
	EXPECT_STREQ(zelt::Command("echo ").quoted(v).c_str(), "echo '$(id)'");
}

// The longer prefix has to be tested first: if '>' came before '>>', ">>/tmp/a" would truncate a
// file named ">/tmp/a".
TEST(Redirect, PrefixesAreTestedInOrder)
{
	// Without a known prefix the whole text is the file name, so "4>x" is a name too. Such a file
	// is opened with neither O_TRUNC nor O_APPEND: writing starts at its beginning and old content
	// past the new text remains.
	struct Case {
		const char *text;
		const char *file;
		int flags;
		bool in;
	} cases[] = {
		{">>/tmp/a", "/tmp/a", O_WRONLY | O_CREAT | O_APPEND, false},
		{"2>>/tmp/a", "/tmp/a", O_WRONLY | O_CREAT | O_APPEND, false},
		{"3>>/tmp/a", "/tmp/a", O_WRONLY | O_CREAT | O_APPEND, false},
		{">/dev/null", "/dev/null", O_WRONLY | O_CREAT | O_TRUNC, false},
		{"</tmp/in", "/tmp/in", O_RDONLY, true},
		{"2>/tmp/e", "/tmp/e", O_WRONLY | O_CREAT | O_TRUNC, false},
		{"3>/dev/console", "/dev/console", O_WRONLY | O_CREAT | O_TRUNC, false},
		{"/tmp/log", "/tmp/log", O_WRONLY | O_CREAT, false},
		{"> spaced", " spaced", O_WRONLY | O_CREAT | O_TRUNC, false},
		{"4>x", "4>x", O_WRONLY | O_CREAT, false},
		{"", "", O_WRONLY | O_CREAT, false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		auto r = parse_redirect(c.text);
		EXPECT_EQ(r.file, c.file);
		EXPECT_EQ(r.flags, c.flags);
		EXPECT_EQ(r.to_stdin, c.in);
	}
}

// A line gives at most 31 words, and a word keeps at most 255 characters. Excess words are dropped
// without an error.
TEST(SplitCommandLine, WordsQuotesAndLimits)
{
	using V = std::vector<std::string>;
	std::string many;
	for (int i = 0; i < 40; i++)
		many += "w" + std::to_string(i) + " ";
	V first31;
	for (int i = 0; i < 31; i++)
		first31.push_back("w" + std::to_string(i));
	// The 300 characters are cut to 255, and the rest of that word is skipped up to its closing
	// quote, so "next" still comes out as a word of its own.
	std::string long_word(300, 'q');
	struct Case {
		std::string line;
		V want;
	} cases[] = {
		{"prog a b", {"prog", "a", "b"}},
		{"  prog   a  ", {"prog", "a"}},
		{"prog \"a b\"", {"prog", "a b"}},
		{"prog \"a  b\" c", {"prog", "a b", "c"}}, // runs of spaces count as one
		{"prog \"one\" two", {"prog", "one", "two"}},
		{"prog \"\" x", {"prog", "", "x"}},
		{"prog \"a\\\" b\"", {"prog", "a\\\" b"}},   // an escaped quote does not close
		{"prog \"never closed", {"prog", "never closed"}},
		{"prog \"", {"prog", ""}},
		{"prog mid\"dle\"", {"prog", "mid\"dle\""}}, // only a leading quote opens
		{"prog\ta b", {"prog\ta", "b"}},              // only spaces separate
		{"", {}},
		{"   ", {}},
		{many, first31},
		{"p \"" + long_word + "\" next", {"p", std::string(255, 'q'), "next"}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.line);
		EXPECT_EQ(split_command_line(c.line), c.want);
	}
}

// As with fgets, the size counts the NUL: size 4 yields pieces of up to 3 characters, and a
// newline stays with its piece or stands alone when the piece is already full. Size 1 leaves no
// room for a character and gives no pieces.
TEST(FgetsLines, PiecesAsFgetsReturnsThem)
{
	using V = std::vector<std::string_view>;
	struct Case {
		std::string text;
		size_t size;
		V want;
	} cases[] = {
		{"a\nbc\n", 256, {"a\n", "bc\n"}},
		{"a\nbc", 256, {"a\n", "bc"}},
		{"abcdef\n", 4, {"abc", "def", "\n"}},
		{"abc\n", 4, {"abc", "\n"}},
		{"ab\n", 4, {"ab\n"}},
		{"", 256, {}},
		{"\n\n", 256, {"\n", "\n"}},
		{"abc", 1, {}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text + "/" + std::to_string(c.size));
		EXPECT_EQ(zelt::fgets_lines(c.text, c.size), c.want);
	}
}

} // namespace
