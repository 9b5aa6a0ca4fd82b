// WAN-LAN, WAN-guest and LAN-guest address conflicts: which network must
// move, the relocation, the commit and the reboot once no upgrade runs.
#include "core/addr.hpp"
#include "core/c_boundary.hpp"
#include "core/fd.hpp"
#include "core/list.hpp"

#include "zelt/conflict.h"
#include "zelt/exec.h"
#include "zelt/firmware.h"
#include "zelt/lan.h"
#include "zelt/link.h"
#include "zelt_nvram.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace zelt::network {
namespace {

constexpr uint32_t kAllOnes = 0xffffffffu;
constexpr const char *kMovedLine = "Wan and lan ip are in the same domain,\nDisable lan switch for 3 secs and reboot.";
constexpr const char *kGuestMovedLine =
	"Wan and Guest lan ip are in the same domain,\nDisable lan switch for 3 secs and reboot.";
constexpr const char *kLanGuestMovedLine =
	"Lan and Guest lan ip are in the same domain,\nDisable lan switch for 3 secs and reboot.";

bool is(const char *key, const char *value) { return std::strcmp(zeltNvramConfig_get(key), value) == 0; }

// A setting's address text as the checks keep it: at most 31 characters.
std::string text_of(const char *key) { return std::string(std::string_view(zeltNvramConfig_get(key)).substr(0, 31)); }

// Host-order value; a text that does not parse is all ones.
uint32_t value_of(const std::string &text) { return ntohl(core::ipv4_or_all_ones(text.c_str())); }
uint32_t addr(const char *key) { return value_of(text_of(key)); }

bool agree(uint32_t a, uint32_t b, uint32_t mask) { return (a & mask) == (b & mask); }

// While the firmware's WAN detection runs, nothing may move.
bool detecting() { return is("lanip_changed", "doWanDetectNow"); }

void console(const char *text)
{
	if (FilePtr con = open_file("/dev/console", "a"))
		std::fputs(text, con.get());
}

void say(const char *line) { std::printf("%s\n", line); }

// The first three space-separated entries of a list of DNS servers.
std::vector<uint32_t> dns_servers(const char *key)
{
	std::vector<uint32_t> out;
	for (auto t : core::tokenize(zeltNvramConfig_get(key), " ")) {
		if (out.size() == 3)
			break;
		out.push_back(value_of(std::string(t)));
	}
	return out;
}

bool any_agrees(const std::vector<uint32_t> &servers, uint32_t ip, uint32_t mask)
{
	for (uint32_t s : servers)
		if (agree(s, ip, mask))
			return true;
	return false;
}

struct Net {
	std::string text; // the address text the relocation is handed
	uint32_t ip, mask;
};

struct Tunnel {
	const char *user_ip, *user_mask, *server;
};

const Tunnel *tunnel_keys()
{
	static const Tunnel pptp{"pptp_user_ip", "pptp_user_netmask", "pptp_serv_ip"};
	static const Tunnel pppoe{"pppoe_user_ip", "pppoe_localnetmask", nullptr};
	static const Tunnel l2tp{"l2tp_user_ip", "l2tp_user_netmask", "l2tp_serv_ip"};
	if (is("wan_proto", "pptp"))
		return &pptp;
	if (is("wan_proto", "pppoe"))
		return &pppoe;
	if (is("wan_proto", "l2tp"))
		return &l2tp;
	return nullptr;
}

uint32_t tunnel_mask(const char *key)
{
	std::string mask = text_of(key);
	// An unset mask reads as the text of an empty four-field form on some units.
	if (mask.empty() || mask == "...")
		mask = "255.0.0.0";
	return value_of(mask);
}

// The server address when its text parses, else 0.0.0.0.
uint32_t server_addr(const char *key)
{
	if (!key)
		return 0;
	in_addr a{};
	return inet_aton(text_of(key).c_str(), &a) ? ntohl(a.s_addr) : 0;
}

const char *gateway_key()
{
	if (is("wan_proto", "dhcp") || is("wan_proto", "static"))
		return "wan_gateway";
	if (is("wan_proto", "pptp"))
		return "pptp_gateway";
	if (is("wan_proto", "l2tp"))
		return "l2tp_gateway_ip";
	return nullptr;
}

// "do_erase_now" set: factory defaults are being loaded.
bool loading_defaults()
{
	const char *v = zeltNvramConfig_get("do_erase_now");
	if (!*v || std::strcmp(v, "0") == 0)
		return false;
	console("Doing load default, no need to check wan lan confict\n ");
	return true;
}

void wait_for_upgrade()
{
	while (check_upgrade_status())
		sleep(3);
}

void reboot_now() { doSystem("/sbin/reboot -f"); }

struct Flags {
	bool lan = false, guest = false, lan_guest = false;
};

// The comparisons; nullopt when "doWanDetectNow" stops the check.
std::optional<Flags> find_conflicts(bool skip_wan, bool guest_on, const Net &lan, const Net &guest)
{
	Flags f;
	const uint32_t wi = addr("wan_ipaddr"), wm = addr("wan_netmask");
	// Each newly found conflict is checked against the detection marker first.
	auto found = [&](bool &flag) {
		if (detecting())
			return false;
		flag = true;
		return true;
	};
	bool tunnel_stage = true;
	if (!skip_wan && (wi & wm)) {
		if (agree(lan.ip, wi, lan.mask & wm) && !found(f.lan))
			return std::nullopt;
		if (guest_on && agree(guest.ip, wi, guest.mask & wm) && !found(f.guest))
			return std::nullopt;
		tunnel_stage = !f.lan;
	}
	if (tunnel_stage) {
		if (const Tunnel *t = tunnel_keys()) {
			uint32_t u = addr(t->user_ip), um = tunnel_mask(t->user_mask);
			if ((u & um) && agree(lan.ip, u, lan.mask & um) && !found(f.lan))
				return std::nullopt;
			if (guest_on && agree(guest.ip, u, guest.mask & um) && !found(f.guest))
				return std::nullopt;
			uint32_t s = server_addr(is("wan_proto", "pppoe") ? nullptr : t->server);
			if (s && agree(lan.ip, s, lan.mask) && !found(f.lan))
				return std::nullopt;
			if (guest_on && agree(guest.ip, s, guest.mask) && !found(f.guest))
				return std::nullopt;
		}
	}
	if (!(f.lan && f.guest)) {
		const char *key = gateway_key();
		uint32_t w = key ? addr(key) : 0;
		if (agree(lan.ip, w, lan.mask) && !f.lan && !found(f.lan))
			return std::nullopt;
		if (guest_on && !f.guest && agree(guest.ip, w, guest.mask) && !found(f.guest))
			return std::nullopt;
	}
	if (guest_on)
		f.lan_guest = agree(lan.ip, guest.ip, lan.mask & guest.mask);
	auto servers = is("wan_dns_sel", "0") ? dns_servers("wan_dns") : std::vector<uint32_t>{};
	if (!f.lan) {
		if (detecting())
			return std::nullopt;
		if (any_agrees(servers, lan.ip, lan.mask)) {
			say("lan ip conflict with the dns server!");
			f.lan = true;
		}
	}
	if (guest_on && !f.guest) {
		if (detecting())
			return std::nullopt;
		if (any_agrees(servers, guest.ip, guest.mask)) {
			say("lan guest ip conflict with the dns server!");
			f.guest = true;
		}
	}
	return f;
}

Net net(const char *ip_key, const char *mask_key)
{
	Net n{text_of(ip_key), 0, 0};
	n.ip = value_of(n.text);
	n.mask = addr(mask_key);
	return n;
}

int check_router_mode(bool skip_wan, bool reboot)
{
	if (is("fw_upgrading", "1") || is("nat_mode", "0"))
		return 0;
	if (loading_defaults())
		return 0;
	const bool guest_on = is("guest_traffic_separation", "1");
	const Net lan = net("lan_ipaddr", "lan_netmask");
	const Net guest = net("lan_ipaddr2", "lan_netmask2");
	if ((lan.ip & lan.mask) == 0)
		return 0;
	auto f = find_conflicts(skip_wan, guest_on, lan, guest);
	if (!f || !(f->lan || f->guest || f->lan_guest))
		return 0;
	if (f->lan) {
		console("WAN-LAN conflict detected! \n");
		qzLanIpWorkaround(lan.text.c_str());
		zeltNvramConfig_set("lanip_changed", "1");
		zeltNvramConfig_save();
		say(kMovedLine);
	}
	if (f->guest) {
		console("WAN-GUEST conflict detected! \n");
		qzLanIpWorkaround2(guest.text.c_str());
		zeltNvramConfig_save();
		say(kGuestMovedLine);
	}
	if (f->lan_guest) {
		console("LAN-GUEST conflict detected! \n");
		qzLanIpWorkaround3(guest.text.c_str());
		zeltNvramConfig_save();
		say(kLanGuestMovedLine);
	}
	std::fflush(stdout);
	wait_for_upgrade();
	if (reboot)
		reboot_now();
	return 1;
}

int check_ap_mode(bool reboot)
{
	if (is("fw_upgrading", "1"))
		return 0;
	if (loading_defaults())
		return 0;
	const Net lan = net("lan_ipaddr", "lan_netmask");
	if ((lan.ip & lan.mask) == 0 || !is("guest_traffic_separation", "1"))
		return 0;
	const Net guest = net("lan_ipaddr2", "lan_netmask2");
	bool move = agree(lan.ip, guest.ip, lan.mask & guest.mask);
	if (!move && agree(guest.ip, addr("apmode_gateway"), guest.mask)) {
		if (detecting())
			return 0;
		move = true;
	}
	if (!move) {
		if (!any_agrees(dns_servers("apmode_dns1"), guest.ip, guest.mask))
			return 0;
		say("lan guest ip conflict with the dns server!");
	}
	qzLanIpWorkaround3_AP_mode(guest.text.c_str());
	zeltNvramConfig_set("lanip_changed", "1");
	zeltNvramConfig_save();
	say(kLanGuestMovedLine);
	std::fflush(stdout);
	// The reboot is asked for again every 3 seconds until the system goes down.
	for (;;) {
		if (check_upgrade_status()) {
			sleep(3);
			continue;
		}
		if (!reboot)
			return 0;
		reboot_now();
		sleep(3);
	}
}

void companion_move()
{
	std::string lan = text_of("lan_ipaddr");
	std::printf("lan_ip in vanto %s\n", lan.c_str());
	qzLanIpWorkaround(lan.c_str());
	zeltNvramConfig_set("lanip_changed", "1");
	zeltNvramConfig_save();
	say("Wan and lan ip are in the same domain, in vanto\nDisable lan switch for 3 secs and reboot.");
	std::fflush(stdout);
	// Clients on the LAN lose their link and ask for addresses in the new subnet.
	qzDisableLanEthernetPort();
}

} // namespace
} // namespace zelt::network

using namespace zelt;
using namespace zelt::network;

extern "C" {

ZELT_API int checkWanLanConflict(int skip_wan_address, int reboot)
{
	return c_boundary(0, [&] { return check_router_mode(skip_wan_address != 0, reboot != 0); });
}

ZELT_API int checkWanLanConflict_AP_mode(int unused, int reboot)
{
	(void)unused;
	return c_boundary(0, [&] { return check_ap_mode(reboot != 0); });
}

ZELT_API void vantoProcessWanLanConflict(void)
{
	c_boundary(0, [] {
		companion_move();
		return 0;
	});
	// The restart ends this process, the caller among the firmware's processes.
	for (;;) {
		sleep(3);
		if (!check_upgrade_status())
			doSystem("restart_all_processes");
	}
}

} // extern "C"
