// Start-up sequences of the kernel filters, the blank state of first setup
// and the PPPoE IGMP module.
#include "access/filter_dev.hpp"

#include "access/acl.hpp"
#include "core/bounded_copy.hpp"
#include "core/c_boundary.hpp"
#include "core/child.hpp"
#include "core/command.hpp"
#include "core/fd.hpp"
#include "zelt/access.h"
#include "zelt/exec.h"
#include "zelt/platform.h"
#include "zelt_nvram.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace zelt::access {

namespace {

constexpr size_t kBackhaulMax = 272; // 271 characters and the terminator
constexpr int kWanIfnameParam = 19;
constexpr const char *kModuleDir = "/lib/modules/5.4.213";
constexpr const char *kMacList = "/tmp/maclist";

// Domains the redirection never takes over: connectivity probes, consoles
// and app stores, the vendor's own hosts, app analytics.
constexpr const char *kNotHijackFirst =
	"connectivitycheck.gstatic.com;clients3.google.com;www.msftconnecttest.com;"
	"www.msftncsi.com;captive.apple.com;www.apple.com;gsp1.apple.com;"
	"detectportal.firefox.com;nmcheck.gnome.org;network-test.debian.org;"
	"conncheck.opensuse.org;play.googleapis.com;android.clients.google.com;"
	"itunes.apple.com;apps.apple.com;mzstatic.com;ctldl.windowsupdate.com;"
	"conn-test.playstation.net;ctest.cdn.nintendo.net;xboxlive.com;"
	"kivo.com;www.kivo.com;app.kivo.com;cloud.kivo.com;fw.kivo.com;"
	"time.kivo.com;devices.kivo.com;support.kivo.com;"
	"app-measurement.com;firebaseinstallations.googleapis.com;"
	"crashlytics.com;settings.crashlytics.com;api.mixpanel.com;api2.amplitude.com";
// More probes, DNS-over-HTTPS endpoints, content delivery.
constexpr const char *kNotHijackSecond =
	"connectivity-check.ubuntu.com;detectportal.brave-http-only.com;"
	"www.google.com;dns.google;cloudflare-dns.com;mozilla.cloudflare-dns.com;"
	"dns.quad9.net;doh.opendns.com;one.one.one.one;cdn.jsdelivr.net;"
	"ajax.googleapis.com;fonts.gstatic.com;akamaihd.net;cloudfront.net";

std::string backhaul_names()
{
	char buf[kBackhaulMax];
	bounded_copy(buf, sizeof buf, zeltNvramConfig_get("backhaul_ifnames"));
	return buf;
}

// A name that can stand in a /proc/sys path: at most 15 characters, no
// "/" or blank, not "." or "..".
bool valid_ifname(std::string_view name)
{
	if (name.empty() || name.size() > 15 || name == "." || name == "..")
		return false;
	for (char c : name)
		if (c == '/' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f')
			return false;
	return true;
}

void set_rp_filter(int value, const std::string &ifname, const char *op)
{
	if (!valid_ifname(ifname)) {
		std::printf("%s: interface name '%s' is not valid, rp_filter left alone\n", op, ifname.c_str());
		return;
	}
	run_whole(Command("echo ").number(value).text(" > /proc/sys/net/ipv4/conf/").quoted(ifname).text("/rp_filter"));
}

// A tool run by name along the caller's PATH, without a shell.
ChildSpec tool_child(std::vector<std::string> argv)
{
	ChildSpec child_opts;
	child_opts.argv = std::move(argv);
	const char *path = std::getenv("PATH");
	child_opts.search_path = path && *path ? path : kSystemPath;
	return child_opts;
}

int run_tool(std::vector<std::string> argv)
{
	Child child = Child::spawn(tool_child(std::move(argv)));
	return child.ok() ? child.wait() : -1;
}

// Starts a tool by name along the caller's PATH, detached, its output to
// the console; does not wait for it.
void start_tool(std::vector<std::string> argv)
{
	UniqueFd console(::open("/dev/console", O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC));
	ChildSpec child_opts = tool_child(std::move(argv));
	child_opts.detach = true;
	child_opts.new_session = true;
	child_opts.stdout_fd = child_opts.stderr_fd = console.get();
	Child child = Child::spawn(child_opts);
	if (child.ok())
		child.wait();
}

std::string wan_ifname()
{
	const char *wan = get_platform_param(kWanIfnameParam);
	return wan ? wan : "";
}

} // namespace

} // namespace zelt::access

using namespace zelt::access;

extern "C" {

ZELT_API int shared_set_dns_not_hijack_domain_name(void)
{
	if (set_ptr(kHijackDev, request(0x83, 0x0c), kNotHijackFirst) != 0)
		return -1;
	return set_ptr(kHijackDev, request(0x83, 0x0d), kNotHijackSecond);
}

ZELT_API int shared_set_balnk_state_ACS_enable(int state, int flag)
{
	if (state == 0 && flag != 1) {
		zelt::run_whole(zelt::Command("dal_service dil_set_DILTableupgradestatus"));
		zelt::run_whole(zelt::Command("fw_setenv blank_state 0"));
		start_tool({"dal_service", "dil_removeOfflineDevice"});
		zeltNvramConfig_set("kivo_wiz_stage", "0");
	}
	return set_int(kHijackDev, request(0x83, 0x12), state);
}

ZELT_API int shared_set_blank_state_acl_rule(void)
{
	return c_boundary(0, [] {
		static ac_mac_entry table[C_MAX_NUM_AC_RULES];
		std::memset(table, 0, sizeof table);
		zelt::FilePtr f = zelt::open_file(kMacList, "r");
		if (!f)
			return 0;
		int lines = 0, filled = 0;
		char buf[256];
		while (filled < C_MAX_NUM_AC_RULES && std::fgets(buf, sizeof buf, f.get())) {
			size_t len = std::strlen(buf);
			bool whole = len > 0 && buf[len - 1] == '\n';
			// The rest of an over-long line is not another line.
			if (!whole)
				for (int c; (c = std::fgetc(f.get())) != EOF && c != '\n';) {
				}
			buf[std::strcspn(buf, "\r\n")] = '\0';
			lines++;
			unsigned m[6];
			if (std::sscanf(buf, "%02X:%02X:%02X:%02X:%02X:%02X", &m[0], &m[1], &m[2], &m[3], &m[4],
					&m[5]) != 6)
				continue;
			for (int i = 0; i < 6; i++)
				table[filled].mac[i] = static_cast<unsigned char>(m[i]);
			filled++;
		}
		if (lines > 0)
			set_ptr(kHijackDev, request(0x83, 0x13), table);
		return 0;
	});
}

ZELT_API int deviceAccessControlInit(void)
{
	return c_boundary(0, [] {
		int mode = std::atoi(zeltNvramConfig_get("access_control_mode"));
		int policy = std::atoi(zeltNvramConfig_get("access_all_new_devices"));
		char names[kBackhaulMax];
		zelt::bounded_copy(names, sizeof names, backhaul_names());
		bool router = !zeltNvramConfig_match("enable_ap_mode", "1") &&
			      zeltNvramConfig_match("act_as_base", "1");
		set_int(kHijackDev, request(0x83, 0x08), router ? mode : 0);
		set_ptr(kHijackDev, request(0x83, 0x0b), names);
		set_int(kHijackDev, request(0x83, 0x08), mode);
		set_int(kHijackDev, request(0x83, 0x09), policy);
		load_ac_mac_list();
		set_ptr(kHijackDev, request(0x83, 0x0a), ac_mac_list);
		return 0;
	});
}

ZELT_API int attachDeviceInit(int is_base)
{
	return c_boundary(0, [&] {
		char names[kBackhaulMax];
		zelt::bounded_copy(names, sizeof names, backhaul_names());
		shared_set_base_mode_enable(is_base ? 1 : 0);
		shared_set_att_dev_enable(1);
		if (is_base)
			shared_set_attadev_base_backhaul_interface(names);
		else
			shared_set_attadev_satellite_backhaul_interface(names);
		return 0;
	});
}

ZELT_API int pkt1905_filter_init(void)
{
	return c_boundary(0, [] {
		shared_set_pkt1905_filter_enable(1);
		std::string wan = wan_ifname();
		shared_set_wan_port(wan.data());
		return 0;
	});
}

ZELT_API int bt_igmp_init(void)
{
	return c_boundary(0, [] {
		struct stat st;
		if (::lstat(kIgmpDev, &st) != 0) {
			if (::mknod(kIgmpDev, S_IFCHR | 0700, makedev(135, 0)) == 0)
				::chmod(kIgmpDev, 0700);
			else
				std::perror("bt_igmp_init: mknod " "/dev/bt_igmp_cli");
		}
		::sleep(1);
		std::string wan = wan_ifname();
		std::string ppp = zeltNvramConfig_get("pppoe_ifname");
		run_tool({"insmod", std::string(kModuleDir) + "/zelt/bt_pppoe_igmp.ko", "bt_wan_ifname=" + wan,
			  "bt_ppp_ifname=" + ppp});
		::sleep(1);
		set_wan_port_ifname_for_bt_igmp(wan.data());
		set_rp_filter(0, wan, "bt_igmp_init");
		set_rp_filter(0, ppp, "bt_igmp_init");
		return 0;
	});
}

ZELT_API int bt_igmp_disable(void)
{
	return c_boundary(0, [] {
		run_tool({"rmmod", "bt_pppoe_igmp.ko"});
		std::string ppp = zeltNvramConfig_get("pppoe_ifname");
		set_rp_filter(1, wan_ifname(), "bt_igmp_disable");
		set_rp_filter(1, ppp, "bt_igmp_disable");
		return 0;
	});
}

} // extern "C"
