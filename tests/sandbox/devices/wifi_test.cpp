// Station lists from the tracking table and the Wi-Fi tool, station
// signal and link speed, WDS checks and the tool's access-control list.
#include "devices_support.hpp"

using namespace zelt::test;

namespace {

class Wifi : public SandboxTest {
protected:
	void SetUp() override
	{
		SandboxTest::SetUp();
		own_proc();
		// Each interface's listing comes from /tmp/list_<ifname>.
		script_fake("wlanconfig", "", 0, "cat /tmp/list_$1 2>/dev/null");
	}
};

std::string mac_of(const unsigned char *m) { return std::string(reinterpret_cast<const char *>(m), 6); }

TEST_F(Wifi, ToolListsSkipCapabilityAndShortLines)
{
	put_file("/tmp/list_ath0",
		 "ADDR               AID CHAN TXRATE RXRATE RSSI MINRSSI MAXRSSI\n"
		 "aa:00:00:00:00:01    1   6   144M   130M   45  40 50\n"
		 "    HT Capability: 01 02 03 04 05 06 7 8 9M 10M 11\n"
		 "    SNR aa:00:00:00:00:09 1 1 1M 1M 1\n"
		 "aa:00:00:00:00:02    2   6   72M\n"
		 "aa:00:00:00:00:03    3  11   6M   6M   -3\n");
	put_file("/tmp/list_ath1", "aa:00:00:00:00:05 1 36 2402M 2402M 60\n");
	sta_dev sta[8];
	memset(sta, 0, sizeof sta);
	testing::internal::CaptureStdout();
	ASSERT_EQ(get_wlanconfig_dev(sta, 8), 3);
	std::string out = testing::internal::GetCapturedStdout();
	EXPECT_EQ(mac_of(sta[0].mac), mac_bytes("aa:00:00:00:00:01"));
	EXPECT_STREQ(sta[0].rate, "144");
	EXPECT_EQ(sta[0].signal, 45);
	EXPECT_STREQ(sta[0].band, "2g");
	EXPECT_STREQ(sta[0].ifname, "ath0");
	EXPECT_EQ(sta[1].signal, -3);
	EXPECT_STREQ(sta[2].band, "5g");
	EXPECT_STREQ(sta[2].rate, "2402");
	EXPECT_EQ(out.rfind("sta_dev band=2g, indev=ath0, mac = aa:00:00:00:00:01\n", 0), 0u);

	// The second profile's interfaces only while it is on.
	set("wlh_sec_profile_enable_2", "1");
	// Their names are run-time values of the wireless state.
	put_file("/etc/config/wireless", "config wifi-iface 'Fh1_2G'\n\toption mode 'ap'\n"
					 "config wifi-iface 'Fh1_5G'\n\toption mode 'ap'\n");
	ASSERT_EQ(sh("uci -P /var/state set wireless.Fh1_2G.ifname=ath2 && "
		     "uci -P /var/state set wireless.Fh1_5G.ifname=ath3"),
		  0);
	clear_logs();
	script_fake("wlanconfig", "", 0, "cat /tmp/list_$1 2>/dev/null");
	put_file("/tmp/list_ath3", "aa:00:00:00:00:07 1 36 10M 10M 1\n");
	testing::internal::CaptureStdout();
	ASSERT_EQ(get_wlanconfig_dev(sta, 8), 4);
	testing::internal::GetCapturedStdout();
	EXPECT_STREQ(sta[3].band, "5g");
	EXPECT_STREQ(sta[3].ifname, "ath3");
	std::vector<std::string> asked;
	for (auto &c : fake_calls("wlanconfig"))
		asked.push_back(c.at(0));
	EXPECT_EQ(asked, (std::vector<std::string>{"ath0", "ath1", "ath2", "ath3"}));

	// Capacity, and a hostile interface name stays one word.
	testing::internal::CaptureStdout();
	EXPECT_EQ(get_wlanconfig_dev(sta, 2), 2);
	EXPECT_EQ(get_wlanconfig_dev_by_band(sta, 4, "5g", "ath0; reboot"), 0);
	testing::internal::GetCapturedStdout();
	EXPECT_EQ(command_log().back(), "wlanconfig 'ath0; reboot' list sta");
	EXPECT_TRUE(fake_calls("reboot").empty());
	EXPECT_EQ(get_wlanconfig_dev_by_band(sta, 4, "5g", ""), 0);
	EXPECT_EQ(get_wlanconfig_dev_by_band(nullptr, 4, "5g", "ath0"), 0);
}

TEST_F(Wifi, TrackingTableStationsPerBand)
{
	put_proc("/proc/net/attadev", "C0A80102 AA:00:00:00:00:01 ath0\n"
				      "C0A80103 AA:00:00:00:00:02 ath01\n" // guest: shares the prefix
				      "C0A80104 AA:00:00:00:00:03 eth1\n"
				      "C0A80105 AA:00:00:00:00:04 ath1\n"
				      "C0A80106 AA:00:00:00:00:05 ath12\n");
	// The default board: access points ath0 and ath1, backhaul stations
	// ath02 and ath12, which the substring match also puts under ath1.
	sta_dev sta[8];
	testing::internal::CaptureStdout();
	ASSERT_EQ(get_sta_dev(sta, 8), 4);
	std::string out = testing::internal::GetCapturedStdout();
	EXPECT_EQ(sta[0].ip, 0xC0A80102u); // the hex digits as a number
	EXPECT_STREQ(sta[0].band, "2g");
	EXPECT_EQ(mac_of(sta[1].mac), mac_bytes("aa:00:00:00:00:02"));
	EXPECT_STREQ(sta[2].band, "5g");
	EXPECT_EQ(sta[2].ip, 0xC0A80105u);
	EXPECT_EQ(out, "sta_dev band=2g, mac = aa:00:00:00:00:01\n"
		       "sta_dev band=2g, mac = aa:00:00:00:00:02\n"
		       "sta_dev band=5g, mac = aa:00:00:00:00:04\n"
		       "sta_dev band=5g, mac = aa:00:00:00:00:05\n");
	EXPECT_EQ(read_text("/tmp/sta_info"),
		  "C0A80105 AA:00:00:00:00:04 ath1\nC0A80106 AA:00:00:00:00:05 ath12\n");
	EXPECT_TRUE(command_log().empty()); // filtered in-process

	testing::internal::CaptureStdout();
	EXPECT_EQ(get_sta_dev(sta, 1), 1);
	ASSERT_EQ(get_sta_cli_dev(sta, 8), 1);
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "sta_dev band=2g, mac = aa:00:00:00:00:01\n");
	EXPECT_EQ(sta[0].ip, ip4("192.168.1.6")); // network order
	EXPECT_STREQ(sta[0].band, "5g");
	EXPECT_EQ(read_text("/tmp/sta_cli_info"), "C0A80106 AA:00:00:00:00:05 ath12\n");

	// Without the table, nothing.
	drop_proc("/proc/net/attadev");
	EXPECT_EQ(get_sta_dev(sta, 8), 0);
	EXPECT_EQ(get_sta_dev(nullptr, 8), 0);
}

TEST_F(Wifi, SignalStrengthOfOneStation)
{
	put_file("/tmp/list_ath0", "ADDR AID CHAN TXRATE RXRATE RSSI\n"
				   "aa:00:00:00:00:01 1 6 144M 130M 45\n"
				   "aa:00:00:00:00:02 2 6 144M 130M x\n");
	EXPECT_EQ(get_sta_signal_strength("AA:00:00:00:00:01", "ath0"), 151);
	EXPECT_EQ(get_sta_signal_strength("aa:00:00:00:00:02", "ath0"), 0);
	EXPECT_EQ(get_sta_signal_strength("aa:00:00:00:00:03", "ath0"), 0);
	EXPECT_EQ(get_sta_signal_strength("aa:00:00:00:00:01", "ath0'; reboot; '"), 0);
	EXPECT_TRUE(fake_calls("reboot").empty());
	EXPECT_EQ(get_sta_signal_strength(nullptr, "ath0"), 0);
}

TEST_F(Wifi, LinkSpeedFromTheLargerRate)
{
	set("wl0_ifname", "eth6");
	set("wl1_ifname", "eth7");
	// The fake answers for eth7 only: the first interface gives nothing.
	auto answer = [](const std::string &text) {
		put_file("/tmp/wl_answer", text);
		script_fake("wl", "", 0, "[ \"$2\" = eth7 ] && cat /tmp/wl_answer");
	};
	struct Case {
		const char *text, *want;
	} cases[] = {
		{"rate of last tx pkt: 866700 kbps\nrate of last rx pkt: 1200999 kbps\n", "1200"},
		{"rate of last tx pkt: 0 kbps\nrate of last rx pkt: 999 kbps\n", "1"},
		{"rate of last tx pkt: 0 kbps\nrate of last rx pkt: 0 kbps\n", "1"},
		{"rate of last tx pkt: 6000 kbps\n", ""},
		{"", ""},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		answer(c.text);
		clear_logs();
		answer(c.text);
		char out[12] = "stale";
		get_sta_link_speed("aa:00:00:00:00:01", out);
		EXPECT_STREQ(out, c.want);
	}
	EXPECT_EQ(command_log().at(0), "wl -i 'eth6' sta_info 'aa:00:00:00:00:01' > /tmp/wifi_sta_info");
	get_sta_link_speed(nullptr, nullptr);
}

TEST_F(Wifi, WdsCheckAsksForTheDeviceAndItsNeighbour)
{
	attached_dev d{};
	memcpy(d.mac, mac_bytes("aa:00:00:00:00:00").data(), 6);
	struct Case {
		const char *snippet;
		int want;
	} cases[] = {
		{"echo 'assoc info'", 1},
		{"[ \"$1\" = -i ] && echo 'assoc info' || echo 'wl: Undefined error'", 2},
		{"echo 'wl: Undefined error'", 0},
		{"true", 0}, // an empty answer is no station
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.snippet);
		clear_logs();
		script_fake("wl", "", 0, c.snippet);
		EXPECT_EQ(wds_mac_check(&d), c.want);
	}
	auto log = command_log();
	ASSERT_EQ(log.size(), 2u);
	EXPECT_EQ(log[0], "wl sta_info AA:00:00:00:00:00 2>/tmp/wdsdev 1>/tmp/wdsdev");
	EXPECT_EQ(log[1], "wl -i ath1 sta_info AA:00:00:00:00:FF 2>/tmp/wdsdev 1>/tmp/wdsdev");
	// Without the tool the shell's complaint is no answer.
	remove_path("/sandbox/bin/wl");
	EXPECT_EQ(wds_mac_check(&d), 0);
	EXPECT_EQ(wds_mac_check(nullptr), 0);
}

TEST_F(Wifi, AclTableMacsIntoRecords)
{
	script_fake("get", "ACL list\n-----\naa:bb:cc:dd:ee:01 allow\nnot-a-mac\nAA:BB:CC:DD:EE:02\n"
			   "aa:bb:cc:dd:ee:03\n");
	ac_mac_entry acl[4];
	memset(acl, 0x77, sizeof acl);
	EXPECT_EQ(get_acl_table(acl, 2), 2);
	EXPECT_EQ(std::string(reinterpret_cast<char *>(acl[0].mac), 6), mac_bytes("aa:bb:cc:dd:ee:01"));
	EXPECT_EQ(std::string(reinterpret_cast<char *>(acl[1].mac), 6), mac_bytes("aa:bb:cc:dd:ee:02"));
	EXPECT_EQ(acl[0].status, 0x77777777); // only the MAC is written
	EXPECT_EQ(acl[0].devName[0], 0x77);
	EXPECT_EQ(acl[2].mac[0], 0x77);
	EXPECT_EQ(command_log().back(), "get acl > /tmp/acl_table");
	EXPECT_EQ(get_acl_table(acl, 4), 3);

	script_fake("get", "one line\n");
	testing::internal::CaptureStdout();
	EXPECT_EQ(get_acl_table(acl, 4), 0);
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "Read /tmp/acl_table failed!!\n");
	EXPECT_EQ(get_acl_table(nullptr, 4), 0);
}

} // namespace
