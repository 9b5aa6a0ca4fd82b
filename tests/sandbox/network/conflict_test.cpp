// WAN-LAN, WAN-guest and LAN-guest conflicts in router and access-point
// mode, the companion request, the upgrade waits and the reboots.
#include "sandbox.hpp"

#include "zelt_nvram.h"
#include "zelt_shared.h"

#include <chrono>
#include <csignal>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace zelt::test;

namespace {

using Settings = std::vector<std::pair<const char *, const char *>>;

constexpr const char *kImage = "/overlay/nvram/zelt_nvram.img";
constexpr const char *kUpgrade = "/tmp/upgrade.tmp";
constexpr const char *kWanLan = "WAN-LAN conflict detected! \n";
constexpr const char *kWanGuest = "WAN-GUEST conflict detected! \n";
constexpr const char *kLanGuest = "LAN-GUEST conflict detected! \n";
constexpr const char *kLanDns = "lan ip conflict with the dns server!\n";
constexpr const char *kGuestDns = "lan guest ip conflict with the dns server!\n";

void apply(const Settings &s)
{
	for (auto &[k, v] : s)
		ASSERT_EQ(zeltNvramConfig_set(k, v), 0) << k;
}
std::string get(const char *key) { return zeltNvramConfig_get(key); }
bool has(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

// Main LAN 192.168.1.1/24, guest 192.168.2.1/24 separated, a DHCP WAN far
// away with its gateway, no DNS servers of its own.
const Settings kBase = {
	{"hwver", "KXD513"},
	{"lan_ipaddr", "192.168.1.1"},
	{"lan_netmask", "255.255.255.0"},
	{"guest_traffic_separation", "1"},
	{"lan_ipaddr2", "192.168.2.1"},
	{"lan_netmask2", "255.255.255.0"},
	{"wan_proto", "dhcp"},
	{"wan_ipaddr", "203.0.113.5"},
	{"wan_netmask", "255.255.255.0"},
	{"wan_gateway", "203.0.113.1"},
	{"wan_dns_sel", "1"},
	{"wan_dns", ""},
	{"lanip_changed", "0"},
};

pid_t start(void (*fn)())
{
	pid_t pid = fork();
	if (pid == 0) {
		fn();
		_exit(100);
	}
	return pid;
}

// The child's exit status, or -1 when it still runs after the time.
int wait_exit(pid_t pid, std::chrono::milliseconds limit)
{
	auto end = std::chrono::steady_clock::now() + limit;
	int status = 0;
	while (std::chrono::steady_clock::now() < end) {
		if (waitpid(pid, &status, WNOHANG) == pid)
			return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
	}
	return -1;
}

void stop(pid_t pid)
{
	kill(pid, SIGKILL);
	waitpid(pid, nullptr, 0);
}

size_t reboots()
{
	size_t n = 0;
	for (auto &call : fake_calls("reboot"))
		n += call == std::vector<std::string>{"-f"};
	return n;
}

class Conflict : public SandboxTest {
protected:
	void SetUp() override
	{
		SandboxTest::SetUp();
		apply(kBase);
		zeltNvramConfig_save();
		clear_logs();
	}
};

struct Case {
	const char *name;
	Settings settings;
	int skip, result;
	std::vector<const char *> console; // reports in order; none when empty
	const char *out;                   // a DNS line expected on stdout, or ""
	bool lan_moves, guest_moves;
};

TEST_F(Conflict, RouterModeCases)
{
	const Settings wan_in_lan = {{"wan_proto", "static"}, {"wan_ipaddr", "192.168.1.20"}};
	const Case cases[] = {
		{"WAN inside the LAN", wan_in_lan, 0, 1, {kWanLan}, "", true, false},
		{"WAN inside the LAN, WAN detection running",
		 {{"wan_proto", "static"}, {"wan_ipaddr", "192.168.1.20"}, {"lanip_changed", "doWanDetectNow"}}, 0, 0, {},
		 "", false, false},
		{"combined mask 255.255.0.0: LAN and guest both in it",
		 {{"wan_ipaddr", "192.168.0.5"}, {"wan_netmask", "255.255.0.0"}}, 0, 1, {kWanLan, kWanGuest}, "", true,
		 true},
		{"combined mask, guest separation off",
		 {{"wan_ipaddr", "192.168.0.5"}, {"wan_netmask", "255.255.0.0"}, {"guest_traffic_separation", "0"}}, 0, 1,
		 {kWanLan}, "", true, false},
		{"WAN inside the guest network", {{"wan_ipaddr", "192.168.2.77"}}, 0, 1, {kWanGuest}, "", false, true},
		{"PPPoE mask empty reads 255.0.0.0",
		 {{"lan_ipaddr", "10.0.0.1"}, {"wan_proto", "pppoe"}, {"wan_ipaddr", "0.0.0.0"},
		  {"pppoe_user_ip", "10.64.0.7"}, {"pppoe_localnetmask", ""}},
		 0, 1, {kWanLan}, "", true, false},
		{"PPPoE mask '...' reads 255.0.0.0",
		 {{"lan_ipaddr", "10.0.0.1"}, {"wan_proto", "pppoe"}, {"wan_ipaddr", "0.0.0.0"},
		  {"pppoe_user_ip", "10.64.0.7"}, {"pppoe_localnetmask", "..."}},
		 0, 1, {kWanLan}, "", true, false},
		{"PPPoE with a /24 mask: no conflict",
		 {{"lan_ipaddr", "10.0.0.1"}, {"wan_proto", "pppoe"}, {"wan_ipaddr", "0.0.0.0"},
		  {"pppoe_user_ip", "10.64.0.7"}, {"pppoe_localnetmask", "255.255.255.0"}},
		 0, 0, {}, "", false, false},
		{"PPTP server inside the LAN",
		 {{"wan_proto", "pptp"}, {"pptp_user_ip", "10.1.1.1"}, {"pptp_user_netmask", "255.255.255.0"},
		  {"pptp_serv_ip", "192.168.1.7"}, {"pptp_gateway", "10.1.1.254"}},
		 0, 1, {kWanLan}, "", true, false},
		{"L2TP server inside the guest network",
		 {{"wan_proto", "l2tp"}, {"l2tp_user_ip", "10.1.1.1"}, {"l2tp_user_netmask", "255.255.255.0"},
		  {"l2tp_serv_ip", "192.168.2.7"}, {"l2tp_gateway_ip", "10.1.1.254"}},
		 0, 1, {kWanGuest}, "", false, true},
		{"PPTP user address inside the LAN",
		 {{"wan_proto", "pptp"}, {"pptp_user_ip", "192.168.1.9"}, {"pptp_user_netmask", "255.255.255.0"},
		  {"pptp_serv_ip", "10.9.9.9"}, {"pptp_gateway", "10.1.1.254"}},
		 0, 1, {kWanLan}, "", true, false},
		{"PPPoE has no server: wan_ipaddr is not one",
		 {{"wan_proto", "pppoe"}, {"wan_ipaddr", "0.0.0.0"}, {"pppoe_user_ip", "10.64.0.7"},
		  {"pppoe_localnetmask", "255.255.255.0"}, {"pptp_serv_ip", "192.168.1.7"}},
		 0, 0, {}, "", false, false},
		{"gateway inside the guest network", {{"wan_gateway", "192.168.2.254"}}, 0, 1, {kWanGuest}, "", false,
		 true},
		{"gateway inside the LAN, detection running",
		 {{"wan_gateway", "192.168.1.254"}, {"lanip_changed", "doWanDetectNow"}}, 0, 0, {}, "", false, false},
		{"DNS server inside the LAN", {{"wan_dns_sel", "0"}, {"wan_dns", "192.168.1.53 203.0.113.9"}}, 0, 1,
		 {kWanLan}, kLanDns, true, false},
		{"DNS server inside the LAN, detection running",
		 {{"wan_dns_sel", "0"}, {"wan_dns", "192.168.1.53"}, {"guest_traffic_separation", "0"},
		  {"lanip_changed", "doWanDetectNow"}},
		 0, 0, {}, "", false, false},
		{"DNS server inside the guest network, detection running",
		 {{"wan_dns_sel", "0"}, {"wan_dns", "192.168.2.53"}, {"lanip_changed", "doWanDetectNow"}}, 0, 0, {}, "",
		 false, false},
		{"DNS chosen automatically: not looked at", {{"wan_dns_sel", "1"}, {"wan_dns", "192.168.1.53"}}, 0, 0, {},
		 "", false, false},
		{"only the first three DNS servers",
		 {{"wan_dns_sel", "0"}, {"wan_dns", "8.8.8.8 8.8.4.4 1.1.1.1 192.168.1.53"}}, 0, 0, {}, "", false, false},
		{"DNS server inside the guest network", {{"wan_dns_sel", "0"}, {"wan_dns", "9.9.9.9 192.168.2.53"}}, 0, 1,
		 {kWanGuest}, kGuestDns, false, true},
		{"guest separation off: guest addresses ignored",
		 {{"guest_traffic_separation", "0"}, {"lan_ipaddr2", "192.168.1.129"}, {"wan_gateway", "192.168.1.200"}},
		 0, 1, {kWanLan}, "", true, false},
		{"LAN and guest overlap: only the guest moves",
		 {{"lan_ipaddr2", "192.168.1.129"}, {"lan_netmask2", "255.255.255.128"}}, 0, 1, {kLanGuest}, "", false,
		 true},
		{"LAN and guest overlap, detection running",
		 {{"lan_ipaddr2", "192.168.1.129"}, {"lan_netmask2", "255.255.255.128"}, {"lanip_changed", "doWanDetectNow"}},
		 0, 0, {}, "", false, false},
		{"skip flag: WAN address not compared", wan_in_lan, 1, 0, {}, "", false, false},
		{"skip flag: the gateway still is",
		 {{"wan_proto", "static"}, {"wan_ipaddr", "192.168.1.20"}, {"wan_gateway", "192.168.1.254"}}, 1, 1,
		 {kWanLan}, "", true, false},
		{"no NAT", {{"wan_ipaddr", "192.168.1.20"}, {"nat_mode", "0"}}, 0, 0, {}, "", false, false},
		{"upgrade running", {{"wan_ipaddr", "192.168.1.20"}, {"fw_upgrading", "1"}}, 0, 0, {}, "", false, false},
		{"loading defaults", {{"wan_ipaddr", "192.168.1.20"}, {"do_erase_now", "1"}}, 0, 0,
		 {"Doing load default, no need to check wan lan confict\n "}, "", false, false},
		{"do_erase_now 0 is no load", {{"wan_ipaddr", "192.168.1.20"}, {"do_erase_now", "0"}}, 0, 1, {kWanLan}, "",
		 true, false},
		{"LAN address 0.0.0.0", {{"lan_ipaddr", "0.0.0.0"}, {"wan_ipaddr", "0.0.0.1"}}, 0, 0, {}, "", false, false},
		{"unparsable WAN address and mask",
		 {{"wan_ipaddr", "192.168.1.20'; reboot; '"}, {"wan_netmask", "$(reboot)"}}, 0, 0, {}, "", false, false},
		{"WAN mask 0.0.0.0: stage left out", {{"wan_ipaddr", "192.168.1.20"}, {"wan_netmask", "0.0.0.0"}}, 0, 0, {},
		 "", false, false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		apply(kBase);
		apply({{"nat_mode", "1"}, {"fw_upgrading", "0"}, {"do_erase_now", ""}});
		apply(c.settings);
		zeltNvramConfig_save();
		const std::string lan = get("lan_ipaddr"), guest = get("lan_ipaddr2"), image = read_text(kImage);
		clear_logs();
		testing::internal::CaptureStdout();
		EXPECT_EQ(checkWanLanConflict(c.skip, 0), c.result);
		const std::string out = testing::internal::GetCapturedStdout();
		std::string console;
		for (const char *line : c.console)
			console += line;
		EXPECT_EQ(read_text("/dev/console"), console);
		if (*c.out) {
			EXPECT_TRUE(has(out, c.out)) << out;
		} else {
			EXPECT_FALSE(has(out, "dns server")) << out;
		}
		EXPECT_EQ(get("lan_ipaddr") != lan, c.lan_moves);
		EXPECT_EQ(get("lan_ipaddr2") != guest, c.guest_moves);
		const bool detect = has(get("lanip_changed"), "doWanDetectNow");
		EXPECT_EQ(get("lanip_changed"), c.lan_moves ? "1" : detect ? "doWanDetectNow" : "0");
		EXPECT_EQ(read_text(kImage) != image, c.result == 1); // committed after a move only
		EXPECT_EQ(reboots(), 0u);
		if (c.result == 0) { // no conflict, no process
			EXPECT_TRUE(command_log().empty() && fake_log().empty());
		}
	}
}

TEST_F(Conflict, MovedLinesInActionOrder)
{
	// WAN in the LAN and the guest network, the two overlapping too.
	apply({{"lan_ipaddr2", "192.168.1.129"}, {"lan_netmask2", "255.255.255.128"}, {"wan_proto", "static"},
	       {"wan_ipaddr", "192.168.1.200"}});
	testing::internal::CaptureStdout();
	EXPECT_EQ(checkWanLanConflict(0, 0), 1);
	const std::string out = testing::internal::GetCapturedStdout();
	EXPECT_EQ(read_text("/dev/console"), std::string(kWanLan) + kWanGuest + kLanGuest);
	size_t l = out.find("Wan and lan ip are in the same domain,\nDisable lan switch for 3 secs and reboot.\n");
	size_t g = out.find("Wan and Guest lan ip are in the same domain,\nDisable lan switch");
	size_t lg = out.find("Lan and Guest lan ip are in the same domain,\nDisable lan switch");
	EXPECT_TRUE(l != std::string::npos && l < g && g < lg && lg != std::string::npos) << out;
	EXPECT_EQ(reboots(), 0u);
	EXPECT_TRUE(fake_calls("ssdk_sh").empty()); // the LAN ports stay powered
}

void router_conflict_with_reboot() { _exit(checkWanLanConflict(0, 1)); }
void router_no_conflict_with_reboot() { _exit(checkWanLanConflict(0, 1)); }

TEST_F(Conflict, RebootAfterTheUpgradeFileIsGone)
{
	apply({{"wan_proto", "static"}, {"wan_ipaddr", "192.168.1.20"}});
	put_file(kUpgrade, "");
	pid_t pid = start(router_conflict_with_reboot);
	EXPECT_EQ(wait_exit(pid, std::chrono::milliseconds(3500)), -1); // held by the upgrade
	EXPECT_EQ(get("lanip_changed"), "1");
	EXPECT_EQ(reboots(), 0u);
	remove_path(kUpgrade);
	EXPECT_EQ(wait_exit(pid, std::chrono::milliseconds(5000)), 1);
	EXPECT_EQ(reboots(), 1u);
	EXPECT_TRUE(has(command_log().back(), "/sbin/reboot -f"));

	// Without a conflict the reboot flag reboots nothing.
	apply(kBase);
	clear_logs();
	pid = start(router_no_conflict_with_reboot);
	EXPECT_EQ(wait_exit(pid, std::chrono::milliseconds(3000)), 0);
	EXPECT_EQ(reboots(), 0u);
}

void ap_with_reboot() { _exit(checkWanLanConflict_AP_mode(0, 1)); }

TEST_F(Conflict, AccessPointModeCases)
{
	const struct {
		const char *name;
		Settings settings;
		bool moves;
		const char *out;
	} cases[] = {
		{"LAN and guest overlap", {{"lan_ipaddr2", "192.168.1.129"}, {"lan_netmask2", "255.255.255.128"}}, true, ""},
		{"overlap moves even while WAN detection runs",
		 {{"lan_ipaddr2", "192.168.1.129"}, {"lan_netmask2", "255.255.255.128"}, {"lanip_changed", "doWanDetectNow"}},
		 true, ""},
		{"gateway inside the guest network", {{"apmode_gateway", "192.168.2.254"}}, true, ""},
		{"gateway inside the guest network, detection running",
		 {{"apmode_gateway", "192.168.2.254"}, {"lanip_changed", "doWanDetectNow"}}, false, ""},
		{"DNS server inside the guest network", {{"apmode_dns1", "8.8.8.8 192.168.2.53"}}, true, kGuestDns},
		{"DNS moves even while WAN detection runs",
		 {{"apmode_dns1", "192.168.2.53"}, {"lanip_changed", "doWanDetectNow"}}, true, kGuestDns},
		{"fourth DNS server not looked at", {{"apmode_dns1", "1.1.1.1 1.0.0.1 8.8.8.8 192.168.2.53"}}, false, ""},
		{"NAT off does not matter",
		 {{"nat_mode", "0"}, {"lan_ipaddr2", "192.168.1.129"}, {"lan_netmask2", "255.255.255.128"}}, true, ""},
		{"guest separation off",
		 {{"guest_traffic_separation", "0"}, {"lan_ipaddr2", "192.168.1.129"}, {"lan_netmask2", "255.255.255.128"}},
		 false, ""},
		{"upgrade running",
		 {{"fw_upgrading", "1"}, {"lan_ipaddr2", "192.168.1.129"}, {"lan_netmask2", "255.255.255.128"}}, false, ""},
		{"no conflict", {{"apmode_gateway", "192.168.1.254"}, {"apmode_dns1", "192.168.1.53"}}, false, ""},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		apply(kBase);
		apply({{"nat_mode", "1"}, {"fw_upgrading", "0"}, {"apmode_gateway", ""}, {"apmode_dns1", ""}});
		apply(c.settings);
		const std::string guest = get("lan_ipaddr2"), before = get("lanip_changed");
		clear_logs();
		testing::internal::CaptureStdout();
		EXPECT_EQ(checkWanLanConflict_AP_mode(7, 0), 0);
		const std::string out = testing::internal::GetCapturedStdout();
		EXPECT_EQ(get("lan_ipaddr2") != guest, c.moves);
		EXPECT_EQ(get("lanip_changed"), c.moves ? "1" : before);
		EXPECT_EQ(has(out, "Lan and Guest lan ip are in the same domain,"), c.moves) << out;
		if (*c.out) {
			EXPECT_TRUE(has(out, c.out)) << out;
		}
		EXPECT_EQ(reboots(), 0u);
	}
}

TEST_F(Conflict, AccessPointRebootRepeats)
{
	apply({{"lan_ipaddr2", "192.168.1.129"}, {"lan_netmask2", "255.255.255.128"}});
	pid_t pid = start(ap_with_reboot);
	std::this_thread::sleep_for(std::chrono::milliseconds(3600));
	const size_t n = reboots();
	stop(pid);
	EXPECT_EQ(n, 2u); // at once and 3 seconds later
	EXPECT_EQ(get("lanip_changed"), "1");
}

void companion() { vantoProcessWanLanConflict(); }

TEST_F(Conflict, CompanionRequestMovesAndRestarts)
{
	// KXD513: LAN switch ports 1-4 and 6. The relocation picks a subnet the WAN leaves free.
	apply({{"board_id", "Q77M758T00_QUENDAL"}, {"wan_proto", "static"}, {"wan_ipaddr", "192.168.1.20"}});
	put_file(kUpgrade, "");
	pid_t pid = start(companion);
	std::this_thread::sleep_for(std::chrono::milliseconds(4000));
	EXPECT_TRUE(fake_calls("restart_all_processes").empty()); // held by the upgrade
	EXPECT_NE(get("lan_ipaddr"), "192.168.1.1");
	EXPECT_EQ(get("lanip_changed"), "1");
	std::vector<std::vector<std::string>> off;
	for (int port : {1, 2, 3, 4, 6})
		off.push_back({"port", "poweroff", "set", std::to_string(port)});
	EXPECT_EQ(fake_calls("ssdk_sh"), off);
	remove_path(kUpgrade);
	std::this_thread::sleep_for(std::chrono::milliseconds(3500));
	EXPECT_EQ(wait_exit(pid, std::chrono::milliseconds(0)), -1); // it never returns
	stop(pid);
	EXPECT_GE(fake_calls("restart_all_processes").size(), 1u);
	EXPECT_EQ(reboots(), 0u);
}

} // namespace
