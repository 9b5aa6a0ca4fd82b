// IPv6 texts: the system parser's forms, the own strict parsers, 6rd rules.
#include "zelt_shared.h"
#include "zelt_nvram.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(Ipv6Text, CompressesToTheStandardForm)
{
	struct Case {
		const char *in;
		int rc;
		const char *out;
	} cases[] = {
		{"2001:0db8:0000:0000:0000:0000:0000:0001", 0, "2001:db8::1"},
		{"FE80:0:0:0:0211:22FF:FE33:4455", 0, "fe80::211:22ff:fe33:4455"},
		{"::ffff:192.0.2.1", 0, "::ffff:192.0.2.1"},
		{"2001:db8:0:1:0:0:0:1", 0, "2001:db8:0:1::1"},
		{"1:2:3:4:5:6:7:8", 0, "1:2:3:4:5:6:7:8"},
		{"2001:db8::1::2", -1, ""},
		{"", -1, ""},
		{"2001:db8:zz::1", -1, ""},
	};
	for (auto &c : cases) {
		char out[128] = "";
		EXPECT_EQ(compress_ipv6_addr(c.in, out), c.rc) << c.in;
		EXPECT_STREQ(out, c.out) << c.in;
	}
	char out[128];
	EXPECT_EQ(compress_ipv6_addr(nullptr, out), -1);
	EXPECT_EQ(compress_ipv6_addr("::1", nullptr), -1);
}

TEST(Ipv6Text, CreatesAddressesBitExactFromPrefixAndIdentifier)
{
	struct Case {
		const char *prefix;
		int len;
		const char *id;
		int rc;
		const char *out;
	} cases[] = {
		{"2001:db8:1:20::", 60, "0:0:0:1", 0, "2001:db8:1:20::1"},
		{"2001:db8:1:20::", 64, "211:22ff:fe33:4455", 0, "2001:db8:1:20:211:22ff:fe33:4455"},
		// A byte cut by the length: high bits from the prefix, low from the identifier.
		{"2001:db8:1:2f::", 60, "5:0:0:0:1", 0, "2001:db8:1:25::1"},
		{"2001:db8:1:2fff::", 60, "a:0:0:0:1", 0, "2001:db8:1:2ffa::1"},
		{"2001:db8:ffff:ffff::", 36, "1234:5678:0:0:0:1", 0, "2001:db8:f234:5678::1"},
		{"2001:db8::", 0, "1:2:3:4", 0, "::1:2:3:4"},
		{"2001:db8::ffff", 128, "1", 0, "2001:db8::ffff"},
		{"2001:db8::", 129, "1", -1, ""},
		{"2001:db8::", -1, "1", -1, ""},
		{"nonsense", 64, "1", -1, ""},
		{"2001:db8::", 64, "1::2::3", -1, ""},
	};
	for (auto &c : cases) {
		char out[64] = "";
		EXPECT_EQ(create_ipv6_addr(c.prefix, c.len, c.id, out), c.rc) << c.prefix << "/" << c.len;
		EXPECT_STREQ(out, c.out) << c.prefix << "/" << c.len;
	}
}

TEST(Ipv6Text, Eui64IdentifierOfAMac)
{
	char out[20];
	EXPECT_EQ(mac_addr_to_interface_id("00:11:22:33:44:55", out), 0);
	EXPECT_STREQ(out, "0211:22FF:FE33:4455");
	EXPECT_EQ(mac_addr_to_interface_id("02:aa:bb:cc:dd:ee", out), 0);
	EXPECT_STREQ(out, "00AA:BBFF:FECC:DDEE"); // the universal/local bit flips back
	for (const char *bad : {"", "00:11:22:33:44", "00:11:22:33:44:55:66", "001122334455", "0g:11:22:33:44:55",
				"00-11-22-33-44-55"}) {
		std::strcpy(out, "stale");
		EXPECT_EQ(mac_addr_to_interface_id(bad, out), -1) << bad;
		EXPECT_STREQ(out, "") << bad;
	}
}

TEST(Ipv6Text, PrefixMatchComparesOnlyThePrefixBits)
{
	in6_addr p;
	inet_pton(AF_INET6, "2001:db8:1:20::", &p);
	EXPECT_EQ(is_ipv6_prefix_match("2001:db8:1:20::5", &p, 64), 1);
	EXPECT_EQ(is_ipv6_prefix_match("2001:db8:1:21::5", &p, 64), 0);
	EXPECT_EQ(is_ipv6_prefix_match("2001:db8:1:2f::5", &p, 60), 1);
	EXPECT_EQ(is_ipv6_prefix_match("2001:db8:1:30::5", &p, 60), 0);
	EXPECT_EQ(is_ipv6_prefix_match("::", &p, 0), 1);
	EXPECT_EQ(is_ipv6_prefix_match("2001:db8:1:20::", &p, 128), 1);
	EXPECT_EQ(is_ipv6_prefix_match("2001:db8:1:20::1", &p, 128), 0);
	EXPECT_EQ(is_ipv6_prefix_match("not an address", &p, 0), 0);
	EXPECT_EQ(is_ipv6_prefix_match("2001:db8:1:20::", &p, 129), 0);
	EXPECT_EQ(is_ipv6_prefix_match(nullptr, &p, 64), 0);
}

TEST(Ipv6Own, StrictDottedQuad)
{
	struct Case {
		const char *in;
		int rc;
		uint8_t out[4];
	} cases[] = {
		{"192.168.1.1", 0, {192, 168, 1, 1}}, {"0.0.0.0", 0, {0, 0, 0, 0}},
		{"255.255.255.255", 0, {255, 255, 255, 255}}, {"256.1.1.1", 1, {9, 9, 9, 9}},
		{"1.2.3", 1, {9, 9, 9, 9}}, {"1.2.3.4.", 1, {9, 9, 9, 9}}, {"1..2.3", 1, {9, 9, 9, 9}},
		{" 1.2.3.4", 1, {9, 9, 9, 9}}, {"1.2.3.4x", 1, {9, 9, 9, 9}}, {"+1.2.3.4", 1, {9, 9, 9, 9}},
		{"1.2.3.0004", 1, {9, 9, 9, 9}}, {"", 1, {9, 9, 9, 9}},
	};
	for (auto &c : cases) {
		uint8_t out[4] = {9, 9, 9, 9};
		EXPECT_EQ(shared_StringToV4Addr(c.in, out), c.rc) << c.in;
		EXPECT_EQ(std::memcmp(out, c.out, 4), 0) << c.in;
	}
}

TEST(Ipv6Own, ParserAgreesWithTheSystemOnGoodTextsAndZeroesOnBadOnes)
{
	for (const char *good : {"::", "::1", "1::", "2001:db8::1", "2001:DB8:0:0:8:800:200C:417A", "ff01::101",
				 "::13.1.68.3", "::FFFF:129.144.52.38", "1:2:3:4:5:6:7:8", "1:2:3:4:5:6:1.2.3.4",
				 "1::8", "fe80::1:2:3:4:5:6"}) {
		uint8_t mine[16];
		in6_addr sys;
		ASSERT_EQ(inet_pton(AF_INET6, good, &sys), 1) << good;
		EXPECT_EQ(shared_StringToV6Addr(good, mine), 0) << good;
		EXPECT_EQ(std::memcmp(mine, sys.s6_addr, 16), 0) << good;
	}
	for (const char *bad : {"", ":", ":::", "1:2:3:4:5:6:7:8:9", "1:2:3:4:5:6:7", "1::2::3", "12345::",
				"g::1", "1:2:3:4:5:6:7:1.2.3.4", "::1.2.3", "::256.1.1.1", "1.2.3.4::", ":1::",
				"1::2:", "1:2:3:4:5:6:7::8", " ::1", "::1 ", "2001:db8::1/64"}) {
		uint8_t out[16];
		std::memset(out, 0xAA, sizeof out);
		EXPECT_EQ(shared_StringToV6Addr(bad, out), 1) << bad;
		uint8_t zero[16] = {};
		EXPECT_EQ(std::memcmp(out, zero, 16), 0) << bad;
	}
}

TEST(Ipv6Own, FormatterAndGroupOperations)
{
	uint8_t a[16], b[16], r[16];
	ASSERT_EQ(shared_StringToV6Addr("2001:db8:1:20:ffff::1", a), 0);
	ASSERT_EQ(shared_StringToV6Addr("ffff:ffff:ffff:fff0::", b), 0);
	char text[40];
	EXPECT_EQ(shared_V6AddrToString(a, text), 0);
	EXPECT_STREQ(text, "2001:db8:1:20:ffff:0:0:1");
	testing::internal::CaptureStdout();
	EXPECT_EQ(shared_ipv6_and(r, a, b), r);
	std::string printed = testing::internal::GetCapturedStdout();
	shared_V6AddrToString(r, text);
	EXPECT_STREQ(text, "2001:db8:1:20:0:0:0:0");
	EXPECT_NE(printed.find("shared_ipv6_and"), std::string::npos);
	EXPECT_NE(printed.find(", toReturn 2001:db8:1:20:0:0:0:0\n"), std::string::npos);
	testing::internal::CaptureStdout();
	EXPECT_EQ(shared_ipv6_match(a, a), 1);
	EXPECT_EQ(shared_ipv6_match(a, r), 0);
	printed = testing::internal::GetCapturedStdout();
	EXPECT_NE(printed.find("matchCount=8\n"), std::string::npos);
	EXPECT_NE(printed.find("matchCount=6\n"), std::string::npos);
	uint8_t all[16];
	std::memset(all, 0xff, sizeof all);
	shared_V6AddrToString(all, text); // the longest text: 39 characters
	EXPECT_STREQ(text, "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff");
}

class SixRd : public ::testing::Test {
protected:
	void SetUp() override
	{
		zeltNvramConfig_unset("ipv6rd_rule");
		testing::internal::CaptureStdout();
	}
	void TearDown() override { testing::internal::GetCapturedStdout(); }
};

TEST_F(SixRd, ReadsRecordsWithOrWithoutTheSeparatorBeforeTheEnd)
{
	ipv6rd_rule r{};
	EXPECT_EQ(getinst_ipv6rd_rules_shared(nullptr, 0), 0);
	EXPECT_EQ(getinst_ipv6rd_rules_shared(&r, 1), -1);
	zeltNvramConfig_set("ipv6rd_rule", "wan;1;14;2001:db8::/32;192.0.2.1;@tun2;0;8;2001:db8:8::/48;198.51.100.7@");
	EXPECT_EQ(getinst_ipv6rd_rules_shared(nullptr, 0), 2);
	ASSERT_EQ(getinst_ipv6rd_rules_shared(&r, 2), 0);
	EXPECT_STREQ(r.name, "tun2");
	EXPECT_EQ(r.enable, 0);
	EXPECT_EQ(r.mask_len, 8u);
	EXPECT_STREQ(r.prefix, "2001:db8:8::/48");
	EXPECT_STREQ(r.relay, "198.51.100.7");
	ASSERT_EQ(getinst_ipv6rd_rules_shared(&r, 1), 0);
	EXPECT_STREQ(r.name, "wan");
	EXPECT_EQ(getinst_ipv6rd_rules_shared(&r, 0), -1);
	EXPECT_EQ(getinst_ipv6rd_rules_shared(&r, 3), -1);
	// Ten rules at most; a field too long for its record fails that rule.
	std::string many;
	for (int i = 0; i < 12; i++)
		many += "r" + std::to_string(i) + ";1;0;::/0;1.1.1.1;@";
	zeltNvramConfig_set("ipv6rd_rule", many.c_str());
	EXPECT_EQ(getinst_ipv6rd_rules_shared(nullptr, 0), 10);
	EXPECT_EQ(getinst_ipv6rd_rules_shared(&r, 11), -1);
	zeltNvramConfig_set("ipv6rd_rule", (std::string(32, 'n') + ";1;0;::/0;1.1.1.1;@x;one;0;::/0;1.1.1.1@").c_str());
	std::strcpy(r.name, "kept");
	EXPECT_EQ(getinst_ipv6rd_rules_shared(&r, 1), -1);
	EXPECT_EQ(getinst_ipv6rd_rules_shared(&r, 2), -1);
	EXPECT_STREQ(r.name, "kept");
}

TEST_F(SixRd, InsertReplacesOneRuleAndKeepsTheOthersAsStored)
{
	zeltNvramConfig_set("ipv6rd_rule", "a;1;14;2001:db8::/32;192.0.2.1@b;0;8;2001:db8:8::/48;198.51.100.7;@");
	ipv6rd_rule r{};
	std::strcpy(r.name, "new");
	r.enable = 1;
	r.mask_len = 0;
	std::strcpy(r.prefix, "2001:db8:a::/48");
	std::strcpy(r.relay, "203.0.113.9");
	EXPECT_EQ(insert_ipv6rd_rules_shared(&r, 2), 0);
	EXPECT_STREQ(zeltNvramConfig_get("ipv6rd_rule"),
		     "a;1;14;2001:db8::/32;192.0.2.1;@new;1;0;2001:db8:a::/48;203.0.113.9;@");
	for (int bad : {0, 3, -1}) {
		EXPECT_EQ(insert_ipv6rd_rules_shared(&r, bad), -1) << bad;
	}
	std::strcpy(r.name, "x;y@z");
	EXPECT_EQ(insert_ipv6rd_rules_shared(&r, 1), -1);
	std::memset(r.relay, 'r', sizeof r.relay); // no terminator in the field
	std::strcpy(r.name, "ok");
	EXPECT_EQ(insert_ipv6rd_rules_shared(&r, 1), -1);
	EXPECT_STREQ(zeltNvramConfig_get("ipv6rd_rule"),
		     "a;1;14;2001:db8::/32;192.0.2.1;@new;1;0;2001:db8:a::/48;203.0.113.9;@");
	EXPECT_EQ(insert_ipv6rd_rules_shared(nullptr, 1), -1);
}

TEST(Ipv6Proto, ConnectionTypeByCode)
{
	const char *want[] = {"dhcp", "autoconfig", "6to4", "passthrough", "6rd", "orange_france", "dhcp"};
	for (int code = 0; code <= 6; code++) {
		assign_ipv6_proto(code);
		EXPECT_STREQ(zeltNvramConfig_get("ipv6_proto"), want[code]) << code;
	}
	assign_ipv6_proto(9);
	EXPECT_STREQ(zeltNvramConfig_get("ipv6_proto"), "dhcp");
	assign_ipv6_proto(-1);
	EXPECT_STREQ(zeltNvramConfig_get("ipv6_proto"), "dhcp");
}

} // namespace
