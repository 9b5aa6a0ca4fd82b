// The restart after a Wi-Fi change with recording init scripts, guest
// cloning and the guest on/off check on real bridges.
#include "wlan_fixture.hpp"

#include <cstdlib>
#include <string>
#include <vector>

using namespace zelt::test;

namespace {

using Lines = std::vector<std::string>;

void nv(const char *key, const char *value) { ASSERT_EQ(zeltNvramConfig_set(key, value), 0); }

// An init script that records its name and arguments with the state at its
// moment: the reconfiguration mark, the backhaul status, and whether the
// pending change of the wsplcd package reached its file.
void place_init_recorder(const std::string &name)
{
	put_file("/etc/init.d/" + name,
		 "#!/bin/sh\n"
		 "echo \"" + name + " $* mark=$(nvram get config_wifi_in_progress)"
		 " status=$(cat /tmp/log/backhaul_restart_status) committed=$(grep -c restart_probe /etc/config/wsplcd)\""
		 " >> /tmp/init.log\n",
		 0755);
}

Lines init_log()
{
	Lines out;
	std::string text = read_text("/tmp/init.log");
	size_t pos = 0;
	while (pos < text.size()) {
		size_t end = text.find('\n', pos);
		out.push_back(text.substr(pos, end - pos));
		pos = end == std::string::npos ? text.size() : end + 1;
	}
	return out;
}

std::string ip(const std::string &args)
{
	return std::to_string(std::system(("/usr/bin/ip " + args + " 2>/dev/null").c_str()));
}

// Board row 1: guest interfaces are the run-time names of Fh1_2G and Fh1_5G
// (a name the package holds already leaves the state file empty).
void guest_names(const char *g24, const char *g5)
{
	put_file("/var/state/wireless", "");
	std::system((std::string("uci -P /var/state set wireless.Fh1_2G.ifname=") + g24).c_str());
	std::system((std::string("uci -P /var/state set wireless.Fh1_5G.ifname=") + g5).c_str());
}

class WifiRestart : public SandboxTest {
protected:
	void SetUp() override
	{
		SandboxTest::SetUp();
		put_son_packages();
		remove_path("/etc/config/wireless");
		put_base_packages();
		nv("board_id", kBoardBase8);
		nv("wla_region", "5");
		clear_logs();
		place_mesh_tool("0");
		for (const char *n : {"wsplcd", "repacd", "hyd"})
			place_init_recorder(n);
		remove_path("/tmp/init.log");
		put_file("/tmp/log/backhaul_restart_status", "7\n");
		nv("config_wifi_in_progress", "1");
		ASSERT_EQ(zeltUciConfig_set("wsplcd.config.restart_probe", "1"), 0);
	}
};

TEST_F(WifiRestart, DaemonByChangeCode)
{
	const struct {
		const char *code, *reset;
		Lines calls;
		const char *reset_after;
	} cases[] = {
		{"", "1", {"wsplcd restart_after_config_change mark=1 status=7 committed=1"}, "1"},
		{"1000", "", {"wsplcd restart_after_config_change mark=1 status=7 committed=1"}, ""},
		{"1002", "", {"wsplcd restart_after_config_change mark=1 status=7 committed=1"}, ""},
		{"1052", "", {"wsplcd restart mark=1 status=7 committed=1"}, ""},
		{"1001", "1", {"repacd restart mark=1 status=7 committed=1"}, "0"},
		{"1006", "1", {"repacd restart mark=1 status=7 committed=1"}, "0"},
		{"1006", "0", {}, "0"},
		{"1001", "", {}, "0"},
	};
	for (const auto &c : cases) {
		SetUp();
		nv("Gui_wifi_fire", c.code);
		nv("doWIFIReset", c.reset);
		EXPECT_EQ(qca_restartWiFi(), 0);
		EXPECT_EQ(init_log(), c.calls) << c.code << " " << c.reset;
		EXPECT_STREQ(zeltNvramConfig_get("doWIFIReset"), c.reset_after) << c.code;
		const std::string console = read_text("/dev/console");
		const std::string code = c.code;
		const char *banner = code == "1002" || code == "1052" ? "============ Start do Guest Network cloning =========="
				     : code == "1001" || code == "1006"
					     ? "============ Start do Advanced Wireless Setting repacd restart  =========="
					     : "============ Start do wsplcd restart ==========";
		EXPECT_EQ(console.find(banner) != std::string::npos, !c.calls.empty()) << c.code << ": " << console;
		EXPECT_STREQ(zeltNvramConfig_get("config_wifi_in_progress"), "0");
		EXPECT_EQ(read_text("/tmp/log/backhaul_restart_status"), "0\n");
		// The generation's package is committed, nothing pending.
		EXPECT_EQ(read_text("/tmp/.uci/wireless"), "");
		EXPECT_NE(read_text("/etc/config/wireless"), "");
		auto log = command_log();
		ASSERT_FALSE(log.empty());
		EXPECT_EQ(log.back(), "echo 0 > /tmp/log/backhaul_restart_status");
	}
}

TEST_F(WifiRestart, NoProgramsBeyondTheGenerationAndTheDaemon)
{
	ASSERT_EQ(qca_restartWiFi(), 0); // seeds the package once per boot
	clear_logs();
	place_mesh_tool("0");
	ASSERT_EQ(convert_wlan_params(), 0);
	const Lines generation = command_log();
	clear_logs();
	place_mesh_tool("0");
	nv("Gui_wifi_fire", "1000");
	ASSERT_EQ(qca_restartWiFi(), 0);
	Lines want = {"ps | grep -sw '/sbin/wifi' | grep -v grep"};
	want.insert(want.end(), generation.begin(), generation.end());
	want.push_back("/etc/init.d/wsplcd restart_after_config_change");
	want.push_back("echo 0 > /tmp/log/backhaul_restart_status");
	EXPECT_EQ(command_log(), want);
	EXPECT_TRUE(fake_calls("hyd").empty());
}

class GuestNetworks : public WifiRestart {
protected:
	void SetUp() override
	{
		WifiRestart::SetUp();
		ip("link del ath04");
		ip("link del ath13");
		ASSERT_EQ(ip("link add ath04 type bridge"), "0");
		ASSERT_EQ(ip("link add ath13 type bridge"), "0");
		put_file("/etc/config/wireless", "config wifi-iface 'main'\n\toption ifname 'ath0'\n"
						 "config wifi-iface 'Fh1_2G'\n\toption ifname 'ath04'\n"
						 "config wifi-iface 'Fh1_5G'\n\toption ifname 'ath13'\n"
						 "config wifi-iface 'last'\n\toption ifname 'last'\n");
		remove_path("/tmp/.uci");
		ASSERT_EQ(zeltUciConfig_set("wsplcd.config.restart_probe", "1"), 0);
		guest_names("ath04", "ath13");
	}
	void TearDown() override
	{
		ip("link del ath04");
		ip("link del ath13");
	}
	static bool up(const char *ifname) { return (get_interface_flags(ifname) & 1) != 0; }
	static std::string ifdown(int i) { return zeltUciConfig_get(iface(i).append(".ifdown").c_str()); }
};

TEST_F(GuestNetworks, CloningAppliesTheGuestState)
{
	nv("wla_sec_profile_enable_3", "1");
	nv("wlh_sec_profile_enable_2", "0"); // the 2.4 GHz state counts for both
	EXPECT_EQ(configGuestNeworkCloning(1002), 0);
	EXPECT_TRUE(up("ath04"));
	EXPECT_TRUE(up("ath13"));
	EXPECT_EQ(ifdown(1), "0");
	EXPECT_EQ(ifdown(2), "0");
	EXPECT_EQ(read_text("/tmp/.uci/wireless"), ""); // committed
	EXPECT_NE(read_text("/etc/config/wireless").find("ifdown '0'"), std::string::npos);
	EXPECT_EQ(init_log(), (Lines{"wsplcd restart_after_config_change mark=1 status=7 committed=1"}));
	Lines ifconfig;
	for (const auto &l : command_log())
		if (l.rfind("ifconfig", 0) == 0)
			ifconfig.push_back(l);
	EXPECT_EQ(ifconfig, (Lines{"ifconfig 'ath13' down", "ifconfig 'ath04' down", "ifconfig 'ath13' up",
				   "ifconfig 'ath04' up"}));

	nv("wla_sec_profile_enable_3", "0");
	remove_path("/tmp/init.log");
	EXPECT_EQ(configGuestNeworkCloning(1052), 0);
	EXPECT_FALSE(up("ath04"));
	EXPECT_FALSE(up("ath13"));
	EXPECT_EQ(ifdown(1), "1");
	EXPECT_EQ(ifdown(2), "1");
	EXPECT_EQ(init_log(), (Lines{"wsplcd restart mark=1 status=7 committed=1"}));

	remove_path("/tmp/init.log");
	EXPECT_EQ(configGuestNeworkCloning(7), 0);
	EXPECT_EQ(init_log(), Lines{});
	EXPECT_EQ(ifdown(3), "");
}

TEST_F(GuestNetworks, CloningSkipsSectionsNotFound)
{
	// The 5 GHz guest has no section: "@wifi-iface[-1]" would be the last one.
	guest_names("ath04", "ath99");
	nv("wla_sec_profile_enable_3", "1");
	EXPECT_EQ(configGuestNeworkCloning(0), 0);
	EXPECT_EQ(ifdown(1), "0");
	EXPECT_EQ(ifdown(3), "");
	EXPECT_EQ(ifdown(0), "");
}

TEST_F(GuestNetworks, OnOffCheck)
{
	nv("wla_sec_profile_enable_3", "0");
	nv("wlh_sec_profile_enable_2", "1");
	EXPECT_EQ(checkGuestNetworkInterfaceExistAndTurnOff(), 0);
	EXPECT_FALSE(up("ath04"));
	EXPECT_TRUE(up("ath13"));
	EXPECT_EQ(ifdown(1), "1");
	EXPECT_EQ(ifdown(2), "0");
	EXPECT_EQ(read_text("/etc/config/wireless").find("ifdown"), std::string::npos); // nothing committed
	EXPECT_EQ(init_log(), (Lines{"hyd restart mark=1 status=7 committed=0"}));

	// Traffic separation on, or a guest interface missing: nothing done.
	for (int round = 0; round < 2; ++round) {
		remove_path("/tmp/.uci");
		remove_path("/tmp/init.log");
		clear_logs();
		if (round == 0)
			nv("guest_traffic_separation", "1");
		else {
			nv("guest_traffic_separation", "0");
			ip("link del ath13");
		}
		EXPECT_EQ(checkGuestNetworkInterfaceExistAndTurnOff(), -1) << round;
		EXPECT_EQ(init_log(), Lines{});
		EXPECT_EQ(read_text("/tmp/.uci/wireless"), "");
	}
	// A guest interface without a section: the interface only.
	guest_names("ath04", "ath04x");
	ip("link add ath04x type bridge");
	remove_path("/tmp/.uci");
	nv("wlh_sec_profile_enable_2", "0");
	EXPECT_EQ(checkGuestNetworkInterfaceExistAndTurnOff(), 0);
	EXPECT_FALSE(up("ath04x"));
	EXPECT_EQ(ifdown(3), "");
	ip("link del ath04x");
}

} // namespace
