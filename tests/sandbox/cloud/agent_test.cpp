// Cloud agent values from NVRAM or through d2, the geo table and decision.
#include "sandbox.hpp"
#include "zelt_nvram.h"
#include "zelt_shared.h"

#include <cstring>
#include <string>

using namespace zelt::test;

namespace {

class CloudAgent : public SandboxTest {};

const char *const kKeys[] = {"hub_agent_id", "hub_agent_claim_code", "hub_advisor_url", "hub_agent_registered",
			     "hub_agent_claimed"};

TEST_F(CloudAgent, InformationFromNvramWithoutD2)
{
	for (int i = 0; i < 5; i++)
		zeltNvramConfig_set(kKeys[i], (std::string("value-of-") + kKeys[i]).c_str());
	for (int which = 1; which <= 5; which++) {
		char out[64];
		getHubagentInformation(which, out, sizeof out);
		EXPECT_EQ(std::string(out), std::string("value-of-") + kKeys[which - 1]);
		char small[8];
		std::memset(small, '#', sizeof small);
		getHubagentInformation(which, small, 5);
		EXPECT_STREQ(small, "valu");
		EXPECT_EQ(small[5], '#');
	}
	for (int which : {0, 6, -1}) {
		char out[8] = "same";
		getHubagentInformation(which, out, sizeof out);
		EXPECT_STREQ(out, "same");
	}
	char out[8] = "same";
	getHubagentInformation(1, out, 0);
	EXPECT_STREQ(out, "same");
	getHubagentInformation(1, nullptr, 8);
	EXPECT_TRUE(fake_calls("d2").empty());
}

TEST_F(CloudAgent, InformationThroughD2)
{
	place_fake("/usr/bin/d2");
	script_fake("d2", "agent-123\nsecond line\n");
	char out[64];
	getHubagentInformation(1, out, sizeof out);
	EXPECT_STREQ(out, "agent-123");
	getHubagentInformation(5, out, sizeof out);
	EXPECT_EQ(fake_calls("d2"), (std::vector<std::vector<std::string>>{{"-s", "hubagentcfg[0].hub_agent_id"},
									   {"-s", "hubagentcfg[0].hub_agent_claimed"}}));
	// The first line is read up to 127 characters, then cut to the buffer.
	script_fake("d2", std::string(300, 'z') + "\n");
	getHubagentInformation(2, out, sizeof out);
	EXPECT_EQ(std::string(out), std::string(63, 'z'));
	char wide[256];
	getHubagentInformation(2, wide, sizeof wide);
	EXPECT_EQ(std::string(wide), std::string(127, 'z'));
	script_fake("d2", "");
	getHubagentInformation(2, out, sizeof out);
	EXPECT_STREQ(out, "");
}

TEST_F(CloudAgent, D2ConfigGet)
{
	char out[512] = "old";
	EXPECT_EQ(nimbus_zeltD2Config_get("hubagentcfg[0].x", out), 0);
	EXPECT_STREQ(out, "");
	place_fake("/usr/bin/d2");
	script_fake("d2", "value one\nvalue two\n");
	std::strcpy(out, "old");
	EXPECT_EQ(nimbus_zeltD2Config_get("", out), 0);
	EXPECT_STREQ(out, "");
	EXPECT_EQ(nimbus_zeltD2Config_get("a.b", out), 1);
	EXPECT_STREQ(out, "value one");
	EXPECT_FALSE(file_exists("/tmp/nimbus_tmp_d2_file"));
	EXPECT_EQ(command_log().back(), "d2 -s 'a.b' > /tmp/nimbus_tmp_d2_file");
	// A hostile path is one word; a long line is cut at 511 characters.
	script_fake("d2", std::string(2000, 'v'));
	EXPECT_EQ(nimbus_zeltD2Config_get("x; touch /tmp/pwned", out), 1);
	EXPECT_EQ(std::strlen(out), 511u);
	EXPECT_EQ(fake_calls("d2").back(), (std::vector<std::string>{"-s", "x; touch /tmp/pwned"}));
	EXPECT_FALSE(file_exists("/tmp/pwned"));
	EXPECT_EQ(nimbus_zeltD2Config_get("a", nullptr), 0);
}

TEST_F(CloudAgent, GettersHonourTheCallersSize)
{
	using Getter = int (*)(char *, int);
	struct Case {
		Getter get;
		const char *key, *path;
	} cases[] = {
		{nimbus_get_hubagent_id, "hub_agent_id", "hubagentcfg[0].hub_agent_id"},
		{nimbus_get_hubagent_claimed, "hub_agent_claimed", "hubagentcfg[0].hub_agent_claimed"},
		{nimbus_get_hubagent_claim_code, "hub_agent_claim_code", "hubagentcfg[0].hub_agent_claim_code"},
		{nimbus_get_hubagent_registered, "hub_agent_registered", "hubagentcfg[0].hub_agent_registered"},
		{nimbus_get_vanto_remote_url, "vanto_remote_url", "hubagentcfg[0].vanto_remote_url"},
	};
	EXPECT_EQ(nimbus_is_dal_supported(), 0);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.key);
		zeltNvramConfig_set(c.key, "nvram-value");
		char out[16];
		std::memset(out, '#', sizeof out);
		EXPECT_EQ(c.get(out, 6), 0);
		EXPECT_STREQ(out, "nvram");
		EXPECT_EQ(out[6], '#');
		EXPECT_EQ(c.get(nullptr, 6), 0);
		EXPECT_EQ(c.get(out, 0), 0);
	}
	place_fake("/usr/bin/d2");
	place_fake("/usr/bin/d2d");
	EXPECT_EQ(nimbus_is_dal_supported(), 1);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.key);
		clear_logs();
		script_fake("d2", std::string(600, 'd') + "\n");
		char out[16];
		std::memset(out, '#', sizeof out);
		EXPECT_EQ(c.get(out, 8), 0);
		EXPECT_STREQ(out, "ddddddd");
		EXPECT_EQ(out[8], '#');
		EXPECT_EQ(fake_calls("d2"), (std::vector<std::vector<std::string>>{{"-s", c.path}}));
	}
	EXPECT_EQ(isHubagentNotProdStage(), 0);
}

TEST_F(CloudAgent, GeoTable)
{
	struct Case {
		const char *country;
		int want;
	} cases[] = {{"NZ", 3}, {"AU", 3}, {"CA", 4}, {"US", 11}, {"VI", 11}, {"TW", 24}, {"JP", 7},
		     {"KR", 8},  {"IN", 17}, {"HK", 25}, {"SG", 23}, {"AE", 22}, {"FR", 0},  {"", -1},
		     {"us", 0},  {"USA", 0}, {"U", 0}};
	for (const Case &c : cases)
		EXPECT_EQ(nimbus_check_geo_region(c.country), c.want) << c.country;
	EXPECT_EQ(nimbus_check_geo_region(nullptr), -1);
	EXPECT_STREQ(zone_by_geo[0].code, "CA");
	EXPECT_EQ(zone_by_geo[16].index, 22);
}

TEST_F(CloudAgent, GeoLocationBySkuWithoutABoardFlag)
{
	struct Case {
		const char *sku;
		int want;
	} cases[] = {{"PA", 1}, {"NA", 1}, {"US", 1}, {"CA", 1}, {"AP", 1}, {"WW", 0}, {"GR", 0}, {"", 0}};
	for (const Case &c : cases) {
		zeltNvramConfig_set("sku_name", c.sku);
		EXPECT_EQ(nimbus_support_geo_location(), c.want) << c.sku;
	}
}

TEST_F(CloudAgent, SyncOnceFile)
{
	EXPECT_EQ(nimbus_check_sync_once_file(), 0);
	nimbus_create_sync_file("/tmp/nimbus_sync_once_file");
	EXPECT_EQ(read_text("/tmp/nimbus_sync_once_file"), "1\n");
	EXPECT_EQ(nimbus_check_sync_once_file(), 1);
	nimbus_create_sync_file(nullptr);
	nimbus_create_sync_file("/tmp/no/such/dir");
	EXPECT_FALSE(file_exists("/tmp/no"));
}

} // namespace
