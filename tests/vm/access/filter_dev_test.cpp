// The kernel filter control devices as the CUSE recorder presents them: each
// setting's request number and argument, one open and release per request,
// the start-up sequences, the tables, and the allow decision over a device
// that answers the hardware-address request.
#include "vm.hpp"

#include "zelt/access.h"
#include "zelt_nvram.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zelt::vm {
namespace {

const char *const kDevices[] = {"br_hijack_cli", "ipv6_spi_cli", "att_dev_cli", "packet_filter_dev_cli",
				"bt_igmp_cli", "zelt_hwaddr"};

std::string control(const std::string &dev, const std::string &what)
{
	return "/run/zelt-vm/cuse/" + dev + "." + what;
}

void put(const std::string &path, const std::string &data)
{
	std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
}

int open_fds()
{
	int n = 0;
	DIR *d = opendir("/proc/self/fd");
	while (d && readdir(d))
		n++;
	if (d)
		closedir(d);
	return n;
}

std::string le32(int32_t v) { return std::string(reinterpret_cast<const char *>(&v), 4); }

uint32_t u32_at(const std::string &s, size_t off)
{
	uint32_t v = 0;
	std::memcpy(&v, s.data() + off, 4);
	return v;
}

std::string nv(const char *k) { return zeltNvramConfig_get(k); }

// One request as the recorder saw it.
struct Seen {
	uint32_t request;
	uint64_t arg;
	std::string data;
};

class FilterDevice : public VmTest {
protected:
	void SetUp() override
	{
		VmTest::SetUp();
		if (IsSkipped())
			return;
		for (const char *d : kDevices) {
			ASSERT_TRUE(start_cuse(d)) << d;
			unlink(control(d, "errno").c_str());
			unlink(control(d, "open_errno").c_str());
			clear_cuse_records(d);
		}
		for (const char *k : {"access_control_mode", "access_all_new_devices", "backhaul_ifnames",
				      "enable_ap_mode", "act_as_base", "board_id", "kivo_wiz_stage",
				      "store_satellite_mac"})
			zeltNvramConfig_unset(k);
		for (int i = 0; i < 8; i++)
			zeltNvramConfig_unset(("ac_mac_list" + std::to_string(i)).c_str());
		for (int i = 0; i < 8; i++)
			zeltNvramConfig_unset(("soapc_sat_" + std::to_string(i) + "_mac").c_str());
		unlink("/tmp/maclist");
	}

	// The requests sent to dev by fn, each checked to come in its own open
	// (read-write) and release, with no descriptor left open.
	std::vector<Seen> requests(const std::string &dev, const std::function<void()> &fn)
	{
		clear_cuse_records(dev);
		int before = open_fds();
		fn();
		EXPECT_EQ(open_fds(), before) << "descriptor left open";
		std::vector<CuseRecord> recs;
		// A release reaches the server shortly after close() returns.
		for (int i = 0; i < 100; i++) {
			recs = cuse_records(dev);
			if (recs.empty() || recs.back().kind == "release")
				break;
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		std::vector<Seen> out;
		for (size_t i = 0; i < recs.size(); i++) {
			if (recs[i].kind != "ioctl")
				continue;
			EXPECT_TRUE(i > 0 && recs[i - 1].kind == "open") << "request without its own open";
			if (i > 0) {
				EXPECT_EQ(recs[i - 1].flags & O_ACCMODE, static_cast<uint32_t>(O_RDWR));
			}
			EXPECT_TRUE(i + 1 < recs.size() && recs[i + 1].kind == "release") << "not released";
			out.push_back({recs[i].request, recs[i].arg, recs[i].data});
		}
		return out;
	}
};

TEST_F(FilterDevice, EverySettingSendsItsRequest)
{
	enum Kind { Int, Value };
	struct IntCase {
		const char *dev;
		uint32_t request;
		Kind kind;
		std::function<int(int)> call;
	} ints[] = {
		{"br_hijack_cli", 0x80048301, Int, shared_set_dhcp_sniffing_enable},
		{"br_hijack_cli", 0x80048302, Int, shared_set_dns_hijack_enable},
		{"br_hijack_cli", 0x80048303, Int, shared_set_blank_state},
		{"br_hijack_cli", 0x80048305, Int, shared_set_http_hijack_enable},
		{"br_hijack_cli", 0x80048306, Int, shared_set_multi_ssid_enable},
		{"br_hijack_cli", 0x8004830f, Int, shared_set_tm_dns_hijack},
		{"br_hijack_cli", 0x80048312, Int, [](int v) { return shared_set_balnk_state_ACS_enable(v, 1); }},
		{"ipv6_spi_cli", 0x80048401, Value, shared_ipv6_spi_mode},
		{"ipv6_spi_cli", 0x80048404, Value, shared_ipv6_drop_all_packet},
		{"ipv6_spi_cli", 0x80048405, Value, shared_ipv6_enable_wan_ping},
		{"ipv6_spi_cli", 0x80048409, Value, shared_ipv6_enable_wan_ping_to_lan},
		{"att_dev_cli", 0x80048501, Int, shared_set_att_dev_enable},
		{"att_dev_cli", 0x80048502, Int, shared_set_base_mode_enable},
		{"att_dev_cli", 0x80048507, Int, shared_set_vlan_wan_enable},
		{"packet_filter_dev_cli", 0x80048601, Int, shared_set_pkt1905_filter_enable},
	};
	for (auto &c : ints)
		for (int v : {0, -1, 0x1234}) {
			SCOPED_TRACE(std::to_string(c.request) + " " + std::to_string(v));
			int rc = 7;
			auto seen = requests(c.dev, [&] { rc = c.call(v); });
			EXPECT_EQ(rc, 0);
			ASSERT_EQ(seen.size(), 1u);
			EXPECT_EQ(seen[0].request, c.request);
			if (c.kind == Int) {
				EXPECT_EQ(seen[0].data, le32(v));
			} else {
				EXPECT_EQ(seen[0].arg, static_cast<uint32_t>(v));
				EXPECT_EQ(seen[0].data, "");
			}
		}

	char text[] = "br-guest; $(x)";
	std::string white(64, '\x5a');
	struct PtrCase {
		const char *dev;
		uint32_t request;
		const void *ptr;
		std::string data;
		std::function<int()> call;
	} ptrs[] = {
		{"br_hijack_cli", 0x80048304, text, text, [&] { return shared_set_dns_hijack_domain_name(text); }},
		{"br_hijack_cli", 0x80048307, text, text, [&] { return shared_set_multi_ssid_guest_interface(text); }},
		{"br_hijack_cli", 0x80048314, white.data(), white.substr(0, 4), [&] { return shared_set_force_white_list(white.data()); }},
		{"att_dev_cli", 0x80048505, text, text, [&] { return shared_set_attadev_base_backhaul_interface(text); }},
		{"att_dev_cli", 0x80048506, text, text, [&] { return shared_set_attadev_satellite_backhaul_interface(text); }},
		{"att_dev_cli", 0x80048508, text, text, [&] { return shared_set_vlan_wan_interface(text); }},
		{"packet_filter_dev_cli", 0x80048602, text, text, [&] { return shared_set_wan_port(text); }},
		{"bt_igmp_cli", 0x80048701, text, text, [&] { return set_wan_port_ifname_for_bt_igmp(text); }},
	};
	for (auto &c : ptrs) {
		SCOPED_TRACE(std::to_string(c.request));
		int rc = 7;
		auto seen = requests(c.dev, [&] { rc = c.call(); });
		EXPECT_EQ(rc, 0);
		ASSERT_EQ(seen.size(), 1u);
		EXPECT_EQ(seen[0].request, c.request);
		EXPECT_EQ(seen[0].arg, reinterpret_cast<uintptr_t>(c.ptr)); // the caller's own address
		EXPECT_EQ(seen[0].data, c.data);
	}

	struct NoArg {
		const char *dev;
		uint32_t request;
		std::function<int()> call;
	} none[] = {
		{"br_hijack_cli", 0x80048310, shared_set_ipv6_link_local},
		{"ipv6_spi_cli", 0x80048400, shared_ipv6_dump_conn_table},
	};
	for (auto &c : none) {
		int rc = 7;
		auto seen = requests(c.dev, [&] { rc = c.call(); });
		EXPECT_EQ(rc, 0);
		ASSERT_EQ(seen.size(), 1u);
		EXPECT_EQ(seen[0].request, c.request);
		EXPECT_EQ(seen[0].arg, 0u);
	}
}

TEST_F(FilterDevice, Ipv6Messages)
{
	char lan[] = "br-lan";
	using Hook = int (*)(char *);
	for (auto [request, fn] : {std::pair<uint32_t, Hook>{0x80048402u, shared_ipv6_spi_lan_hook},
				   std::pair<uint32_t, Hook>{0x80048403u, shared_ipv6_spi_wan_hook}}) {
		int rc = 7;
		auto seen = requests("ipv6_spi_cli", [&] { rc = fn(lan); });
		EXPECT_EQ(rc, 0);
		ASSERT_EQ(seen.size(), 1u);
		EXPECT_EQ(seen[0].request, request);
		const std::string &m = seen[0].data;
		ASSERT_EQ(m.size(), 516u);
		EXPECT_EQ(u32_at(m, 0), 0u);
		EXPECT_EQ(u32_at(m, 4), 6u);
		EXPECT_EQ(u32_at(m, 260), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(lan)));
		EXPECT_EQ(m.substr(8, 252), std::string(252, '\0'));
		EXPECT_EQ(m.substr(264), std::string(252, '\0'));
	}
	int rc = 7;
	auto seen = requests("ipv6_spi_cli", [&] { rc = shared_ipv6_set_listen_port(1, 2, 3, 4, 0x1234); });
	EXPECT_EQ(rc, 0);
	ASSERT_EQ(seen.size(), 1u);
	EXPECT_EQ(seen[0].request, 0x80048408u);
	const std::string &m = seen[0].data;
	ASSERT_EQ(m.size(), 516u);
	EXPECT_EQ(u32_at(m, 0), 5u);
	EXPECT_EQ(u32_at(m, 4), 0u);
	EXPECT_EQ(m.substr(8, 252), std::string(252, '\0'));
	std::vector<uint32_t> slots;
	for (int i = 0; i < 5; i++) {
		uint32_t a = u32_at(m, 260 + 4 * i);
		EXPECT_NE(a, 0u) << i;
		for (uint32_t b : slots)
			EXPECT_NE(a, b) << i;
		slots.push_back(a);
	}
	EXPECT_EQ(m.substr(280), std::string(236, '\0'));
	EXPECT_EQ(shared_ipv6_spi_lan_hook(nullptr), -1);
}

TEST_F(FilterDevice, MissingAndRefusingDevices)
{
	put(control("ipv6_spi_cli", "open_errno"), "2");
	put(control("br_hijack_cli", "open_errno"), "2");
	char lan[] = "br-lan";
	testing::internal::CaptureStdout();
	EXPECT_EQ(shared_ipv6_spi_mode(1), -1);
	EXPECT_EQ(shared_ipv6_spi_wan_hook(lan), -1);
	EXPECT_EQ(testing::internal::GetCapturedStdout(),
		  "Can't open device file: /dev/ipv6_spi_cli\nCan't open device file: /dev/ipv6_spi_cli\n");
	testing::internal::CaptureStdout();
	EXPECT_EQ(shared_set_dns_hijack_enable(1), -1);
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
	unlink(control("ipv6_spi_cli", "open_errno").c_str());
	unlink(control("br_hijack_cli", "open_errno").c_str());

	put(control("ipv6_spi_cli", "errno"), "1");
	put(control("br_hijack_cli", "errno"), "1");
	testing::internal::CaptureStdout();
	EXPECT_EQ(shared_ipv6_spi_mode(1), -1);
	EXPECT_EQ(shared_ipv6_set_listen_port(1, 2, 3, 4, 5), -1);
	EXPECT_EQ(testing::internal::GetCapturedStdout(),
		  "[shared_ipv6_spi_mode]:ioctl_set_msg failed:-1\n"
		  "[shared_ipv6_set_listen_port]:ioctl_set_msg failed:-1\n");
	testing::internal::CaptureStdout();
	EXPECT_EQ(shared_set_dns_hijack_enable(1), -1);
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
	// Only the first domain list is tried while the device refuses.
	auto seen = requests("br_hijack_cli", [] { EXPECT_EQ(shared_set_dns_not_hijack_domain_name(), -1); });
	ASSERT_EQ(seen.size(), 1u);
	EXPECT_EQ(seen[0].request, 0x8004830cu);
	// The sequences still run every step and report success.
	seen = requests("br_hijack_cli", [] { EXPECT_EQ(deviceAccessControlInit(), 0); });
	EXPECT_EQ(seen.size(), 5u);
}

TEST_F(FilterDevice, NeverRedirectedDomainLists)
{
	auto seen = requests("br_hijack_cli", [] { EXPECT_EQ(shared_set_dns_not_hijack_domain_name(), 0); });
	ASSERT_EQ(seen.size(), 2u);
	EXPECT_EQ(seen[0].request, 0x8004830cu);
	EXPECT_EQ(seen[1].request, 0x8004830du);
	for (auto [i, domains] : {std::pair{0, 34}, std::pair{1, 14}}) {
		const std::string &t = seen[i].data;
		EXPECT_EQ(static_cast<int>(std::count(t.begin(), t.end(), ';')) + 1, domains);
		EXPECT_EQ(t.find_first_of(" \n"), std::string::npos);
	}
}

TEST_F(FilterDevice, BlankState)
{
	zeltNvramConfig_set("kivo_wiz_stage", "2");
	auto seen = requests("br_hijack_cli", [] { EXPECT_EQ(shared_set_balnk_state_ACS_enable(1, 0), 0); });
	ASSERT_EQ(seen.size(), 1u);
	EXPECT_EQ(seen[0].request, 0x80048312u);
	EXPECT_EQ(seen[0].data, le32(1));
	EXPECT_EQ(nv("kivo_wiz_stage"), "2");
	seen = requests("br_hijack_cli", [] { EXPECT_EQ(shared_set_balnk_state_ACS_enable(0, 0), 0); });
	ASSERT_EQ(seen.size(), 1u);
	EXPECT_EQ(seen[0].data, le32(0));
	EXPECT_EQ(nv("kivo_wiz_stage"), "0");
}

TEST_F(FilterDevice, BlankStateRulesFromTheMacList)
{
	auto table_of = [&](const std::string &file, bool exists) {
		if (exists)
			put("/tmp/maclist", file);
		else
			unlink("/tmp/maclist");
		return requests("br_hijack_cli", [] { EXPECT_EQ(shared_set_blank_state_acl_rule(), 0); });
	};
	EXPECT_TRUE(table_of("", false).empty());
	EXPECT_TRUE(table_of("", true).empty());
	auto seen = table_of("AA:BB:CC:DD:EE:01\naa:bb:cc:dd:ee:02\r\n" + std::string(400, 'g') + "\nAA:BB:CC:DD:EE:03", true);
	ASSERT_EQ(seen.size(), 1u);
	EXPECT_EQ(seen[0].request, 0x80048313u);
	std::string t = seen[0].data;
	ASSERT_EQ(t.size(), 23552u);
	for (int i = 0; i < 3; i++)
		EXPECT_EQ(t.substr(92 * i, 6), std::string("\xaa\xbb\xcc\xdd\xee", 5) + static_cast<char>(i + 1)) << i;
	EXPECT_EQ(t.substr(6, 86), std::string(86, '\0'));
	EXPECT_EQ(t.substr(92 * 3), std::string(23552 - 92 * 3, '\0'));

	std::string many;
	char line[32];
	for (int i = 0; i < 257; i++) {
		std::snprintf(line, sizeof line, "02:00:00:00:%02X:%02X\n", i >> 8, i & 0xff);
		many += line;
	}
	seen = table_of(many, true);
	ASSERT_EQ(seen.size(), 1u);
	t = seen[0].data;
	ASSERT_EQ(t.size(), 23552u);
	for (int i = 0; i < 256; i++) {
		std::string rec = t.substr(92 * i, 92);
		ASSERT_EQ(static_cast<unsigned char>(rec[4]), i >> 8);
		ASSERT_EQ(static_cast<unsigned char>(rec[5]), i & 0xff);
		ASSERT_EQ(rec.substr(6), std::string(86, '\0')) << i;
	}
}

TEST_F(FilterDevice, DeviceAccessControlInit)
{
	zeltNvramConfig_set("backhaul_ifnames", std::string(300, 'b').c_str());
	zeltNvramConfig_set("ac_mac_list0", "AABBCCDDEE01:3:AABBCCDDEE02:8.");
	zeltNvramConfig_set("ac_dev_name0", "2:tv:5:phone.");
	zeltNvramConfig_set("ac_mac_order0", "00009:00004:");
	struct Case {
		const char *ap_mode, *base, *mode, *policy;
		int first_mode;
	} cases[] = {
		{"1", "1", "1", "0", 0}, {"0", "0", "1", "0", 0}, {"0", "1", "1", "0", 1},
		{"", "1", "1", "0", 1},  {"0", "1", "0", "1", 0}, {"0", "1", "2", "", 2},
	};
	for (auto &c : cases) {
		SCOPED_TRACE(std::string(c.ap_mode) + "/" + c.base + "/" + c.mode + "/" + c.policy);
		zeltNvramConfig_set("enable_ap_mode", c.ap_mode);
		zeltNvramConfig_set("act_as_base", c.base);
		zeltNvramConfig_set("access_control_mode", c.mode);
		zeltNvramConfig_set("access_all_new_devices", c.policy);
		int mode = std::atoi(c.mode), policy = std::atoi(c.policy);
		testing::internal::CaptureStdout();
		auto seen = requests("br_hijack_cli", [] { EXPECT_EQ(deviceAccessControlInit(), 0); });
		testing::internal::GetCapturedStdout();
		ASSERT_EQ(seen.size(), 5u);
		EXPECT_EQ(seen[0].request, 0x80048308u);
		EXPECT_EQ(seen[0].data, le32(c.first_mode));
		EXPECT_EQ(seen[1].request, 0x8004830bu);
		EXPECT_EQ(seen[1].data, std::string(271, 'b'));
		EXPECT_EQ(seen[2].request, 0x80048308u);
		EXPECT_EQ(seen[2].data, le32(mode));
		EXPECT_EQ(seen[3].request, 0x80048309u);
		EXPECT_EQ(seen[3].data, le32(policy));
		EXPECT_EQ(seen[4].request, 0x8004830au);
		EXPECT_EQ(seen[4].arg, reinterpret_cast<uintptr_t>(ac_mac_list));
		const std::string &t = seen[4].data;
		ASSERT_EQ(t.size(), 23552u);
		// Record 0 field by field, as the module reads it.
		EXPECT_EQ(t.substr(0, 6), "\xaa\xbb\xcc\xdd\xee\x01");
		EXPECT_EQ(u32_at(t, 8), 1u);
		EXPECT_EQ(t.substr(12, 3), std::string("tv\0", 3));
		EXPECT_EQ(u32_at(t, 80), 1u);
		EXPECT_EQ(u32_at(t, 84), 9u);
		EXPECT_EQ(u32_at(t, 88), 0u);
		EXPECT_EQ(t.substr(92 + 12, 6), std::string("phone\0", 6));
		EXPECT_EQ(static_cast<int32_t>(u32_at(t, 92 + 80)), -1);
		EXPECT_EQ(u32_at(t, 92 + 84), 4u);
		EXPECT_EQ(static_cast<int32_t>(u32_at(t, 184 + 8)), -1); // end of the list
	}
}

TEST_F(FilterDevice, AttachDeviceInitAndPacketFilterPerBoard)
{
	zeltNvramConfig_set("backhaul_ifnames", "ath1 ath11");
	for (int base : {1, 0}) {
		auto seen = requests("att_dev_cli", [&] { EXPECT_EQ(attachDeviceInit(base), 0); });
		ASSERT_EQ(seen.size(), 3u);
		EXPECT_EQ(seen[0].request, 0x80048502u);
		EXPECT_EQ(seen[0].data, le32(base));
		EXPECT_EQ(seen[1].request, 0x80048501u);
		EXPECT_EQ(seen[1].data, le32(1));
		EXPECT_EQ(seen[2].request, base ? 0x80048505u : 0x80048506u);
		EXPECT_EQ(seen[2].data, "ath1 ath11");
	}
	struct Board {
		const char *id, *wan;
	} boards[] = {{"Q77M758T00_QUENDAL", "eth5"}, {"Q77M734T00_QUENDAL", "eth0"}, {"", "eth0"}};
	for (auto &b : boards) {
		SCOPED_TRACE(b.id);
		zeltNvramConfig_set("board_id", b.id);
		auto seen = requests("packet_filter_dev_cli", [] { EXPECT_EQ(pkt1905_filter_init(), 0); });
		ASSERT_EQ(seen.size(), 2u);
		EXPECT_EQ(seen[0].request, 0x80048601u);
		EXPECT_EQ(seen[0].data, le32(1));
		EXPECT_EQ(seen[1].request, 0x80048602u);
		EXPECT_EQ(seen[1].data, b.wan);
	}
}

TEST_F(FilterDevice, SatelliteTables)
{
	zeltNvramConfig_set("soapc_sat_0_mac", "02:00:00:00:00:10");
	zeltNvramConfig_set("soapc_sat_5_mac", "02:00:00:00:00:15");
	auto seen = requests("br_hijack_cli", [] { EXPECT_EQ(setSatelliteTable(), 0); });
	ASSERT_EQ(seen.size(), 1u);
	EXPECT_EQ(seen[0].request, 0x8004830eu);
	const std::string &t = seen[0].data;
	ASSERT_EQ(t.size(), 608u);
	for (int i = 0; i < 8; i++) {
		SCOPED_TRACE(i);
		bool used = i == 0 || i == 5;
		std::string mac = used ? std::string("\x02\0\0\0\0", 5) + static_cast<char>(0x10 + i) : std::string(6, '\0');
		EXPECT_EQ(t.substr(76 * i, 6), mac);
		EXPECT_EQ(u32_at(t, 76 * i + 8), used ? 1u : 0u);
		EXPECT_EQ(t.substr(76 * i + 12, 64), std::string(64, '\0'));
	}
	zeltNvramConfig_set("store_satellite_mac", "02:00:00:00:00:21@02:00:00:00:00:22");
	seen = requests("br_hijack_cli", [] { EXPECT_EQ(initSatelliteTable(), 0); });
	ASSERT_EQ(seen.size(), 1u);
	EXPECT_EQ(seen[0].data.substr(0, 6), std::string("\x02\0\0\0\0\x21", 6));
	EXPECT_EQ(seen[0].data.substr(76, 6), std::string("\x02\0\0\0\0\x22", 6));
	EXPECT_EQ(u32_at(seen[0].data, 8), 0u);
	EXPECT_EQ(seen[0].data.substr(152), std::string(608 - 152, '\0'));
}

class AllowDecision : public FilterDevice {
protected:
	// (A release of an earlier descriptor may arrive late: only requests count.)
	static std::vector<CuseRecord> ioctls_of(const std::string &dev)
	{
		std::vector<CuseRecord> out;
		for (auto &r : cuse_records(dev))
			if (r.kind == "ioctl")
				out.push_back(r);
		return out;
	}
};

TEST_F(AllowDecision, HardwareAddressDecides)
{
	const unsigned char listed_ok[6] = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0x01};
	auto reply = [](const unsigned char *mac) {
		std::string ifr(40, '\0');
		ifr[16] = 1; // ARPHRD_ETHER
		std::memcpy(&ifr[18], mac, 6);
		put(control("zelt_hwaddr", "reply.0x00008927"), ifr);
	};
	zeltNvramConfig_set("ac_mac_list0", "AABBCCDDEE01:1:AABBCCDDEE02:0.");
	zeltNvramConfig_set("soapc_sat_2_mac", "aa:bb:cc:dd:ee:05");
	struct Case {
		const char *what;
		unsigned char last;
		const char *policy;
		int want;
	} cases[] = {
		{"allowed", 0x01, "0", 1},   {"blocked", 0x02, "1", 0},   {"unknown, new allowed", 0x03, "1", 1},
		{"unknown, new blocked", 0x04, "0", 0}, {"satellite", 0x05, "0", 1},
	};
	zeltNvramConfig_set("access_control_mode", "1");
	for (auto &c : cases) {
		SCOPED_TRACE(c.what);
		zeltNvramConfig_set("access_all_new_devices", c.policy);
		unsigned char mac[6];
		std::memcpy(mac, listed_ok, 6);
		mac[5] = c.last;
		reply(mac);
		std::memset(ac_mac_list, 0, sizeof ac_mac_list); // the list comes from NVRAM
		int fd = open("/dev/zelt_hwaddr", O_RDWR | O_CLOEXEC);
		ASSERT_GE(fd, 0);
		clear_cuse_records("zelt_hwaddr");
		testing::internal::CaptureStdout();
		EXPECT_EQ(accessCtrl_isAllowedDevice(fd), c.want);
		std::string out = testing::internal::GetCapturedStdout();
		close(fd);
		char line[64];
		std::snprintf(line, sizeof line, "device mac: AA:BB:CC:DD:EE:%02X\n", c.last);
		EXPECT_NE(out.find(line), std::string::npos) << out;
		auto ioctls = ioctls_of("zelt_hwaddr");
		ASSERT_EQ(ioctls.size(), 1u);
		EXPECT_EQ(ioctls[0].request, 0x8927u);
		EXPECT_EQ(ioctls[0].data, std::string(40, '\0')); // the request record is zeroed
	}
	// Access control off: 1 without asking.
	zeltNvramConfig_set("access_control_mode", "0");
	zeltNvramConfig_set("access_all_new_devices", "0");
	int fd = open("/dev/zelt_hwaddr", O_RDWR | O_CLOEXEC);
	ASSERT_GE(fd, 0);
	clear_cuse_records("zelt_hwaddr");
	testing::internal::CaptureStdout();
	EXPECT_EQ(accessCtrl_isAllowedDevice(fd), 1);
	testing::internal::GetCapturedStdout();
	close(fd);
	EXPECT_TRUE(ioctls_of("zelt_hwaddr").empty());
	// A refused request answers with the new-device policy.
	zeltNvramConfig_set("access_control_mode", "1");
	put(control("zelt_hwaddr", "errno"), "22");
	for (auto [policy, want] : {std::pair{"0", 0}, std::pair{"1", 1}}) {
		zeltNvramConfig_set("access_all_new_devices", policy);
		fd = open("/dev/zelt_hwaddr", O_RDWR | O_CLOEXEC);
		testing::internal::CaptureStdout();
		testing::internal::CaptureStderr();
		EXPECT_EQ(accessCtrl_isAllowedDevice(fd), want);
		testing::internal::GetCapturedStdout();
		EXPECT_NE(testing::internal::GetCapturedStderr().find("Invalid argument"), std::string::npos);
		close(fd);
	}
	unlink(control("zelt_hwaddr", "errno").c_str());
}

} // namespace
} // namespace zelt::vm
