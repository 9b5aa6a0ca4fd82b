// The upgrade marker and the orderly stop of services before flashing:
// services first, then daemons, then modules, then the heartbeat signal.
#include "firmware/firmware.hpp"

#include "core/c_boundary.hpp"
#include "core/command.hpp"
#include "zelt/exec.h"
#include "zelt/firmware.h"
#include "zelt/timezone.h"
#include "zelt_nvram.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace zelt::firmware {

namespace {

constexpr const char *kMarker = "/tmp/upgrade.tmp";

constexpr const char *kPrepareStop[] = {
	"minidlna.exe", "bftpd", "smbd", "nmbd", "ntfs-3g", "swresetd", "wlanconfigd",
	"dnsRedirectReplyd", "dnsmasq", "telnetenabled", "ddnsd", "email", "lld2d", "wsc",
	"wps_monitor", "wps_ap", "upnp", "timesync", "tfmeter", "audioplayer", "bcmmrenderer",
	"pot", "tcpdump", "qzFifo", "zelt_wd", "debug_logd", "dbg_log_collect", "check_ra",
	"check_fw", "check_lang", "thermal_checking.sh", "aws_json",
};

constexpr const char *kServiceStops[] = {
	"/usr/bin/monit unmonitor all > /dev/null 2> /dev/null; ",
	"/usr/bin/lxc-stop gardex-bd ",
	"/usr/bin/lxc-stop spc-circle ",
	"/etc/init.d/wifi_recovery stop",
};

// The two that each mode stops; the remaining one of the three serves on.
constexpr const char *kModeStops[3][2] = {
	{"miniupnpd", "check_fw"},
	{"httpd", "check_fw"},
	{"httpd", "miniupnpd"},
};

constexpr const char *kDaemonStops[] = {
	"swresetd", "wlanconfigd", "dnsRedirectReplyd", "dnsmasq", "udhcpd", "telnetenabled",
	"ddnsd", "email", "lld2d", "wsc", "wps_monitor", "wps_ap", "upnp", "timesync", "tfmeter",
	"dlnad", "mevent", "scheact", "lld_xbox", "acl_logd", "check_db", "acsd", "KC_BONJOUR",
	"KC_PRINT", "wpsd", "pot", "hubagent", "udhcpc", "syslogd", "debug_buttond", "hd-idle",
	"afpd", "dhd_monitor", "ftpc", "arp_check", "bftpd_dpstore", "dbus-daemon", "knotp2p",
	"avahi-daemon", "remote", "qvagentd", "openvpn", "iqos_cli", "nas_service",
	"cgi_processor", "KC_BONJOUR", "KC_PRINT", "dbg_log_collect", "ripngd", "zebra", "ripd",
	"fing_dil",
};

constexpr const char *kModules[] = {
	"lacp", "ohci_hcd", "ehci_hcd", "xhci_hcd", "igs", "emf", "ipv6_spi", "tc_cmd",
	"bw_forward", "IDP", "NetUSB", "GPL_NetUSB", "MultiSsidCntl", "ufsd", "br_dns_hijack",
	"opendns", "ubd", "AccessCntl",
};

int kill_quietly(const char *name)
{
	return run_whole(Command("killall -9 ").text(name).text(" > /dev/null 2>&1"));
}

// Kills a program whose name holds a setting, without a shell.
void kill_by_argv(const std::string &name)
{
	std::string prog = "killall", sig = "-9", n = name;
	char *argv[] = {prog.data(), sig.data(), n.data(), nullptr};
	_eval(argv, "/dev/null", 0, nullptr);
}

void remove_ppp_scripts()
{
	::unlink("/tmp/ppp/ip-up");
	::unlink("/tmp/ppp/ip-down");
}

int remove_modules(int mode)
{
	zeltNvramConfig_set("fw_upgrading", "1");
	for (const char *line : kServiceStops)
		run_whole(Command(line));
	if (mode >= 0 && mode <= 2)
		for (const char *name : kModeStops[mode])
			kill_quietly(name);
	for (const char *name : kDaemonStops)
		kill_quietly(name);
	run_whole(Command("/etc/init.d/ezmesh stop"));
	std::string model = zeltNvramConfig_get("wps_modelname");
	kill_by_argv("KC_BONJOUR_" + model);
	kill_by_argv("KC_PRINT_" + model);
	for (const char *module : kModules)
		run_whole(Command("rmmod ").text(module).text(" > /dev/null 2>&1"));
	remove_ppp_scripts();
	run_whole(Command("killall -SIGUSR1 heartbeat"));
	::sleep(2);
	int status = 0;
	for (const char *dump : {"version", "ps -ww", "lsmod", "free"})
		status = run_whole(Command(dump).text(" > /dev/console"));
	return status;
}

} // namespace

} // namespace zelt::firmware

using namespace zelt;
using namespace zelt::firmware;

extern "C" {

ZELT_API void create_upgrade_file(void)
{
	int fd = ::open(kMarker, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
	if (fd < 0) {
		std::printf("unable to create tmp file: %s\n", std::strerror(errno));
		return;
	}
	::close(fd);
}

ZELT_API void remove_upgrade_file(void)
{
	doSystem("rm %s", kMarker);
}

ZELT_API int check_upgrade_status(void)
{
	struct stat st;
	return ::stat(kMarker, &st) == 0 ? 1 : 0;
}

ZELT_API int prepare_write_firmware(void)
{
	create_upgrade_file();
	c_boundary(0, [] {
		for (const char *name : kPrepareStop)
			kill_quietly(name);
		return 0;
	});
	remove_ppp_scripts();
	doSystem("killall -SIGUSR1 heartbeat");
	::sleep(1);
	return 0;
}

ZELT_API int remove_running_modules(int mode)
{
	return c_boundary(-1, [&] { return remove_modules(mode); });
}

ZELT_API void set_firmwareLastUpdatTime(void)
{
	time_t now = std::time(nullptr);
	struct tm tm {};
	if (!my_localtime_r(&now, &tm))
		return;
	char stamp[64];
	if (std::strftime(stamp, sizeof stamp, "%Y_%m.%d_%H:%M:%S", &tm) == 0)
		stamp[0] = '\0';
	if (tm.tm_year + 1900 > 2005) {
		zeltNvramConfig_set("firmwareLastUpdat", stamp);
		zeltNvramConfig_set("aws_fw_last_upgrade_time", stamp);
		zeltNvramConfig_save();
	} else {
		zeltNvramConfig_set("firmwareLastUpdat", "");
	}
}

} // extern "C"
