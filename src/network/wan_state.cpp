// WAN helpers: unit numbers of WAN interfaces, the MTU of a new protocol,
// signals to the DHCP client, waits for PPP links to go away.
#include "core/fd.hpp"
#include "core/read_file.hpp"

#include "zelt/netif.h"
#include "zelt_nvram.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

// A whole decimal number without sign; -1 when the text is none.
long whole_number(std::string_view s, long limit)
{
	if (s.empty() || s.size() > 9)
		return -1;
	long v = 0;
	for (char c : s) {
		if (c < '0' || c > '9')
			return -1;
		v = v * 10 + (c - '0');
	}
	return v <= limit ? v : -1;
}

int default_mtu(const char *proto, bool jp_pppoe)
{
	if (!std::strcmp(proto, "pppoe"))
		return jp_pppoe ? 1454 : 1492;
	if (!std::strcmp(proto, "pptp"))
		return 1436;
	if (!std::strcmp(proto, "l2tp"))
		return 1428;
	return 1500;
}

// Signals the DHCP client of the WAN. Only a pid file holding a process
// number above 1 is used: 0, -1 or 1 would reach a process group, every
// process or init.
int signal_udhcpc(int sig)
{
	auto line = zelt::read_first_line("/var/run/udhcpc0.pid", 64);
	if (!line)
		return -1;
	std::string_view s(*line);
	while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\t'))
		s.remove_suffix(1);
	long pid = whole_number(s, 0x3fffffff);
	if (pid <= 1)
		return -1;
	return kill(static_cast<pid_t>(pid), sig);
}

// Lines of /proc/net/dev that name the link; -1 when it cannot be read.
int lines_naming(const char *link)
{
	zelt::FilePtr f = zelt::open_file("/proc/net/dev", "r");
	if (!f) {
		std::perror("/proc/net/dev");
		return -1;
	}
	int n = 0;
	char line[512];
	while (std::fgets(line, sizeof line, f.get()))
		if (std::strstr(line, link))
			n++;
	return n;
}

} // namespace

extern "C" {

ZELT_API int GetUnitFromIfname(const char *name)
{
	std::fprintf(stderr, "%s(%d) ifname=%s\n", __func__, __LINE__, name ? name : "");
	if (!name || !*name)
		return -1;
	if (!std::strncmp(name, "ppp", 3) || !std::strncmp(name, "atm", 3)) {
		if (!std::isdigit(static_cast<unsigned char>(name[3])))
			return -1;
		return std::atoi(name + 3);
	}
	for (int n = 0; n < 8; n++) {
		std::string key = "wan" + std::to_string(n) + "_ifname";
		if (zeltNvramConfig_match(key.c_str(), name))
			return n;
	}
	std::printf("[dbg] %s: unknow ifname=%s\n", __func__, name);
	return -1;
}

ZELT_API int setNewProtoMTU(const char *old_proto, const char *new_proto)
{
	if (!new_proto)
		return -1;
	std::string old = old_proto ? old_proto : zeltNvramConfig_get("wan_proto");
	int d_old = default_mtu(old.c_str(), zeltNvramConfig_match("sku_name", "JP"));
	int d_new = default_mtu(new_proto, false);
	// An unset or unreadable MTU is the old protocol's default.
	long m = whole_number(zeltNvramConfig_get("wan_mtu"), 65535);
	if (m <= 0)
		m = d_old;
	long mtu = m == d_old ? d_new : std::min<long>(m, d_new);
	zeltNvramConfig_set("wan_mtu", std::to_string(mtu).c_str());
	return 0;
}

ZELT_API int dhcp_lease_renew(void) { return signal_udhcpc(SIGUSR1); }

ZELT_API int dhcp_lease_release(void)
{
	zeltNvramConfig_set("dhcp_offer_ip", "0.0.0.0");
	return signal_udhcpc(SIGUSR2);
}

ZELT_API int wait_for_ppp1_to_terminate(void)
{
	for (int pass = 0; pass < 6; pass++) {
		int n = lines_naming("ppp1");
		if (n <= 0)
			return n < 0 ? -1 : 0;
		sleep(1);
	}
	return 0;
}

ZELT_API int wait_for_ppp_to_terminate(void)
{
	for (int pass = 0; pass < 5; pass++) {
		int n = lines_naming("ppp0");
		if (n <= 0)
			return n < 0 ? -1 : 0;
		// One second for every line that still names the link.
		for (int i = 0; i < n; i++)
			sleep(1);
	}
	return 0;
}

} // extern "C"
