// Requests to the device-location service (what a recording curl got) and
// the parsers of its answers.
#include "sandbox.hpp"
#include "zelt_nvram.h"
#include "zelt_shared.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace zelt::test;

namespace {

// curl keeps copies of its header and body files (the library removes
// them after the call) and answers with /tmp/answer when there is one.
const char *const kCurlSnippet = R"(while [ $# -gt 0 ]; do
  case "$1" in
    -H) cp "${2#@}" /tmp/seen_headers; stat -c %a "${2#@}" > /tmp/seen_hmode; shift;;
    -d) cp "${2#@}" /tmp/seen_body; stat -c %a "${2#@}" > /tmp/seen_bmode; shift;;
    -o) [ -f /tmp/answer ] && cp /tmp/answer "$2"; shift;;
  esac
  shift
done)";

class Location : public SandboxTest {
protected:
	void SetUp() override
	{
		SandboxTest::SetUp();
		put_file("/dev/console", "");
		script_fake("curl", "", 0, kCurlSnippet);
	}
	static std::vector<std::string> curl_args()
	{
		auto calls = fake_calls("curl");
		return calls.empty() ? std::vector<std::string>{} : calls.back();
	}
	// No scratch file of a request is left behind.
	static bool scratch_left()
	{
		return std::system("ls /tmp/nimbus_req.* > /dev/null 2>&1") == 0;
	}
};

const char *const kSyncAnswer = "{\n"
				"  \"_type\": \"SyncTime\",\n"
				"  \"timestamp\": 1709622249,\n"
				"  \"zoneOffset\": -18000\n"
				"}\n";

TEST_F(Location, SyncTimeRequestPerEnvironment)
{
	EXPECT_EQ(nimbus_get_wan_info("/tmp/nimbus_syncTime"), 0);
	EXPECT_TRUE(fake_calls("curl").empty()) << "RA_enable is not 1";
	zeltNvramConfig_set("RA_enable", "1");
	EXPECT_EQ(nimbus_get_wan_info(nullptr), 0);
	EXPECT_EQ(nimbus_get_wan_info(""), 0);
	EXPECT_TRUE(fake_calls("curl").empty());

	zeltNvramConfig_set("serial_number", "SN\"1\\2");
	zeltNvramConfig_set("hwver", "KXD513");
	struct Case {
		const char *advisor, *url;
	} cases[] = {
		{"https://advisor.example/x", "https://geo.nimbus-cloud.example/device-location/syncTime"},
		{"https://advisor.dev.example/x", "https://geo.dev.nimbus-cloud.example/device-location/syncTime"},
		{"https://advisor.qa.example/x", "https://geo.qa.nimbus-cloud.example/device-location/syncTime"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.advisor);
		zeltNvramConfig_set("hub_advisor_url", c.advisor);
		unlink("/tmp/nimbus_syncTime");
		EXPECT_EQ(nimbus_get_wan_info("/tmp/nimbus_syncTime"), 0);
		auto args = curl_args();
		ASSERT_FALSE(args.empty());
		EXPECT_EQ(args.back(), c.url);
		EXPECT_EQ(std::find(args.begin(), args.end(), "-k"), args.end());
		EXPECT_EQ(std::find(args.begin(), args.end(), "--insecure"), args.end());
		EXPECT_NE(std::find(args.begin(), args.end(), "POST"), args.end());
		auto at = std::find(args.begin(), args.end(), "--connect-timeout");
		ASSERT_NE(at, args.end());
		EXPECT_EQ(*(at + 1), "3");
		EXPECT_EQ(read_text("/tmp/seen_headers"), "content-type: application/json\n");
		EXPECT_EQ(read_text("/tmp/seen_body"), R"({"hardwareId":"SN\"1\\2","model":"KXD513"})");
		EXPECT_EQ(read_text("/tmp/seen_hmode"), "600\n");
		EXPECT_EQ(read_text("/tmp/seen_bmode"), "600\n");
		EXPECT_FALSE(scratch_left());
	}
	// The base addresses are settings.
	zeltNvramConfig_set("nimbus_location_url_qa", "https://qa.other/dl");
	unlink("/tmp/nimbus_syncTime");
	nimbus_get_wan_info("/tmp/nimbus_syncTime");
	EXPECT_EQ(curl_args().back(), "https://qa.other/dl/syncTime");

	// An answer already there is not asked for again.
	clear_logs();
	script_fake("curl", "", 0, kCurlSnippet);
	put_file("/tmp/nimbus_syncTime", kSyncAnswer);
	EXPECT_EQ(nimbus_get_wan_info("/tmp/nimbus_syncTime"), 0);
	EXPECT_TRUE(fake_calls("curl").empty());
	EXPECT_NE(read_text("/dev/console").find("/tmp/nimbus_syncTime is exist\n"), std::string::npos);

	// A hostile answer path stays one word.
	nimbus_get_wan_info("/tmp/x'; touch /tmp/pwned; '");
	EXPECT_FALSE(file_exists("/tmp/pwned"));
	auto args = curl_args();
	auto o = std::find(args.begin(), args.end(), "-o");
	ASSERT_NE(o, args.end());
	EXPECT_EQ(*(o + 1), "/tmp/x'; touch /tmp/pwned; '");
}

TEST_F(Location, ResolveRequestHeadersAndEnvironment)
{
	nimbus_get_wan_info_from_nimbus();
	EXPECT_TRUE(fake_calls("curl").empty()) << "no agent ID";
	zeltNvramConfig_set("hub_agent_id", "agent-1");
	nimbus_get_wan_info_from_nimbus();
	EXPECT_TRUE(fake_calls("curl").empty()) << "no claim code";

	zeltNvramConfig_set("hub_agent_claim_code", "secret-code");
	struct Case {
		const char *remote, *fake_ip, *url, *headers;
	} cases[] = {
		{"", "", "https://geo.nimbus-cloud.example/device-location/resolve",
		 "content-type: application/json\nAuthorization:agent-1:secret-code\n"},
		{"https://claim.dev.nimbus-cloud.example/vanto-remote/claimDevice", "203.0.113.9",
		 "https://geo.dev.nimbus-cloud.example/device-location/resolve",
		 "content-type: application/json\nAuthorization:agent-1:secret-code\nx-Consumer-ip: 203.0.113.9\n"},
		{"https://claim.qa.nimbus-cloud.example/vanto-remote/claimDevice", "",
		 "https://geo.qa.nimbus-cloud.example/device-location/resolve",
		 "content-type: application/json\nAuthorization:agent-1:secret-code\n"},
		// Only the exact claim URL selects its environment.
		{"https://claim.qa.nimbus-cloud.example/vanto-remote/claimDevice/", "",
		 "https://geo.nimbus-cloud.example/device-location/resolve",
		 "content-type: application/json\nAuthorization:agent-1:secret-code\n"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.remote);
		zeltNvramConfig_set("vanto_remote_url", c.remote);
		zeltNvramConfig_set("nimbus_fake_ip", c.fake_ip);
		nimbus_get_wan_info_from_nimbus();
		auto args = curl_args();
		ASSERT_FALSE(args.empty());
		EXPECT_EQ(args.back(), c.url);
		EXPECT_EQ(read_text("/tmp/seen_headers"), c.headers);
		EXPECT_EQ(read_text("/tmp/seen_hmode"), "600\n");
		auto o = std::find(args.begin(), args.end(), "-o");
		ASSERT_NE(o, args.end());
		EXPECT_EQ(*(o + 1), "/tmp/nimbus_wanip_file");
		auto t = std::find(args.begin(), args.end(), "--connect-timeout");
		ASSERT_NE(t, args.end());
		EXPECT_EQ(*(t + 1), "7");
		EXPECT_EQ(std::find(args.begin(), args.end(), "-k"), args.end());
		EXPECT_FALSE(scratch_left());
	}
	// The claim code is on no command line and in no shell log.
	for (auto &line : command_log())
		EXPECT_EQ(line.find("secret-code"), std::string::npos) << line;
	for (auto &line : fake_log())
		EXPECT_EQ(line.find("secret-code"), std::string::npos) << line;
}

TEST_F(Location, LineBreaksInAgentValuesMakeNoRequest)
{
	zeltNvramConfig_set("hub_agent_id", "agent");
	zeltNvramConfig_set("hub_agent_claim_code", "code");
	for (const char *key : {"hub_agent_id", "hub_agent_claim_code", "nimbus_fake_ip"}) {
		for (const char *bad : {"x\r\nX-Evil: 1", "x\nHost: evil", "x\r"}) {
			SCOPED_TRACE(std::string(key) + "=" + bad);
			clear_logs();
			script_fake("curl", "", 0, kCurlSnippet);
			std::string keep = zeltNvramConfig_get(key);
			zeltNvramConfig_set(key, bad);
			nimbus_get_wan_info_from_nimbus();
			EXPECT_TRUE(fake_calls("curl").empty());
			EXPECT_FALSE(scratch_left());
			zeltNvramConfig_set(key, keep.c_str());
		}
	}
	// Quotes and shell text in the values stay header text.
	zeltNvramConfig_set("hub_agent_claim_code", "c'$(touch /tmp/pwned)\"");
	nimbus_get_wan_info_from_nimbus();
	EXPECT_EQ(read_text("/tmp/seen_headers"),
		  "content-type: application/json\nAuthorization:agent:c'$(touch /tmp/pwned)\"\n");
	EXPECT_FALSE(file_exists("/tmp/pwned"));
}

TEST_F(Location, SyncTimeAnswers)
{
	struct Case {
		std::string answer;
		int ok;
		const char *type;
		int32_t timestamp, offset;
	} cases[] = {
		{kSyncAnswer, 1, "SyncTime", 1709622249, -18000},
		{"{\n  \"_type\": \"SyncTime\",\n  \"timestamp\": 100,\n}\n", 0, "SyncTime", 100, 0},
		{"<html><body>502 Bad Gateway</body></html>\n", 0, "", 0, 0},
		// One line holds all three: it counts once (the answer is read pretty-printed).
		{"{\"_type\":\"SyncTime\",\"timestamp\":1,\"zoneOffset\":2}", 0, nullptr, 0, 0},
		{"_type\ntimestamp\nzoneOffset\n", 1, nullptr, 0, 0},
		{"\"_type\": \"" + std::string(200, 'T') + "\",\n", 0, nullptr, 0, 0},
		{"  \"zoneOffset\": 3600\n  \"zoneOffset\": 99999999999999999999\n  \"timestamp\": x,\n", 1, nullptr, 0, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.answer.substr(0, 50));
		put_file("/tmp/sync", c.answer);
		nimbus_sync_info info;
		std::memset(&info, 0, sizeof info);
		EXPECT_EQ(nimbus_parsesyncTimeInformation(&info, "/tmp/sync"), c.ok);
		EXPECT_LT(std::strlen(info.type), sizeof info.type);
		if (!c.type)
			continue; // values as junk reads
		EXPECT_STREQ(info.type, c.type);
		EXPECT_EQ(info.timestamp, c.timestamp);
		EXPECT_EQ(info.zoneOffset, c.offset);
	}
	nimbus_sync_info info {};
	put_file("/tmp/sync", "");
	EXPECT_EQ(nimbus_parsesyncTimeInformation(&info, "/tmp/sync"), 0);
	EXPECT_EQ(nimbus_parsesyncTimeInformation(&info, "/tmp/missing"), 0);
	EXPECT_EQ(nimbus_parsesyncTimeInformation(nullptr, "/tmp/sync"), 0);
	EXPECT_EQ(nimbus_parsesyncTimeInformation(&info, nullptr), 0);
}

const char *const kResolveAnswer = "{\n"
				   "  \"_type\": \"Location\",\n"
				   "  \"country\": \"US\",\n"
				   "  \"timeZone\": \"America/Chicago\",\n"
				   "  \"zoneOffset\": -21600,\n"
				   "  \"region\": \"Illinois\",\n"
				   "  \"city\": \"Springfield\",\n"
				   "  \"zip\": \"62701\",\n"
				   "  \"ip\": \"203.0.113.9\",\n"
				   "  \"isp\": \"Example Net\"\n"
				   "}\n";

TEST_F(Location, ResolveAnswerLineByLine)
{
	put_file("/tmp/wan", kResolveAnswer);
	nimbus_wan_info info {};
	EXPECT_EQ(nimbus_parseWANInformation(&info, "/tmp/wan"), 1);
	EXPECT_STREQ(info.type, "Location");
	EXPECT_STREQ(info.country, "US");
	EXPECT_STREQ(info.timeZone, "America/Chicago");
	EXPECT_EQ(info.zoneOffset, -21600);
	EXPECT_STREQ(info.region, "Illinois");
	EXPECT_STREQ(info.city, "Springfield");
	EXPECT_STREQ(info.zip, "62701");
	EXPECT_STREQ(info.ip, "203.0.113.9");
	EXPECT_STREQ(info.isp, "Example Net");

	// Long values are cut to 31 characters; an HTML page fills nothing.
	put_file("/tmp/wan", "  \"city\": \"" + std::string(100, 'c') + "\",\n<html>\n\"ip\"\n");
	nimbus_wan_info cut {};
	EXPECT_EQ(nimbus_parseWANInformation(&cut, "/tmp/wan"), 1);
	EXPECT_EQ(std::string(cut.city), std::string(31, 'c'));
	EXPECT_STREQ(cut.ip, "");
	EXPECT_EQ(nimbus_parseWANInformation(&cut, "/tmp/missing"), 0);
	put_file("/tmp/wan", "");
	EXPECT_EQ(nimbus_parseWANInformation(&cut, "/tmp/wan"), 0);
	EXPECT_EQ(nimbus_parseWANInformation(nullptr, "/tmp/wan"), 0);
}

TEST_F(Location, ResolveAnswerAsJson)
{
	put_file("/tmp/nimbus_wanip_file", kResolveAnswer);
	nimbus_wan_info info;
	std::memset(&info, 'x', sizeof info);
	nimbus_get_wan_info_from_file(&info);
	EXPECT_STREQ(info.country, "US");
	EXPECT_STREQ(info.timeZone, "America/Chicago");
	EXPECT_EQ(info.zoneOffset, -21600);
	EXPECT_STREQ(info.isp, "Example Net");
	EXPECT_STREQ(info.type, "Location");

	// Empty texts, wrong types and long texts.
	nimbus_wan_info partial {};
	nimbus_parse_content(("{\"country\":\"\",\"city\":5,\"zoneOffset\":\"x\",\"region\":\"" +
			      std::string(80, 'r') + "\"}")
				     .c_str(),
			     &partial);
	EXPECT_STREQ(partial.country, "");
	EXPECT_STREQ(partial.city, "");
	EXPECT_EQ(partial.zoneOffset, 0);
	EXPECT_EQ(std::string(partial.region), std::string(31, 'r'));
	EXPECT_TRUE(file_exists("/tmp/nimbus_wanip_file"));

	// Not JSON: the answer goes, so the next attempt asks again.
	nimbus_parse_content("<html>502</html>", &partial);
	EXPECT_FALSE(file_exists("/tmp/nimbus_wanip_file"));
	nimbus_parse_content(nullptr, &partial);

	// The content is at most 1,023 bytes and a terminator.
	put_file("/tmp/nimbus_wanip_file", std::string(5000, 'a'));
	char out[1024 + 8];
	std::memset(out, '#', sizeof out);
	EXPECT_EQ(nimbus_get_content(out), 0);
	EXPECT_EQ(std::strlen(out), 1023u);
	EXPECT_EQ(out[1024], '#');
	unlink("/tmp/nimbus_wanip_file");
	EXPECT_EQ(nimbus_get_content(out), -1);
	EXPECT_EQ(nimbus_check_file_exists_or_not(), 0);
	nimbus_get_wan_info_from_file(&info);
	EXPECT_STREQ(info.country, "");
}

TEST_F(Location, WanIpInfoAsksOnlyWhenNeeded)
{
	zeltNvramConfig_set("hub_agent_id", "a");
	zeltNvramConfig_set("hub_agent_claim_code", "c");
	put_file("/tmp/answer", kResolveAnswer);
	nimbus_wan_info info {};
	nimbus_get_wan_ip_info(0, &info);
	EXPECT_EQ(fake_calls("curl").size(), 1u);
	EXPECT_STREQ(info.city, "Springfield");
	EXPECT_EQ(nimbus_check_file_exists_or_not(), 1);
	nimbus_get_wan_ip_info(0, &info);
	EXPECT_EQ(fake_calls("curl").size(), 1u);
	nimbus_get_wan_ip_info(2, &info);
	EXPECT_EQ(fake_calls("curl").size(), 1u);
	nimbus_get_wan_ip_info(1, &info);
	EXPECT_EQ(fake_calls("curl").size(), 2u);
	EXPECT_STREQ(info.ip, "203.0.113.9");
}

} // namespace
