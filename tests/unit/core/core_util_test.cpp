/*
 * Checks the small helpers for bounded copying, shell quoting and file access. The quoting test
 * runs a real shell, and the file test works in a temporary directory that it removes at its end.
 */
#include "core/bounded_copy.hpp"
#include "core/read_file.hpp"
#include "core/shell_quote.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

TEST(BoundedCopy, TruncatesTerminatesAndRefusesEmptyBuffers)
{
	// The size includes the NUL and the result counts the characters copied, not the source
	// length: "hello" into 5 bytes gives "hell" and 4.
	struct Case {
		const char *text;
		size_t size;
		const char *want;
		size_t copied;
	} cases[] = {
		{"hello", 6, "hello", 5}, {"hello", 5, "hell", 4}, {"hello", 1, "", 0},
		{"", 4, "", 0},           {"ab", 100, "ab", 2},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.text) + " into " + std::to_string(c.size));
		char buf[128];
		std::memset(buf, 'X', sizeof buf);
		EXPECT_EQ(zelt::bounded_copy(buf, c.size, c.text), c.copied);
		EXPECT_STREQ(buf, c.want);
		EXPECT_EQ(buf[c.size], 'X') << "wrote past the size";
	}
	char one = 'X';
	// Size 0 leaves no room even for a NUL, so nothing is written and the result is 0, as for a
	// null buffer.
	EXPECT_EQ(zelt::bounded_copy(&one, 0, "abc"), 0u);
	EXPECT_EQ(one, 'X');
	EXPECT_EQ(zelt::bounded_copy(nullptr, 10, "abc"), 0u);
}

TEST(ShellQuote, EveryInputIsOneLiteralWord)
{
	// Each quoted text, read back by a real shell, gives the text unchanged.
	const char *inputs[] = {"plain", "", "a b", "it's", "x; reboot", "$(id)", "`id`",
				"\"dq\"", "line\nbreak", "'''", "\\n", "*"};
	for (const char *in : inputs) {
		SCOPED_TRACE(in);
		// printf %s adds no newline, so the output must equal the input byte for byte.
		std::string cmd = "printf %s " + zelt::shell_quote(in);
		FILE *p = popen(cmd.c_str(), "r");
		ASSERT_NE(p, nullptr);
		std::string got;
		char buf[256];
		size_t n;
		while ((n = fread(buf, 1, sizeof buf, p)) > 0)
			got.append(buf, n);
		EXPECT_EQ(pclose(p), 0);
		EXPECT_EQ(got, in);
	}
	EXPECT_EQ(zelt::shell_quote("it's"), "'it'\\''s'");
}

TEST(ReadFile, LimitAndAtomicWrite)
{
	// A writable array, because mkdtemp replaces the X's in place.
	char dir[] = "/tmp/zelt-unit-XXXXXX";
	ASSERT_NE(mkdtemp(dir), nullptr);
	std::string path = std::string(dir) + "/f";
	ASSERT_EQ(zelt::write_file_atomic(path.c_str(), "line1\nline2\n"), 0);
	EXPECT_EQ(zelt::read_file(path.c_str()).value(), "line1\nline2\n");
	// A limit shortens the result to its first bytes and is not an error; a missing file gives no
	// value at all.
	EXPECT_EQ(zelt::read_file(path.c_str(), 3).value(), "lin");
	EXPECT_EQ(zelt::read_first_line(path.c_str()).value(), "line1");
	EXPECT_FALSE(zelt::read_file((path + ".missing").c_str()).has_value());
	unlink(path.c_str());
	rmdir(dir);
}

} // namespace
