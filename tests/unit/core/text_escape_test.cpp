/*
 * Checks escapers that rewrite a text inside its own buffer, the matching unescaper, and a shell
 * escaper that writes to a second buffer. Most cases pass through run_in, which loads the text
 * into a GuardedBuffer, calls the function with that buffer's size and hands back return code,
 * text and guard state as a Result. Expected texts come from hand-written tables or are built byte
 * by byte over every_byte, so the functions are not compared with themselves. Further tests cover
 * texts with no terminator inside the size, embedded NULs and very long input.
 */
#include "guard_buffer.hpp"

#include "zelt/text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using zelt::test::GuardedBuffer;

namespace {

// The HTML escape set, written out independently of the library.
std::string html_item(unsigned char c)
{
	switch (c) {
	case '<':
		return "&lt;";
	case '>':
		return "&gt;";
	// These take the decimal character code, so a space becomes "&#32;", five bytes in place of
	// one.
	case ' ': case '"': case '#': case '&': case '\'': case '(': case ')': case ';': case '\\': {
		char b[8];
		std::snprintf(b, sizeof b, "&#%d;", c);
		return b;
	}
	default:
		return std::string(1, static_cast<char>(c));
	}
}

// Starts at 1 because a NUL would end the text; the result is 255 bytes long, with byte c at index
// c - 1.
std::string every_byte()
{
	std::string s;
	for (int c = 1; c < 256; c++)
		s += static_cast<char>(c);
	return s;
}

// Holds copies, because the buffer that run_in fills is gone once it returns.
struct Result {
	int rc;
	std::string text;
	bool guard;
};

// The size passed is the buffer's whole capacity, terminator included. The added NUL makes the
// text end inside the buffer only if the text is shorter than size.
template <typename Fn>
Result run_in(const std::string &text, size_t size, Fn fn)
{
	GuardedBuffer buf(size, text + '\0');
	int rc = fn(buf.data(), buf.size());
	return {rc, buf.text(), buf.guard_intact()};
}

TEST(EscapeXss, TableOfCases)
{
	// A text of nothing but spaces collapses to a single "&nbsp;", which needs 6 + 1 = 7 bytes;
	// with less room it becomes empty. Spaces beside other characters are escaped one by one.
	struct Case {
		std::string text;
		size_t size;
		int rc;
		std::string want;
	} cases[] = {
		{"a<b c", 64, 0, "a&lt;b&#32;c"},
		{"   ", 64, 0, "&nbsp;"},
		{"   ", 7, 0, "&nbsp;"},       // exact fit
		{"   ", 6, 0, ""},             // one short: never written past the size
		{"   ", 4, 0, ""},             //   (below 7 bytes it used to overflow)
		{" ", 1, 0, ""},
		{"<<<", 6, 0, "&lt;"},         // the second item would not fit
		{"<<<", 13, 0, "&lt;&lt;&lt;"}, // exact fit
		{"<<<", 12, 0, "&lt;&lt;"},    // one short
		{"ab", 3, 0, "ab"},
		{"ab", 2, 0, "a"},
		{"a\"b", 8, 0, "a&#34;b"},
		{"a\"b", 7, 0, "a&#34;"},
		{"a\"b", 6, 0, "a"},
		{" x ", 64, 0, "&#32;x&#32;"},
		{"<script>alert('x')</script>", 128, 0,
		 "&lt;script&gt;alert&#40;&#39;x&#39;&#41;&lt;/script&gt;"},
		{"a;b&c#d\\e", 64, 0, "a&#59;b&#38;c&#35;d&#92;e"},
		{"", 8, -1, ""},
		{"abc", 0, -1, ""},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE("\"" + c.text + "\" size " + std::to_string(c.size));
		auto r = run_in(c.text, c.size, convert_string_prevent_xss);
		EXPECT_EQ(r.rc, c.rc);
		// After -1 the buffer's text is left uncompared; only the return code and the guard bytes
		// are checked.
		if (c.rc == 0) {
			EXPECT_EQ(r.text, c.want);
		}
		EXPECT_TRUE(r.guard);
	}
	EXPECT_EQ(convert_string_prevent_xss(nullptr, 10), -1);
}

TEST(EscapeXss, EveryByteAndEveryCut)
{
	const std::string all = every_byte();
	std::string want;
	for (unsigned char c : all)
		want += html_item(c);
	size_t big = want.size() + 1;
	{
		GuardedBuffer buf(big, all + '\0');
		EXPECT_EQ(convert_string_prevent_xss(buf.data(), buf.size()), 0);
		EXPECT_EQ(buf.text(), want);
		EXPECT_TRUE(buf.guard_intact());
		// And back again.
		std::string back = buf.text();
		// Unescaping works in place and takes no size, since each item shrinks to one character.
		EXPECT_EQ(convert_xss_string_back(back.data()), 1);
		// Going through c_str() matters: the std::string keeps its old, longer length after the
		// text inside it has shrunk.
		EXPECT_EQ(std::string(back.c_str()), all);
	}
	// Every size from 1 up: the result is a prefix of whole items.
	for (size_t size = 2; size <= big; size++) {
		SCOPED_TRACE(size);
		// Cuts the input to size - 1 bytes so that its terminator lies inside the buffer; any
		// later cut is then due to escaping alone.
		std::string in = all.substr(0, size - 1 < all.size() ? size - 1 : all.size());
		GuardedBuffer buf(size, in + '\0');
		ASSERT_EQ(convert_string_prevent_xss(buf.data(), buf.size()), 0);
		ASSERT_TRUE(buf.guard_intact());
		std::string expect;
		for (unsigned char c : in) {
			std::string item = html_item(c);
			// An item goes in whole or not at all, with one byte kept for the terminator. At size
			// 33 the input is bytes 1 to 32: the first 31 stay single, then "&#32;" would need 31
			// + 5 + 1 = 37, so the result stops at 31 bytes.
			if (expect.size() + item.size() + 1 > size)
				break;
			expect += item;
		}
		if (in.find_first_not_of(' ') == std::string::npos)
			expect = size >= 7 ? "&nbsp;" : "";
		ASSERT_EQ(buf.text(), expect);
	}
}

TEST(EscapeXss, Unescaping)
{
	// Only the exact spellings the escaper writes are turned back. Other entities, uppercase or
	// hex forms and items cut short by the end of the text stay as they are.
	struct Case {
		const char *text, *want;
	} cases[] = {
		{"&lt;&#40;x&#41;&gt;", "<(x)>"},
		{"tail &#4", "tail &#4"},
		{"&", "&"},
		{"&nbsp;", "&nbsp;"},
		{"&amp;&quot;", "&amp;&quot;"},
		{"&#33;&#60;", "&#33;&#60;"},      // not in the escape set
		{"&#38;lt;", "&lt;"},              // one pass: no double unescaping
		{"&#32;&#34;&#35;&#38;&#39;&#40;&#41;&#59;&#92;", " \"#&'();\\"},
		{"&LT;&#3a;", "&LT;&#3a;"},
		{"a&lt", "a&lt"},
		{"", ""},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		std::string buf = c.text;
		// The return value is 1 even when nothing was converted; 0 is kept for a null pointer.
		EXPECT_EQ(convert_xss_string_back(buf.data()), 1);
		EXPECT_STREQ(buf.c_str(), c.want);
	}
	EXPECT_EQ(convert_xss_string_back(nullptr), 0);
}

TEST(EscapeJs, CasesThatFit)
{
	// Cuts (which write a note to the console) are covered in the sandbox.
	struct Case {
		// Quotes and backslashes gain a backslash, so size must cover the longer result: a"b grows
		// to four characters and needs 5 bytes.
		std::string text;
		size_t size;
		std::string want;
	} cases[] = {
		{"a\"b", 10, "a\\\"b"},
		{"a\"b", 5, "a\\\"b"},  // exact fit
		{"it's \\", 64, "it\\'s \\\\"},
		{"plain", 6, "plain"},
		{"", 1, ""},
		{"</script><script>alert(1)</script>", 64, "</script><script>alert(1)</script>"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE("\"" + c.text + "\" size " + std::to_string(c.size));
		auto r = run_in(c.text, c.size, convert_string_prevent_js);
		EXPECT_EQ(r.rc, 0);
		EXPECT_EQ(r.text, c.want);
		EXPECT_TRUE(r.guard);
	}
	EXPECT_EQ(convert_string_prevent_js(nullptr, 10), -1);
	char t[4] = "ab";
	EXPECT_EQ(convert_string_prevent_js(t, 0), -1);
	EXPECT_STREQ(t, "ab");

	const std::string all = every_byte();
	std::string want;
	for (char c : all) {
		if (c == '"' || c == '\'' || c == '\\')
			want += '\\';
		want += c;
	}
	// Three of the 255 bytes gain a backslash, so the text is 258 long and 259 is an exact fit.
	auto r = run_in(all, want.size() + 1, convert_string_prevent_js);
	EXPECT_EQ(r.text, want);
	EXPECT_TRUE(r.guard);
}

TEST(EscapeBackslashes, ConvertString)
{
	// Each pair of backslashes becomes one and a lone backslash stays, so three become two, and so
	// do four.
	struct Case {
		std::string text;
		size_t size;
		int rc;
		std::string want;
	} cases[] = {
		{"a\\\\b", 64, 0, "a\\b"},
		{"a\\b", 64, 0, "a\\b"},
		{"\\\\\\", 64, 0, "\\\\"},
		{"\\\\\\\\", 64, 0, "\\\\"},
		{"ab\\\\", 4, 0, "ab\\"},   // exact fit
		{"ab\\\\", 3, 0, "ab"},     // one short: the backslash counts too
		{"ab\\\\", 2, 0, "a"},
		{"\\\\\\\\", 2, 0, "\\"},
		{"abc", 1, 0, ""},
		{"", 8, -1, ""},
		{"abc", 0, -1, ""},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE("\"" + c.text + "\" size " + std::to_string(c.size));
		auto r = run_in(c.text, c.size, convert_string);
		EXPECT_EQ(r.rc, c.rc);
		if (c.rc == 0) {
			EXPECT_EQ(r.text, c.want);
		}
		EXPECT_TRUE(r.guard);
	}
	EXPECT_EQ(convert_string(nullptr, 10), -1);

	// Past 256 characters the whole text is still handled.
	std::string longer, want;
	for (int i = 0; i < 400; i++) {
		longer += "x\\\\";
		want += "x\\";
	}
	// The 400 groups of three characters shrink to two each, 1200 down to 800.
	auto r = run_in(longer, longer.size() + 1, convert_string);
	EXPECT_EQ(r.text, want);
	// A size below the text's length limits both what is read and what is
	// written: nothing at or past the size changes.
	std::string buf = longer;
	EXPECT_EQ(convert_string(buf.data(), 301), 0);
	// All 301 bytes are read: 100 groups of three plus one more 'x', which gives 200 + 1 = 201
	// characters.
	EXPECT_EQ(std::string(buf.c_str()), want.substr(0, 201));
	EXPECT_EQ(buf.substr(301), longer.substr(301));
}

TEST(EscapeShell, ConvertAsciiString)
{
	// Dollar, backquote, double quote and backslash are the characters a shell still interprets
	// inside double quotes, so the result is meant to stand between those. A single quote is
	// ordinary there and stays.
	struct Case {
		const char *src, *want;
	} cases[] = {
		{"plain", "plain"},
		{"$(reboot)", "\\$(reboot)"},
		{"`id`", "\\`id\\`"},
		{"a\"b\\c", "a\\\"b\\\\c"},
		{"it's", "it's"},
		{"", ""},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.src);
		std::string src = c.src;
		// The function gets no destination size, so the caller must provide room for a backslash
		// before every character plus the terminator.
		GuardedBuffer dst(2 * src.size() + 1, "");
		EXPECT_EQ(convert_ascii_string(c.src, dst.data()), 0);
		EXPECT_EQ(dst.text(), c.want);
		EXPECT_TRUE(dst.guard_intact());
	}
	// The worst case fills exactly 2*length+1 bytes.
	std::string worst(300, '$');
	GuardedBuffer dst(601, "");
	EXPECT_EQ(convert_ascii_string(worst.c_str(), dst.data()), 0);
	EXPECT_EQ(dst.text().size(), 600u);
	EXPECT_TRUE(dst.guard_intact());
	EXPECT_EQ(convert_ascii_string(nullptr, dst.data()), -1);
	EXPECT_EQ(convert_ascii_string("x", nullptr), -1);
}

TEST(EscapeJson, ControlCharactersBecomeSpaces)
{
	const std::string all = every_byte();
	std::string want = all;
	for (auto &c : want) {
		if (static_cast<unsigned char>(c) < 32 || c == 127)
			c = ' ';
	}
	// Each control byte is swapped for one space, so the length never changes and the original
	// size is enough.
	auto r = run_in(all, all.size() + 1, convert_string_prevent_json_parse_error);
	EXPECT_EQ(r.rc, 0);
	EXPECT_EQ(r.text, want);

	// Only the bytes within size are looked at; a NUL ends the text.
	std::string mid("a\nb\0c\nd", 7);
	GuardedBuffer buf(8, mid + '\0');
	// Size 2 covers 'a' and the first newline, which becomes a space. The later call with 8 stops
	// at the NUL at index 3, so the newline at index 5 survives.
	EXPECT_EQ(convert_string_prevent_json_parse_error(buf.data(), 2), 0);
	EXPECT_EQ(std::string(buf.data(), 7), std::string("a b\0c\nd", 7));
	EXPECT_EQ(convert_string_prevent_json_parse_error(buf.data(), 1), 0);
	EXPECT_EQ(convert_string_prevent_json_parse_error(buf.data(), 8), 0);
	EXPECT_EQ(std::string(buf.data(), 7), std::string("a b\0c\nd", 7));
	EXPECT_EQ(convert_string_prevent_json_parse_error(nullptr, 8), -1);
	EXPECT_EQ(convert_string_prevent_json_parse_error(buf.data(), 0), -1);
	char empty[1] = "";
	EXPECT_EQ(convert_string_prevent_json_parse_error(empty, 1), -1);
}

TEST(EscapeInPlace, TextsWithoutTerminatorInTheirBuffer)
{
	// A text one byte too long for its buffer: nothing past the size is
	// read (the guard bytes would show up in the result) or written.
	using Fn = int (*)(char *, int);
	// Captures nothing, so it converts to the plain function pointer Fn and fits in the table
	// beside the two-argument functions.
	auto replace = [](char *t, int n) { return replaceString(t, n, ",", ";"); };
	struct Case {
		const char *name;
		Fn fn;
		std::string text;
	} cases[] = {
		{"xss", convert_string_prevent_xss, "abcdefgh"},
		{"xss spaces", convert_string_prevent_xss, "        "},
		{"convert_string", convert_string, "ab\\\\\\"},
		{"json", convert_string_prevent_json_parse_error, "a\nb\tcdef"},
		{"replaceString", replace, "a,b,c,d,"},
	};
	for (const auto &c : cases) {
		// At the text's own length it fills the buffer completely, and the next byte is already a
		// guard byte.
		for (size_t size : {size_t(1), size_t(2), size_t(7), c.text.size()}) {
			SCOPED_TRACE(std::string(c.name) + " size " + std::to_string(size));
			GuardedBuffer buf(size, c.text); // no terminator within size
			EXPECT_EQ(c.fn(buf.data(), buf.size()), 0);
			EXPECT_TRUE(buf.guard_intact());
			EXPECT_EQ(buf.text().find(GuardedBuffer::kGuard), std::string::npos);
			if (c.fn != convert_string_prevent_json_parse_error) { // changes bytes only
				EXPECT_LT(buf.text().size(), size) << "terminated within the size";
			}
		}
	}
}

TEST(EscapeXss, NulInTheMiddleEndsTheText)
{
	// The explicit length 11 keeps the NUL and the tail after it; without it the string would end
	// at "a<".
	std::string text("a<\0<script>", 11);
	GuardedBuffer buf(32, text + '\0');
	EXPECT_EQ(convert_string_prevent_xss(buf.data(), buf.size()), 0);
	EXPECT_EQ(buf.text(), "a&lt;");
	EXPECT_TRUE(buf.guard_intact());
}

TEST(EscapeXss, VeryLongHostileText)
{
	std::string hostile;
	for (int i = 0; i < 20000; i++)
		hostile += "<\"'&;\\ ";
	for (size_t size : {size_t(1), size_t(4096), size_t(1) << 20}) {
		SCOPED_TRACE(size);
		// Size 1 gives an empty input and so -1. At 4096 the escaped text has to be cut, while at
		// 1 MiB all 140000 characters are used and grow to 680000, which still fits.
		std::string in = hostile.substr(0, size - 1);
		auto r = run_in(in, size, convert_string_prevent_xss);
		EXPECT_EQ(r.rc, size > 1 ? 0 : -1);
		EXPECT_TRUE(r.guard);
		EXPECT_LT(r.text.size(), size);
		// Only '<' and the two quotes are searched for, because '&' and ';' are part of the
		// escapes themselves.
		EXPECT_EQ(r.text.find_first_of("<\"'"), std::string::npos);
	}
}

} // namespace
