// Internet checks (resolution, the six command checks against fakes) and
// the security service's state from a scripted d2.
#include "mesh_support.hpp"

#include "zelt/satellite.h"

#include <chrono>
#include <map>
#include <string>
#include <vector>

using namespace zelt::test;
using Clock = std::chrono::steady_clock;

namespace {

class Internet : public SandboxTest {};

TEST_F(Internet, SpeedtestReachability)
{
	using Keys = std::map<std::string, std::string>;
	struct Case {
		const char *name;
		Keys keys;
		int want;
	} cases[] = {
		{"router with WAN address", {{"wan_ipaddr", "10.0.0.2"}}, 1},
		{"router, host does not resolve", {{"wan_ipaddr", "10.0.0.2"}, {"speedtest_host", "no-such-host.invalid"}}, 0},
		{"access point with LAN address", {{"enable_ap_mode", "1"}, {"lan_ipaddr", "192.168.1.5"}}, 1},
		{"access point without LAN address", {{"enable_ap_mode", "1"}, {"lan_ipaddr", "0.0.0.0"}}, 0},
		{"access point ignores the WAN", {{"enable_ap_mode", "1"}, {"lan_ipaddr", "0.0.0.0"},
		 {"wan_ipaddr", "10.0.0.2"}}, 0},
		{"DS-Lite", {{"wan_ipaddr", "0.0.0.0"}, {"ipv6_proto", "dslite"}, {"ipv6_wan_ipaddr", "2001:db8::2"},
		 {"ipv6_dslite_aftr", "aftr.example"}}, 1},
		{"DS-Lite without AFTR", {{"wan_ipaddr", "0.0.0.0"}, {"ipv6_proto", "dslite"},
		 {"ipv6_wan_ipaddr", "2001:db8::2"}}, 0},
		{"IPv6 plus up", {{"ipv6_proto", "ipv6_plus"}, {"v6plus_status", "1"}}, 1},
		{"IPv6 plus down", {{"ipv6_proto", "ipv6_plus"}, {"v6plus_status", "0"}}, 0},
		{"nothing", {}, 0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		reset_nvram();
		nv_set("speedtest_host", "localhost"); // /etc/hosts: no network needed
		for (const auto &[k, v] : c.keys)
			nv_set(k, v);
		EXPECT_EQ(getSpeedtestInternetStatus(), c.want);
	}
}

TEST_F(Internet, ChecksStopAtTheFirstSuccess)
{
	script_fake("ping", "", 1);
	script_fake("nslookup", "", 0);
	nv_set("internet_check_host", "check.example");
	testing::internal::CaptureStdout();
	auto t0 = Clock::now();
	EXPECT_EQ(check_internet_status(), 0);
	auto waited = Clock::now() - t0;
	std::string out = testing::internal::GetCapturedStdout();
	EXPECT_GE(waited, std::chrono::seconds(9)); // 3 s after each failure
	EXPECT_LT(waited, std::chrono::seconds(12));
	EXPECT_EQ(fake_calls("ping").size(), 3u);
	ASSERT_EQ(fake_calls("nslookup").size(), 1u);
	EXPECT_EQ(fake_calls("nslookup")[0], std::vector<std::string>{"check.example"});
	EXPECT_TRUE(fake_calls("htmlget").empty());
	EXPECT_NE(out.find("ping -4 -c 4 'check.example' Failed...\n"), std::string::npos) << out;
	EXPECT_NE(out.find("nslookup 'check.example' success.\n"), std::string::npos) << out;
}

TEST_F(Internet, SixFailuresAndHostileSettings)
{
	for (const char *tool : {"ping", "nslookup", "htmlget"})
		script_fake(tool, "", 1);
	nv_set("internet_check_host", "x; touch /tmp/pwned");
	nv_set("internet_check_dns1", "-f");              // would be an option
	nv_set("internet_check_search_host", "$(reboot)");
	EXPECT_EQ(check_internet_status(), -1);
	std::vector<std::string> want = {
		"ping -4 -c 4 'x; touch /tmp/pwned'", "ping -4 -c 4 ''", "ping -4 -c 4 '1.1.1.1'",
		"nslookup 'x; touch /tmp/pwned'", "nslookup '$(reboot)'", "htmlget",
	};
	EXPECT_EQ(command_log(), want);
	EXPECT_EQ(fake_calls("ping").size(), 3u);
	EXPECT_EQ(fake_calls("htmlget").size(), 1u);
	EXPECT_FALSE(file_exists("/tmp/pwned"));
	EXPECT_TRUE(fake_calls("reboot").empty());
}

TEST_F(Internet, SecurityServiceStates)
{
	struct Case {
		const char *activate, *protect;
		int want;
	} cases[] = {
		{"false", "true", 1}, {"falsexyz", "", 1}, {"true", "true", 2}, {"true", "truely", 2},
		{"true", "false", 0}, {"", "", 0},         {"FALSE", "TRUE", 0}, {" false", "true", 2},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.activate) + "/" + c.protect);
		clear_logs();
		script_fake("d2", "", 0,
			    std::string("case \"$2\" in\n*activateState) printf '%s\\nfalse\\n' '") + c.activate +
				    "' ;;\n*protectionStatus) printf '%s\\n' '" + c.protect + "' ;;\nesac");
		EXPECT_EQ(getGardexStatus(), c.want);
		auto calls = fake_calls("d2");
		ASSERT_EQ(calls.size(), 2u);
		EXPECT_EQ(calls[0], (std::vector<std::string>{"-s", "gardexstatus[0].activateState"}));
		EXPECT_EQ(calls[1], (std::vector<std::string>{"-s", "gardexstatus[0].protectionStatus"}));
	}
	// A glob-shaped file in the working folder changes nothing.
	put_file("/tmp/gardexstatus0.activateState", "");
	ASSERT_EQ(chdir("/tmp"), 0);
	script_fake("d2", "", 0, "echo \"$2\"");
	EXPECT_EQ(getGardexStatus(), 0);
	EXPECT_EQ(fake_calls("d2")[0][1], "gardexstatus[0].activateState");
}

} // namespace
