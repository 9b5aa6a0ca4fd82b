// Interface hardware addresses on a veth, the repeater's virtual MAC, and
// the identification service's per-device details files.
#include "devices_support.hpp"

#include <cerrno>
#include <chrono>
#include <thread>

using namespace zelt::test;

namespace {

using Devices = SandboxTest;

std::string bytes(const unsigned char *m) { return std::string(reinterpret_cast<const char *>(m), 6); }

TEST_F(Devices, InterfaceMacReadAndSetKeepsFlags)
{
	veth("lan0", "peer0", "02:11:22:33:44:55");
	unsigned char mac[6];
	ASSERT_EQ(get_eth_mac("lan0", mac), 0);
	EXPECT_EQ(bytes(mac), mac_bytes("02:11:22:33:44:55"));

	const unsigned char next[6] = {0x02, 0xaa, 0xbb, 0xcc, 0xdd, 0xee};
	ASSERT_EQ(set_eth_mac("lan0", next), 0);
	ASSERT_EQ(get_eth_mac("lan0", mac), 0);
	EXPECT_EQ(bytes(mac), bytes(next));
	EXPECT_EQ(sh("/usr/bin/ip link show lan0 | grep -q '<.*UP'"), 0); // up again

	ASSERT_EQ(sh("/usr/bin/ip link set lan0 down"), 0);
	ASSERT_EQ(set_eth_mac("lan0", next), 0);
	EXPECT_NE(sh("/usr/bin/ip link show lan0 | grep -q '<.*UP'"), 0); // stays down

	// A multicast address is refused; the flags come back all the same.
	ASSERT_EQ(sh("/usr/bin/ip link set lan0 up"), 0);
	const unsigned char multicast[6] = {0x01, 0, 0, 0, 0, 1};
	testing::internal::CaptureStderr();
	EXPECT_EQ(set_eth_mac("lan0", multicast), EADDRNOTAVAIL);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "ioctl set hwaddr: Cannot assign requested address\n");
	EXPECT_EQ(sh("/usr/bin/ip link show lan0 | grep -q '<.*UP'"), 0);

	testing::internal::CaptureStderr();
	EXPECT_EQ(get_eth_mac("nosuch0", mac), ENODEV);
	EXPECT_EQ(set_eth_mac("nosuch0", next), ENODEV);
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
		  "ioctl get hwaddr: No such device\nioctl down: No such device\n");
	EXPECT_EQ(get_eth_mac("a-name-longer-than-15", mac), ENODEV);
	EXPECT_EQ(get_eth_mac(nullptr, mac), -1);
	EXPECT_EQ(set_eth_mac("lan0", nullptr), -1);
}

TEST_F(Devices, VirtualMacRingAndPrefix)
{
	const unsigned char in[6] = {0x00, 0xbb, 0x00, 0x11, 0x22, 0x33};
	auto calc = [&](const unsigned char *src) {
		unsigned char out[6] = {9, 9, 9, 9, 9, 9};
		EXPECT_EQ(calc_virtual_mac(src, out), 0);
		return bytes(out);
	};
	// Access-point mode: unchanged; otherwise the local bit.
	set("enable_ap_mode", "1");
	EXPECT_EQ(calc(in), bytes(in));
	set("enable_ap_mode", "0");
	EXPECT_EQ(calc(in), mac_bytes("02:bb:00:11:22:33"));

	set("wl0_psr_mrpt", "1");
	set("psr_mac_prefix", "00:90:4c:00:00:00");
	EXPECT_EQ(calc(in), mac_bytes("02:90:4c:11:22:33"));
	set("psr_mac_prefix", "00:90:4c");
	EXPECT_EQ(calc(in), mac_bytes("09:09:09:09:09:09")); // untouched

	set("psr_alias_oui_0", "aa:aa:aa:00:00:00");
	set("psr_alias_oui_1", "00:bb:00:00:00:00");
	set("psr_alias_oui_2", "cc:cc:cc:00:00:00");
	set("psr_alias_oui_3", "bad key");
	struct Case {
		const char *in, *want;
	} cases[] = {
		{"00:bb:00:11:22:33", "cc:cc:cc:11:22:33"}, // B -> C
		{"aa:aa:aa:11:22:33", "00:bb:00:11:22:33"}, // A -> B
		{"cc:cc:cc:11:22:33", "aa:aa:aa:11:22:33"}, // C is last: back to A
		{"12:34:56:11:22:33", "aa:aa:aa:11:22:33"}, // none: A
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.in);
		std::string src = mac_bytes(c.in);
		EXPECT_EQ(calc(reinterpret_cast<const unsigned char *>(src.data())), mac_bytes(c.want));
		// The same buffer for input and output.
		unsigned char same[6];
		memcpy(same, src.data(), 6);
		EXPECT_EQ(calc_virtual_mac(same, same), 0);
		EXPECT_EQ(bytes(same), mac_bytes(c.want));
	}
	// A key between two aliases that does not parse is passed over.
	set("psr_alias_oui_2", "x");
	set("psr_alias_oui_3", "cc:cc:cc:00:00:00");
	EXPECT_EQ(calc(in), mac_bytes("cc:cc:cc:11:22:33"));
	// Key 0 unparsable: the ring starts from zero.
	set("psr_alias_oui_0", "junk");
	EXPECT_EQ(calc(reinterpret_cast<const unsigned char *>(mac_bytes("cc:cc:cc:11:22:33").data())),
		  mac_bytes("00:00:00:11:22:33"));
	unsigned char out[6];
	EXPECT_EQ(calc_virtual_mac(nullptr, out), -1);
	EXPECT_EQ(calc_virtual_mac(in, nullptr), -1);
}

TEST_F(Devices, DetailsFileFields)
{
	const char *mac = "AA:BB:CC:DD:EE:01";
	put_file(std::string("/tmp/dhcp_info_for_fing/") + mac,
		 "ip 192.168.1.23\n"
		 "vendor android-dhcp-13\n"
		 "hostname " + std::string(40, 'h') + "\n"
		 "params 1,3,6,15 \n"
		 "other ignored\n"
		 "vendor" + std::string(120, 'v') + "\n"   // one line cut at 99 characters
		 "params\n"
		 "hostname last");                          // no line end: all of it
	dhcp_info info;
	memset(&info, 'x', sizeof info);
	ASSERT_EQ(getDhcpInfoByMac(mac, &info), 0);
	EXPECT_STREQ(info.vendor, "android-dhcp-13");
	EXPECT_STREQ(info.params, "");
	EXPECT_STREQ(info.host, "last");

	put_file(std::string("/tmp/dhcp_info_for_fing/") + mac,
		 "ip 192.168.1.23\nhostname " + std::string(40, 'h') + "\nparams 1,3,6,15 \n");
	ASSERT_EQ(getDhcpInfoByMac(mac, &info), 0);
	EXPECT_EQ(std::string(info.host), std::string(32, 'h'));
	EXPECT_STREQ(info.params, "1,3,6,15 ");

	// The rest of a cut line is not a line of its own.
	put_file(std::string("/tmp/dhcp_info_for_fing/") + mac,
		 "ip 1.2.3.4\nvendor " + std::string(92, 'v') + "hostname evil\n");
	memset(&info, 0, sizeof info);
	ASSERT_EQ(getDhcpInfoByMac(mac, &info), 0);
	EXPECT_STREQ(info.host, "");
	EXPECT_EQ(std::string(info.vendor), std::string(31, 'v'));

	char ip[16] = "unchanged";
	EXPECT_EQ(getDHCPIPByMac(mac, ip), 0);
	EXPECT_STREQ(ip, "1.2.3.4");
	put_file(std::string("/tmp/dhcp_info_for_fing/") + mac, "ip 192.168.100.200.300.400\n");
	EXPECT_EQ(getDHCPIPByMac(mac, ip), 0);
	EXPECT_STREQ(ip, "192.168.100.200");
	put_file(std::string("/tmp/dhcp_info_for_fing/") + mac, "no address\n");
	EXPECT_EQ(getDHCPIPByMac(mac, ip), 0);
	EXPECT_STREQ(ip, "192.168.100.200");

	// MAC texts that are no MAC never name a path.
	for (const char *bad : {"../../etc/passwd", "", "AA:BB:CC:DD:EE", "AABBCCDDEE0G", "AA-BB-CC-DD-EE-01"}) {
		SCOPED_TRACE(bad);
		EXPECT_EQ(getDhcpInfoByMac(bad, &info), -1);
		EXPECT_EQ(getDHCPIPByMac(bad, ip), -1);
	}
	EXPECT_EQ(getDhcpInfoByMac(nullptr, &info), -1);
	EXPECT_EQ(getDhcpInfoByMac(mac, nullptr), -1);
}

TEST_F(Devices, DetailsFileTriedOnceMoreAfterTwoSeconds)
{
	const char *mac = "aabbccddee02";
	dhcp_info info{};
	auto start = std::chrono::steady_clock::now();
	testing::internal::CaptureStdout();
	EXPECT_EQ(getDhcpInfoByMac(mac, &info), -1);
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "File open fail! ");
	auto took = std::chrono::steady_clock::now() - start;
	EXPECT_GE(took, std::chrono::milliseconds(1900));
	EXPECT_LT(took, std::chrono::milliseconds(3500));

	// A file that appears during the wait is read.
	std::thread late([&] {
		std::this_thread::sleep_for(std::chrono::milliseconds(800));
		put_file(std::string("/tmp/dhcp_info_for_fing/") + mac, "ip 10.0.0.9\nvendor late\n");
	});
	EXPECT_EQ(getDhcpInfoByMac(mac, &info), 0);
	late.join();
	EXPECT_STREQ(info.vendor, "late");
}

} // namespace
