// The upgrade marker and the stop of services before the flash write,
// against stand-in processes that killall really meets.
#include "../core/exec_support.hpp"
#include "zelt_nvram.h"
#include "zelt_shared.h"

#include <csignal>
#include <memory>
#include <cstdio>
#include <sys/wait.h>

using namespace zelt::test;

namespace {

// A stand-in heartbeat: a shell script that records each SIGUSR1. busybox
// runs it directly, so the process keeps the name heartbeat.
class Heartbeat {
public:
	Heartbeat()
	{
		unlink("/tmp/heartbeat.log");
		unlink("/tmp/heartbeat.up");
		put_file("/tmp/sbin/heartbeat",
			 "#!/bin/busybox sh\ntrap 'echo usr1 >> /tmp/heartbeat.log' USR1\n"
			 "echo up > /tmp/heartbeat.up\nwhile :; do sleep 0.05; done\n",
			 0755);
		char *argv[] = {const_cast<char *>("/tmp/sbin/heartbeat"), nullptr};
		if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv, environ) != 0)
			pid_ = -1;
		wait_for_file("/tmp/heartbeat.up", std::chrono::seconds(5));
	}
	~Heartbeat()
	{
		if (pid_ > 0) {
			kill(pid_, SIGKILL);
			waitpid(pid_, nullptr, 0);
		}
	}
	// SIGUSR1s recorded so far (the trap runs between sleeps).
	int signals() const
	{
		for (int i = 0; i < 100; i++) {
			if (file_exists("/tmp/heartbeat.log"))
				break;
			usleep(10000);
		}
		std::string log = read_text("/tmp/heartbeat.log");
		return static_cast<int>(std::count(log.begin(), log.end(), '\n'));
	}
	bool alive() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

private:
	pid_t pid_ = -1;
};

// Whether the stand-in was killed (reaped here, as its parent).
bool ended(Sleeper &s)
{
	for (int i = 0; i < 200; i++) {
		int st;
		if (waitpid(s.pid(), &st, WNOHANG) == s.pid())
			return true;
		usleep(5000);
	}
	return false;
}

class Upgrade : public SandboxTest {};

TEST_F(Upgrade, MarkerFile)
{
	EXPECT_EQ(check_upgrade_status(), 0);
	create_upgrade_file();
	EXPECT_EQ(check_upgrade_status(), 1);
	EXPECT_EQ(read_text("/tmp/upgrade.tmp"), "");
	remove_upgrade_file();
	EXPECT_EQ(check_upgrade_status(), 0);
	EXPECT_EQ(command_log(), std::vector<std::string>{"rm /tmp/upgrade.tmp"});

	// A marker that cannot be made is reported, not taken for made.
	ASSERT_EQ(mkdir("/tmp/upgrade.tmp", 0755), 0);
	put_file("/tmp/upgrade.tmp/x", "");
	testing::internal::CaptureStdout();
	create_upgrade_file();
	std::string out = testing::internal::GetCapturedStdout();
	EXPECT_EQ(out.rfind("unable to create tmp file", 0), 0u) << out;
}

TEST_F(Upgrade, PrepareStopsServicesAndSignalsHeartbeat)
{
	Heartbeat hb;
	Sleeper smbd("smbd"), dnsmasq("dnsmasq"), keep("httpd");
	put_file("/tmp/ppp/ip-up", "#!/bin/sh\n");
	put_file("/tmp/ppp/ip-down", "#!/bin/sh\n");
	EXPECT_EQ(prepare_write_firmware(), 0);
	EXPECT_EQ(check_upgrade_status(), 1);
	EXPECT_TRUE(ended(smbd));
	EXPECT_TRUE(ended(dnsmasq));
	EXPECT_FALSE(ended(keep));
	EXPECT_TRUE(hb.alive());
	EXPECT_EQ(hb.signals(), 1);
	EXPECT_FALSE(file_exists("/tmp/ppp/ip-up"));
	EXPECT_FALSE(file_exists("/tmp/ppp/ip-down"));
	auto log = command_log();
	ASSERT_EQ(log.size(), 33u);
	EXPECT_EQ(log.front(), "killall -9 minidlna.exe > /dev/null 2>&1");
	EXPECT_EQ(log[31], "killall -9 aws_json > /dev/null 2>&1");
	EXPECT_EQ(log.back(), "killall -SIGUSR1 heartbeat");
}

TEST_F(Upgrade, EachModeKeepsItsOwnService)
{
	const char *names[] = {"httpd", "miniupnpd", "check_fw"};
	for (int mode : {0, 1, 2, 7}) {
		SCOPED_TRACE(mode);
		clear_logs();
		reset_nvram();
		Heartbeat hb;
		std::vector<std::unique_ptr<Sleeper>> d;
		for (const char *n : names)
			d.push_back(std::make_unique<Sleeper>(n));
		Sleeper hubagent("hubagent");
		EXPECT_EQ(remove_running_modules(mode), 0);
		EXPECT_STREQ(zeltNvramConfig_get("fw_upgrading"), "1");
		EXPECT_TRUE(ended(hubagent));
		for (int i = 0; i < 3; i++)
			EXPECT_EQ(ended(*d[i]), mode != 7 && i != mode) << names[i];
		EXPECT_EQ(hb.signals(), 1);
		std::vector<std::string> modules;
		for (auto &call : fake_calls("rmmod"))
			modules.push_back(call.at(0));
		EXPECT_EQ(modules.size(), 18u);
		EXPECT_EQ(modules.front(), "lacp");
		EXPECT_EQ(modules.back(), "AccessCntl");
		auto log = command_log();
		ASSERT_GE(log.size(), 4u);
		EXPECT_EQ(log[0], "/usr/bin/monit unmonitor all > /dev/null 2> /dev/null; ");
		EXPECT_EQ(log[3], "/etc/init.d/wifi_recovery stop");
		EXPECT_EQ(log.back(), "free > /dev/console");
		// Services, daemons, modules, then the heartbeat, in that order.
		auto at = [&](const std::string &line) {
			return std::find(log.begin(), log.end(), line) - log.begin();
		};
		EXPECT_LT(at("killall -9 fing_dil > /dev/null 2>&1"), at("/etc/init.d/ezmesh stop"));
		EXPECT_LT(at("/etc/init.d/ezmesh stop"), at("rmmod lacp > /dev/null 2>&1"));
		EXPECT_LT(at("rmmod AccessCntl > /dev/null 2>&1"), at("killall -SIGUSR1 heartbeat"));
	}
}

TEST_F(Upgrade, ModelNameStaysOneProgramName)
{
	Heartbeat hb;
	Sleeper bonjour("KC_BONJOUR_KXD5");
	zeltNvramConfig_set("wps_modelname", "KXD5");
	remove_running_modules(0);
	EXPECT_TRUE(ended(bonjour));
	for (const char *t : {"x; touch /tmp/pwned", "$(touch /tmp/pwned)", "`touch /tmp/pwned`"}) {
		zeltNvramConfig_set("wps_modelname", t);
		remove_running_modules(1);
	}
	EXPECT_FALSE(file_exists("/tmp/pwned"));
	for (auto &line : command_log())
		EXPECT_EQ(line.find("KC_BONJOUR_"), std::string::npos) << line;
}

TEST_F(Upgrade, LastUpdateTimeWithTheClockSet)
{
	zeltNvramConfig_set("time_zone", "0");
	set_firmwareLastUpdatTime();
	std::string stamp = zeltNvramConfig_get("firmwareLastUpdat");
	int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
	ASSERT_EQ(std::sscanf(stamp.c_str(), "%d_%d.%d_%d:%d:%d", &y, &mo, &d, &h, &mi, &s), 6) << stamp;
	char again[64];
	std::snprintf(again, sizeof again, "%04d_%02d.%02d_%02d:%02d:%02d", y, mo, d, h, mi, s);
	EXPECT_EQ(stamp, again);
	EXPECT_GT(y, 2005);
	EXPECT_EQ(stamp, zeltNvramConfig_get("aws_fw_last_upgrade_time"));
}

TEST_F(Upgrade, RootfsRecordWithoutAPartition)
{
	EXPECT_EQ(set_current_load_firmware(1), -1);
	EXPECT_EQ(get_current_load_firmware(), 0);
}

} // namespace
