// Reconfiguration markers, backhaul restart status, the configuration
// daemon's signals (hostile pid files sending none), the process check, the
// hyd init-script check and the interfaces' on/off state.
#include "sandbox.hpp"

#include "zelt_nvram.h"
#include "zelt_shared.h"

#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace zelt::test;

namespace {

void nv(const char *key, const char *value) { ASSERT_EQ(zeltNvramConfig_set(key, value), 0); }

// A process in its own group, ended with the group.
struct Background {
	pid_t pid = -1;
	explicit Background(std::vector<std::string> argv)
	{
		pid = fork();
		if (pid == 0) {
			setpgid(0, 0);
			std::vector<char *> a;
			for (auto &s : argv)
				a.push_back(s.data());
			a.push_back(nullptr);
			execv(a[0], a.data());
			_exit(127);
		}
		setpgid(pid, pid);
	}
	~Background()
	{
		if (pid > 0) {
			kill(-pid, SIGKILL);
			waitpid(pid, nullptr, 0);
		}
	}
};

// Waits until text shows up in the file (or two seconds pass).
std::string wait_for(const std::string &path, const std::string &text)
{
	for (int i = 0; i < 40; ++i) {
		std::string got = read_text(path);
		if (got.find(text) != std::string::npos)
			return got;
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
	}
	return read_text(path);
}

class WifiMarkers : public SandboxTest {};

TEST_F(WifiMarkers, ReconfigurationMarkAndBypass)
{
	place_fake("/etc/init.d/hyd");
	EXPECT_EQ(is_wifi_under_config(), 0);
	start_of_wifi_config(0);
	EXPECT_STREQ(zeltNvramConfig_get("config_wifi_in_progress"), "1");
	EXPECT_EQ(is_wifi_under_config(), 1);
	end_of_wifi_config(0);
	EXPECT_STREQ(zeltNvramConfig_get("config_wifi_in_progress"), "0");
	EXPECT_TRUE(fake_calls("hyd").empty());
	start_of_wifi_config(0);
	end_of_wifi_config(1);
	EXPECT_EQ(fake_calls("hyd"), (std::vector<std::vector<std::string>>{{"restart"}}));
	EXPECT_EQ(is_wifi_under_config(), 0);
	// Bypassed: no mark, no hyd.
	nv("config_wifi_in_progress_bypass", "1");
	start_of_wifi_config(0);
	EXPECT_STREQ(zeltNvramConfig_get("config_wifi_in_progress"), "0");
	nv("config_wifi_in_progress", "1");
	end_of_wifi_config(1);
	EXPECT_STREQ(zeltNvramConfig_get("config_wifi_in_progress"), "1");
	EXPECT_EQ(fake_calls("hyd").size(), 1u);
}

TEST_F(WifiMarkers, StartStopsHyd)
{
	auto t0 = std::chrono::steady_clock::now();
	start_of_wifi_config(1);
	EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));
	auto log = command_log();
	ASSERT_FALSE(log.empty());
	EXPECT_EQ(log.back(), "killall hyd");
	EXPECT_EQ(is_wifi_under_config(), 1);
}

TEST_F(WifiMarkers, BackhaulRestartStatus)
{
	const char *path = "/tmp/log/backhaul_restart_status";
	remove_path(path);
	put_file("/tmp/log/.keep", "");
	EXPECT_EQ(get_backhaul_restart_status(), 0);
	EXPECT_EQ(read_text(path), "0\n");
	EXPECT_EQ(set_backhaul_restart_status(7), 0);
	EXPECT_EQ(read_text(path), "7\n");
	EXPECT_EQ(get_backhaul_restart_status(), 7);
	EXPECT_EQ(set_backhaul_restart_status(-3), 0);
	EXPECT_EQ(get_backhaul_restart_status(), -3);
	put_file(path, "\n5\n");
	EXPECT_EQ(get_backhaul_restart_status(), -1);
	put_file(path, "");
	EXPECT_EQ(get_backhaul_restart_status(), -1);
	put_file(path, std::string(100000, '9'));
	EXPECT_EQ(get_backhaul_restart_status(), INT_MAX);
	put_file(path, "-99999999999\n");
	EXPECT_EQ(get_backhaul_restart_status(), INT_MIN);
	put_file(path, "12abc\n");
	EXPECT_EQ(get_backhaul_restart_status(), 12);
}

volatile sig_atomic_t g_own_signals = 0;
void count_signal(int) { g_own_signals = g_own_signals + 1; }

TEST_F(WifiMarkers, SignalsToTheConfigurationDaemon)
{
	const std::string rec = "/tmp/signals";
	remove_path(rec);
	Background daemon({"/bin/sh", "-c",
			   "trap 'echo HUP >> /tmp/signals' HUP; trap 'echo USR1 >> /tmp/signals' USR1; "
			   "trap 'echo USR2 >> /tmp/signals' USR2; echo ready > /tmp/signals; "
			   "while :; do sleep 0.05; done"});
	ASSERT_NE(wait_for(rec, "ready"), "");
	put_file("/var/run/wlanconfigd.pid", std::to_string(daemon.pid) + "\n");
	EXPECT_EQ(reconfig_wlan(1), 0);
	wait_for(rec, "HUP");
	EXPECT_EQ(reconfig_wlan(2), 0);
	wait_for(rec, "USR1");
	EXPECT_EQ(reconfig_wlan(3), 0);
	EXPECT_EQ(wait_for(rec, "USR2"), "ready\nHUP\nUSR1\nUSR2\n");
	for (int kind : {0, 4, -1, 10})
		EXPECT_EQ(reconfig_wlan(kind), 0);

	// Pid files that would reach the process group, every process, init, or
	// another number than written: no signal anywhere.
	struct sigaction sa {}, old[3];
	sa.sa_handler = count_signal;
	const int sigs[3] = {SIGHUP, SIGUSR1, SIGUSR2};
	for (int i = 0; i < 3; ++i)
		sigaction(sigs[i], &sa, &old[i]);
	const std::string pid = std::to_string(daemon.pid);
	const std::vector<std::string> hostile = {"0",	   "-1",       "1",	     "abc", "",	    "\n",
						  " " + pid, pid + "x", "+" + pid, pid + " 1", "0x10", "99999999999",
						  "00"};
	for (const std::string &bad : hostile) {
		put_file("/var/run/wlanconfigd.pid", bad);
		for (int kind : {1, 2, 3})
			EXPECT_EQ(reconfig_wlan(kind), 0) << bad;
	}
	remove_path("/var/run/wlanconfigd.pid");
	for (int kind : {1, 2, 3})
		EXPECT_EQ(reconfig_wlan(kind), 0);
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	for (int i = 0; i < 3; ++i)
		sigaction(sigs[i], &old[i], nullptr);
	EXPECT_EQ(g_own_signals, 0);
	EXPECT_EQ(read_text(rec), "ready\nHUP\nUSR1\nUSR2\n");
}

TEST_F(WifiMarkers, WifiProcessCheck)
{
	EXPECT_EQ(check_qca_wifi_process(), 0);
	put_file("/sbin/wifi", "#!/bin/sh\nsleep 30\n", 0755);
	put_file("/sbin/wifi_status.sh", "#!/bin/sh\nsleep 30\n", 0755);
	put_file("/etc/init.d/repacd", "#!/bin/sh\nsleep 30\n", 0755);
	{
		// Neither a longer name nor the repacd script alone passes the
		// word filter of the list.
		Background status({"/sbin/wifi_status.sh"});
		Background repacd({"/etc/init.d/repacd", "restart"});
		std::this_thread::sleep_for(std::chrono::milliseconds(200));
		EXPECT_EQ(check_qca_wifi_process(), 0);
		Background wifi({"/sbin/wifi", "up"});
		std::this_thread::sleep_for(std::chrono::milliseconds(200));
		EXPECT_EQ(check_qca_wifi_process(), 1);
	}
	EXPECT_EQ(check_qca_wifi_process(), 0);
}

TEST_F(WifiMarkers, HydUsesProcd)
{
	put_file("/etc/init.d/hyd", "#!/bin/sh /etc/rc.common\nuse_procd=1\nSTART=99\n", 0755);
	EXPECT_EQ(checkHydUseProcd(), 1);
	put_file("/etc/init.d/hyd", "#!/bin/sh /etc/rc.common\nSTART=99\n", 0755);
	EXPECT_EQ(checkHydUseProcd(), 0);
	remove_path("/etc/init.d/hyd");
	EXPECT_EQ(checkHydUseProcd(), 0);
}

TEST_F(WifiMarkers, InterfacesOnAndOff)
{
	// Row 1: 33 ath0, 34 ath1; 36 and 37 the run-time names of Fh1_2G, Fh1_5G.
	nv("board_id", "Q77M734T00_QUENDAL");
	put_file("/etc/config/wireless", "config wifi-iface 'Fh1_2G'\nconfig wifi-iface 'Fh1_5G'\n");
	ASSERT_EQ(std::system("uci -P /var/state set wireless.Fh1_2G.ifname=ath04"), 0);
	ASSERT_EQ(std::system("uci -P /var/state set wireless.Fh1_5G.ifname=ath13"), 0);
	const struct {
		const char *a_state, *a_guest, *h_state, *h_guest;
		std::vector<std::string> lines;
	} cases[] = {
		{"Disable", "1", "Disable", "0", {"ifconfig 'ath0' down", "ifconfig 'ath04' down", "ifconfig 'ath1' down"}},
		{"Enable", "1", "Enable", "0",
		 {"ifconfig 'ath0' up", "ifconfig 'ath04' up", "ifconfig 'ath1' up", "ifconfig 'ath13' down"}},
		{"", "0", "Disable", "1", {"ifconfig 'ath0' up", "ifconfig 'ath04' down", "ifconfig 'ath1' down",
					   "ifconfig 'ath13' down"}},
	};
	for (const auto &c : cases) {
		nv("wla_wlanstate", c.a_state);
		nv("wla_sec_profile_enable_3", c.a_guest);
		nv("wlh_wlanstate", c.h_state);
		nv("wlh_sec_profile_enable_2", c.h_guest);
		clear_logs();
		EXPECT_EQ(setup_wifi_on_off_state(), 0);
		std::vector<std::string> ifconfig;
		for (const auto &l : command_log())
			if (l.rfind("ifconfig", 0) == 0)
				ifconfig.push_back(l);
		EXPECT_EQ(ifconfig, c.lines) << c.a_state << " " << c.h_state;
	}
	// Without run-time names the guest interfaces are left alone.
	remove_path("/var/state/wireless");
	clear_logs();
	setup_wifi_on_off_state();
	std::vector<std::string> want = {"ifconfig 'ath0' up", "ifconfig 'ath1' down"};
	std::vector<std::string> ifconfig;
	for (const auto &l : command_log())
		if (l.rfind("ifconfig", 0) == 0)
			ifconfig.push_back(l);
	EXPECT_EQ(ifconfig, want);
}

} // namespace
