#include "guard_buffer.hpp"

#include "zelt/text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using zelt::test::GuardedBuffer;

namespace {

std::string encode(const std::string &in, int size)
{
	GuardedBuffer out(static_cast<size_t>(size), "");
	EXPECT_EQ(base64enc(in.c_str(), out.data(), size), out.data());
	EXPECT_TRUE(out.guard_intact());
	return out.text();
}

std::string decode(const std::string &in)
{
	std::string buf = in;
	EXPECT_EQ(base64decode(buf.data()), buf.data());
	return buf.c_str();
}

TEST(Base64, KnownVectors)
{
	// RFC 4648, section 10.
	struct Case {
		const char *plain, *coded;
	} cases[] = {{"f", "Zg=="},       {"fo", "Zm8="},         {"foo", "Zm9v"},
		     {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
		     {"abc", "YWJj"},      {"a", "YQ=="},         {"\xFF\xFE\xFD", "//79"},
		     {"\x3E\x3F", "Pj8="}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.plain);
		EXPECT_EQ(encode(c.plain, 64), c.coded);
		EXPECT_EQ(decode(c.coded), c.plain);
	}
}

TEST(Base64, OnlyWholeGroupsThatFitAreWritten)
{
	struct Case {
		const char *plain;
		int size;
		const char *want;
	} cases[] = {
		{"abcdef", 9, "YWJjZGVm"}, // exact fit: 8 characters and the terminator
		{"abcdef", 8, "YWJj"},     // one short: the second group does not fit
		{"abcdef", 5, "YWJj"},
		{"abcdef", 4, ""},
		{"abcdef", 1, ""},
		{"abcd", 9, "YWJjZA=="},
		{"abcd", 8, "YWJj"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.plain) + " into " + std::to_string(c.size));
		EXPECT_EQ(encode(c.plain, c.size), c.want);
	}
	// Size 0 and an empty text write nothing at all.
	char one = 'x';
	base64enc("abc", &one, 0);
	EXPECT_EQ(one, 'x');
	char out[8] = "keep";
	EXPECT_EQ(base64enc("", out, sizeof out), out);
	EXPECT_STREQ(out, "keep");
	EXPECT_EQ(base64enc(nullptr, out, sizeof out), out);
	EXPECT_EQ(base64enc("abc", nullptr, 8), nullptr);
	EXPECT_STREQ(out, "keep");
}

TEST(Base64, DecodingOddInput)
{
	struct Case {
		const char *coded;
		std::string plain;
	} cases[] = {
		{"YWJjZA", "abc"},            // a tail shorter than four is dropped
		{"", ""},
		{"Y", ""},
		{"YWJj====", "abc"},          // '=' in third and fourth place
		{"AAAA", ""},                 // decoded zeros end the text
		{"QUFB\nQUFB", "AAA\x01\x05\x05"}, // other characters count as 0
		{"!!!!", ""},
		{"YQ==YQ==", "a"},            // the padded group's NULs end the text
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.coded);
		EXPECT_EQ(decode(c.coded), c.plain);
	}
	EXPECT_EQ(base64decode(nullptr), nullptr);

	int values = 0;
	for (int c = 0; c < 256; c++) {
		int v = base64val(static_cast<char>(c));
		EXPECT_GE(v, 0);
		EXPECT_LE(v, 63);
		values += v != 0;
	}
	EXPECT_EQ(values, 63) << "every alphabet character but 'A' has a non-zero value";
	EXPECT_EQ(base64val('='), 0);
	EXPECT_EQ(base64val('/'), 63);
}

TEST(Base64, RoundTripsOverRandomBytes)
{
	std::mt19937 rng(20261222);
	for (int len = 1; len <= 300; len++) {
		std::string plain;
		for (int i = 0; i < len; i++)
			plain += static_cast<char>(1 + rng() % 255); // no NUL: the input is a text
		SCOPED_TRACE(len);
		int size = (len + 2) / 3 * 4 + 1;
		std::string coded = encode(plain, size);
		ASSERT_EQ(static_cast<int>(coded.size()), size - 1);
		EXPECT_EQ(decode(coded), plain);
	}
}

} // namespace
