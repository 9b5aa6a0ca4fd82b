// Extender-mode key naming from the mode texts, band and role; the setting
// functions over the store; copying the fields between two namings.
#include "zelt/wireless_util.h"
#include "zelt_nvram.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

void nv(const char *key, const char *value) { ASSERT_EQ(zeltNvramConfig_set(key, value), 0); }

const char *const kModeKeys[] = {"ap_mode_cur", "sta_band_cur", "ap_band_cur",
				 "ap_support_mode", "sta_band", "ap_band"};

class KeyNaming : public ::testing::Test {
protected:
	void SetUp() override
	{
		for (const char *k : kModeKeys)
			zeltNvramConfig_unset(k);
	}
	void TearDown() override { SetUp(); }
	void set_modes(const char *mode, const char *sta, const char *ap, bool pending)
	{
		nv(pending ? "ap_support_mode" : "ap_mode_cur", mode);
		nv(pending ? "sta_band" : "sta_band_cur", sta);
		nv(pending ? "ap_band" : "ap_band_cur", ap);
	}
};

struct Case {
	const char *mode, *sta, *ap;
	int band, role;
	int rc;
	const char *prefix, *suffix;
	const char *warning;
};

const Case kCases[] = {
	// mode "2": the station band decides
	{"2", "both", "", 1, 1, 0, "wla_", "_2", ""},
	{"2", "both", "", 1, 2, 0, "wla_", "", ""},
	{"2", "both", "", 2, 1, 0, "wlg_", "", ""},
	{"2", "both", "", 2, 2, 0, "wlh_", "", ""},
	{"2", "both", "5G", 5, 1, 0, "wla_", "_2", ""}, // any band but 2 is 2.4 GHz
	{"2", "2.4G", "x", 1, 1, 0, "wla_", "_2", ""},
	{"2", "2.4G", "", 1, 2, 0, "wla_", "", ""},
	{"2", "2.4G", "", 2, 1, 0, "wlg_", "", ""},
	{"2", "2.4G", "", 2, 2, 0, "", "", ""},
	{"2", "5G", "", 1, 1, 0, "wla_", "", ""},
	{"2", "5G", "", 1, 2, 0, "", "", ""},
	{"2", "5G", "", 2, 1, 0, "wlg_", "_2", ""},
	{"2", "5G", "", 2, 2, 0, "wlg_", "", ""},
	{"2", "5g", "", 1, 1, -1, nullptr, nullptr, "WARNING!!Invalid sta_band(5g)!\n"},
	{"2", "", "", 2, 2, -1, nullptr, nullptr, "WARNING!!Invalid sta_band()!\n"},
	// mode "1": station and access-point band together
	{"1", "2.4G", "5G", 1, 1, 0, "wla_", "_2", ""},
	{"1", "2.4G", "5G", 1, 2, 0, "wla_", "", ""},
	{"1", "2.4G", "5G", 2, 1, 0, "wlg_", "", ""},
	{"1", "2.4G", "5G", 2, 2, 0, "", "", ""},
	{"1", "5G", "2.4G", 1, 1, 0, "wla_", "", ""},
	{"1", "5G", "2.4G", 2, 1, 0, "wlg_", "_2", ""},
	{"1", "5G", "2.4G", 2, 2, 0, "wlg_", "", ""},
	{"1", "2.4G", "2.4G", 1, 1, -1, nullptr, nullptr, "WARNING!!Invalid sta_band(2.4G)/ap_band(2.4G)!\n"},
	{"1", "both", "5G", 1, 1, -1, nullptr, nullptr, "WARNING!!Invalid sta_band(both)/ap_band(5G)!\n"},
	// other modes: warning, empty texts, still a naming
	{"", "both", "", 1, 1, 0, "wla_", "", "WARNING!!Invalid mode()!\n"},
	{"3", "both", "", 1, 2, 0, "", "", "WARNING!!Invalid mode(3)!\n"},
	{"2 ", "both", "", 2, 1, 0, "wlg_", "", "WARNING!!Invalid mode(2 )!\n"},
	// role 3 never looks at the texts
	{"2", "both", "", 1, 3, 0, "wla_", "", ""},
	{"1", "junk", "junk", 2, 3, 0, "wlg_", "", ""},
	{"x", "", "", 2, 3, 0, "wlg_", "", ""},
};

TEST_F(KeyNaming, PrefixAndSuffixFromCurrentAndPendingTexts)
{
	for (bool pending : {false, true}) {
		for (const Case &c : kCases) {
			SCOPED_TRACE(std::string(pending ? "pending " : "current ") + c.mode + "/" + c.sta +
				     "/" + c.ap + " band " + std::to_string(c.band) + " role " +
				     std::to_string(c.role));
			set_modes(c.mode, c.sta, c.ap, pending);
			// The other set of texts must not matter.
			set_modes("1", "junk", "", !pending);
			char prefix[16], suffix[16];
			std::strcpy(prefix, "untouched");
			std::strcpy(suffix, "untouched");
			testing::internal::CaptureStderr();
			int rc = pending ? get_tmp_prefix_suffix(c.band, c.role, prefix, suffix)
					 : get_cur_prefix_suffix(c.band, c.role, prefix, suffix);
			EXPECT_EQ(testing::internal::GetCapturedStderr(), c.warning);
			ASSERT_EQ(rc, c.rc);
			if (rc < 0) {
				EXPECT_STREQ(prefix, "untouched");
				EXPECT_STREQ(suffix, "untouched");
				continue;
			}
			std::string want = c.prefix;
			if (pending && !want.empty())
				want += "temp_";
			EXPECT_EQ(std::string(prefix), want);
			EXPECT_STREQ(suffix, c.suffix);
		}
	}
}

TEST_F(KeyNaming, NullOutputsAreRefused)
{
	set_modes("2", "both", "", false);
	char buf[16];
	EXPECT_EQ(get_cur_prefix_suffix(1, 1, nullptr, buf), -1);
	EXPECT_EQ(get_cur_prefix_suffix(1, 1, buf, nullptr), -1);
	EXPECT_EQ(get_tmp_prefix_suffix(1, 1, nullptr, nullptr), -1);
}

TEST_F(KeyNaming, SetNvramNameJoinsThreeParts)
{
	char out[64];
	EXPECT_EQ(set_nvram_name("wla_", "_2", "ssid", out), out);
	EXPECT_STREQ(out, "wla_ssid_2");
	EXPECT_STREQ(set_nvram_name("", "", "", out), "");
	EXPECT_STREQ(set_nvram_name(nullptr, "_2", nullptr, out), "_2");
	// A part that is the output buffer itself.
	std::strcpy(out, "wlg_");
	EXPECT_STREQ(set_nvram_name(out, "_2", "key1", out), "wlg_key1_2");
	EXPECT_EQ(set_nvram_name("a", "b", "c", nullptr), nullptr);
}

TEST_F(KeyNaming, SettingsGoToTheNamedKeysVerbatim)
{
	set_modes("2", "both", "", false);
	set_modes("1", "5G", "2.4G", true);
	const std::string hostile = "'; reboot; echo \"$(id)\" `x` \\ \n%s%n" + std::string(5000, 'z');
	const struct {
		int band, role, pending;
		const char *field;
		const char *key;
	} cases[] = {
		{1, 1, 0, "ssid", "wla_ssid_2"},
		{2, 2, 0, "passphrase", "wlh_passphrase"},
		{2, 1, 0, "key1", "wlg_key1"},
		{2, 1, 1, "ssid", "wlg_temp_ssid_2"},
		{1, 1, 1, "secu_type", "wla_temp_secu_type"},
		{2, 3, 1, "ssid", "wlg_temp_ssid"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.key);
		char name[300] = "";
		ASSERT_EQ(set_wlan_setting(c.band, c.role, c.field, hostile.c_str(), c.pending, name), 0);
		EXPECT_STREQ(name, c.key);
		EXPECT_EQ(std::string(zeltNvramConfig_get(c.key)), hostile);
		char got_name[300] = "";
		EXPECT_EQ(std::string(get_wlan_setting(c.band, c.role, c.field, c.pending, got_name)), hostile);
		EXPECT_STREQ(got_name, c.key);
		EXPECT_EQ(set_wlan_setting(c.band, c.role, c.field, "v", c.pending, nullptr), 0);
		EXPECT_STREQ(get_wlan_setting(c.band, c.role, c.field, c.pending, nullptr), "v");
		zeltNvramConfig_unset(c.key);
	}
}

TEST_F(KeyNaming, SettingFunctionsRefuseWhatCannotBeNamed)
{
	set_modes("1", "2.4G", "5G", false); // 5 GHz role 2: empty prefix
	set_modes("2", "bogus", "", true);   // pending: invalid station band
	const int before = zeltNvramConfig_foreach(nullptr, nullptr);
	char name[300];
	const struct {
		int band, role, pending;
		const char *field, *value;
	} cases[] = {
		{2, 2, 0, "ssid", "x"},        // empty prefix
		{1, 1, 1, "ssid", "x"},        // naming fails
		{1, 1, 0, nullptr, "x"},       // no field
		{1, 1, 0, "ssid", nullptr},    // no value
		{1, 1, 0, "ss=id", "x"},       // the store refuses the key
		{1, 1, 0, "ss\nid", "x"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.field ? c.field : "(null)");
		testing::internal::CaptureStderr();
		EXPECT_EQ(set_wlan_setting(c.band, c.role, c.field, c.value, c.pending, name), -1);
		testing::internal::GetCapturedStderr();
	}
	std::string long_field(300, 'f');
	EXPECT_EQ(set_wlan_setting(1, 1, long_field.c_str(), "x", 0, nullptr), -1);
	EXPECT_EQ(zeltNvramConfig_foreach(nullptr, nullptr), before) << "a refused setting stored a key";

	testing::internal::CaptureStderr();
	EXPECT_STREQ(get_wlan_setting(2, 2, "ssid", 0, nullptr), "");
	EXPECT_STREQ(get_wlan_setting(1, 1, "ssid", 1, nullptr), "");
	EXPECT_STREQ(get_wlan_setting(1, 1, nullptr, 0, nullptr), "");
	EXPECT_STREQ(get_wlan_setting(1, 1, long_field.c_str(), 0, nullptr), "");
	testing::internal::GetCapturedStderr();
}

const char *const kFields[] = {"ssid", "secu_type", "auth_type", "passphrase", "wep_length",
			       "defaKey", "key1", "key2", "key3", "key4"};

TEST_F(KeyNaming, ConvertModeParamsCopiesTheTenFields)
{
	// From "2"/"both" to "2"/"5G":
	//   (1,1) wla_ _2 -> wla_ ""   copied
	//   (1,2) wla_ "" -> ""        skipped (empty prefix)
	//   (2,1) wlg_ "" -> wlg_ _2   copied
	//   (2,2) wlh_ "" -> wlg_ ""   copied
	std::map<std::string, std::string> before;
	for (const char *f : kFields) {
		for (const char *fmt : {"wla_%s_2", "wla_%s", "wlg_%s", "wlg_%s_2", "wlh_%s", "wlh_%s_2"}) {
			char key[64];
			std::snprintf(key, sizeof key, fmt, f);
			std::string value = std::string("v:") + key;
			nv(key, value.c_str());
			before[key] = value;
		}
	}
	nv("neighbour_ssid", "keep");
	ASSERT_EQ(convert_mode_params("2", "both", "", "2", "5G", ""), 0);
	std::map<std::string, std::string> want = before;
	for (const char *f : kFields) {
		std::string s = f;
		want["wla_" + s] = before["wla_" + s + "_2"];
		want["wlg_" + s + "_2"] = before["wlg_" + s];
		want["wlg_" + s] = before["wlh_" + s];
	}
	for (const auto &[key, value] : want) {
		SCOPED_TRACE(key);
		EXPECT_EQ(std::string(zeltNvramConfig_get(key.c_str())), value);
	}
	EXPECT_STREQ(zeltNvramConfig_get("neighbour_ssid"), "keep");
	for (const auto &kv : want)
		zeltNvramConfig_unset(kv.first.c_str());
	zeltNvramConfig_unset("neighbour_ssid");
}

TEST_F(KeyNaming, ConvertModeParamsSkipsAndRefuses)
{
	nv("wla_ssid_2", "a");
	nv("wla_ssid", "b");
	const int keys = zeltNvramConfig_foreach(nullptr, nullptr);
	// Equal texts: nothing at all.
	EXPECT_EQ(convert_mode_params("2", "both", "", "2", "both", ""), 0);
	// Same names on both sides ("2"/"2.4G" and "1"/"2.4G"/"5G" name alike).
	EXPECT_EQ(convert_mode_params("2", "2.4G", "", "1", "2.4G", "5G"), 0);
	EXPECT_EQ(zeltNvramConfig_foreach(nullptr, nullptr), keys);
	EXPECT_STREQ(zeltNvramConfig_get("wla_ssid"), "b");
	// A naming failure on either side: its result, nothing copied.
	testing::internal::CaptureStderr();
	EXPECT_EQ(convert_mode_params("2", "bad", "", "2", "5G", ""), -1);
	EXPECT_EQ(convert_mode_params("2", "both", "", "1", "5G", "5G"), -1);
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("WARNING!!Invalid sta_band(bad)!\n"), std::string::npos);
	EXPECT_NE(err.find("WARNING!!Invalid sta_band(5G)/ap_band(5G)!\n"), std::string::npos);
	EXPECT_EQ(zeltNvramConfig_foreach(nullptr, nullptr), keys);
	EXPECT_STREQ(zeltNvramConfig_get("wla_ssid"), "b");
	EXPECT_EQ(convert_mode_params(nullptr, "both", "", "2", "5G", ""), -1);
	EXPECT_EQ(convert_mode_params("2", "both", "", "2", "5G", nullptr), -1);
	zeltNvramConfig_unset("wla_ssid_2");
	zeltNvramConfig_unset("wla_ssid");
}

TEST_F(KeyNaming, ConvertModeParamsTakesTheStoresOwnTexts)
{
	// The texts may be the store's values that the copy replaces.
	set_modes("2", "both", "", false);
	nv("wla_ssid_2", "from");
	ASSERT_EQ(convert_mode_params(zeltNvramConfig_get("ap_mode_cur"), zeltNvramConfig_get("sta_band_cur"),
				      zeltNvramConfig_get("ap_band_cur"), "2", "5G", ""),
		  0);
	EXPECT_STREQ(zeltNvramConfig_get("wla_ssid"), "from");
	for (const char *f : kFields)
		for (const char *fmt : {"wla_%s_2", "wla_%s", "wlg_%s", "wlg_%s_2", "wlh_%s"}) {
			char key[64];
			std::snprintf(key, sizeof key, fmt, f);
			zeltNvramConfig_unset(key);
		}
}

TEST(WepKeyLength, ByIndexText)
{
	const struct {
		const char *index;
		int want;
	} cases[] = {{"1", 5}, {"2", 13}, {"3", 16}, {"0", 0}, {"4", 0}, {"", 0}, {"01", 0}, {"1 ", 0}, {nullptr, 0}};
	for (const auto &c : cases)
		EXPECT_EQ(idxStrToLen(c.index), c.want) << (c.index ? c.index : "(null)");
}

} // namespace
