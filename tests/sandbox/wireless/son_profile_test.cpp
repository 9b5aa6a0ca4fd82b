// The EasyMesh and Wi-Fi SON profiles on package fixtures, read back from
// the package files and the saved changes.
#include "son_fixture.hpp"

#include <string>

using namespace zelt::test;

namespace {

void nv(const char *key, const char *value) { ASSERT_EQ(zeltNvramConfig_set(key, value), 0); }

class SonProfile : public SandboxTest {
protected:
	void SetUp() override
	{
		SandboxTest::SetUp();
		put_son_packages();
	}
};

TEST_F(SonProfile, EzmeshProfileCommitsEveryPackageWithHostileTexts)
{
	const std::string ssid = "it's \"home\" $(reboot) `id`; \\ x";
	const std::string key = "pa'ss\nword with\ttab";
	nv("wla_ssid", ssid.c_str());
	nv("wla_passphrase", key.c_str());
	nv("wlh_ssid_2", "guest'; rm -rf /");
	nv("wlh_passphrase_2", "guest-key");
	nv("wlg_ssid", "backhaul");
	nv("wlg_passphrase", "bh'key");
	// A change of the wireless generation waiting for this commit.
	ASSERT_EQ(zeltUciConfig_set("wireless.wifi0.channel", "36"), 0);
	clear_logs();

	EXPECT_EQ(config_ezmesh_params(), 0);
	EXPECT_EQ(pending_changes(), "") << "a package was left uncommitted";
	EXPECT_TRUE(command_log().empty()) << "spawned a process";
	EXPECT_TRUE(fake_log().empty());

	const struct {
		const char *tuple;
		std::string want;
	} cases[] = {
		{"wireless.wifi0.channel", "36"},
		{"wireless.qcawifi.samessid_disable", "1"},
		{"wireless.qcawifi.ema_ap_vendor_ie_size_high", "0x55556666"},
		{"wsplcd.config.MapMaxBss", "6"},
		{"ezmesh.MultiAP.FronthaulSSIDPrimary", ssid},
		{"ezmesh.MultiAP.FronthaulSSIDNwOne", "guest'; rm -rf /"},
		{"ezmesh.MultiAP.VlanNetworkPrimary", "lan"},
		{"ezmesh.hy.ForwardingMode", "SINGLE"},
		{"ezmesh.MAPConfigSettings.MapOnboardingType", "none"},
		{"ezmesh.MAPSPSettings.SPRulesConfPath", "/etc/ezmesh/sp-rules.conf"},
		{"ezmesh.config.DualAlid", "0"},
		{"repacd.MAPConfig.FronthaulSSID", ssid},
		{"repacd.MAPConfig.FronthaulKey", key},
		{"repacd.MAPConfig.FronthaulKeyNwOne", "guest-key"},
		{"repacd.MAPConfig.FronthaulSSIDNwTwo", "map-tst-fbss-Two"},
		{"repacd.MAPConfig.FronthaulKeyNwTwo", "net-kqzr-Six"},
		{"repacd.MAPConfig.BackhaulSSID", "backhaul"},
		{"repacd.MAPConfig.BackhaulKey", "bh'key"},
		{"repacd.MAPConfig.BSSInstantiationTemplate", "scheme-d.conf"},
		{"repacd.MAPConfig.BridgeIPAddressNwTwo", "192.168.3.1"},
		{"repacd.MAPConfig.DPPDumpSecurityLog", "0"},
		{"repacd.repacd.ConfigREMode", "son"},
		{"repacd.repacd.Ezmesh", "1"},
		{"ezlbd.Persist.PersistFile", "/etc/persist/Persist.dat"},
		{"ezlbd.config_Adv.AgeLimit", "10"},
		{"ezlbd.Estimator_Adv.Rcpi11kNonCompliantDetectionThreshold", "160"},
	};
	for (const auto &c : cases)
		EXPECT_EQ(committed(c.tuple), c.want) << c.tuple;
	// The file holds the texts as single literal values.
	EXPECT_NE(read_text("/etc/config/repacd").find("option FronthaulKey 'pa'\\''ss\nword with\ttab'"),
		  std::string::npos);
	EXPECT_EQ(read_text("/etc/config/mcsd"), sections({"config"})) << "mcsd is not written";
}

TEST_F(SonProfile, ThirdNetworkPassphraseIsASetting)
{
	nv("map_fbss_nw_two_key", "my own key");
	EXPECT_EQ(config_ezmesh_params(), 0);
	EXPECT_EQ(committed("repacd.MAPConfig.FronthaulKeyNwTwo"), "my own key");
	nv("map_fbss_nw_two_key", "");
	EXPECT_EQ(config_ezmesh_params(), 0);
	EXPECT_EQ(committed("repacd.MAPConfig.FronthaulKeyNwTwo"), "net-kqzr-Six");
}

TEST_F(SonProfile, EzmeshTestModeSwitchesOffAndCommitsNothing)
{
	nv("te_test_mode", "1");
	ASSERT_EQ(zeltUciConfig_set("wireless.wifi0.channel", "36"), 0);
	const std::string files = package_files();
	EXPECT_EQ(config_ezmesh_params(), 0);
	EXPECT_EQ(package_files(), files);
	const std::string changes = pending_changes();
	EXPECT_NE(changes.find("wireless.wifi0.channel='36'"), std::string::npos);
	for (const char *t : {"mcsd.config.Enable='0'", "hyd.config.Enable='0'", "repacd.repacd.Enable='0'",
			      "ezmesh.config.Enable='0'", "repacd.MAPConfig.Enable='0'"})
		EXPECT_NE(changes.find(t), std::string::npos) << t;
	EXPECT_EQ(changes.find("FronthaulSSID"), std::string::npos);
	// The result is the last write's: ezmesh without its section fails.
	put_file("/etc/config/ezmesh", "");
	put_file("/etc/config/repacd", "");
	EXPECT_NE(config_ezmesh_params(), 0);
}

TEST_F(SonProfile, WifisonOnlyOnFb1Hardware)
{
	for (const char *hwrev : {"FA2", "", "F B1", "FB"}) {
		SCOPED_TRACE(hwrev);
		nv("hwrev", hwrev);
		const std::string files = package_files();
		EXPECT_EQ(config_wifison_param2uci(), 0);
		EXPECT_EQ(pending_changes(), "");
		EXPECT_EQ(package_files(), files);
	}
	// Test mode switches the daemons off on any hardware, commits nothing.
	nv("te_test_mode", "1");
	EXPECT_EQ(config_wifison_param2uci(), 0);
	EXPECT_EQ(pending_changes(), "repacd.repacd.Enable='0'\n"
				     "hyd.config.Enable='0'\n"
				     "mcsd.config.Enable='0'\n");
}

TEST_F(SonProfile, WifisonSatelliteTableRowsWinOverTheProfile)
{
	nv("hwrev", "fb1-a");
	nv("wla_region", "5");
	nv("guest_traffic_separation", "1");
	testing::internal::CaptureStdout();
	config_wifison_param2uci();
	std::string out = testing::internal::GetCapturedStdout();
	EXPECT_NE(out.find("skipped wireless.wifi0.dbdc_enable\n"), std::string::npos);
	EXPECT_EQ(pending_changes(), "") << "the table load commits everything";
	const struct {
		const char *tuple, *want;
	} cases[] = {
		{"mcsd.config.Enable", "0"},
		{"lbd.Offload.MUOverloadThreshold_W2", "80"},         // table over profile (50)
		{"lbd.APSteer.LowRSSIAPSteerThreshold_RE", "25"},     // table over profile (20)
		{"lbd.Offload.MUOverloadThreshold_W5", "99"},
		{"hyd.hy.LoadBalancingSeamless", "1"},                 // table over profile (0)
		{"hyd.hy.PathTransitionMethod", "0"},                  // profile only
		{"hyd.Topology.ENABLE_NOTIFICATION_UNICAST", "1"},
		{"hyd.config.Mode", "HYCLIENT"},
		{"hyd.@Vlanid[0].vid", "4092"},
		{"hyd.@Vlanid[1].vid", "4091"},
		{"repacd.repacd.GatewayConnectedMode", "AP"},
		{"repacd.WiFiLink.BSSIDAssociationTimeout", "300"},
		{"repacd.WiFiLink.RSSIThresholdNear", "-60"},
		{"repacd.repacd.DefaultREMode", "son"},
		{"wsplcd.config.DeepClone", "1"},
		{"wsplcd.config.ManageVAPInd", "1"},                   // table over profile (0)
		{"repacd.WiFiLink.RateScalingFactor", "85"},
		{"wireless.wifi0.dbdc_enable", ""},                    // never from the table
	};
	for (const auto &c : cases)
		EXPECT_EQ(committed(c.tuple), c.want) << c.tuple;
}

TEST_F(SonProfile, WifisonKeepsTheProfileWhenAskedToKeepSettings)
{
	nv("hwrev", "xFB1");
	nv("keep_existing_uci_settings", "1");
	testing::internal::CaptureStdout();
	config_wifison_param2uci();
	testing::internal::GetCapturedStdout();
	EXPECT_EQ(pending_changes(), "");
	EXPECT_EQ(committed("lbd.Offload.MUOverloadThreshold_W2"), "50");
	EXPECT_EQ(committed("lbd.APSteer.LowRSSIAPSteerThreshold_RE"), "20");
	EXPECT_EQ(committed("wsplcd.config.ManageVAPInd"), "0");
	EXPECT_EQ(committed("hyd.@Vlanid[0].vid"), "1");
	EXPECT_EQ(committed("hyd.@Vlanid[1].vid"), "2");
	EXPECT_EQ(committed("repacd.WiFiLink.BSSIDAssociationTimeout"), "90");
	EXPECT_EQ(committed("lbd.StaDB.MarkAdvClientAsDualBand"), "") << "a table row was written";
}

TEST_F(SonProfile, WifisonWithoutThresholdsCommitsNothing)
{
	nv("hwrev", "FB1");
	nv("disable_threshold", "1");
	const std::string files = package_files();
	testing::internal::CaptureStdout();
	config_wifison_param2uci();
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the table ran";
	EXPECT_EQ(package_files(), files);
	const std::string changes = pending_changes();
	for (const char *t : {"lbd.", "PathChWlan", "RSSIThresholdFar", "DeepClone", "HyFiSecurity"})
		EXPECT_EQ(changes.find(t), std::string::npos) << t;
	for (const char *t : {"mcsd.config.Enable='0'", "hyd.config.Mode='HYCLIENT'", "repacd.repacd.ConfigREMode='son'"})
		EXPECT_NE(changes.find(t), std::string::npos) << t;
}

TEST_F(SonProfile, WifisonBaseUnitAndNvramOverrides)
{
	for (bool separation : {true, false}) {
		SCOPED_TRACE(separation);
		SetUp();
		nv("hwrev", "FB1");
		nv("disable_threshold", "1");
		nv("act_as_base", "1");
		nv("guest_traffic_separation", separation ? "1" : "0");
		nv("repacd.WiFiLink.2GBackhaulEvalTime", "77");
		nv("repacd.WiFiLink.BSSIDAssociationTimeout", "");
		ASSERT_EQ(zeltUciConfig_set("repacd.repacd.AssocDerivedRESubMode", "x"), 0);
		ASSERT_EQ(zeltUciConfig_set("repacd.repacd.TrafficSeparationEnabled", "0"), 0);
		ASSERT_EQ(zeltUciConfig_commit(), 0);
		config_wifison_param2uci();
		const struct {
			const char *tuple, *want;
		} cases[] = {
			{"hyd.config.Mode", "HYROUTER"},
			{"repacd.repacd.DeviceType", "CAP"},
			{"repacd.repacd.NetworkGuestBackhaulInterface", "2.4G"},
			{"wsplcd.config.RunMode", "REGISTRAR"},
			{"repacd.repacd.AssocDerivedRESubMode", ""},
			{"repacd.repacd.TrafficSeparationEnabled", separation ? "1" : ""},
			{"repacd.repacd.TrafficSeparationActive", separation ? "1" : ""},
			{"repacd.WiFiLink.2GBackhaulEvalTime", "77"},
			{"repacd.WiFiLink.BSSIDAssociationTimeout", ""},
			{"hyd.@Vlanid[0].vid", separation ? "4092" : "1"},
		};
		ASSERT_EQ(zeltUciConfig_commit(), 0);
		for (const auto &c : cases)
			EXPECT_EQ(committed(c.tuple), c.want) << c.tuple;
	}
}

} // namespace
