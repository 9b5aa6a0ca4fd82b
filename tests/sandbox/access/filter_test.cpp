// Kernel filter set-up in the router sandbox: the IGMP module's node,
// module words and rp_filter lines, the blank-state steps, and every
// setting without its device (the devices themselves are served in the
// router VM).
#include "sandbox.hpp"

#include "zelt/access.h"
#include "zelt_nvram.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace zelt::test;

namespace {

std::string rp_filter(const std::string &ifname)
{
	std::string v = read_text("/proc/sys/net/ipv4/conf/" + ifname + "/rp_filter");
	return v.empty() ? v : v.substr(0, v.find('\n'));
}

void sh(const std::string &line) { ASSERT_EQ(std::system(line.c_str()), 0) << line; }

class Filters : public SandboxTest {};

class Igmp : public SandboxTest {
protected:
	void SetUp() override
	{
		SandboxTest::SetUp();
		zeltNvramConfig_set("board_id", "Q77M758T00_QUENDAL"); // WAN eth5
		sh("/usr/bin/ip link add eth5 type veth peer name ppp0");
		sh("echo 1 > /proc/sys/net/ipv4/conf/eth5/rp_filter; echo 2 > /proc/sys/net/ipv4/conf/ppp0/rp_filter");
		clear_logs();
	}
	void TearDown() override { std::system("/usr/bin/ip link del eth5 2>/dev/null"); }
};

TEST_F(Igmp, InitMakesTheNodeLoadsTheModuleAndTurnsRpFilterOff)
{
	zeltNvramConfig_set("pppoe_ifname", "ppp0");
	testing::internal::CaptureStdout();
	EXPECT_EQ(bt_igmp_init(), 0);
	testing::internal::GetCapturedStdout();
	struct stat st;
	ASSERT_EQ(lstat("/dev/bt_igmp_cli", &st), 0);
	EXPECT_TRUE(S_ISCHR(st.st_mode));
	EXPECT_EQ(st.st_mode & 07777, 0700u);
	EXPECT_EQ(major(st.st_rdev), 135u);
	EXPECT_EQ(minor(st.st_rdev), 0u);
	EXPECT_EQ(fake_calls("insmod"),
		  (std::vector<std::vector<std::string>>{{"/lib/modules/5.4.213/zelt/bt_pppoe_igmp.ko",
							  "bt_wan_ifname=eth5", "bt_ppp_ifname=ppp0"}}));
	EXPECT_EQ(command_log(), (std::vector<std::string>{"echo 0 > /proc/sys/net/ipv4/conf/'eth5'/rp_filter",
							   "echo 0 > /proc/sys/net/ipv4/conf/'ppp0'/rp_filter"}));
	EXPECT_EQ(rp_filter("eth5"), "0");
	EXPECT_EQ(rp_filter("ppp0"), "0");

	clear_logs();
	EXPECT_EQ(bt_igmp_disable(), 0);
	EXPECT_EQ(fake_calls("rmmod"), (std::vector<std::vector<std::string>>{{"bt_pppoe_igmp.ko"}}));
	EXPECT_EQ(rp_filter("eth5"), "1");
	EXPECT_EQ(rp_filter("ppp0"), "1");
}

TEST_F(Igmp, AnExistingNodeIsKept)
{
	put_file("/dev/bt_igmp_cli", "keep", 0644);
	zeltNvramConfig_set("pppoe_ifname", "ppp0");
	EXPECT_EQ(bt_igmp_init(), 0);
	EXPECT_EQ(read_text("/dev/bt_igmp_cli"), "keep");
	struct stat st;
	ASSERT_EQ(stat("/dev/bt_igmp_cli", &st), 0);
	EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(Igmp, HostilePppoeNamesStayOneWordAndNeverReachAPath)
{
	const std::string names[] = {"../../../../tmp", "a b", "..", ".", "x/y", "sixteen_chars_xx",
				     "'; touch /tmp/pwned; '", "$(touch /tmp/pwned)", ""};
	for (auto &name : names) {
		SCOPED_TRACE(name);
		clear_logs();
		zeltNvramConfig_set("pppoe_ifname", name.c_str());
		testing::internal::CaptureStdout();
		EXPECT_EQ(bt_igmp_disable(), 0);
		std::string out = testing::internal::GetCapturedStdout();
		auto log = command_log();
		bool valid = name.size() <= 15 && !name.empty() && name != "." && name != ".." &&
			     name.find_first_of("/ ") == std::string::npos;
		ASSERT_EQ(log.size(), valid ? 2u : 1u);
		EXPECT_EQ(log[0], "echo 1 > /proc/sys/net/ipv4/conf/'eth5'/rp_filter");
		if (!valid) {
			EXPECT_NE(out.find("rp_filter left alone"), std::string::npos);
		}
	}
	clear_logs();
	zeltNvramConfig_set("pppoe_ifname", "a b; reboot");
	EXPECT_EQ(bt_igmp_init(), 0);
	auto calls = fake_calls("insmod");
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0].back(), "bt_ppp_ifname=a b; reboot");
	EXPECT_TRUE(fake_calls("reboot").empty());
	EXPECT_FALSE(file_exists("/tmp/pwned"));
}

TEST_F(Filters, MissingDevicesFailEverySetting)
{
	char text[] = "eth0";
	struct Case {
		const char *what;
		std::function<int()> call;
	} sets[] = {
		{"dhcp sniffing", [] { return shared_set_dhcp_sniffing_enable(1); }},
		{"dns hijack", [] { return shared_set_dns_hijack_enable(1); }},
		{"domain", [&] { return shared_set_dns_hijack_domain_name(text); }},
		{"http", [] { return shared_set_http_hijack_enable(1); }},
		{"multi ssid", [] { return shared_set_multi_ssid_enable(1); }},
		{"guest", [&] { return shared_set_multi_ssid_guest_interface(text); }},
		{"not hijacked", [] { return shared_set_dns_not_hijack_domain_name(); }},
		{"satellites", [] { return shared_set_satellite_table(ac_satelite_mac_list); }},
		{"tm dns", [] { return shared_set_tm_dns_hijack(1); }},
		{"link local", [] { return shared_set_ipv6_link_local(); }},
		{"white list", [&] { return shared_set_force_white_list(text); }},
		{"att dev", [] { return shared_set_att_dev_enable(1); }},
		{"base mode", [] { return shared_set_base_mode_enable(1); }},
		{"base backhaul", [&] { return shared_set_attadev_base_backhaul_interface(text); }},
		{"sat backhaul", [&] { return shared_set_attadev_satellite_backhaul_interface(text); }},
		{"vlan wan", [] { return shared_set_vlan_wan_enable(1); }},
		{"vlan ifname", [&] { return shared_set_vlan_wan_interface(text); }},
		{"1905", [] { return shared_set_pkt1905_filter_enable(1); }},
		{"wan port", [&] { return shared_set_wan_port(text); }},
		{"igmp", [&] { return set_wan_port_ifname_for_bt_igmp(text); }},
		{"null text", [] { return shared_set_wan_port(nullptr); }},
	};
	for (auto &c : sets) {
		SCOPED_TRACE(c.what);
		testing::internal::CaptureStdout();
		EXPECT_EQ(c.call(), -1);
		EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
	}
	struct Ipv6 {
		const char *what;
		std::function<int()> call;
	} ipv6[] = {
		{"dump", [] { return shared_ipv6_dump_conn_table(); }},
		{"mode", [] { return shared_ipv6_spi_mode(2); }},
		{"lan hook", [&] { return shared_ipv6_spi_lan_hook(text); }},
		{"wan hook", [&] { return shared_ipv6_spi_wan_hook(text); }},
		{"drop", [] { return shared_ipv6_drop_all_packet(1); }},
		{"ping", [] { return shared_ipv6_enable_wan_ping(1); }},
		{"port", [] { return shared_ipv6_set_listen_port(1, 2, 3, 4, 5); }},
		{"ping to lan", [] { return shared_ipv6_enable_wan_ping_to_lan(1); }},
	};
	for (auto &c : ipv6) {
		SCOPED_TRACE(c.what);
		testing::internal::CaptureStdout();
		EXPECT_EQ(c.call(), -1);
		EXPECT_EQ(testing::internal::GetCapturedStdout(), "Can't open device file: /dev/ipv6_spi_cli\n");
	}
	// The sequences run every step and report success.
	EXPECT_EQ(deviceAccessControlInit(), 0);
	EXPECT_EQ(attachDeviceInit(1), 0);
	EXPECT_EQ(attachDeviceInit(0), 0);
	EXPECT_EQ(pkt1905_filter_init(), 0);
	EXPECT_EQ(shared_set_blank_state_acl_rule(), 0);
	EXPECT_TRUE(command_log().empty()); // none of them runs anything
	EXPECT_TRUE(fake_log().empty());
}

TEST_F(Filters, LeavingTheBlankState)
{
	struct Case {
		int state, flag;
		bool leaves;
	} cases[] = {{0, 0, true}, {0, 2, true}, {0, 1, false}, {1, 0, false}, {2, 0, false}};
	for (auto &c : cases) {
		SCOPED_TRACE(std::to_string(c.state) + "/" + std::to_string(c.flag));
		clear_logs();
		zeltNvramConfig_set("kivo_wiz_stage", "3");
		EXPECT_EQ(shared_set_balnk_state_ACS_enable(c.state, c.flag), -1); // no device here
		if (!c.leaves) {
			EXPECT_TRUE(command_log().empty());
			EXPECT_STREQ(zeltNvramConfig_get("kivo_wiz_stage"), "3");
			continue;
		}
		EXPECT_EQ(command_log(), (std::vector<std::string>{"dal_service dil_set_DILTableupgradestatus",
								   "fw_setenv blank_state 0"}));
		EXPECT_STREQ(zeltNvramConfig_get("kivo_wiz_stage"), "0");
		// dal_service runs detached: wait for its record.
		std::vector<std::string> fakes;
		for (int i = 0; i < 200; i++) {
			fakes = fake_log();
			if (fakes.size() == 3)
				break;
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		EXPECT_EQ(fakes, (std::vector<std::string>{"dal_service dil_set_DILTableupgradestatus",
							   "fw_setenv blank_state 0",
							   "dal_service dil_removeOfflineDevice"}));
	}
	clear_logs();
	EXPECT_EQ(shared_set_blank_state(0), -1);
	EXPECT_EQ(command_log(), (std::vector<std::string>{"dal_service dil_set_DILTableupgradestatus"}));
	clear_logs();
	EXPECT_EQ(shared_set_blank_state(1), -1);
	EXPECT_TRUE(command_log().empty());
}

} // namespace
