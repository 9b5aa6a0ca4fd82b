// The package skeleton per board, once per boot, and the all-AP and
// all-station configurations read back per board.
#include "sandbox.hpp"

#include "zelt_nvram.h"
#include "zelt_shared.h"

#include <cstdio>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace zelt::test;

namespace {

void nv(const char *key, const char *value) { ASSERT_EQ(zeltNvramConfig_set(key, value), 0); }

std::string uci(const std::string &tuple) { return zeltUciConfig_get(tuple.c_str()); }
std::string iface(int i, const char *option) { return uci("wireless.@wifi-iface[" + std::to_string(i) + "]." + option); }

// The uci command's reading (lists included), without the line end.
std::string uci_cmd(const std::string &tuple)
{
	std::string out;
	if (FILE *p = popen(("uci -q get '" + tuple + "'").c_str(), "r")) {
		char buf[512];
		size_t n;
		while ((n = fread(buf, 1, sizeof buf, p)) > 0)
			out.append(buf, n);
		pclose(p);
	}
	if (!out.empty() && out.back() == '\n')
		out.pop_back();
	return out;
}

// One list item as the uci command prints it: plain, or quoted the shell's
// way when it holds blanks or quotes.
std::string list_item(const std::string &tuple)
{
	std::string text = uci_cmd(tuple), out;
	if (text.empty() || text[0] != '\'')
		return text;
	bool in = false;
	for (size_t i = 0; i < text.size(); ++i) {
		if (text[i] == '\'')
			in = !in;
		else if (!in && text[i] == '\\' && i + 1 < text.size())
			out += text[++i];
		else
			out += text[i];
	}
	return out;
}

std::string skel(std::initializer_list<const char *> lines)
{
	std::string out = "\n";
	for (const char *l : lines)
		out += std::string(l) + "\n\n";
	return out;
}

class FlatWireless : public SandboxTest {
protected:
	void SetUp() override
	{
		SandboxTest::SetUp();
		remove_path("/tmp/.wireless.created");
		remove_path("/tmp/.uci");
		remove_path("/etc/config/wireless");
	}
	void fresh_boot()
	{
		remove_path("/tmp/.wireless.created");
		remove_path("/tmp/.uci");
	}
};

TEST_F(FlatWireless, SkeletonPerBoard)
{
	const struct {
		const char *board;
		std::string text;
	} boards[] = {
		// Penta band: 6 GHz on wifi3, second 6 GHz on wifi4.
		{"Q77M758T00_QUENDAL",
		 skel({"config wifi-device 'wifi0'", "config wifi-iface", "config wifi-device 'wifi1'", "config wifi-iface",
		       "config wifi-device 'wifi2'", "config wifi-iface", "config wifi-device 'wifi3'", "config wifi-iface",
		       "option device wifi3", "option network lan", "list sae_password '59027146'",
		       "config wifi-device 'wifi4'", "config wifi-iface", "option device wifi4", "option network lan",
		       "list sae_password '59027146'"})},
		// Two-radio board with 6 GHz on wifi2.
		{"Q77M734T00_QUENDAL",
		 skel({"config wifi-device 'wifi0'", "config wifi-iface", "config wifi-device 'wifi1'", "config wifi-iface",
		       "config wifi-device 'wifi2'", "config wifi-iface", "option device wifi2", "option network lan",
		       "list sae_password '59027146'"})},
		// Not a 6 GHz platform.
		{"Q77M781T00_QUENDAL",
		 skel({"config wifi-device 'wifi0'", "config wifi-iface", "config wifi-device 'wifi1'", "config wifi-iface",
		       "config wifi-device 'wifi2'", "config wifi-iface"})},
		// The default row is the two-radio one, but the board name is not.
		{"Q77M999T00_QUENDAL",
		 skel({"config wifi-device 'wifi0'", "config wifi-iface", "config wifi-device 'wifi1'", "config wifi-iface",
		       "config wifi-device 'wifi2'", "config wifi-iface", "config wifi-device 'wifi3'", "config wifi-iface",
		       "option device wifi3", "option network lan", "list sae_password '59027146'"})},
	};
	for (const auto &b : boards) {
		fresh_boot();
		put_file("/etc/config/wireless", "config old 'old'\n");
		nv("board_id", b.board);
		EXPECT_EQ(create_config_wireless_file(), 0);
		EXPECT_EQ(read_text("/etc/config/wireless"), b.text) << b.board;
		struct stat st {};
		ASSERT_EQ(stat("/tmp/.wireless.created", &st), 0);
		EXPECT_EQ(st.st_mode & 0777, 0644u);
	}
	// Once per boot: the flag keeps the package as it is.
	put_file("/etc/config/wireless", "config kept 'kept'\n");
	nv("board_id", "Q77M781T00_QUENDAL");
	EXPECT_EQ(create_config_wireless_file(), 0);
	EXPECT_EQ(read_text("/etc/config/wireless"), "config kept 'kept'\n");
}

TEST_F(FlatWireless, DefaultKeySettingReadsBack)
{
	nv("board_id", "Q77M734T00_QUENDAL");
	for (const std::string &key : std::vector<std::string>{"it's \"quoted\" $(reboot) `x` \\ ;", "plain-key", "  spaced  "}) {
		fresh_boot();
		nv("wlan_flat_default_key", key.c_str());
		ASSERT_EQ(create_config_wireless_file(), 0);
		EXPECT_EQ(list_item("wireless.@wifi-iface[2].sae_password"), key);
		EXPECT_EQ(uci_cmd("wireless.@wifi-iface[2].device"), "wifi2");
		convert_wlan_params_3ap();
		EXPECT_EQ(iface(0, "key"), key);
		EXPECT_EQ(iface(1, "key"), key);
	}
	// Empty, absent, or a key that cannot be one word of a line: the default.
	for (const char *key : {"", "two\nlines", static_cast<const char *>(nullptr)}) {
		fresh_boot();
		if (key)
			nv("wlan_flat_default_key", key);
		else
			zeltNvramConfig_unset("wlan_flat_default_key");
		ASSERT_EQ(create_config_wireless_file(), 0);
		EXPECT_EQ(list_item("wireless.@wifi-iface[2].sae_password"), "59027146");
	}
	EXPECT_TRUE(fake_calls("reboot").empty());
}

TEST_F(FlatWireless, AllApPerBoard)
{
	nv("serial_number", "ABC123");
	nv("0:macaddr", "00:11:22:33:44:00");
	nv("2:macaddr", "00:11:22:33:44:02");
	nv("6e_macaddr", "00:11:22:33:44:06");
	nv("wla_channel", "0");
	nv("wlh_channel", "36");
	nv("wli_channel", "37");
	nv("wla_obss_coex", "1");
	nv("wlh_qca_rps", "0");
	nv("wla_region", "");
	const std::string country = std::to_string(shared_get_qcawifi_countrycode());

	// Two-radio board: 5 GHz low at section 1, 6 GHz at 2, no 5 GHz high.
	nv("board_id", "Q77M734T00_QUENDAL");
	EXPECT_EQ(convert_wlan_params_3ap(), 0);
	EXPECT_EQ(uci("wireless.wifi0"), "");
	EXPECT_EQ(uci_cmd("wireless.wifi0"), "wifi-device");
	const std::map<std::string, std::string> radio0 = {
		{"type", "qcawificfg80211"}, {"macaddr", "00:11:22:33:44:00"}, {"disabled", "0"}, {"country", country},
		{"hwmode", "11axg"},	     {"htmode", "HT40"},		   {"vht_11ng", "1"},   {"channel", "auto"}};
	for (const auto &[k, v] : radio0)
		EXPECT_EQ(uci("wireless.wifi0." + k), v) << k;
	EXPECT_EQ(uci("wireless.wifi1.hwmode"), "11bea");
	EXPECT_EQ(uci("wireless.wifi1.htmode"), "EHT160");
	EXPECT_EQ(uci("wireless.wifi1.macaddr"), "00:11:22:33:44:02");
	EXPECT_EQ(uci("wireless.wifi1.channel"), "36");
	EXPECT_EQ(uci("wireless.wifi2.htmode"), "EHT320");
	EXPECT_EQ(uci("wireless.wifi2.band"), "3");
	EXPECT_EQ(uci("wireless.wifi2.channel"), "37");
	EXPECT_EQ(uci("wireless.wifi2.macaddr"), "00:11:22:33:44:06");
	EXPECT_EQ(iface(0, "ssid"), "ABC123_2G");
	EXPECT_EQ(iface(0, "mode"), "ap");
	EXPECT_EQ(iface(0, "device"), "wifi0");
	EXPECT_EQ(iface(0, "network"), "lan");
	EXPECT_EQ(iface(0, "disablecoext"), "0");
	EXPECT_EQ(iface(0, "encryption"), "psk2");
	EXPECT_EQ(iface(0, "key"), "59027146");
	EXPECT_EQ(iface(1, "ssid"), "ABC123_5GL");
	EXPECT_EQ(iface(1, "device"), "wifi1");
	EXPECT_EQ(iface(1, "rps"), "0");
	EXPECT_EQ(iface(2, "ssid"), "ABC123_6E");
	EXPECT_EQ(iface(2, "encryption"), "ccmp");
	EXPECT_EQ(iface(2, "sae"), "1");
	EXPECT_EQ(iface(2, "sae_pwe"), "1");
	EXPECT_EQ(iface(2, "key"), "");
	EXPECT_EQ(uci_cmd("wireless.@wifi-iface[3]"), "");
	// No offload step on the two-radio boards.
	EXPECT_FALSE(file_exists("/lib/wifi/wifi_nss_olcfg"));

	// Penta band: every radio, the first 6 GHz named _6GH.
	fresh_boot();
	nv("board_id", "Q77M758T00_QUENDAL");
	nv("wla_channel", "6");
	nv("wla_obss_coex", "0");
	EXPECT_EQ(convert_wlan_params_3ap(), 0);
	const char *ssids[] = {"ABC123_2G", "ABC123_5GH", "ABC123_5GL", "ABC123_6GH", "ABC123_6GL"};
	const char *devices[] = {"wifi0", "wifi2", "wifi1", "wifi3", "wifi4"};
	for (int i = 0; i < 5; ++i) {
		EXPECT_EQ(iface(i, "ssid"), ssids[i]) << i;
		EXPECT_EQ(iface(i, "device"), devices[i]) << i;
		EXPECT_EQ(uci_cmd(std::string("wireless.") + devices[i]), "wifi-device") << i;
	}
	EXPECT_EQ(uci("wireless.wifi0.channel"), "6");
	EXPECT_EQ(iface(0, "disablecoext"), "1");
	EXPECT_EQ(iface(1, "rps"), "1");
	EXPECT_EQ(iface(2, "rps"), "0");
	EXPECT_EQ(uci("wireless.wifi4.band"), "3");
	EXPECT_TRUE(file_exists("/lib/wifi/wifi_nss_olcfg"));
}

TEST_F(FlatWireless, SerialNumbersLongAndHostile)
{
	nv("board_id", "Q77M781T00_QUENDAL"); // three radios, no 6 GHz
	const std::string forty(40, 'S');
	nv("serial_number", forty.c_str());
	convert_wlan_params_3ap();
	for (int i = 0; i < 3; ++i)
		EXPECT_EQ(iface(i, "ssid"), std::string(32, 'S')) << i;
	fresh_boot();
	const std::string hostile = "a'b\"c;$(reboot)`x`";
	nv("serial_number", hostile.c_str());
	convert_wlan_params_3ap();
	EXPECT_EQ(iface(0, "ssid"), hostile + "_2G");
	EXPECT_EQ(iface(1, "ssid"), hostile + "_5GH");
	EXPECT_EQ(iface(2, "ssid"), hostile + "_5GL");
	EXPECT_EQ(uci_cmd("wireless.@wifi-iface[3]"), "");
	EXPECT_TRUE(fake_calls("reboot").empty());
}

TEST_F(FlatWireless, AllStationSecurityAndRadioState)
{
	nv("board_id", "Q77M792T00_QUENDAL"); // four radios: 5 GHz high on wifi1, low on wifi1
	const struct {
		const char *type, *pass;
		std::map<std::string, std::string> want;
	} cases[] = {
		{"WPA3-Personal", "sae-pass", {{"encryption", "ccmp"}, {"sae_password", "sae-pass"}, {"sae", "1"}, {"key", ""}}},
		{"WPA2-PSK", "psk-pass", {{"encryption", "psk2+ccmp"}, {"sae_password", ""}, {"sae", ""}, {"key", "psk-pass"}}},
		{"WPA-PSK", "p1", {{"encryption", "psk"}, {"sae", ""}, {"key", "p1"}}},
		{"WPA-AUTO-PSK", "p2", {{"encryption", "mixed-psk+tkip+ccmp"}, {"sae", ""}, {"key", "p2"}}},
		{"WPA2-WPA3-MIXED", "p3", {{"encryption", "psk2+ccmp"}, {"sae", "1"}, {"key", "p3"}}},
		{"None", "p4", {{"encryption", "none"}, {"sae", ""}, {"key", "p4"}}},
		{"Bogus'; reboot", "p5", {{"encryption", "none"}, {"key", "p5"}}},
	};
	for (const auto &c : cases) {
		fresh_boot();
		for (const char *p : {"wla", "wlg", "wlh"}) {
			nv((std::string(p) + "_secu_type").c_str(), c.type);
			nv((std::string(p) + "_passphrase").c_str(), c.pass);
		}
		EXPECT_EQ(convert_wlan_params_3sta(), 0);
		for (int i = 0; i < 3; ++i)
			for (const auto &[k, v] : c.want)
				EXPECT_EQ(iface(i, k.c_str()), v) << c.type << " " << i << " " << k;
	}
	EXPECT_TRUE(fake_calls("reboot").empty());
}

TEST_F(FlatWireless, AllStationSections)
{
	nv("board_id", "Q77M758T00_QUENDAL"); // penta band
	nv("wla_ssid", "up-2g");
	nv("wlg_ssid", std::string(40, 'H').c_str());
	nv("wlh_ssid", "up'5gl\"");
	nv("wli_ssid", "up-6g");
	nv("wlj_ssid", "up-6gl");
	nv("wla_wlanstate", "Enable");
	nv("wlg_wlanstate", "Disable");
	nv("wlh_wlanstate", "");
	nv("wli_wlanstate", "Enable");
	nv("wlj_wlanstate", "enable");
	nv("wla_obss_coex", "1");
	nv("wlg_qca_rps", "0");
	nv("wlh_secu_type", "WPA2-PSK");
	nv("wlh_passphrase", "secret pass");
	EXPECT_EQ(convert_wlan_params_3sta(), 0);
	EXPECT_EQ(read_text("/tmp/fwrc_in_process"), "1\n");
	EXPECT_EQ(read_text("/lib/wifi/wifi_nss_override"), "1\n");
	EXPECT_EQ(fake_calls("drvn_ioctl"), (std::vector<std::vector<std::string>>{{"0xC0045700"}}));
	// The passphrase is on no command line.
	for (const auto &l : command_log())
		EXPECT_EQ(l.find("secret pass"), std::string::npos) << l;

	const char *devices[] = {"wifi0", "wifi2", "wifi1", "wifi3", "wifi4"};
	const char *disabled[] = {"0", "1", "1", "0", "1"};
	const std::string ssids[] = {"up-2g", std::string(32, 'H'), "up'5gl\"", "up-6g", "up-6gl"};
	for (int i = 0; i < 5; ++i) {
		EXPECT_EQ(iface(i, "device"), devices[i]);
		EXPECT_EQ(iface(i, "network"), "lan");
		EXPECT_EQ(iface(i, "mode"), "sta");
		EXPECT_EQ(iface(i, "ssid"), ssids[i]);
		EXPECT_EQ(uci(std::string("wireless.") + devices[i] + ".disabled"), disabled[i]) << i;
		EXPECT_EQ(uci(std::string("wireless.") + devices[i] + ".type"), "qcawificfg80211");
	}
	EXPECT_EQ(uci("wireless.wifi0.vht_11ng"), "");
	EXPECT_EQ(iface(0, "vht_11ng"), "1");
	EXPECT_EQ(iface(0, "disablecoext"), "0");
	EXPECT_EQ(iface(0, "wds"), "0");
	EXPECT_EQ(iface(0, "extap"), "1");
	EXPECT_EQ(iface(0, "rps"), "");
	EXPECT_EQ(iface(1, "rps"), "0");
	EXPECT_EQ(iface(2, "rps"), "1");
	EXPECT_EQ(iface(2, "encryption"), "psk2+ccmp");
	EXPECT_EQ(iface(2, "key"), "secret pass");
	for (int i : {3, 4}) {
		EXPECT_EQ(iface(i, "encryption"), "ccmp");
		EXPECT_EQ(iface(i, "wds"), "1");
		EXPECT_EQ(iface(i, "sae_pwe"), "1");
		EXPECT_EQ(iface(i, "sae"), "1");
		EXPECT_EQ(iface(i, "extap"), "");
	}
	EXPECT_EQ(uci("wireless.wifi3.band"), "3");
}

} // namespace
