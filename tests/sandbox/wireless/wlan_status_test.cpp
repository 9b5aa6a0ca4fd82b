// Radio status, channel, run-time mode, the status script, the 6 GHz and
// backhaul names, and interface existence, flags and operstate on veths.
#include "sandbox.hpp"

#include "zelt_nvram.h"
#include "zelt_shared.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace zelt::test;

namespace {

void nv(const char *key, const char *value) { ASSERT_EQ(zeltNvramConfig_set(key, value), 0); }

using Calls = std::vector<std::vector<std::string>>;

class WlanStatus : public SandboxTest {};

TEST_F(WlanStatus, RadioStatusByName)
{
	script_fake("iwlist", "ath0      13 channels in total; available frequencies :\n"
			      "          Current Frequency:2.437 GHz (Channel 6)\n");
	const struct {
		const char *name, *ifname;
	} names[] = {{"2g", "ath0"},	     {"5g_2", "ath2"},	     {"5g", "ath1"},	 {"5gX", "ath1"},
		     {"guest2g", "wl0.1"}, {"guest5g_2", "wl2.1"}, {"guest5g", "wl1.1"}};
	for (const auto &n : names) {
		size_t before = fake_calls("iwlist").size();
		EXPECT_EQ(get_wlan_radio_status(n.name), 1) << n.name;
		Calls calls = fake_calls("iwlist");
		ASSERT_EQ(calls.size(), before + 1);
		EXPECT_EQ(calls.back(), (std::vector<std::string>{n.ifname, "channel"}));
	}
	script_fake("iwlist", "ath0      no frequency information.\n");
	EXPECT_EQ(get_wlan_radio_status("2g"), 0);
	size_t before = fake_calls("iwlist").size();
	for (const char *bad : {"", "2G", "x2g", "guest", "; reboot"})
		EXPECT_EQ(get_wlan_radio_status(bad), -1) << bad;
	EXPECT_EQ(get_wlan_radio_status(nullptr), -1);
	EXPECT_EQ(fake_calls("iwlist").size(), before);
}

TEST_F(WlanStatus, ChannelAndSecondChannel)
{
	const struct {
		const char *coex;
		int channel, second;
	} cases[] = {{"0", 11, 7}, {"0", 3, 7}, {"0", 6, 10}, {"0", 7, 3}, {"1", 11, 0}, {"", 3, 0}};
	for (const auto &c : cases) {
		nv("wla_obss_coex", c.coex);
		script_fake("iwlist", "ath0  Current Frequency:2.4 GHz (Channel " + std::to_string(c.channel) + ")\n");
		int ch = -5, second = -5;
		EXPECT_EQ(get_wlan_channel("ath0", &ch, &second), 0);
		EXPECT_EQ(ch, c.channel);
		EXPECT_EQ(second, c.second) << c.coex << " " << c.channel;
	}
	int ch = 0;
	EXPECT_EQ(get_wlan_channel(nullptr, &ch, &ch), -1);
	EXPECT_EQ(get_wlan_channel("ath0", nullptr, &ch), -1);
}

TEST_F(WlanStatus, ChannelFromChannelListWhenLineHasNone)
{
	nv("wla_obss_coex", "1");
	script_fake("iwlist", "ath1      Current Frequency:5.18 GHz\n");
	// Two entries a line, as the tool prints them; the entry of 5180 MHz counts.
	script_fake("wlanconfig", "", 0,
		    "[ \"$2 $3\" = 'list chan' ] && printf 'Channel  34 : 5170    Mhz 11a C   Channel  36 : 5180    Mhz 11a C\\n"
		    "Channel  38 : 5190    Mhz 11a C   Channel  40 : 5200    Mhz 11a C\\n'");
	int ch = 0, second = 0;
	ASSERT_EQ(get_wlan_channel("ath1", &ch, &second), 0);
	EXPECT_EQ(ch, 36);
	auto log = command_log();
	ASSERT_FALSE(log.empty());
	EXPECT_EQ(log.back(), "wlanconfig 'ath1' list chan | grep 5180 > /tmp/wl_channel");
}

TEST_F(WlanStatus, ChannelFailsAfterThreeTries)
{
	script_fake("iwlist", "ath0      no frequency information.\n");
	int ch = 9, second = 9;
	EXPECT_EQ(get_wlan_channel("ath0", &ch, &second), -1);
	EXPECT_EQ(ch, 0);
	EXPECT_EQ(second, 0);
	EXPECT_EQ(fake_calls("iwlist").size(), 3u);
}

TEST_F(WlanStatus, HostileNamesStayOneWord)
{
	const std::string name = "ath0'; reboot; echo '$(reboot)";
	script_fake("iwlist", "x Current Frequency:2.412 GHz (Channel 1)\n");
	script_fake("cfg80211tool", "x get_mode:11AHE80\n");
	int ch = 0, second = 0;
	EXPECT_EQ(get_wlan_channel(name.c_str(), &ch, &second), 0);
	char mode[32];
	EXPECT_STREQ(sharedGetRunTimeWLANMode(mode, name.c_str(), sizeof mode), "11AHE80");
	EXPECT_EQ(fake_calls("iwlist").back(), (std::vector<std::string>{name, "channel"}));
	EXPECT_EQ(fake_calls("cfg80211tool").back(), (std::vector<std::string>{name, "get_mode"}));
	EXPECT_TRUE(fake_calls("reboot").empty());
}

TEST_F(WlanStatus, RunTimeMode)
{
	char out[32];
	script_fake("cfg80211tool", "ath1      get_mode:11AEHT160\n");
	EXPECT_STREQ(sharedGetRunTimeWLANMode(out, "ath1", sizeof out), "11AEHT160");
	EXPECT_STREQ(sharedGetRunTimeWLANMode(out, "ath1", 5), "11AE");
	script_fake("cfg80211tool", "");
	std::strcpy(out, "old");
	EXPECT_STREQ(sharedGetRunTimeWLANMode(out, "ath1", sizeof out), "");
	// A line longer than the read keeps 31 characters.
	script_fake("cfg80211tool", "x:" + std::string(60, 'M') + "\n");
	char big[80];
	EXPECT_EQ(std::string(sharedGetRunTimeWLANMode(big, "ath1", sizeof big)), std::string(31, 'M'));
	EXPECT_EQ(sharedGetRunTimeWLANMode(nullptr, "ath1", 10), nullptr);
	std::strcpy(out, "keep");
	EXPECT_STREQ(sharedGetRunTimeWLANMode(out, "ath1", 0), "keep");
	EXPECT_STREQ(sharedGetRunTimeWLANMode(out, nullptr, sizeof out), "");
}

TEST_F(WlanStatus, StatusScript)
{
	const struct {
		const char *script;
		int want;
	} cases[] = {
		{"echo 3", 3}, {"echo; echo 12", 12}, {"echo -1", -1}, {"true", -1}, {"echo abc", -1},
		{"echo 99999999999999999999", -1},
	};
	for (const auto &c : cases) {
		put_file("/sbin/wifi_status.sh", std::string("#!/bin/sh\n") + c.script + "\n", 0755);
		EXPECT_EQ(sharedGetWiFiStatusByQNDLScript(), c.want) << c.script;
		EXPECT_FALSE(file_exists("/tmp/checkWiFi"));
	}
	remove_path("/sbin/wifi_status.sh");
	EXPECT_EQ(sharedGetWiFiStatusByQNDLScript(), -1);
}

TEST_F(WlanStatus, SixGigAndBackhaulNames)
{
	char *p = getWiFiInterfaceByQNDL("base_bh_ifname");
	EXPECT_STREQ(p, "ath02;ath2;ath32");
	EXPECT_STREQ(getWiFiInterfaceByQNDL("wli_primary_ifname"), "ath32");
	EXPECT_FALSE(file_exists("/tmp/qndl_6gBH_interface"));
	// Run-time names of the 6 GHz sections.
	put_file("/etc/config/wireless", "config wifi-iface 'Bh_6G'\nconfig wifi-iface 'FhA1_6G'\n");
	ASSERT_EQ(std::system("uci -P /var/state set wireless.Bh_6G.ifname=ath35"), 0);
	ASSERT_EQ(std::system("uci -P /var/state set wireless.FhA1_6G.ifname=ath31"), 0);
	EXPECT_STREQ(getWiFiInterfaceByQNDL("base_bh_ifname"), "ath02;ath2;ath35");
	EXPECT_STREQ(getWiFiInterfaceByQNDL("base_bh_guest_ifname"),
		     "ath02;ath2;ath35;ath02.4091;ath02.4092;ath2.4091;ath2.4092;ath35.4091;ath35.4092");
	EXPECT_STREQ(getWiFiInterfaceByQNDL("wli_primary_ifname"), "ath31");
	EXPECT_STREQ(getWiFiInterfaceByQNDL("wli_guest_ifname"), "ath35");
	// Other names leave the text as it was.
	EXPECT_EQ(getWiFiInterfaceByQNDL("other"), p);
	EXPECT_STREQ(p, "ath35");
	EXPECT_STREQ(getWiFiInterfaceByQNDL(nullptr), "ath35");
	// The NVRAM key wins; a huge value is cut to the text's 127 characters.
	nv("base_bh_ifname", "x;y");
	EXPECT_STREQ(getWiFiInterfaceByQNDL("base_bh_ifname"), "x;y");
	nv("wli_guest_ifname", std::string(500, 'g').c_str());
	EXPECT_EQ(std::string(getWiFiInterfaceByQNDL("wli_guest_ifname")), std::string(127, 'g'));
	nv("wli_primary_ifname", "");
	EXPECT_STREQ(getWiFiInterfaceByQNDL("wli_primary_ifname"), "");
}

// A veth pair named like the router's interfaces.
class WlanIfaces : public SandboxTest {
protected:
	static int ip(const std::string &args) { return std::system(("/usr/bin/ip " + args + " 2>/dev/null").c_str()); }
	void SetUp() override
	{
		SandboxTest::SetUp();
		ip("link del ath02");
		ip("link del ath0");
		ASSERT_EQ(ip("link add ath02 type veth peer name ath12"), 0);
		ASSERT_EQ(ip("link add ath0 type veth peer name ath1"), 0);
	}
	void TearDown() override
	{
		ip("link del ath02");
		ip("link del ath0");
	}
};

TEST_F(WlanIfaces, FlagsAndOperstate)
{
	EXPECT_EQ(get_interface_flags("ath02") & 1, 0);
	EXPECT_EQ(isInterfaceDown("ath02"), 1);
	ASSERT_EQ(ip("link set ath02 up"), 0);
	ASSERT_EQ(ip("link set ath12 up"), 0);
	EXPECT_EQ(get_interface_flags("ath02") & 1, 1);
	EXPECT_NE(get_interface_flags("ath02"), 1); // more than IFF_UP
	EXPECT_EQ(isInterfaceDown("ath02"), 0);
	ASSERT_EQ(ip("link set ath12 down"), 0);
	EXPECT_EQ(isInterfaceDown("ath02"), 0); // "lowerlayerdown", not "down"
	ASSERT_EQ(ip("link set ath02 down"), 0);
	EXPECT_EQ(isInterfaceDown("ath02"), 1);
	for (const char *bad : {"missing0", "", ".", "..", "../ath02", "ath02/../ath02"}) {
		EXPECT_EQ(get_interface_flags(bad), 1) << bad;
		EXPECT_EQ(isInterfaceDown(bad), 1) << bad;
	}
	EXPECT_EQ(get_interface_flags(nullptr), 1);
	EXPECT_EQ(isInterfaceDown(nullptr), 1);
}

TEST_F(WlanIfaces, BackhaulAndFronthaulExistence)
{
	// Board row 1: backhaul ath02 and ath12, fronthaul ath0 and ath1.
	nv("board_id", "Q77M734T00_QUENDAL");
	EXPECT_EQ(checkBothBackHaulInterfaceExist(), 0);
	EXPECT_EQ(checkFrontHaulInterfaceExist(), 0);
	ip("link del ath0");
	EXPECT_EQ(checkFrontHaulInterfaceExist(), -1);
	// Row 0: backhaul ath02 and ath2.
	nv("board_id", "Q77M758T00_QUENDAL");
	EXPECT_EQ(checkBothBackHaulInterfaceExist(), -1);
}

TEST_F(WlanStatus, GuestNetworksBothOn)
{
	const struct {
		const char *a, *h;
		int want;
	} cases[] = {{"1", "1", 1}, {"1", "0", 0}, {"0", "1", 0}, {"", "", 0}, {"1 ", "1", 0}};
	for (const auto &c : cases) {
		nv("wla_sec_profile_enable_3", c.a);
		nv("wlh_sec_profile_enable_2", c.h);
		EXPECT_EQ(isGuestNetworkAllEnable(), c.want) << c.a << "," << c.h;
	}
}

TEST_F(WlanStatus, ReadFirstLine)
{
	char buf[16];
	put_file("/tmp/fl", "abc def\nsecond\n");
	EXPECT_EQ(readFirstLine("/tmp/fl", buf, sizeof buf), 0);
	EXPECT_STREQ(buf, "abc");
	put_file("/tmp/fl", "0123456789abcdefghij\n");
	EXPECT_EQ(readFirstLine("/tmp/fl", buf, sizeof buf), 0);
	EXPECT_STREQ(buf, "0123456789abcde");
	put_file("/tmp/fl", "");
	std::strcpy(buf, "x");
	EXPECT_EQ(readFirstLine("/tmp/fl", buf, sizeof buf), 0);
	EXPECT_STREQ(buf, "");
	std::strcpy(buf, "x");
	EXPECT_EQ(readFirstLine("/tmp/missing", buf, sizeof buf), -1);
	EXPECT_STREQ(buf, "");
	EXPECT_EQ(readFirstLine(nullptr, buf, sizeof buf), -1);
	EXPECT_EQ(readFirstLine("/tmp/fl", nullptr, 4), -1);
	EXPECT_EQ(readFirstLine("/tmp/fl", buf, 0), -1);
}

} // namespace
