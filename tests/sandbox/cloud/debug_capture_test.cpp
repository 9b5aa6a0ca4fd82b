// Debug-log capture and the reboot record: the command log in order, the
// system report and the archive as unzip lists it.
#include "../core/exec_support.hpp"
#include "zelt_nvram.h"
#include "zelt_shared.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

using namespace zelt::test;

namespace {

std::string shell_output(const std::string &line)
{
	std::string out;
	FILE *p = popen(line.c_str(), "r");
	if (!p)
		return out;
	char buf[4096];
	size_t n;
	while ((n = fread(buf, 1, sizeof buf, p)) > 0)
		out.append(buf, n);
	pclose(p);
	return out;
}

std::string quoted(const std::string &s)
{
	std::string q = "'";
	for (char c : s)
		q += c == '\'' ? std::string("'\\''") : std::string(1, c);
	return q + "'";
}

// The member names of a zip archive (Info-ZIP's unzip; busybox's lists no -Z1).
std::vector<std::string> members(const std::string &archive)
{
	std::vector<std::string> out;
	std::istringstream in(shell_output("/usr/bin/unzip -Z1 " + quoted(archive)));
	for (std::string line; std::getline(in, line);)
		out.push_back(line);
	std::sort(out.begin(), out.end());
	return out;
}

// The reason of a record line "Y/M/D hh:mm:ss, reason: N" (month and day
// without, time fields with leading zeros); -1 when the line is not one.
int record_reason(const std::string &line)
{
	int y, mo, d, h, mi, s, r;
	if (std::sscanf(line.c_str(), "%d/%d/%d %d:%d:%d, reason: %d", &y, &mo, &d, &h, &mi, &s, &r) != 7)
		return -1;
	char again[128];
	std::snprintf(again, sizeof again, "%d/%d/%d %02d:%02d:%02d, reason: %d", y, mo, d, h, mi, s, r);
	return line == again && y > 2000 && mo >= 1 && mo <= 12 ? r : -1;
}

bool has(const std::vector<std::string> &v, const std::string &x)
{
	return std::find(v.begin(), v.end(), x) != v.end();
}

const std::vector<std::string> kStopLoggers = {
	"killall cat",
	"killall debug_logd",
	"killall tcpdump",
	"ps ww | grep 'wireless_log.sh' | grep -v grep | awk '{print $1}' | xargs kill",
	"ps ww | grep 'basic_log.sh' | grep -v grep | awk '{print $1}' | xargs kill",
	"ps ww | grep 'roaming_log.sh' | grep -v grep | awk '{print $1}' | xargs kill",
	"ps ww | grep 'ethernet_debug_log.sh' | grep -v grep | awk '{print $1}' | xargs kill",
};

class DebugCapture : public SandboxTest {
protected:
	void SetUp() override
	{
		SandboxTest::SetUp();
		wan_ = get_platform_param(19);
		put_file("/dev/console", "");
	}
	std::string wan_;
};

TEST_F(DebugCapture, StartWithoutPacketCaptures)
{
	zeltNvramConfig_set("capture_in_process", "0");
	EXPECT_EQ(debugLogCollectStart(), -1) << "no log tool";
	EXPECT_STREQ(zeltNvramConfig_get("capture_in_process"), "1");
	std::vector<std::string> want = kStopLoggers;
	for (const char *l : {"dmesg > /tmp/dmesg.log", "cat /proc/kmsg  > /tmp/kmsg.log &", "wireless_log.sh &",
			      "debug_logd &", "basic_log.sh &", "roaming_log.sh &", "ethernet_debug_log.sh &"})
		want.push_back(l);
	EXPECT_EQ(command_log(), want);
	EXPECT_TRUE(fake_calls("tcpdump").empty());
	EXPECT_TRUE(file_exists("/tmp/dmesg.log"));
}

TEST_F(DebugCapture, StartWithPacketCapturesAndTheLogTool)
{
	const char *keep_path = std::getenv("PATH");
	std::string path = keep_path ? keep_path : "";
	zeltNvramConfig_set("debug_capture_lan_wan_packets", "1");
	place_fake("/sbin/qndllog_start");
	place_fake("/usr/bin/tcpdump");
	EXPECT_EQ(debugLogCollectStart(), 0);
	std::string env_path = std::getenv("PATH"), home = std::getenv("HOME"), ps1 = std::getenv("PS1");
	setenv("PATH", path.c_str(), 1);
	EXPECT_EQ(env_path, "/usr/bin:/usr/sbin:/bin:/sbin");
	EXPECT_EQ(home, "/root");
	EXPECT_EQ(ps1, "\\u@\\h:\\w\\$ ");
	auto log = command_log();
	ASSERT_GE(log.size(), 3u);
	EXPECT_EQ(log[log.size() - 3], "tcpdump -i br-lan -w /tmp/BR.pcap -C 10 -W 1 > /dev/console 2> /dev/console &");
	EXPECT_EQ(log[log.size() - 2], "tcpdump -i '" + wan_ + "' -w /tmp/'" + wan_ +
					       "'.pcap -C 10 -W 1 > /dev/console 2> /dev/console &");
	EXPECT_EQ(log.back(), "/sbin/qndllog_start &");
	for (int i = 0; i < 200 && (fake_calls("tcpdump").size() < 2 || fake_calls("qndllog_start").empty()); i++)
		usleep(10000);
	auto calls = fake_calls("tcpdump");
	std::sort(calls.begin(), calls.end());
	EXPECT_EQ(calls, (std::vector<std::vector<std::string>>{
				 {"-i", "br-lan", "-w", "/tmp/BR.pcap", "-C", "10", "-W", "1"},
				 {"-i", wan_, "-w", "/tmp/" + wan_ + ".pcap", "-C", "10", "-W", "1"}}));
	EXPECT_EQ(fake_calls("qndllog_start").size(), 1u);
}

TEST_F(DebugCapture, SaveWritesReportAndArchive)
{
	zeltNvramConfig_set("capture_in_process", "1");
	zeltNvramConfig_set("capture_debug_log", "1");
	zeltNvramConfig_set("hwver", "KXD513");
	put_file("/tmp/dmesg.log", "boot\n");
	put_file("/tmp/kmsg.log", "kernel\n");
	put_file("/tmp/wireless-log1.txt", "wifi\n");
	put_file("/tmp/devices", "devs\n");
	put_file("/tmp/" + wan_ + ".pcap", "pcap");
	put_file("/tmp/out/.keep", "");
	EXPECT_EQ(debugLogCollectSave("/tmp/out/debug.zip"), 0);

	auto names = members("/tmp/out/debug.zip");
	for (const std::string &m : {std::string("info.txt"), std::string("dmesg.log"), std::string("kmsg.log"),
				      std::string("wireless-log1.txt"), std::string("devices"), wan_ + ".pcap"})
		EXPECT_TRUE(has(names, m)) << m;
	EXPECT_FALSE(has(names, "BR.pcap"));
	// The scratch files go; the WAN capture and the daemons' files stay.
	for (const char *gone : {"/tmp/info.txt", "/tmp/dmesg.log", "/tmp/kmsg.log", "/tmp/wireless-log1.txt",
				 "/tmp/oopsdump", "/tmp/knowndevices", "/tmp/mtd-1"})
		EXPECT_FALSE(file_exists(gone)) << gone;
	EXPECT_TRUE(file_exists("/tmp/" + wan_ + ".pcap"));
	EXPECT_TRUE(file_exists("/tmp/devices"));
	EXPECT_STREQ(zeltNvramConfig_get("capture_in_process"), "0");
	EXPECT_FALSE(zeltNvramConfig_exist("capture_debug_log"));

	// The report: 37 sections in order, each header 26 '=', title, its run of '='.
	std::string info = shell_output("/usr/bin/unzip -p /tmp/out/debug.zip info.txt");
	std::vector<std::string> headers;
	std::istringstream in(info);
	for (std::string line; std::getline(in, line);)
		if (line.rfind(std::string(26, '='), 0) == 0)
			headers.push_back(line);
	ASSERT_EQ(headers.size(), 37u) << info.substr(0, 2000);
	EXPECT_EQ(headers[0], std::string(26, '=') + "version" + std::string(30, '='));
	EXPECT_EQ(headers[15], std::string(26, '=') + "route -A inet6 " + std::string(20, '='));
	EXPECT_EQ(headers[16], std::string(26, '=') + "/etc/resolv.conf" + std::string(19, '='));
	EXPECT_EQ(headers[25], std::string(26, '=') + "wireless attached devices" + std::string(21, '='));
	EXPECT_EQ(headers[34], std::string(26, '=') + "/proc/*/fd* " + std::string(30, '='));
	EXPECT_EQ(headers[36], std::string(26, '=') + "seal version -s " + std::string(30, '='));
	EXPECT_NE(info.find("hwver="), std::string::npos) << "the NVRAM section";

	auto log = command_log();
	ASSERT_GT(log.size(), 10u);
	EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 7), kStopLoggers);
	EXPECT_EQ(log[7], "(echo 'dbg redirect -off'; sleep 2) | hyt");
	EXPECT_EQ(log[8], "echo \"" + headers[0] + "\" > /tmp/info.txt");
	EXPECT_EQ(log[9], "version >> /tmp/info.txt");
	EXPECT_EQ(fake_calls("hyt").size(), 1u);
	std::vector<std::vector<std::string>> sta;
	for (int p : {33, 34, 36, 37})
		sta.push_back({get_platform_param(p), "list", "sta"});
	EXPECT_EQ(fake_calls("wlanconfig"), sta);
	auto zip = std::find_if(log.begin(), log.end(), [](auto &l) { return l.rfind("cd /tmp; zip -r ", 0) == 0; });
	ASSERT_NE(zip, log.end());
	EXPECT_EQ(zip->find("qndllog/*"), std::string::npos);
	EXPECT_EQ(zip->find("ianaZelt"), std::string::npos);
	EXPECT_NE(zip->find(" mtd-1 mtd-1 mtd-1 "), std::string::npos);
	EXPECT_EQ((zip + 1)->rfind("cd /tmp; rm -rf info.txt flog/* qndllog/* BR.pcap BR.pcap0 mtd-1 mtd-1 mtd-1 ", 0), 0u);
}

TEST_F(DebugCapture, SaveWithTheLogToolAndAHostilePath)
{
	place_fake("/sbin/qndllog_save");
	put_file("/tmp/dmesg.log", "boot\n");
	const std::string path = "/tmp/out/a'b; touch pwned; $(reboot) `reboot`.zip";
	put_file("/tmp/out/.keep", "");
	EXPECT_EQ(debugLogCollectSave(path.c_str()), 0);
	EXPECT_TRUE(has(members(path), "dmesg.log"));
	EXPECT_FALSE(file_exists("/tmp/pwned"));
	EXPECT_FALSE(file_exists("/tmp/out/pwned"));
	EXPECT_TRUE(fake_calls("reboot").empty());
	EXPECT_EQ(fake_calls("qndllog_save").size(), 1u);
	auto log = command_log();
	auto zip = std::find_if(log.begin(), log.end(), [](auto &l) { return l.rfind("cd /tmp; zip -r ", 0) == 0; });
	ASSERT_NE(zip, log.end());
	for (const char *m : {" qndllog/* ", " ianaZelt ", " iapdZelt ", " wdhcp6.log* ", " /tmp/maclist "})
		EXPECT_NE(zip->find(m), std::string::npos) << m;
	EXPECT_LT(std::find(log.begin(), log.end(), "/sbin/qndllog_save") - log.begin(), zip - log.begin());
}

TEST_F(DebugCapture, SaveWithAPathTooLongForTheArchiveLine)
{
	zeltNvramConfig_set("capture_in_process", "1");
	put_file("/tmp/dmesg.log", "boot\n");
	std::string path = "/tmp/" + std::string(1200, 'p') + ".zip";
	EXPECT_EQ(debugLogCollectSave(path.c_str()), -1);
	auto log = command_log();
	EXPECT_EQ(std::find_if(log.begin(), log.end(), [](auto &l) { return l.find("zip -r") != std::string::npos; }),
		  log.end());
	EXPECT_EQ(log.back().rfind("cd /tmp; rm -rf info.txt", 0), 0u) << "the clean-up still runs";
	EXPECT_FALSE(file_exists("/tmp/dmesg.log"));
	EXPECT_STREQ(zeltNvramConfig_get("capture_in_process"), "0");
	EXPECT_EQ(debugLogCollectSave(nullptr), -1);
}

TEST_F(DebugCapture, RebootRecordKeepsTheLastFive)
{
	const std::string store = "/tmp/media/persistent/router-analytics";
	put_file(store + "/.keep", "");
	zeltNvramConfig_set("time_zone", "0");
	for (int reason = 1; reason <= 6; reason++)
		EXPECT_EQ(RA_reboot_reason(reason), 0);
	std::istringstream in(read_text(store + "/reboot_by_user.txt"));
	std::vector<int> reasons;
	for (std::string l; std::getline(in, l);)
		reasons.push_back(record_reason(l));
	EXPECT_EQ(reasons, (std::vector<int>{2, 3, 4, 5, 6}));
	std::string latest = read_text(store + "/latest_reboot_data.txt");
	ASSERT_FALSE(latest.empty());
	EXPECT_EQ(latest.back(), '\n');
	EXPECT_EQ(record_reason(latest.substr(0, latest.size() - 1)), 6) << latest;
	EXPECT_EQ(read_text(store + "/latest_reboot_normal.txt"), "1\n");
	EXPECT_FALSE(file_exists(store + "/reboot_by_user_tmp.txt"));
	EXPECT_EQ(command_log().size(), 30u);
}

} // namespace
