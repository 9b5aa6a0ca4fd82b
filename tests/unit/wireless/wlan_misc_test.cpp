// Security-type names, the fixed capability answers and their channel
// grouping, and the operating-mode switches over the store.
#include "wireless/wlan_caps.hpp"
#include "zelt/wireless_util.h"
#include "zelt_nvram.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

void nv(const char *key, const char *value) { ASSERT_EQ(zeltNvramConfig_set(key, value), 0); }

TEST(SecuTypeNames, MappingsAndPassThrough)
{
	const std::string long_type(100, 'W'), cut = long_type.substr(0, 31);
	const struct {
		const char *type;
		const char *full, *soap, *nvram;
	} cases[] = {
		{"WPA2-PSK", "WPA2-PSK[AES]", "WPA2-Personal", "WPA2-PSK"},
		{"WPA-AUTO-PSK", "WPA-PSK[TKIP]+WPA2-PSK[AES]", "WPA/WPA2-Personal", "WPA-AUTO-PSK"},
		{"WPA3-Personal", "WPA3-Personal[SAE]", "WPA3-Personal", "WPA3-Personal"},
		{"WPA2-WPA3-MIXED", "WPA2-WPA3-MIXED", "WPA2/WPA3-Personal", "WPA2-WPA3-MIXED"},
		{"WPA2-Personal", "WPA2-Personal", "WPA2-Personal", "WPA2-PSK"},
		{"WPA/WPA2-Personal", "WPA/WPA2-Personal", "WPA/WPA2-Personal", "WPA-AUTO-PSK"},
		{"WPA2/WPA3-Personal", "WPA2/WPA3-Personal", "WPA2/WPA3-Personal", "WPA2-WPA3-MIXED"},
		{"None", "None", "None", "None"},
		{"wpa2-psk", "wpa2-psk", "wpa2-psk", "wpa2-psk"},
		{"", "", "", ""},
		{long_type.c_str(), cut.c_str(), cut.c_str(), cut.c_str()},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.type);
		char out[40];
		std::memset(out, '#', sizeof out);
		EXPECT_EQ(convertSecuTypeFullName(c.type, out), out);
		EXPECT_STREQ(out, c.full);
		EXPECT_EQ(out[32], '#') << "wrote past 32 bytes";
		convertNvramSecuTypeToSoapSecuType(c.type, out);
		EXPECT_STREQ(out, c.soap);
		EXPECT_EQ(convertSoapSecuTypeToNvramSecuType(c.type, out), out);
		EXPECT_STREQ(out, c.nvram);
		EXPECT_EQ(out[32], '#');
	}
	char out[32] = "x";
	EXPECT_STREQ(convertSecuTypeFullName(nullptr, out), "");
	EXPECT_EQ(convertSecuTypeFullName("WPA2-PSK", nullptr), nullptr);
	EXPECT_EQ(convertSoapSecuTypeToNvramSecuType("WPA2-PSK", nullptr), nullptr);
	convertNvramSecuTypeToSoapSecuType("WPA2-PSK", nullptr); // no crash
}

TEST(WlanCaps, FixedAnswers)
{
	int v[7] = {9, 9, 9, 9, 9, 9, 9};
	EXPECT_EQ(get_wlan_mode_param(1, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]), 0);
	const int want[7] = {1, 1, 1, 1, 1, 2, 2};
	for (int i = 0; i < 7; ++i)
		EXPECT_EQ(v[i], want[i]) << i;
	EXPECT_EQ(get_wlan_mode_param(2, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);

	const int caps[] = {6, 2, 1, 7, 4, 15, 8, 12, 9, 14, 13, 8, 31, 29, 25, 24};
	for (int i = 0; i < 16; ++i)
		EXPECT_EQ(get_wlan_mode_cap(i), caps[i]) << i;
	for (int i : {-1, 16, 17, 1000, -1000})
		EXPECT_EQ(get_wlan_mode_cap(i), 0) << i;

	const struct {
		int a, b, want;
	} bw[] = {{1, 0, 6}, {0, 0, 2}, {2, 0, 2}, {1, 1, 14}, {0, 1, 14}, {1, 2, 30},
		  {0, 3, 30}, {1, 4, 0}, {1, -1, 0}};
	for (const auto &c : bw)
		EXPECT_EQ(get_wlan_bw_cap(c.a, c.b), c.want) << c.a << "," << c.b;
}

TEST(WlanCaps, OperatingChannelsAreUnknown)
{
	int ch = 7, first = 7, width = 7;
	EXPECT_EQ(get_wlan_op_channels("ath0", &ch, &first, &width), -1);
	EXPECT_EQ(ch, 0);
	EXPECT_EQ(first, 0);
	EXPECT_EQ(width, 4);
	ch = first = width = 7;
	EXPECT_EQ(get_wlan_op_channels("", &ch, &first, &width), -1);
	EXPECT_EQ(get_wlan_op_channels(nullptr, &ch, &first, &width), -1);
	EXPECT_EQ(get_wlan_op_channels("ath0", nullptr, &first, &width), -1);
	EXPECT_EQ(get_wlan_op_channels("ath0", &ch, nullptr, &width), -1);
	EXPECT_EQ(get_wlan_op_channels("ath0", &ch, &first, nullptr), -1);
	EXPECT_EQ(ch + first + width, 21) << "a refused call wrote an output";
}

TEST(WlanCaps, ChannelGroups)
{
	using zelt::wireless::group_channel;
	const struct {
		int channel, cap, first, width;
	} cases[] = {
		{36, 14, 36, 4},  {48, 14, 36, 4},   {52, 14, 52, 4},   {64, 14, 52, 4},
		{100, 14, 100, 4}, {112, 14, 100, 4}, {116, 14, 116, 4}, {128, 14, 116, 4},
		{149, 14, 149, 4}, {161, 14, 149, 4}, {165, 14, 0, 4},   {132, 14, 0, 4},
		{0, 14, 0, 4},    {36, 30, 36, 8},   {64, 30, 36, 8},   {100, 30, 100, 8},
		{128, 30, 100, 8}, {149, 30, 0, 8},  {40, 6, 36, 2},    {44, 2, 44, 1},
		{0, 0, 0, 1},
	};
	for (const auto &c : cases) {
		auto g = group_channel(c.channel, c.cap);
		EXPECT_EQ(g.first, c.first) << c.channel << " cap " << c.cap;
		EXPECT_EQ(g.width, c.width) << c.channel << " cap " << c.cap;
	}
}

class OpMode : public ::testing::Test {
protected:
	static constexpr const char *kKeys[] = {
		"wire_mode", "nat_mode", "rpt_default_state", "wl_rpt_wlanstate2", "dhcp_server_mac",
		"enable_ap_mode", "temp_enable_ap_mode", "wan_proto", "lan_proto", "lan_ipaddr",
		"lan_netmask", "lan_gateway", "lan_dns", "lan_proto_tmp", "lan_ipaddr_tmp",
		"lan_netmask_tmp", "lan_gateway_tmp", "lan_dns_tmp", "wps_start", "wps_status",
		"wps_method", "wps_sta_mac"};
	void SetUp() override
	{
		for (const char *k : kKeys)
			zeltNvramConfig_unset(k);
	}
	void TearDown() override { SetUp(); }
};

TEST_F(OpMode, SetupOpmodeWiredAndWireless)
{
	for (int wired : {1, 0, 7}) {
		for (const char *rpt : {"1", "0", ""}) {
			SCOPED_TRACE(std::to_string(wired) + " rpt " + rpt);
			SetUp();
			nv("rpt_default_state", rpt);
			nv("dhcp_server_mac", "00:11:22:33:44:55");
			nv("nat_mode", "1");
			testing::internal::CaptureStderr();
			EXPECT_EQ(setup_opmode(wired), 0);
			EXPECT_EQ(testing::internal::GetCapturedStderr(),
				  wired ? "Switching to Wired Mode...\n" : "Switching to Wireless Mode...\n");
			EXPECT_STREQ(zeltNvramConfig_get("wire_mode"), wired ? "1" : "0");
			EXPECT_STREQ(zeltNvramConfig_get("nat_mode"), "0");
			EXPECT_STREQ(zeltNvramConfig_get("dhcp_server_mac"), "");
			if (std::strcmp(rpt, "1") == 0)
				EXPECT_STREQ(zeltNvramConfig_get("wl_rpt_wlanstate2"), wired ? "Enable" : "Disable");
			else
				EXPECT_FALSE(zeltNvramConfig_exist("wl_rpt_wlanstate2"));
		}
	}
}

TEST_F(OpMode, ApplyFollowsTheAccessPointMode)
{
	const struct {
		const char *ap, *wire_before, *wire_after;
	} cases[] = {{"1", "0", "1"}, {"0", "1", "0"}, {"1", "1", "1"}, {"", "1", "0"}, {"2", "2", "2"}, {"2", "1", "0"}};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.ap) + "/" + c.wire_before);
		nv("enable_ap_mode", c.ap);
		nv("wire_mode", c.wire_before);
		EXPECT_EQ(apply_ap_mode_settings(1), 0);
		EXPECT_STREQ(zeltNvramConfig_get("wire_mode"), c.wire_after);
	}
}

TEST_F(OpMode, StagedLanSettingsReplaceTheLanOfAStaticAccessPoint)
{
	nv("temp_enable_ap_mode", "1");
	nv("wan_proto", "static");
	nv("nat_mode", "0");
	nv("lan_ipaddr", "192.168.1.1");
	nv("lan_ipaddr_tmp", "10.0.0.2");
	nv("lan_netmask", "255.255.255.0");
	nv("lan_netmask_tmp", "255.0.0.0");
	nv("lan_gateway_tmp", "");
	nv("lan_gateway", "10.0.0.1");
	nv("lan_dns", "1.1.1.1"); // lan_dns_tmp was never staged
	EXPECT_EQ(apply_ap_mode_settings(0), 0);
	EXPECT_STREQ(zeltNvramConfig_get("enable_ap_mode"), "1");
	EXPECT_FALSE(zeltNvramConfig_exist("temp_enable_ap_mode"));
	EXPECT_STREQ(zeltNvramConfig_get("lan_ipaddr"), "10.0.0.2");
	EXPECT_STREQ(zeltNvramConfig_get("lan_netmask"), "255.0.0.0");
	EXPECT_STREQ(zeltNvramConfig_get("lan_gateway"), ""); // staged empty: taken
	EXPECT_STREQ(zeltNvramConfig_get("lan_dns"), "1.1.1.1");
	EXPECT_FALSE(zeltNvramConfig_exist("lan_proto"));
	for (const char *k : {"lan_ipaddr_tmp", "lan_netmask_tmp", "lan_gateway_tmp"})
		EXPECT_FALSE(zeltNvramConfig_exist(k)) << k;
	// Applied again with nothing staged: nothing is lost.
	EXPECT_EQ(apply_ap_mode_settings(0), 0);
	EXPECT_STREQ(zeltNvramConfig_get("enable_ap_mode"), "1");
	EXPECT_STREQ(zeltNvramConfig_get("lan_ipaddr"), "10.0.0.2");
}

TEST_F(OpMode, StagedLanSettingsWaitForAStaticAccessPoint)
{
	const struct {
		const char *ap, *wan, *nat;
	} cases[] = {{"0", "static", "0"}, {"1", "dhcp", "0"}, {"1", "static", "1"}, {"1", "static", ""}};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.ap) + c.wan + c.nat);
		nv("temp_enable_ap_mode", c.ap);
		nv("wan_proto", c.wan);
		nv("nat_mode", c.nat);
		nv("lan_ipaddr", "192.168.1.1");
		nv("lan_ipaddr_tmp", "10.0.0.2");
		EXPECT_EQ(apply_ap_mode_settings(0), 0);
		EXPECT_STREQ(zeltNvramConfig_get("enable_ap_mode"), c.ap);
		EXPECT_STREQ(zeltNvramConfig_get("lan_ipaddr"), "192.168.1.1");
		EXPECT_STREQ(zeltNvramConfig_get("lan_ipaddr_tmp"), "10.0.0.2");
	}
}

TEST_F(OpMode, WpsResetAndAccessListOverBothBands)
{
	nv("wps_start", "pbc");
	nv("wps_status", "3");
	nv("wps_method", "2");
	nv("wps_sta_mac", "aa:bb:cc:dd:ee:ff");
	wps_nvram_reset();
	EXPECT_STREQ(zeltNvramConfig_get("wps_start"), "none");
	EXPECT_STREQ(zeltNvramConfig_get("wps_status"), "0");
	EXPECT_STREQ(zeltNvramConfig_get("wps_method"), "0");
	EXPECT_STREQ(zeltNvramConfig_get("wps_sta_mac"), "");
	EXPECT_TRUE(zeltNvramConfig_exist("wps_sta_mac"));
	EXPECT_EQ(acl_add_entry("00:11:22:33:44:55"), 0);
	EXPECT_EQ(acl_add_entry(nullptr), 0);
}

} // namespace
