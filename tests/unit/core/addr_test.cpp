// IPv4 checks, subnet tests over NVRAM, MAC conversions, shell-safe text.
#include "zelt/addr.h"
#include "zelt_nvram.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(Ipv4, Checks)
{
	// The last column has its own convention: vali_check_IP returns 0 for good and -1 for bad,
	// while the other five return 1 and 0. Apart from that, it differs from is_valid_ip just on
	// the two IPv6 rows.
	struct Case {
		const char *text;
		int ip, network, netmask, loopback, valid_ip, vali;
	} cases[] = {
		//                      IpAddr Net Mask Loop is_valid vali_check
		{"10.0.0.1",             1, 1, 0, 0, 1, 0},
		{"0.1.2.3",              0, 1, 0, 0, 1, 0},
		{"10.0.0.0",             0, 1, 0, 0, 1, 0},
		{"10.0.0.255",           0, 1, 0, 0, 1, 0},
		{"256.1.1.1",            0, 0, 0, 0, 0, -1},
		{"254.255.255.254",      1, 1, 0, 0, 1, 0},
		{"1.2.3",                0, 0, 0, 0, 0, -1},
		{"1.2.3.4.5",            0, 1, 0, 0, 0, -1},
		{" 1.2.3.4",             0, 1, 0, 0, 0, -1},
		{"1.2.3.1000",           0, 0, 0, 0, 0, -1},
		{"1..2.3",               0, 0, 0, 0, 0, -1},
		{"127.0.0.1",            1, 1, 0, 1, 1, 0},
		{"255.255.255.0",        0, 1, 1, 0, 1, 0},
		{"255.255.255.252",      0, 1, 1, 0, 1, 0},
		{"255.255.255.254",      0, 1, 1, 0, 1, 0},
		{"255.0.0.0",            0, 1, 1, 0, 1, 0},
		{"255.255.0.255",        0, 1, 0, 0, 1, 0},
		{"255.255.255.255",      0, 1, 0, 0, 1, 0},
		{"254.0.0.0",            0, 1, 0, 0, 1, 0},
		{"0.0.0.0",              0, 1, 0, 0, 1, 0},
		{"-1.2.3.4",             0, 0, 0, 0, 0, -1},
		{"1.2.3.4x",             0, 1, 0, 0, 0, -1},
		{"::1",                  0, 0, 0, 0, 1, -1},
		{"fe80::1",              0, 0, 0, 0, 1, -1},
		{"",                     0, 0, 0, 0, 0, -1},
		{"...",                  0, 0, 0, 0, 0, -1},
		{"99999999999999999999.1.1.1", 0, 0, 0, 0, 0, -1},
		{"\xff\xfe.1.1.1",       0, 0, 0, 0, 0, -1},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(isValidIpAddr(c.text), c.ip);
		EXPECT_EQ(isValidNetworkAddr(c.text), c.network);
		EXPECT_EQ(isValidNetmask(c.text), c.netmask);
		EXPECT_EQ(isLoopBack(c.text), c.loopback);
		EXPECT_EQ(is_valid_ip(c.text), c.valid_ip);
		EXPECT_EQ(vali_check_IP(c.text), c.vali);
	}
	// A null pointer counts as invalid text, reported in each function's own convention, so
	// vali_check_IP gives -1 here and not 0.
	EXPECT_EQ(isValidIpAddr(nullptr), 0);
	EXPECT_EQ(isValidNetworkAddr(nullptr), 0);
	EXPECT_EQ(isValidNetmask(nullptr), 0);
	EXPECT_EQ(isLoopBack(nullptr), 0);
	EXPECT_EQ(is_valid_ip(nullptr), 0);
	EXPECT_EQ(vali_check_IP(nullptr), -1);
}

TEST(Ipv4, EveryContiguousMaskFrom8To31Bits)
{
	// The loop also covers the lengths outside 8 to 31, so the refusals at both ends are checked
	// along with the accepted masks.
	for (int bits = 0; bits <= 32; bits++) {
		SCOPED_TRACE(bits);
		// Shifting a 32-bit value by 32 is undefined, so length 0 is handled apart. For 24 bits,
		// ~0u << 8 is 0xFFFFFF00, which becomes 255.255.255.0.
		uint32_t host = bits ? ~0u << (32 - bits) : 0;
		char text[16];
		// inet_ntoa_b takes the address in network byte order, as inet_addr returns it, hence the
		// htonl on the host-order mask.
		inet_ntoa_b(htonl(host), text);
		EXPECT_EQ(isValidNetmask(text), bits >= 8 && bits <= 31 ? 1 : 0) << text;
		// The bit count is right for 0 and 32 too, although isValidNetmask refuses both of those
		// masks.
		EXPECT_EQ(convertSubnetMaskToNetworkBit(text), bits) << text;
	}
	// Counting stops at the first zero bit: the leading 255 gives 8, and the later 255 adds
	// nothing.
	EXPECT_EQ(convertSubnetMaskToNetworkBit("255.0.255.0"), 8);
	EXPECT_EQ(convertSubnetMaskToNetworkBit("garbage"), 0);
	EXPECT_EQ(convertSubnetMaskToNetworkBit(nullptr), 0);
}

TEST(Ipv4, NtoaAndDomainNames)
{
	// One byte more than the longest address needs. Byte 16 is a guard that must still hold 'X'
	// after the widest text is written.
	char buf[17];
	std::memset(buf, 'X', sizeof buf);
	EXPECT_EQ(inet_ntoa_b(inet_addr("192.168.1.254"), buf), buf);
	EXPECT_STREQ(buf, "192.168.1.254");
	std::memset(buf, 'X', sizeof buf);
	inet_ntoa_b(0xffffffffu, buf);
	EXPECT_STREQ(buf, "255.255.255.255");
	EXPECT_EQ(buf[16], 'X');
	// Without a buffer the function returns null; it does not fall back on storage of its own.
	EXPECT_EQ(inet_ntoa_b(0, nullptr), nullptr);

	// Letters, digits, '.', '-', '/' and ':' pass. Space, ';', '_', '$' and bytes above 0x7F are
	// refused. The empty text passes, but a null pointer below does not.
	struct Case {
		const char *text;
		int want;
	} names[] = {
		{"example.com", 0}, {"a-b.c/d:8080", 0}, {"", 0}, {"a b", -1}, {"a;reboot", -1},
		{"x_y", -1},        {"\xc3\xa9t\xc3\xa9", -1},    {"$(id)", -1},
	};
	for (const auto &c : names) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(vali_domain_name(c.text), c.want);
	}
	EXPECT_EQ(vali_domain_name(nullptr), -1);
}

// The subnet functions take their address and mask from NVRAM and not from arguments. Those values
// outlive a fixture object, so the keys are unset both before and after each test; otherwise one
// test's settings could decide the next one's results.
class Subnets : public ::testing::Test {
protected:
	const std::vector<const char *> keys_ = {
		"lan_ipaddr", "lan_netmask", "lan_ipaddr2", "openvpnActive", "openvpn_tun_ipaddr",
		"openvpn_tun_netmask", "wan_proto", "wan_ipaddr", "wan_netmask", "pppoe_user_ip",
		"pppoe_localnetmask", "pptp_user_ip", "pptp_user_netmask", "l2tp_user_ip",
		"l2tp_user_netmask"};
	void SetUp() override { clear(); }
	void TearDown() override { clear(); }
	void clear()
	{
		for (auto k : keys_)
			zeltNvramConfig_unset(k);
	}
	void set(std::initializer_list<std::pair<const char *, const char *>> kv)
	{
		for (auto &[k, v] : kv)
			zeltNvramConfig_set(k, v);
	}
};

TEST_F(Subnets, LanAndGuest)
{
	set({{"lan_ipaddr", "192.168.1.1"}, {"lan_netmask", "255.255.255.0"}, {"lan_ipaddr2", "192.168.2.1"}});
	struct Case {
		const char *addr;
		int lan, lan_guest;
	} cases[] = {
		{"192.168.1.77", 1, 1}, {"192.168.2.77", 0, 1}, {"192.168.3.1", 0, 0},
		{"garbage", 0, 0},      {"", 0, 0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.addr);
		EXPECT_EQ(isLanSubnet(c.addr), c.lan);
		EXPECT_EQ(isLanAndGuestSubnet(c.addr), c.lan_guest);
	}
	EXPECT_EQ(isLanSubnet(nullptr), 0);
	// Unset settings read as all ones: only 255.255.255.255 matches them.
	clear();
	EXPECT_EQ(isLanSubnet("192.168.1.77"), 0);
	EXPECT_EQ(isLanSubnet("255.255.255.255"), 1);
}

TEST_F(Subnets, OpenvpnOnlyWhenActive)
{
	set({{"openvpn_tun_ipaddr", "10.8.0.0"}, {"openvpn_tun_netmask", "255.255.255.0"}});
	// The comparison is exact and case-sensitive: "1" and "Enable" leave the tunnel subnet
	// switched off although its address and mask are set.
	for (const char *active : {"", "disable", "1", "Enable"}) {
		SCOPED_TRACE(active);
		zeltNvramConfig_set("openvpnActive", active);
		EXPECT_EQ(isOpenvpnLanSubnet("10.8.0.5"), 0);
	}
	zeltNvramConfig_set("openvpnActive", "enable");
	EXPECT_EQ(isOpenvpnLanSubnet("10.8.0.5"), 1);
	EXPECT_EQ(isOpenvpnLanSubnet("10.9.0.5"), 0);
	EXPECT_EQ(isOpenvpnLanSubnet(nullptr), 0);
}

TEST_F(Subnets, WanAndSessionSubnets)
{
	struct Case {
		const char *proto, *wan_ip, *wan_mask, *sess_ip, *sess_mask, *addr;
		int wan, sec;
	} cases[] = {
		// Zero session mask: isWanSubnet matches everything, isSecWanSubnet nothing.
		{"pppoe", "0.0.0.0", "255.255.255.0", "10.1.2.3", "0.0.0.0", "172.16.0.1", 1, 0},
		{"pppoe", "0.0.0.0", "255.255.255.0", "10.1.2.3", "255.0.0.0", "10.9.9.9", 1, 1},
		{"pppoe", "0.0.0.0", "255.255.255.0", "10.1.2.3", "255.0.0.0", "11.0.0.1", 0, 0},
		{"pppoe", "0.0.0.0", "0.0.0.0", "0.0.0.0", "255.0.0.0", "0.1.2.3", 1, 0},
		{"pptp", "0.0.0.0", "", "10.1.2.3", "255.255.0.0", "10.1.99.1", 1, 1},
		{"l2tp", "0.0.0.0", "", "10.1.2.3", "255.255.0.0", "10.1.99.1", 1, 1},
		{"dhcp", "0.0.0.0", "", "10.1.2.3", "255.255.0.0", "10.1.99.1", 0, 0},
		{"dhcp", "203.0.113.5", "255.255.255.0", "", "", "203.0.113.77", 1, 0},
		{"dhcp", "203.0.113.5", "255.255.255.0", "", "", "203.0.114.77", 0, 0},
		// WAN subnet misses: the session subnet still counts.
		{"pppoe", "203.0.113.5", "255.255.255.0", "10.1.2.3", "255.0.0.0", "10.2.3.4", 1, 1},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.proto) + " " + c.addr);
		// Rows must not see each other's settings: without this, the pptp session keys would still
		// be set while the l2tp row runs.
		clear();
		std::string ip_key = std::string(c.proto) + "_user_ip";
		// The mask key is named differently for pppoe: it is pppoe_localnetmask, where pptp has
		// pptp_user_netmask. strcmp gives nonzero for a protocol other than pppoe, which picks the
		// second form.
		std::string mask_key = std::string(c.proto) + (std::strcmp(c.proto, "pppoe") ? "_user_netmask" : "_localnetmask");
		set({{"wan_proto", c.proto}, {"wan_ipaddr", c.wan_ip}, {"wan_netmask", c.wan_mask},
		     {ip_key.c_str(), c.sess_ip}, {mask_key.c_str(), c.sess_mask}});
		EXPECT_EQ(isWanSubnet(c.addr), c.wan);
		EXPECT_EQ(isSecWanSubnet(c.addr), c.sec);
	}
	EXPECT_EQ(isWanSubnet(nullptr), 0);
	EXPECT_EQ(isSecWanSubnet(nullptr), 0);
}

TEST(Mac, Validity)
{
	// isValidMacAddr wants six colon-separated pairs of hex digits and refuses the zero address,
	// broadcast and multicast (01:00:5E has the low bit of its first byte set). ether_atoe is much
	// looser: it takes dashes, short, extra or even empty fields, as ":::::" shows, and fails when
	// there are fewer than six fields.
	struct Case {
		const char *text;
		int valid, atoe;
	} cases[] = {
		{"00:11:22:33:44:55", 1, 1}, {"aa:BB:cc:DD:ee:F0", 1, 1},
		{"01:00:5E:00:00:01", 0, 1}, {"FF:FF:FF:FF:FF:FF", 0, 1},
		{"00:00:00:00:00:00", 0, 1}, {"00-11-22-33-44-55", 0, 1},
		{"001122334455", 0, 0},      {"00:11:22:33:44", 0, 0},
		{"00:11:22:33:44:5", 0, 1},  {"00:11:22:33:44:55:66", 0, 1},
		{"0g:11:22:33:44:55", 0, 1}, {" 0:11:22:33:44:55", 0, 1},
		{"", 0, 0},                  {":::::", 0, 1},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(isValidMacAddr(c.text), c.valid);
		// Six bytes for the address and one guard. The seven-field row would overwrite the guard
		// if parsing did not stop after six.
		unsigned char b[7];
		std::memset(b, 0xAA, sizeof b);
		EXPECT_EQ(ether_atoe(c.text, b), c.atoe);
		EXPECT_EQ(b[6], 0xAA);
	}
	EXPECT_EQ(isValidMacAddr(nullptr), 0);
	unsigned char b[6] = {1, 2, 3, 4, 5, 6};
	EXPECT_EQ(ether_atoe(nullptr, b), 0);
	EXPECT_EQ(ether_atoe("00:11", nullptr), 0);
	// The fields are read as hex, so "11" becomes 0x11 and not 11, and a dash separates as well as
	// a colon.
	EXPECT_EQ(ether_atoe("00-11-22-33-44-55", b), 1);
	// Copying into vectors of int compares the bytes as numbers, so a failure prints readable
	// values.
	EXPECT_EQ(std::vector<int>(b, b + 6), (std::vector<int>{0, 0x11, 0x22, 0x33, 0x44, 0x55}));
}

TEST(Mac, TextForms)
{
	const unsigned char mac[6] = {0x00, 0x1a, 0x2B, 0xc3, 0xff, 0x09};
	// 17 characters, the NUL, and a guard at index 18.
	char text[19];
	std::memset(text, 'X', sizeof text);
	EXPECT_EQ(ether_etoa(mac, text), text);
	// The two writers differ in letter case, upper here and lower for macNumToStr, and in their
	// result: ether_etoa returns the buffer or null, macNumToStr 1 or 0.
	EXPECT_STREQ(text, "00:1A:2B:C3:FF:09");
	EXPECT_EQ(text[18], 'X');
	// Refilled so that the second check cannot pass on text left by the first call.
	std::memset(text, 'X', sizeof text);
	EXPECT_EQ(macNumToStr(mac, text), 1);
	EXPECT_STREQ(text, "00:1a:2b:c3:ff:09");
	EXPECT_EQ(text[18], 'X');
	EXPECT_EQ(macNumToStr(nullptr, text), 0);
	EXPECT_EQ(macNumToStr(mac, nullptr), 0);
	EXPECT_EQ(ether_etoa(nullptr, text), nullptr);

	// macStrToNum returns 1 even for empty text: absent or empty fields become 0 and fields after
	// the sixth are dropped. In the last row 22 digits overflow to LONG_MAX, whose low byte is
	// 0xff.
	struct Num {
		const char *text;
		std::vector<int> want;
	} nums[] = {
		{"00:1a:2B:c3:ff:09", {0, 0x1a, 0x2b, 0xc3, 0xff, 9}},
		{"00:11", {0, 0x11, 0, 0, 0, 0}},
		{"00::22:33:44:55", {0, 0, 0x22, 0x33, 0x44, 0x55}},
		{"", {0, 0, 0, 0, 0, 0}},
		{"00:11:22:33:44:55:66:77:88", {0, 0x11, 0x22, 0x33, 0x44, 0x55}},
		{"0011223344556677889900", {0xff, 0, 0, 0, 0, 0}}, // one field: strtol clamps
	};
	for (const auto &c : nums) {
		SCOPED_TRACE(c.text);
		unsigned char b[7];
		// The 0xAA fill shows that missing fields are really written as 0 and not just left alone.
		std::memset(b, 0xAA, sizeof b);
		EXPECT_EQ(macStrToNum(b, c.text), 1);
		EXPECT_EQ(std::vector<int>(b, b + 6), c.want);
		EXPECT_EQ(b[6], 0xAA);
	}
	unsigned char b[6];
	EXPECT_EQ(macStrToNum(b, nullptr), 0);
	EXPECT_EQ(macStrToNum(nullptr, "00:11"), 0);
}

TEST(Mac, TrimFormatAndColons)
{
	// At most 17 input characters are looked at, and colons are dropped from those. That cuts
	// seven pairs down to six, since the first 17 characters are "00:11:22:33:44:55", but lets 17
	// digits through when there are no colons.
	struct Case {
		const char *in, *trimmed;
	} trims[] = {
		{"00:11:22:33:44:55", "001122334455"},
		{"00:11:22:33:44:55:66", "001122334455"},
		{"001122334455", "001122334455"},
		{"0011223344556677889900", "00112233445566778"},
		{"", ""},
		{":::", ""},
	};
	for (const auto &c : trims) {
		SCOPED_TRACE(c.in);
		std::string s(c.in);
		// trimMacAddr edits its argument in place, so it needs a writable copy; the result is
		// never longer than the input, so no spare room is given.
		std::vector<char> buf(s.begin(), s.end());
		buf.push_back('\0');
		EXPECT_STREQ(trimMacAddr(buf.data()), c.trimmed);
	}
	EXPECT_EQ(trimMacAddr(nullptr), nullptr);

	// Just a text of exactly twelve hex digits gets colons. With 11 or 13 digits, or a 'g' among
	// them, it comes back unchanged.
	struct Fmt {
		const char *in, *out;
	} fmts[] = {
		{"001a2B3c4D5e", "00:1a:2B:3c:4D:5e"}, {"00112233445", "00112233445"},
		{"0011223344556", "0011223344556"},     {"00112233445g", "00112233445g"},
		{"", ""},
	};
	for (const auto &c : fmts) {
		SCOPED_TRACE(c.in);
		// Formatting happens in place and grows 12 characters to 17, so the caller's buffer must
		// hold 18 bytes whatever the input length. Index 18 is the guard.
		char buf[19];
		std::memset(buf, 'X', sizeof buf);
		std::strcpy(buf, c.in);
		EXPECT_STREQ(formatMacAddr(buf), c.out);
		EXPECT_EQ(buf[18], 'X');
	}
	EXPECT_EQ(formatMacAddr(nullptr), nullptr);

	// At most twelve characters are used, and a colon goes between pairs, never at the end: "0011"
	// gives "00:11" and "001" gives "00:1".
	struct Colon {
		const char *in, *out;
	} colons[] = {
		{"001a2B3c4D5e", "00:1a:2B:3c:4D:5e"},
		{"001a2B3c4D5e77", "00:1a:2B:3c:4D:5e"},
		{"0011", "00:11"},
		{"001", "00:1"},
		{"", ""},
	};
	for (const auto &c : colons) {
		SCOPED_TRACE(c.in);
		char dst[19];
		std::memset(dst, 'X', sizeof dst);
		testing::internal::CaptureStdout();
		EXPECT_EQ(getMacStringWithcolon(c.in, dst), 0);
		std::string out = testing::internal::GetCapturedStdout();
		EXPECT_STREQ(dst, c.out);
		EXPECT_EQ(dst[18], 'X');
		// The fixed prefix is 24 characters long. The second bracketed field is cut out of the
		// output itself, so its value is not checked; the prefix, the result and the line end are.
		EXPECT_EQ(out, std::string("[getMacStringWithcolon][") + out.substr(24, out.find(']', 24) - 24) +
				       "]" + c.out + "\n");
	}
	char dst[18];
	EXPECT_EQ(getMacStringWithcolon(nullptr, dst), -1);
}

TEST(ShellText, QuotesApostrophesWithinTheBuffer)
{
	// The size includes the NUL. An apostrophe grows to four characters, so "it's" needs 3 + 4 + 1
	// = 8 bytes. The result is 0 for success, 1 for too small a buffer, which is left as empty
	// text, and 2 for bad arguments, which leave the buffer untouched; a null want marks that
	// case. No outer quotes are added: the text is meant to stand between single quotes.
	struct Case {
		const char *src;
		int size, ret;
		const char *want;
	} cases[] = {
		{"abc", 4, 0, "abc"},           // exact: 3 characters and the NUL
		{"abc", 3, 1, ""},              // one short
		{"abc", 1, 1, ""},
		{"", 1, 0, ""},
		{"abc", 0, 2, nullptr},
		{"abc", -4, 2, nullptr},
		{"it's", 8, 0, "it'\\''s"},     // 7 characters
		{"it's", 7, 1, ""},
		{"'", 5, 0, "'\\''"},
		{"a'b'c", 64, 0, "a'\\''b'\\''c"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.src) + " into " + std::to_string(c.size));
		// Larger than the biggest size in the table, 64, so that buf[c.size] exists as a guard.
		char buf[80];
		std::memset(buf, 'X', sizeof buf);
		testing::internal::CaptureStdout();
		EXPECT_EQ(input_vali_getstrtosys(c.src, buf, c.size), c.ret);
		std::string msg = testing::internal::GetCapturedStdout();
		if (c.want) {
			EXPECT_STREQ(buf, c.want);
		} else {
			EXPECT_EQ(buf[0], 'X');
		}
		// A size of 0 or less has no guard position; -4 would index before the array.
		if (c.size > 0) {
			EXPECT_EQ(buf[c.size], 'X') << "wrote past the buffer";
		}
		if (c.ret == 1) {
			EXPECT_NE(msg.find("buffer is not enough!"), std::string::npos);
		}
		if (c.ret == 2) {
			EXPECT_NE(msg.find("str len error!"), std::string::npos);
		}
	}
	char buf[8];
	testing::internal::CaptureStdout();
	// A null source or target is reported like a bad size, with 2. The output is captured here
	// just to keep it off the test log.
	EXPECT_EQ(input_vali_getstrtosys(nullptr, buf, 8), 2);
	EXPECT_EQ(input_vali_getstrtosys("a", nullptr, 8), 2);
	testing::internal::GetCapturedStdout();
}

// Return values are ignored: what counts is that the calls come back and that the fixed-size
// outputs stay within their bounds. The long inputs are far larger than those output buffers.
TEST(AddrHostile, NoCrashOnAnyText)
{
	std::vector<std::string> inputs = {
		"", ".", "....", ":::::::::::::::::", std::string(10240, '1'), std::string(10240, '.'),
		std::string(16384, ':'), "\xff\xfe\x80:\x81", "1.2.3", "256.1.1.1", "1.2.3.4.5",
		" 1.2.3.4", std::string(10240, 'f') + ":00", "-", "0x1.0x2.0x3.0x4",
	};
	for (const auto &in : inputs) {
		SCOPED_TRACE(in.substr(0, 20));
		const char *t = in.c_str();
		isValidIpAddr(t);
		isValidNetworkAddr(t);
		isValidNetmask(t);
		isLoopBack(t);
		is_valid_ip(t);
		vali_check_IP(t);
		vali_domain_name(t);
		convertSubnetMaskToNetworkBit(t);
		isLanSubnet(t);
		isLanAndGuestSubnet(t);
		isOpenvpnLanSubnet(t);
		isSecWanSubnet(t);
		isWanSubnet(t);
		isValidMacAddr(t);
		// The seventh byte is a guard shared by ether_atoe and macStrToNum, checked after both
		// have written.
		unsigned char b[7] = {};
		b[6] = 0x5A;
		ether_atoe(t, b);
		macStrToNum(b, t);
		EXPECT_EQ(b[6], 0x5A);
		std::vector<char> w(in.begin(), in.end());
		w.push_back('\0');
		trimMacAddr(w.data());
		std::vector<char> f(in.begin(), in.end());
		// formatMacAddr may grow its text to 17 characters and a NUL, so short inputs still get at
		// least 19 bytes.
		f.resize(std::max<size_t>(f.size() + 1, 19), '\0');
		formatMacAddr(f.data());
		char dst[19];
		testing::internal::CaptureStdout();
		getMacStringWithcolon(t, dst);
		char shell[64];
		input_vali_getstrtosys(t, shell, sizeof shell);
		testing::internal::GetCapturedStdout();
		// strnlen returns 64 when it finds no NUL, so a smaller result proves that the text is
		// terminated inside the buffer.
		EXPECT_LT(strnlen(shell, sizeof shell), sizeof shell);
	}
}

} // namespace
