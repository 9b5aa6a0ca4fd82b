// convert_string_prevent_js cuts a text that does not fit and says so on the
// console: here the console is the sandbox's file.
#include "sandbox.hpp"

#include "zelt/text.h"

#include <string>
#include <vector>

using namespace zelt::test;

namespace {

class JsEscape : public SandboxTest {};

TEST_F(JsEscape, CutsAndConsoleNotes)
{
	const std::string special = "convert_string_prevent_js - the size of %s is not enough to "
				    "convert remaining special characters for js\n";
	const std::string plain = "convert_string_prevent_js - the size of %s is not enough to "
				  "add remaining characters\n";
	auto note = [](std::string fmt, const std::string &text) {
		return fmt.replace(fmt.find("%s"), 2, text);
	};
	struct Case {
		std::string text;
		size_t size;
		std::string want, console;
	} cases[] = {
		{"a\"b", 10, "a\\\"b", ""},
		{"a\"b", 3, "a", note(special, "a\"b")},  // the escaped pair does not fit
		{"a\"b", 4, "a\\\"", note(plain, "a\"b")}, // then the plain byte does not
		{"a\"b", 5, "a\\\"b", ""},                 // exact fit
		{"abc", 3, "ab", note(plain, "abc")},
		{"'", 2, "", note(special, "'")},
		{"x", 1, "", note(plain, "x")},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE("\"" + c.text + "\" size " + std::to_string(c.size));
		put_file("/dev/console", "");
		std::vector<char> buf(c.size + 8, '~');
		buf.assign(buf.size(), '~');
		std::copy(c.text.begin(), c.text.end(), buf.begin());
		if (c.text.size() < c.size)
			buf[c.text.size()] = '\0';
		EXPECT_EQ(convert_string_prevent_js(buf.data(), static_cast<int>(c.size)), 0);
		EXPECT_EQ(std::string(buf.data(), strnlen(buf.data(), c.size)), c.want);
		for (size_t i = c.size; i < buf.size(); i++)
			ASSERT_EQ(buf[i], '~') << "written past the size at " << i;
		EXPECT_EQ(read_text("/dev/console"), c.console);
	}
}

TEST_F(JsEscape, NothingElsePrints)
{
	put_file("/dev/console", "");
	char x[] = "   ";
	convert_string_prevent_xss(x, 4); // cut to "" without a word
	char s[] = "a\\\\b";
	convert_string(s, 2);
	EXPECT_EQ(read_text("/dev/console"), "");
}

} // namespace
