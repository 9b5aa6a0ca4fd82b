// SOAP-client actions: names, the single-instance start of /usr/sbin/soapc,
// the configuration-setting check, waiting for the client, uptime limits.
#include "sandbox.hpp"
#include "../core/exec_support.hpp"

#include "zelt/satellite.h"
#include "zelt/timezone.h"
#include "zelt_nvram.h"

#include <chrono>
#include <climits>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace zelt::test;
using Clock = std::chrono::steady_clock;

namespace {

class Soapc : public SandboxTest {
protected:
	// A client that stays running while its code shows in ps.
	void SetUp() override
	{
		SandboxTest::SetUp();
		place_fake("/usr/sbin/soapc");
		script_fake("soapc", "", 0, "sleep 30");
	}
	// The client processes of a code, as ps shows them.
	bool shows(const char *code)
	{
		for (int i = 0; i < 300; ++i) {
			if (check_soapc_index_running(code))
				return true;
			usleep(10000);
		}
		return false;
	}
};

TEST_F(Soapc, NamesOfCodes)
{
	EXPECT_STREQ(getSoapcName(1017), "SOAPC_SetKivoDevName");
	EXPECT_STREQ(getSoapcName(1063), "GetSatellitesRaData");
	EXPECT_STREQ(getSoapcName(1030), "1030");
	// Codes of eight and more characters fit.
	EXPECT_STREQ(getSoapcName(12345678), "12345678");
	EXPECT_STREQ(getSoapcName(INT_MIN), "-2147483648");
}

TEST_F(Soapc, StartsOnceAtATime)
{
	auto t0 = Clock::now();
	EXPECT_EQ(hook_soapc(1003), 0);
	EXPECT_LT(Clock::now() - t0, std::chrono::seconds(2)); // not waited for
	ASSERT_TRUE(shows("1003"));
	ASSERT_EQ(fake_calls("soapc").size(), 1u);
	EXPECT_EQ(fake_calls("soapc")[0], std::vector<std::string>{"1003"});

	testing::internal::CaptureStdout();
	EXPECT_EQ(hook_soapc(1003), 1);
	std::string out = testing::internal::GetCapturedStdout();
	EXPECT_NE(out.find("\nsopac SOAPC_RegulerCheck(1003) is running\n"), std::string::npos) << out;
	EXPECT_NE(out.find("\rsame soapc SOAPC_RegulerCheck [1003] is running, ignore this call!!\r\n"),
		  std::string::npos) << out;
	EXPECT_EQ(fake_calls("soapc").size(), 1u);

	// Another code starts; "100" is not the running "1003".
	EXPECT_EQ(check_soapc_index_running("100"), 0);
	EXPECT_EQ(hook_soapc(1004), 0);
	ASSERT_TRUE(shows("1004"));
	EXPECT_EQ(fake_calls("soapc").size(), 2u);
}

TEST_F(Soapc, CodesOutsideTheRangeAreIgnored)
{
	for (int code : {0, -1, 9999, 10000, INT_MIN, INT_MAX})
		EXPECT_EQ(hook_soapc(code), 0) << code;
	usleep(200000);
	EXPECT_TRUE(fake_calls("soapc").empty());
	EXPECT_EQ(check_soapc_index_running(nullptr), 0);
	EXPECT_EQ(check_soapc_index_running(""), 0);
	// A code text is matched, never run.
	for (const auto &text : hostile_texts())
		EXPECT_EQ(check_soapc_index_running(text.c_str()), 0) << text;
	EXPECT_FALSE(file_exists("/tmp/pwned"));
	EXPECT_TRUE(fake_calls("reboot").empty());
	for (const auto &line : command_log())
		EXPECT_EQ(line, "ps | grep soapc |grep -v qzFifo | grep -v grep");
}

TEST_F(Soapc, OtherProcessesWithTheCodeAreNoMatch)
{
	// A sleeper whose name holds "soapc" and whose argument is the code.
	Sleeper watch("soapc_watch", "1003");
	ASSERT_GT(watch.pid(), 0);
	EXPECT_EQ(check_soapc_index_running("1003"), 0);
	EXPECT_EQ(hook_soapc(1003), 0);
	ASSERT_TRUE(shows("1003"));
	EXPECT_EQ(fake_calls("soapc").size(), 1u);
}

TEST_F(Soapc, PidsAndSizesEqualToTheCodeAreNoMatch)
{
	// Lines real processes cannot give: a ps of our own (in place of the
	// link to busybox, which put_file would write through).
	remove_path("/bin/ps");
	put_file("/bin/ps",
		 "#!/bin/sh\n"
		 "echo '  PID USER       VSZ STAT COMMAND'\n"
		 "echo ' 1016 root      1003 S    /usr/sbin/soapc 1000'\n"
		 "echo '  900 root      1016 S    /usr/sbin/soapc_log 1016'\n"
		 "echo '  901 root      2000 S    /bin/sh /tmp/x/soapc.sh 1016'\n",
		 0755);
	EXPECT_EQ(check_soapc_index_running("1003"), 0);
	EXPECT_EQ(check_soapc_index_running("1016"), 0);
	EXPECT_EQ(check_soapc_index_running("1000"), 1);
	EXPECT_EQ(check_set_soapc(), 0);
	EXPECT_EQ(hook_soapc(1003), 0);
	EXPECT_EQ(hook_soapc(1000), 1);
}

TEST_F(Soapc, ConfigurationSettingClients)
{
	EXPECT_EQ(check_set_soapc(), 0);
	ASSERT_EQ(hook_soapc(1003), 0); // a check, not a setting
	ASSERT_TRUE(shows("1003"));
	EXPECT_EQ(check_set_soapc(), 0);
	ASSERT_EQ(hook_soapc(1045), 0);
	ASSERT_TRUE(shows("1045"));
	EXPECT_EQ(check_set_soapc(), 1);
	EXPECT_FALSE(file_exists("/tmp/tmp_app_grep_log3"));
	auto log = command_log();
	ASSERT_FALSE(log.empty());
	EXPECT_EQ(log.back(), "ps |grep soapc | grep -v grep | grep -v soapc_log > /tmp/tmp_app_grep_log3");
}

// The client reports completion from another process.
TEST_F(Soapc, RouterFireWaitsForTheClient)
{
	zeltNvramConfig_set("soapc_action", "1");
	pid_t client = fork();
	ASSERT_GE(client, 0);
	if (client == 0) {
		sleep(6);
		zeltNvramConfig_set("soapc_action", "0");
		_exit(0);
	}
	auto t0 = Clock::now();
	EXPECT_NE(setSoapRouterFire("2"), 0);
	auto waited = Clock::now() - t0;
	EXPECT_GE(waited, std::chrono::seconds(6));
	EXPECT_LT(waited, std::chrono::seconds(9));
	EXPECT_STREQ(zeltNvramConfig_get("soapc_sat_router_fire"), "2");
	waitpid(client, nullptr, 0);
}

TEST_F(Soapc, RouterFireTimesOut)
{
	zeltNvramConfig_set("soapc_action", "1");
	auto t0 = Clock::now();
	EXPECT_EQ(setSoapRouterFire("5"), 0);
	auto waited = Clock::now() - t0;
	EXPECT_GE(waited, std::chrono::seconds(12));
	EXPECT_LT(waited, std::chrono::seconds(15));
	EXPECT_EQ(setSoapRouterFire(nullptr), 0);
}

TEST_F(Soapc, TimeoutsOverUptime)
{
	long now = sys_uptime();
	EXPECT_EQ(IsTimeout(now - 10, 5), 1);
	EXPECT_EQ(IsTimeout(now - 5, 5), 0); // more than the limit
	EXPECT_EQ(IsTimeout(now, 0), 0);
	EXPECT_EQ(IsTimeout(LONG_MIN, 0), 1);
	EXPECT_EQ(IsTimeout(LONG_MAX, 0), 0);
	EXPECT_EQ(IsTimeout(0, LONG_MAX), 0);
	EXPECT_EQ(IsTimeout(0, LONG_MIN), 1);
}

} // namespace
