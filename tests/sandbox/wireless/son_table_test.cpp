// The expected Wi-Fi SON table: check, load and list on package fixtures;
// the checkwifison command; the steering keys copied from NVRAM.
#include "son_fixture.hpp"

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

using namespace zelt::test;

namespace {

void nv(const char *key, const char *value) { ASSERT_EQ(zeltNvramConfig_set(key, value), 0); }

std::vector<std::string> lines(const std::string &text)
{
	std::vector<std::string> out;
	std::istringstream in(text);
	for (std::string l; std::getline(in, l);)
		out.push_back(l);
	return out;
}

class SonTable : public SandboxTest {
protected:
	void SetUp() override
	{
		SandboxTest::SetUp();
		put_son_packages();
	}
};

TEST(SonTableRows, EightySixRowsThenTheEnd)
{
	int rows = 0;
	while (rows < 87 && def_wifison_param[rows].tuple[0])
		++rows;
	EXPECT_EQ(rows, 86);
	EXPECT_STREQ(def_wifison_param[86].value, "");
	EXPECT_STREQ(def_wifison_param[86].extra, "");
	for (int i = 0; i < 86; ++i)
		EXPECT_STREQ(def_wifison_param[i].extra, "") << i;
	const struct {
		int row;
		const char *tuple, *value;
	} anchors[] = {
		{0, "wireless.wifi0.repacd_auto_create_vaps", "0"},
		{14, "wireless.@wifi-iface[2].caprssi", "30"},
		{15, "hyd.config.Enable", "1"},
		{29, "wsplcd.config.HyFiSecurity", "1"},
		{30, "lbd.config.Enable", "0"},
		{54, "lbd.SteerAlg_Adv.MinTxRateIncreaseThreshold", "20"},
		{55, "wsplcd.config.ManageVAPInd", "1"},
		{56, "lbd.APSteer.DownlinkRSSIThreshold_W5", "-70"},
		{70, "lbd.IAS.Enable_W5", "0"},
		{71, "repacd.repacd.Enable", "1"},
		{85, "repacd.WiFiLink.MaxMeasuringStateAttempts", "30"},
	};
	for (const auto &a : anchors) {
		EXPECT_STREQ(def_wifison_param[a.row].tuple, a.tuple) << a.row;
		EXPECT_STREQ(def_wifison_param[a.row].value, a.value) << a.row;
	}
}

TEST_F(SonTable, CheckOnFreshPackagesFailsEveryRow)
{
	testing::internal::CaptureStdout();
	int n = qca_wifison_check();
	auto out = lines(testing::internal::GetCapturedStdout());
	ASSERT_EQ(out.size(), 87u);
	EXPECT_EQ(out[0], "wireless.wifi0.repacd_auto_create_vaps=0 failed. Incorrect value:  ");
	EXPECT_EQ(out[86], "total 86, pass 0, failed 86");
	EXPECT_EQ(n, static_cast<int>(std::strlen("total 86, pass 0, failed 86\n")));
}

TEST_F(SonTable, CheckComparesExactly)
{
	ASSERT_EQ(std::system("uci set hyd.config.Enable=1 && uci set hyd.config.Mode=hyclient && "
			      "uci set 'lbd.config_Adv.AgeLimit=5 ' && uci add_list lbd.IdleSteer.NormalInactTimeout=5 && "
			      "uci set lbd.config.Enable=0 && uci commit && uci set repacd.repacd.Enable=1"),
		  0);
	testing::internal::CaptureStdout();
	int n = qca_wifison_check();
	auto out = lines(testing::internal::GetCapturedStdout());
	ASSERT_EQ(out.size(), 87u);
	EXPECT_EQ(out[15], "hyd.config.Enable=1 pass.");
	EXPECT_EQ(out[16], "hyd.config.Mode=HYCLIENT failed. Incorrect value: hyclient ");
	EXPECT_EQ(out[30], "lbd.config.Enable=0 pass.");
	EXPECT_EQ(out[31], "lbd.config_Adv.AgeLimit=5 failed. Incorrect value: 5  ");
	EXPECT_EQ(out[33], "lbd.IdleSteer.NormalInactTimeout=5 failed. Incorrect value:  ") << "a list reads empty";
	EXPECT_EQ(out[71], "repacd.repacd.Enable=1 pass.") << "a saved change counts";
	EXPECT_EQ(out[86], "total 86, pass 3, failed 83");
	EXPECT_EQ(n, static_cast<int>(out[86].size() + 1));
}

TEST_F(SonTable, DefaultWritesAllButWirelessAndCommits)
{
	ASSERT_EQ(std::system("uci set hyd.config.Enable=1 && uci commit"), 0);
	ASSERT_EQ(zeltUciConfig_set("wireless.wifi0.channel", "36"), 0);
	testing::internal::CaptureStdout();
	EXPECT_EQ(qca_wifison_default(), 0);
	auto out = lines(testing::internal::GetCapturedStdout());
	ASSERT_EQ(out.size(), 86u);
	for (int i = 0; i < 15; ++i)
		EXPECT_EQ(out[i], std::string("skipped ") + def_wifison_param[i].tuple);
	EXPECT_EQ(out[15], "hyd.config.Enable=1 same skipped");
	EXPECT_EQ(out[16], "hyd.config.Mode=HYCLIENT set");
	EXPECT_EQ(pending_changes(), "");
	EXPECT_EQ(committed("wireless.wifi0.channel"), "36") << "everything is committed";
	EXPECT_EQ(committed("wireless.wifi0.dbdc_enable"), "");
	EXPECT_EQ(committed("wireless.@wifi-iface[1].backhaul"), "");
	// Now every row but the wireless ones passes.
	testing::internal::CaptureStdout();
	qca_wifison_check();
	auto check = lines(testing::internal::GetCapturedStdout());
	EXPECT_EQ(check.back(), "total 86, pass 71, failed 15");
}

TEST_F(SonTable, DefaultKeepingSettingsWritesNothingButStillCommits)
{
	nv("keep_existing_uci_settings", "1");
	ASSERT_EQ(zeltUciConfig_set("wireless.wifi0.channel", "36"), 0);
	const std::string lbd = read_text("/etc/config/lbd");
	testing::internal::CaptureStdout();
	EXPECT_EQ(qca_wifison_default(), 0);
	auto out = lines(testing::internal::GetCapturedStdout());
	ASSERT_EQ(out.size(), 86u);
	EXPECT_EQ(out[30], "lbd.config.Enable=0 set");
	EXPECT_EQ(read_text("/etc/config/lbd"), lbd);
	EXPECT_EQ(pending_changes(), "");
	EXPECT_EQ(committed("wireless.wifi0.channel"), "36");
}

TEST_F(SonTable, ListAndTheCommandLine)
{
	testing::internal::CaptureStdout();
	qca_wifison_list();
	auto list = lines(testing::internal::GetCapturedStdout());
	ASSERT_EQ(list.size(), 86u);
	EXPECT_EQ(list[56], "lbd.APSteer.DownlinkRSSIThreshold_W5=-70");

	char prog[] = "checkwifison", check[] = "check", def[] = "default", lst[] = "list",
	     other[] = "Check", extra[] = "x";
	const struct {
		std::vector<char *> argv;
		const char *first, *last;
		size_t lines;
	} cases[] = {
		{{prog, lst}, "wifison expected default value list...", "wifison expected default value list done", 88},
		{{prog, check}, "wifison sanity check...", "wifison sanity check done", 89},
		{{prog, other}, "checkwifison unknow arguments", "checkwifison unknow arguments", 1},
		{{prog}, "usage: checkwifison [check|default|list]", "usage: checkwifison [check|default|list]", 1},
		{{prog, lst, extra}, "usage: checkwifison [check|default|list]", "usage: checkwifison [check|default|list]", 1},
	};
	for (auto c : cases) {
		SCOPED_TRACE(c.first);
		c.argv.push_back(nullptr);
		testing::internal::CaptureStdout();
		EXPECT_EQ(checkwifison_main(static_cast<int>(c.argv.size() - 1), c.argv.data()), 0);
		auto out = lines(testing::internal::GetCapturedStdout());
		ASSERT_EQ(out.size(), c.lines);
		EXPECT_EQ(out.front(), c.first);
		EXPECT_EQ(out.back(), c.last);
	}
	testing::internal::CaptureStdout();
	EXPECT_EQ(checkwifison_main(2, nullptr), 0);
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "usage: checkwifison [check|default|list]\n");

	char *argv[] = {prog, def, nullptr};
	testing::internal::CaptureStdout();
	EXPECT_EQ(checkwifison_main(2, argv), 0);
	auto out = lines(testing::internal::GetCapturedStdout());
	EXPECT_EQ(out.front(), "wifison load default...");
	EXPECT_EQ(out.back(), "wifison load default done");
	EXPECT_EQ(committed("lbd.config.Enable"), "0");
}

class LbdParams : public SandboxTest {
protected:
	void SetUp() override
	{
		SandboxTest::SetUp();
		put_son_packages();
	}
};

TEST_F(LbdParams, SteeringKeysAreCopiedAndCommitted)
{
	nv("lbd.config.Enable", "1");
	nv("lbd.IdleSteer.NormalInactTimeout", "'7'");
	nv("lbd.APSteer.LowRSSIAPSteerThreshold_CAP", "it's");
	nv("lbd.Offload.MUOverloadThreshold_W2", "'");
	nv("lbd.Offload.OffloadingMinRSSI", std::string(255, '9').c_str());
	nv("lbd.Offload.MUSafetyThreshold_W2", std::string(256, '9').c_str());
	nv("lbd.IAS.Enable_W2", "");
	nv("wla_passphrase", "my lbd secret");
	nv("wla_ssid", "x\nlbd.config_Adv.AgeLimit=666");
	nv("hyd.conf.DisableSteering", "1");
	nv("repacd.repacd.EnableSteering", "0");
	ASSERT_EQ(zeltUciConfig_set("ezmesh.config.Enable", "1"), 0);

	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	EXPECT_EQ(convert_wlan_lbd_params(), 0);
	std::string err = testing::internal::GetCapturedStderr();
	std::string out = testing::internal::GetCapturedStdout();

	EXPECT_EQ(out.find("secret"), std::string::npos) << "another key's value was printed";
	EXPECT_EQ(out.find("666"), std::string::npos);
	EXPECT_NE(out.find("buf: lbd.config.Enable=1\nnvram_name: lbd.config.Enable\nnvram_value: 1\n"),
		  std::string::npos)
		<< out;
	EXPECT_NE(err.find("lbd.Offload.MUSafetyThreshold_W2: value over 255 characters"), std::string::npos) << err;
	EXPECT_NE(err.find("lbd.config_Adv.AgeLimit: not a setting's own line"), std::string::npos) << err;

	EXPECT_EQ(committed("lbd.config.Enable"), "1");
	EXPECT_EQ(committed("lbd.IdleSteer.NormalInactTimeout"), "7");
	EXPECT_EQ(committed("lbd.APSteer.LowRSSIAPSteerThreshold_CAP"), "it's");
	EXPECT_EQ(committed("lbd.Offload.MUOverloadThreshold_W2"), "'");
	EXPECT_EQ(committed("lbd.Offload.OffloadingMinRSSI"), std::string(255, '9'));
	EXPECT_EQ(committed("lbd.Offload.MUSafetyThreshold_W2"), "") << "a cut value was written";
	EXPECT_EQ(committed("lbd.config_Adv.AgeLimit"), "");
	EXPECT_EQ(committed("hyd.conf.DisableSteering"), "1");
	EXPECT_EQ(committed("repacd.repacd.EnableSteering"), "0");
	EXPECT_EQ(committed("ezmesh.config.Enable"), "") << "only lbd, hyd, repacd are committed";
	EXPECT_EQ(read_text("/tmp/.uci/ezmesh"), "ezmesh.config.Enable='1'\n");
	EXPECT_EQ(read_text("/tmp/.uci/lbd"), "");
}

TEST_F(LbdParams, NoSteeringKeysLeavesThePackagesAlone)
{
	nv("wla_ssid", "home");
	const std::string files = package_files();
	testing::internal::CaptureStdout();
	EXPECT_EQ(convert_wlan_lbd_params(), 0);
	std::string out = testing::internal::GetCapturedStdout();
	EXPECT_EQ(out.find("buf:"), std::string::npos);
	EXPECT_EQ(package_files(), files);
}

} // namespace
