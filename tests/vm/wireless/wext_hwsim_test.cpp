// Wireless-extension queries against the kernel's simulated radios
// (mac80211_hwsim, cfg80211's wireless-extension layer): two radios, the
// second renamed ath02 like the router's 2.4 GHz backhaul station; Debian's
// hostapd serves an open network on the first.
#include "vm.hpp"

#include "zelt_nvram.h"
#include "zelt_shared.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <linux/wireless.h>
#include <cctype>
#include <string>
#include <thread>
#include <unistd.h>

namespace zelt::vm {
namespace {

constexpr const char *kStation = "ath02"; // band 1, role 16 on the default board row
constexpr const char *kApRadio = "wlan0";
constexpr const char *kHostapdPid = "/run/zelt-hwsim-hostapd.pid";

std::string file_text(const std::string &path)
{
	std::ifstream in(path);
	return std::string(std::istreambuf_iterator<char>(in), {});
}

// The hostapd answer needs the radio's own address.
std::string mac_of(const char *ifname)
{
	std::string t = file_text(std::string("/sys/class/net/") + ifname + "/address");
	return t.substr(0, t.find('\n'));
}

// The text with each "(<digits>)" as "(N)": report lines carry source lines.
std::string unnumbered(const std::string &text)
{
	std::string out;
	for (size_t i = 0; i < text.size(); ++i) {
		size_t j = i + 1;
		while (text[i] == '(' && j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
			++j;
		if (text[i] == '(' && j > i + 1 && j < text.size() && text[j] == ')') {
			out += "(N)";
			i = j;
		} else {
			out += text[i];
		}
	}
	return out;
}

std::string hex(const unsigned char *mac)
{
	char buf[18];
	std::snprintf(buf, sizeof buf, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3],
		      mac[4], mac[5]);
	return buf;
}

class WextHwsim : public VmTest {
protected:
	void SetUp() override
	{
		VmTest::SetUp();
		if (IsSkipped())
			return;
		if (access("/sys/class/net/ath02", F_OK) != 0) {
			ASSERT_TRUE(modprobe("mac80211_hwsim", "radios=2"));
			ASSERT_EQ(run("ip link set wlan1 name ath02"), 0);
		}
		stop_hostapd();
		ASSERT_EQ(run("ip link set ath02 down"), 0);
		zeltNvramConfig_unset("board_id");
		zeltNvramConfig_unset("DBGP_SHARED");
	}
	void TearDown() override { stop_hostapd(); }

	static void stop_hostapd()
	{
		run(std::string("[ -f ") + kHostapdPid + " ] && kill $(cat " + kHostapdPid + ") && sleep 1; rm -f " +
		    kHostapdPid);
	}
};

TEST_F(WextHwsim, SsidRoundTripOnAnUnassociatedStation)
{
	const std::string ssids[] = {"zelt", "with space and 'quote'", std::string(32, 'S'), "x"};
	for (const auto &ssid : ssids) {
		SCOPED_TRACE(ssid);
		ASSERT_EQ(wlan_cli_set_ap_ssid(kStation, ssid.c_str(), static_cast<int>(ssid.size())), 0);
		char buf[40];
		std::memset(buf, 'z', sizeof buf);
		ASSERT_EQ(wlan_cli_get_ap_ssid(kStation, buf, sizeof buf), 0);
		EXPECT_EQ(std::string(buf), ssid);
		// Exactly the SSID's size plus the terminator is enough.
		std::memset(buf, 'z', sizeof buf);
		ASSERT_EQ(wlan_cli_get_ap_ssid(kStation, buf, static_cast<int>(ssid.size() + 1)), 0);
		EXPECT_EQ(std::string(buf), ssid);
		EXPECT_EQ(buf[ssid.size() + 1], 'z') << "wrote past the size";
	}
	// Too small for the SSID: the kernel refuses, the buffer stays a text.
	ASSERT_EQ(wlan_cli_set_ap_ssid(kStation, "zelt-long", 9), 0);
	char small[9];
	std::memset(small, 'z', sizeof small);
	EXPECT_EQ(wlan_cli_get_ap_ssid(kStation, small, sizeof small), -1);
	EXPECT_EQ(small[0], '\0');
	// The length counts, not the text: a shorter text is not read past its end.
	ASSERT_EQ(wlan_cli_set_ap_ssid(kStation, "abcdef", 3), 0);
	char buf[33];
	ASSERT_EQ(wlan_cli_get_ap_ssid(kStation, buf, sizeof buf), 0);
	EXPECT_STREQ(buf, "abc");
	std::string over(33, 'o');
	EXPECT_EQ(wlan_cli_set_ap_ssid(kStation, over.c_str(), 33), -1);
	ASSERT_EQ(wlan_cli_get_ap_ssid(kStation, buf, sizeof buf), 0);
	EXPECT_STREQ(buf, "abc") << "a refused SSID changed the station";
}

TEST_F(WextHwsim, UnassociatedStationHasTheZeroAddress)
{
	ASSERT_EQ(wlan_cli_set_ap_ssid(kStation, "nobody-serves-this", 18), 0);
	unsigned char mac[6];
	std::memset(mac, 0xAA, sizeof mac);
	ASSERT_EQ(wlan_cli_get_ap_bssid(kStation, mac, sizeof mac), 0);
	EXPECT_EQ(hex(mac), "00:00:00:00:00:00");
	char status[6];
	zeltNvramConfig_set("DBGP_SHARED", "1");
	testing::internal::CaptureStderr();
	ASSERT_EQ(wlan_cli_get_conn_status(kStation, status, sizeof status), 0);
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_EQ(unnumbered(err), "wlan_cli_get_conn_status(N):CONN_BSSID(ath02):00:00:00:00:00:00\n");
	// An SSID but no access point: not associated.
	EXPECT_EQ(wlan_cli_is_assoc(1), 0);
	EXPECT_EQ(wlan_cli_is_assoc(2), 0) << "band 2's station does not exist here";
	// A private request the radio does not know fails, reported under the switch.
	struct iwreq req{};
	testing::internal::CaptureStderr();
	EXPECT_EQ(iwpriv_ioctl(kStation, 0x8BE2, &req), -1);
	err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("iw_ioctl(ath02,0x8be2,0x0):"), std::string::npos) << err;
	EXPECT_EQ(iwpriv_ioctl(kStation, SIOCGIWNAME, &req), 0);
	EXPECT_STREQ(req.u.name, "IEEE 802.11");
}

TEST_F(WextHwsim, StationJoinsAnOpenNetwork)
{
	std::ofstream("/run/zelt-hwsim-hostapd.conf")
		<< "interface=" << kApRadio << "\ndriver=nl80211\nssid=zelt-open\nhw_mode=g\nchannel=1\n";
	ASSERT_EQ(run(std::string("hostapd -B -P ") + kHostapdPid +
		      " /run/zelt-hwsim-hostapd.conf > /run/zelt-hwsim-hostapd.log 2>&1"),
		  0)
		<< file_text("/run/zelt-hwsim-hostapd.log");
	ASSERT_EQ(run("ip link set ath02 up"), 0);
	// Setting the SSID of a station that is up makes cfg80211 join it.
	ASSERT_EQ(wlan_cli_set_ap_ssid(kStation, "zelt-open", 9), 0);
	int assoc = 0;
	for (int i = 0; i < 300 && !(assoc = wlan_cli_is_assoc(1)); ++i)
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
	ASSERT_EQ(assoc, 1) << file_text("/run/zelt-hwsim-hostapd.log");

	unsigned char mac[6] = {};
	ASSERT_EQ(wlan_cli_get_ap_bssid(kStation, mac, sizeof mac), 0);
	EXPECT_EQ(hex(mac), mac_of(kApRadio));
	char status[8] = {};
	ASSERT_EQ(wlan_cli_get_conn_status(kStation, status, 6), 0);
	EXPECT_EQ(std::memcmp(status, mac, 6), 0);
	EXPECT_EQ(status[6], 0) << "wrote past six bytes";
	char ssid[33];
	ASSERT_EQ(wlan_cli_get_ap_ssid(kStation, ssid, sizeof ssid), 0);
	EXPECT_STREQ(ssid, "zelt-open");
}

} // namespace
} // namespace zelt::vm
