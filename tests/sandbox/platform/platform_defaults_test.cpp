// First-configuration defaults per model and SKU, the backhaul and LAN
// steps they call, and the ISP variant from the ODM version text.
#include "sandbox.hpp"
#include "zelt_shared.h"
#include "zelt_nvram.h"

#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace zelt::test;

namespace {

std::string get(const char *key) { return zeltNvramConfig_get(key); }

const char *const kKeys[] = {"wla_hwmode", "wli_channel", "wlh_channel", "wlg_mode", "wlg_puncture"};

class PlatformDefaults : public SandboxTest {
protected:
	// Every key the steps may write starts with a marker, so "left alone"
	// shows.
	void seed()
	{
		for (const char *k : kKeys)
			zeltNvramConfig_set(k, "marker");
	}
};

bool in(const std::string &model, std::initializer_list<const char *> list)
{
	for (const char *m : list)
		if (model == m)
			return true;
	return false;
}

TEST_F(PlatformDefaults, ModelAndSkuStepsWithTheBackhaulDefaultsSkipped)
{
	const char *models[] = {"KXD413", "KXD413v2", "KXD353", "KXD233", "KXD143", "KXD133", "KXD243", "KXD423",
				"KXD513", "KXDZ13", "KXA526", "KXA326", "KXA536", "KXF624", "KXF634", "KXD999",
				"kxdz13", "kxd513", ""};
	const char *skus[] = {"NA", "AP", "EU", "JP", "na", ""};
	for (const char *model : models) {
		for (const char *sku : skus) {
			SCOPED_TRACE(std::string(model) + " / " + sku);
			seed();
			zeltNvramConfig_set("hwver", model);
			zeltNvramConfig_set("sku_name", sku);
			zeltNvramConfig_set("wlg_mode_skipped", "1");
			EXPECT_EQ(setDefaultNvramForPlatform(), 0);
			std::string m = model, s = sku;
			bool series = in(m, {"KXD413", "KXD413v2", "KXD353", "KXD233", "KXD143", "KXD133", "KXD243",
					     "KXD423"});
			std::string hwmode = series ? "11beg" : m == "KXDZ13" || m == "KXD513" ? "11axg" : "marker";
			EXPECT_EQ(get("wla_hwmode"), hwmode);
			EXPECT_EQ(get("wli_channel"), m == "KXDZ13" ? "161" : "marker");
			bool na_ap = s == "NA" || s == "AP";
			EXPECT_EQ(get("wlh_channel"), na_ap ? (m == "KXD513" ? "40" : "0") : "marker");
			bool eht80 = !na_ap && in(m, {"KXD143", "KXD133", "KXD243", "KXD233", "KXD413v2", "KXD353",
						      "KXD423"});
			EXPECT_EQ(get("wlg_mode"), eht80 ? "EHT80" : "marker");
			EXPECT_EQ(get("wlg_puncture"), eht80 ? "" : "marker");
		}
	}
	EXPECT_TRUE(command_log().empty());
	EXPECT_TRUE(fake_log().empty());
}

TEST_F(PlatformDefaults, BackhaulDefaultsRunAndTheSkuStepWins)
{
	struct Case {
		const char *model, *sku, *region, *mhz240, *mhz200;
		const char *wlh, *wlg_mode, *wlg_punct, *wlg_channel;
	} cases[] = {
		// Full-band model: the 5 GHz low radio carries the backhaul.
		{"KXD233", "EU", "11", "1", "", "104", "EHT80", "", "marker"},   // SKU step: EHT80
		{"KXD413", "EU", "11", "1", "", "104", "EHT320", "0xF000", "marker"},
		{"KXD413", "EU", "5", "", "1", "104", "EHT320", "0xFC00", "marker"},
		{"KXD413", "EU", "27", "", "", "40", "EHT40", "", "marker"},
		{"KXD413", "EU", "3", "", "", "40", "EHT160", "", "marker"},
		{"KXD413", "NA", "11", "1", "", "0", "EHT320", "0xF000", "marker"}, // both steps set "0"
		{"KXD413", "AP", "3", "", "", "0", "EHT160", "", "marker"},
		// Split-band models: the 5 GHz high radio.
		{"KXD513", "EU", "3", "", "", "40", "EHT80", "", "157"},
		{"KXD513", "EU", "2", "", "", "40", "EHT80", "marker", "157"}, // puncturing unchanged
		{"KXD513", "NA", "11", "1", "", "40", "EHT320", "0xF000", "104"},
		{"KXDZ13", "AP", "5", "", "", "0", "EHT160", "", "104"},
		{"KXDZ13", "EU", "11", "", "", "40", "EHT160", "", "157"},
	};
	for (auto &c : cases) {
		SCOPED_TRACE(std::string(c.model) + " " + c.sku + " region " + c.region);
		seed();
		zeltNvramConfig_set("wlg_channel", "marker");
		zeltNvramConfig_set("hwver", c.model);
		zeltNvramConfig_set("sku_name", c.sku);
		zeltNvramConfig_set("wla_region", c.region);
		zeltNvramConfig_set("enable_mlo_backhaul_240MHz", c.mhz240);
		zeltNvramConfig_set("enable_mlo_backhaul_200MHz", c.mhz200);
		zeltNvramConfig_set("wlg_mode_skipped", "");
		EXPECT_EQ(setDefaultNvramForPlatform(), 0);
		EXPECT_EQ(get("wlh_channel"), c.wlh);
		EXPECT_EQ(get("wlg_mode"), c.wlg_mode);
		EXPECT_EQ(get("wlg_puncture"), c.wlg_punct);
		EXPECT_EQ(get("wlg_channel"), c.wlg_channel);
		// The backhaul defaults set the 6 GHz channel after the model step.
		EXPECT_EQ(get("wli_channel"), "69");
	}
}

TEST_F(PlatformDefaults, LanAddressPlanByModel)
{
	struct Case {
		const char *model, *lan, *guest, *pool_end, *trusted;
	} cases[] = {
		{"KXD233", "10.168.168.1", "10.177.177.1", "10.168.168.254", "10.168.168.0"},
		{"KXD423", "10.168.168.1", "10.177.177.1", "10.168.168.254", "10.168.168.0"},
		{"KXD513", "192.168.1.1", "192.168.2.1", "192.168.1.254", "192.168.1.0"},
		{"KXD413", "192.168.1.1", "192.168.2.1", "192.168.1.254", "192.168.1.0"},
	};
	for (auto &c : cases) {
		SCOPED_TRACE(c.model);
		zeltNvramConfig_set("hwver", c.model);
		zeltNvramConfig_set("wlg_mode_skipped", "1");
		EXPECT_EQ(setDefaultNvramForPlatform(), 0);
		EXPECT_EQ(get("lan_ipaddr"), c.lan);
		EXPECT_EQ(get("lan_gateway"), c.lan);
		EXPECT_EQ(get("lan_ipaddr2"), c.guest);
		EXPECT_EQ(get("lan1_ipaddr"), c.guest);
		EXPECT_EQ(get("dhcp_end"), c.pool_end);
		EXPECT_EQ(get("bs_trustedip"), c.trusted);
		EXPECT_EQ(get("dmz_ipaddr"), c.trusted);
	}
	// Nothing was committed: a second store view after a reload would not
	// see it, but the pending values are what the firmware commits later.
	EXPECT_EQ(fake_log().size(), 0u);
}

// is_2degrees in a fresh process: the version text is kept per process.
int is_2degrees_in_child()
{
	pid_t pid = fork();
	if (pid == 0)
		_exit(is_2degrees());
	int st = 0;
	waitpid(pid, &st, 0);
	return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

TEST_F(PlatformDefaults, IspVariantFromTheOdmVersion)
{
	struct Case {
		const char *text;
		int want;
	} cases[] = {
		{"1.18.3\n", 1}, {"1.018.3", 1}, {"2.18.0\r\n", 1}, {"1.180.3\n", 0}, {"1.2.3\n", 0},
		{"1.18\n", 0},   {" 1.18.3\n", 1}, {"1.18.x\n", 0}, {"18.1.3\n", 0}, {"\n1.18.3\n", 0},
		{"1.18.3\n4.5.6\n", 1}, {"", 0},
	};
	for (auto &c : cases) {
		put_file("/etc/odm_version", c.text);
		EXPECT_EQ(is_2degrees_in_child(), c.want) << c.text;
	}
	unlink("/etc/odm_version");
	EXPECT_EQ(is_2degrees_in_child(), 0); // "0.0.0"
	put_file("/etc/version", "1.18.3\n"); // the software version does not decide
	EXPECT_EQ(is_2degrees_in_child(), 0);
}

} // namespace

namespace {

TEST_F(PlatformDefaults, AnyFailedSetIsReportedNotOnlyTheLast)
{
	// A full store refuses new keys: the model step's set fails, the SKU
	// step's (the last) succeeds on a key that exists already.
	zeltNvramConfig_set("hwver", "KXD513");
	zeltNvramConfig_set("sku_name", "NA");
	zeltNvramConfig_set("wlg_mode_skipped", "1");
	zeltNvramConfig_set("wlh_channel", "xx");
	int filled = 0;
	for (size_t size = 1024 * 1024 - 64; size > 0 && filled < 4000;) {
		if (zeltNvramConfig_set(("fill" + std::to_string(filled)).c_str(), std::string(size, 'v').c_str()) == 0)
			filled++;
		else
			size /= 2;
	}
	ASSERT_GT(filled, 0);
	ASSERT_NE(zeltNvramConfig_set("probe_new_key", "1"), 0) << "the store should be full";
	EXPECT_EQ(setDefaultNvramForPlatform(), -1);
	EXPECT_EQ(get("wlh_channel"), "40"); // the last set went through
	EXPECT_EQ(get("wla_hwmode"), "");
	for (int i = 0; i < filled; i++)
		zeltNvramConfig_unset(("fill" + std::to_string(i)).c_str());
}

} // namespace
