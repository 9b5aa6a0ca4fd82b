// The trusted host and the DMZ host after a LAN change, and the default LAN
// addresses of the unit's address plan.
#include "core/addr.hpp"
#include "core/c_boundary.hpp"
#include "network/fw_fields.hpp"

#include "zelt/lan.h"
#include "zelt/platform.h"
#include "zelt_nvram.h"

#include <arpa/inet.h>
#include <initializer_list>
#include <string>

namespace zelt::network {
namespace {

void move_key(const char *key, std::initializer_list<const char *> targets, const char *lan_ip, int mode,
	      uint32_t old_mask)
{
	if (!lan_ip)
		return;
	uint32_t lan = core::ipv4_or_all_ones(lan_ip);
	if (lan == 0xffffffffu)
		return;
	uint32_t v;
	if (mode == 1) {
		v = lan & htonl(0xffffff00u);
	} else if (mode == 2) {
		// An unset or broken value names no host: moving it would make
		// it the new subnet's broadcast address.
		const char *text = zeltNvramConfig_get(key);
		uint32_t old = core::ipv4_or_all_ones(text);
		if (!*text || old == 0xffffffffu)
			return;
		v = move_host_all(old, lan, old_mask);
	} else {
		return;
	}
	std::string out = dotted(v);
	for (const char *t : targets)
		zeltNvramConfig_set(t, out.c_str());
}

} // namespace
} // namespace zelt::network

using namespace zelt::network;

extern "C" {

ZELT_API void lanCgiChangeTrustedIp(const char *lan_ip, const char *, int mode, unsigned int old_mask)
{
	c_boundary(0, [&] {
		move_key("bs_trustedip", {"bs_trustedip", "bs_trustedip_temp"}, lan_ip, mode, old_mask);
		return 0;
	});
}

ZELT_API void lanCgiChangeDMZIp(const char *lan_ip, const char *, int mode, unsigned int old_mask)
{
	c_boundary(0, [&] {
		move_key("dmz_ipaddr", {"dmz_ipaddr"}, lan_ip, mode, old_mask);
		return 0;
	});
}

ZELT_API void setDefaultLANIPNvram(void)
{
	static constexpr struct {
		const char *key, *old_plan, *new_plan;
	} kDefaults[] = {
		{"lan_ipaddr", "192.168.1.1", "10.168.168.1"},
		{"lan_ipaddr2", "192.168.2.1", "10.177.177.1"},
		{"lan_gateway", "192.168.1.1", "10.168.168.1"},
		{"dhcp_start", "192.168.1.2", "10.168.168.2"},
		{"dhcp_end", "192.168.1.254", "10.168.168.254"},
		{"lan1_ipaddr", "192.168.2.1", "10.177.177.1"},
		{"lan1_gateway", "192.168.2.1", "10.177.177.1"},
		{"bs_trustedip", "192.168.1.0", "10.168.168.0"},
		{"bs_trustedip_temp", "192.168.1.0", "10.168.168.0"},
		{"dmz_ipaddr", "192.168.1.0", "10.168.168.0"},
		{"tftp_serv_ipaddr", "192.168.1.2", "10.168.168.2"},
	};
	bool new_plan = isNewDefaultIP();
	for (const auto &d : kDefaults)
		zeltNvramConfig_set(d.key, new_plan ? d.new_plan : d.old_plan);
}

} // extern "C"
