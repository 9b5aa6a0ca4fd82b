// Debug-log capture: start the loggers, then save everything they wrote
// with a system report, flash copies and crash dumps as one zip archive.
#include "core/c_boundary.hpp"
#include "core/command.hpp"
#include "zelt/cloud.h"
#include "zelt/exec.h"
#include "zelt/flash.h"
#include "zelt/platform.h"
#include "zelt/timezone.h"
#include "zelt_nvram.h"

#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <ctime>
#include <string>
#include <sys/stat.h>

namespace zelt::cloud {

namespace {

constexpr const char *kQndlStart = "/sbin/qndllog_start";
constexpr const char *kQndlSave = "/sbin/qndllog_save";
constexpr const char *kInfo = "/tmp/info.txt";

bool exists(const char *path)
{
	struct stat st;
	return ::stat(path, &st) == 0;
}

// The WAN interface (platform parameter 19), at most 15 characters.
std::string wan_ifname()
{
	const char *p = get_platform_param(19);
	return std::string(p ? p : "").substr(0, 15);
}

void stop_loggers()
{
	doSystem("killall cat");
	doSystem("killall debug_logd");
	doSystem("killall tcpdump");
	for (const char *script : {"wireless_log.sh", "basic_log.sh", "roaming_log.sh", "ethernet_debug_log.sh"})
		doSystem("ps ww | grep '%s' | grep -v grep | awk '{print $1}' | xargs kill", script);
}

int start()
{
	zeltNvramConfig_set("capture_in_process", "1");
	stop_loggers();
	doSystem("dmesg > /tmp/dmesg.log");
	doSystem("cat /proc/kmsg  > /tmp/kmsg.log &");
	for (const char *logger : {"wireless_log.sh &", "debug_logd &", "basic_log.sh &", "roaming_log.sh &",
				   "ethernet_debug_log.sh &"})
		doSystem("%s", logger);
	if (zeltNvramConfig_match("debug_capture_lan_wan_packets", "1")) {
		setenv("HOME", "/root", 1);
		setenv("PS1", "\\u@\\h:\\w\\$ ", 1);
		setenv("PATH", "/usr/bin:/usr/sbin:/bin:/sbin", 1);
		doSystem("tcpdump -i br-lan -w /tmp/BR.pcap -C 10 -W 1 > /dev/console 2> /dev/console &");
		std::string wan = wan_ifname();
		run_whole(Command("tcpdump -i ")
				  .quoted(wan)
				  .text(" -w /tmp/")
				  .quoted(wan)
				  .text(".pcap -C 10 -W 1 > /dev/console 2> /dev/console &"));
	}
	if (!exists(kQndlStart))
		return -1;
	return doSystem("%s &", kQndlStart);
}

struct Section {
	const char *title;
	int equals;          // '=' after the title
	const char *command; // nullptr: built by the caller
};

constexpr Section kReport[] = {
	{"version", 30, "version"},
	{"ps ww", 30, "ps -ww"},
	{"uptime", 30, "uptime"},
	{"ifconfig", 30, "ifconfig"},
	{"iwconfig", 30, "iwconfig"},
	{"meminfo", 30, "cat /proc/meminfo"},
	{"slabinfo", 30, "cat /proc/slabinfo"},
	{"arp", 30, "cat /proc/net/arp"},
	{"brctl show br-lan", 30, "brctl show br-lan"},
	{"brctl show br-guest", 30, "brctl show br-guest"},
	{"brctl showmacs br-lan", 30, "brctl showmacs br-lan"},
	{"brctl showmacs br-guest", 30, "brctl showmacs br-guest"},
	{"cat /proc/net/igmp", 30, "cat /proc/net/igmp"},
	{"dumpleases", 30, "dumpleases -f /tmp/udhcpd.leases"},
	{"route", 30, "route"},
	{"route -A inet6 ", 20, "route -A inet6"},
	{"/etc/resolv.conf", 19, "cat /etc/resolv.conf"},
	{"netstat -ltnp", 30, "netstat -ltnp"},
	{"netstat -an", 30, "netstat -an"},
	{"dmesg", 30, "dmesg "},
	{"nvram", 30, "fnvram show | sort"},
	{"tmp nvram for satellite info", 30, "fnvram tmpshow | sort"},
	{"/proc/net/attadev", 30, "cat /proc/net/attadev"},
	{"devices info", 30, "cat /tmp/devices"},
	{"knowndevices info", 30, "cat /opt/cache/system/device-info-table/knowndevices"},
	{"wireless attached devices", 21, nullptr},
	{"lan attached devices", 21, "swconfig dev switch0 get dump_arl"},
	{"br_hijacke", 21, "br_hijack_dbg print"},
	{"ls -alh /tmp ", 30, "ls -alh /tmp/*"},
	{"du -sh /tmp ", 30, "du -sh /tmp"},
	{"df -h ", 30, "df -h"},
	{"cat /proc/mounts ", 30, "cat /proc/mounts"},
	{"ls /opt/persistent ", 30, "ls -alh /opt/persistent/*"},
	{"ls /tmp/media/persistent ", 30, "ls -alh /tmp/media/persistent/*"},
	{"/proc/*/fd* ", 30, "ls /proc/*/fd*"},
	{"cat router-analytics/version.txt ", 30, "cat /tmp/media/persistent/router-analytics/version.txt"},
	{"seal version -s ", 30, "/usr/bin/seal version -s"},
};

void write_report()
{
	bool first = true;
	for (const Section &s : kReport) {
		std::string header = std::string(26, '=') + s.title + std::string(static_cast<size_t>(s.equals), '=');
		doSystem("echo \"%s\" %s %s", header.c_str(), first ? ">" : ">>", kInfo);
		first = false;
		if (s.command) {
			doSystem("%s >> %s", s.command, kInfo);
			continue;
		}
		for (int param : {33, 34, 36, 37}) {
			const char *ifname = get_platform_param(param);
			run_whole(Command("wlanconfig ").quoted(ifname ? ifname : "").text(" list sta >> ").text(kInfo));
		}
	}
}

// Members of the archive; those of the firmware's log tool only when it is there.
struct Member {
	const char *name;
	bool log_tool;
};

std::string archive_members(bool log_tool, int art, int nvram, int board, const std::string &wan)
{
	const std::string mtd[] = {"mtd" + std::to_string(art), "mtd" + std::to_string(nvram),
				   "mtd" + std::to_string(board)};
	const Member members[] = {
		{"flog/*", false}, {"lcdmd_log", false}, {"nimbus_MAXmind", false},
		{"nimbus_syncTime", false}, {"nimbus_sync_once_file", false}, {"nimbus_wanip_file", false},
		{"speedtest_result.log", false}, {"/tmp/aws_json_dir/*.json", false}, {"heartbeat_log*", false},
		{"qndllog/*", true}, {"zelt_watchdog_log*", false}, {"httpd_log*", false},
		{"critical_attach_log*", false}, {"attach_util_log*", false}, {"soapc_log*", false},
		{"info.txt", false}, {"BR.pcap", false}, {"BR.pcap0", false}, {nullptr, false},
		{"oopsdump", false}, {"wireless-log1.txt", false}, {"wireless-log2.txt", false},
		{"dbghere_1.log", false}, {"dbghere_2.log", false}, {"basic_debug_log.txt", false},
		{"basic_debug_log_old.txt", false}, {"dmesg.log", false}, {"kmsg.log", false},
		{"kmsg_old.log", false}, {"interface_debug.txt", false}, {"dbg_log.1", false},
		{"dbg_log", false}, {"wget-log-fw", false}, {"device_detect.log", false},
		{"oc_350_stuck.log", false}, {"update_device_info.log", false}, {"", false},
		{"OTP.log.1", false}, {"OTP.log", false}, {"cloud_backend_log.log.1", false},
		{"cloud_backend_log.log", false}, {"auto_fw_upgrade_daily.1", false},
		{"auto_fw_upgrade_daily", false}, {"auto_fw_upgrade_force.1", false},
		{"auto_fw_upgrade_force", false}, {"devices", false}, {"knowndevices", false},
		{"d2d.zip", false}, {"circleV2.zip", false}, {"upagent.log", false}, {"dalh.log", false},
		{"bst.log", false}, {"fing_dil.log", false}, {"mape_rule", false}, {"mape_curl_log", false},
		{"mape.log.1", false}, {"mape.log", false}, {"log/radvd.log*", false}, {"ianaZelt", true},
		{"iapdZelt", true}, {"wdhcp6.log*", true}, {"radvd.conf", false}, {"dhcp6c.conf", false},
		{"dhcp6s.conf", false}, {"/tmp/mape_rule", false}, {"/tmp/ipv6_debug", false},
		{"/tmp/ipv6_callback", false}, {"/tmp/maclist", true}, {"log/dnsmasq.log*", false},
		{"/opt/cache/system/fdhcpd/dhcp.leases", false},
	};
	std::string out;
	for (const Member &m : members) {
		if (m.log_tool && !log_tool)
			continue;
		if (!m.name) {
			out += " " + mtd[0] + " " + mtd[1] + " " + mtd[2];
		} else if (!*m.name) {
			out += " " + shell_quote(wan + ".pcap");
		} else {
			out += " ";
			out += m.name;
		}
	}
	return out;
}

int save(const char *path)
{
	stop_loggers();
	doSystem("(echo 'dbg redirect -off'; sleep 2) | hyt");
	write_report();
	int art = shared_get_mtd_index("0:ART");
	int nvram = shared_get_mtd_index("nvram");
	int board = shared_get_mtd_index("board_data");
	for (int index : {art, nvram, board})
		doSystem("cat /dev/mtd%d > /tmp/mtd%d", index, index);
	doSystem("cat %s > /tmp/oopsdump", "/tmp/media/persistent/fcrash/reboot_by_crash_*");
	doSystem("cp %s/knowndevices /tmp", "/opt/cache/system/device-info-table");
	doSystem("zip /tmp/d2d.zip /tmp/dal/d2d/*");
	std::string wan = wan_ifname();
	bool log_tool = exists(kQndlSave);
	if (log_tool)
		doSystem("%s", kQndlSave);
	// The path is one quoted word; a line doSystem would cut is not run at all.
	Command archive = Command("cd /tmp; zip -r ")
				  .quoted(path)
				  .text(archive_members(log_tool, art, nvram, board, wan))
				  .text("; cd ~");
	int archived = run_whole(archive);
	doSystem("cd /tmp; rm -rf info.txt flog/* qndllog/* BR.pcap BR.pcap0 mtd%d mtd%d mtd%d oopsdump "
		 "wireless-log1.txt wireless-log2.txt dbghere_1.log dbghere_2.log circleV2.zip "
		 "basic_debug_log.txt basic_debug_log_old.txt dmesg.log kmsg.log kmsg_old.log "
		 "interface_debug.txt knowndevices d2d.zip; cd ~",
		 art, nvram, board);
	zeltNvramConfig_set("capture_in_process", "0");
	zeltNvramConfig_unset("capture_debug_log");
	int committed = zeltNvramConfig_save();
	return archived == -1 ? -1 : committed;
}

int reboot_reason(int reason)
{
	constexpr const char *kStore = "/tmp/media/persistent/router-analytics";
	time_t now = std::time(nullptr);
	struct tm tm {};
	char when[64] = "";
	if (my_localtime_r(&now, &tm))
		std::snprintf(when, sizeof when, "%d/%d/%d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
			      tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
	doSystem("echo \"%s, reason: %d\" > %s/latest_reboot_data.txt", when, reason, kStore);
	doSystem("echo \"%s, reason: %d\" >> %s/reboot_by_user.txt", when, reason, kStore);
	doSystem("cat %s/reboot_by_user.txt | tail -n 5 > %s/reboot_by_user_tmp.txt", kStore, kStore);
	doSystem("mv -f %s/reboot_by_user_tmp.txt %s/reboot_by_user.txt", kStore, kStore);
	return doSystem("echo 1 > %s/latest_reboot_normal.txt", kStore);
}

} // namespace

} // namespace zelt::cloud

extern "C" {

ZELT_API int debugLogCollectStart(void)
{
	return c_boundary(-1, [] { return zelt::cloud::start(); });
}

ZELT_API int debugLogCollectSave(const char *path)
{
	if (!path)
		return -1;
	return c_boundary(-1, [&] { return zelt::cloud::save(path); });
}

ZELT_API int RA_reboot_reason(int reason)
{
	return c_boundary(-1, [&] { return zelt::cloud::reboot_reason(reason); });
}

} // extern "C"
