// The access-control table's NVRAM text: entries, state digits, names, orders.
#include "access/acl.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace zelt::access;

namespace {

// For digits 0 to 3 the low bit is the status and the next bit the type, so 2 is status 0, type 1.
// Digits 8 and 9 carry a status with type -1.
TEST(AclCodec, StateDigitsBothWays)
{
	struct Case {
		int digit, status, type;
	} cases[] = {
		{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 1}, {4, -1, -1}, {5, -1, -1},
		{6, -1, -1}, {7, -1, -1}, {8, 0, -1}, {9, 1, -1},
	};
	for (auto &c : cases) {
		SCOPED_TRACE(c.digit);
		// No case expects 7, so an output left unwritten fails.
		int s = 7, t = 7;
		digit_state(c.digit, s, t);
		EXPECT_EQ(s, c.status);
		EXPECT_EQ(t, c.type);
		// Digits 4 to 7 all decode to -1, -1 and so cannot be told apart on the way back.
		if (c.digit <= 3 || c.digit >= 8) {
			EXPECT_EQ(state_digit(c.status, c.type), c.digit);
		}
	}
	EXPECT_EQ(state_digit(-1, 0), 4);
	// Out-of-range values keep the entry at one digit.
	EXPECT_EQ(state_digit(5, 0), 1);
	EXPECT_EQ(state_digit(1, 7), 3);
}

TEST(AclCodec, Entries)
{
	unsigned char mac[6] = {0xAA, 0x0B, 0xCC, 0x01, 0xEE, 0xFF};
	// The final mark is a dot on the last entry and a colon on the others.
	EXPECT_EQ(format_entry(mac, 9, true), "AA0BCC01EEFF:9.");
	EXPECT_EQ(format_entry(mac, 3, false), "AA0BCC01EEFF:3:");
	// Lower-case hex is accepted, and text after the mark is left for the next parse.
	auto e = parse_entry("aa0bcc01eeff:2:rest");
	ASSERT_TRUE(e);
	EXPECT_EQ(std::string(reinterpret_cast<char *>(e->mac), 6), std::string(reinterpret_cast<char *>(mac), 6));
	EXPECT_EQ(e->digit, 2);
	EXPECT_FALSE(e->last);
	for (const char *bad : {"", "AA0BCC01EEFF:9", "AA0BCC01EEFG:9.", "AA0BCC01EEFF;9.", "AA0BCC01EEFF:x.",
				"AA0BCC01EEFF:9;", "AA0BCC01EE:9.xx", "-A0BCC01EEFF:9."})
		EXPECT_FALSE(parse_entry(bad)) << bad;
}

TEST(AclCodec, Names)
{
	EXPECT_EQ(format_name("tv"), "2:tv");
	EXPECT_EQ(format_name(""), "0:");
	// The prefix gives the length after the cut, 63, not the original 70.
	EXPECT_EQ(format_name(std::string(70, 'n')), "63:" + std::string(63, 'n'));
	EXPECT_EQ(format_name("a\nb\rc"), "5:a b c");
	// Three names in a row. The length prefix delimits them, so the first may hold a colon and a
	// dot; its next is 6, the colon before "0:".
	std::string key = "4:a:b.:0::70:" + std::string(70, 'z') + ".";
	auto n = parse_name(key, 0);
	ASSERT_TRUE(n);
	EXPECT_EQ(n->name, "a:b.");
	EXPECT_EQ(key[n->next], ':');
	n = parse_name(key, n->next + 1);
	ASSERT_TRUE(n);
	EXPECT_EQ(n->name, "");
	n = parse_name(key, n->next + 1);
	ASSERT_TRUE(n);
	EXPECT_EQ(n->name, std::string(63, 'z')); // the length still decides where the next starts
	EXPECT_EQ(n->next, key.size() - 1);
	for (const char *bad : {"", "x:ab", ":ab", "5:abc", "99999999:a", "3"})
		EXPECT_FALSE(parse_name(bad, 0)) << bad;
	EXPECT_FALSE(parse_name("1:a", 3));
}

TEST(AclCodec, Orders)
{
	EXPECT_EQ(format_order(42), "00042:");
	EXPECT_EQ(format_order(65535), "65535:");
	EXPECT_EQ(format_order(-1), "00000:");
	EXPECT_EQ(format_order(123456), "00000:");
	EXPECT_EQ(parse_order("00042:"), 42);
	// Five characters that a number parser would take as -1; each one must be a digit.
	EXPECT_FALSE(parse_order("-0001"));
	EXPECT_FALSE(parse_order("12a45"));
	EXPECT_FALSE(parse_order("123"));
}

} // namespace
