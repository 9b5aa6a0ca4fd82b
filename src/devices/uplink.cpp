// The ARP table's entries, the upstream gateway's MAC and whether a device
// sits behind the same switch port as that gateway.
#include "core/bounded_copy.hpp"
#include "core/c_boundary.hpp"
#include "core/diag.hpp"
#include "core/read_file.hpp"
#include "core/run.hpp"
#include "devices/dev_util.hpp"
#include "zelt/devices.h"
#include "zelt/platform.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

namespace zelt::devices {
namespace {

constexpr const char *kArp = "/proc/net/arp";

// The MAC text of the ARP entry for exactly this address; nullopt when
// absent or all zero.
std::optional<std::string> arp_mac(std::string_view ip)
{
	auto table = read_file(kArp, 1 << 20);
	if (!table) {
		std::perror(kArp);
		return std::nullopt;
	}
	auto lines = split_lines(*table);
	for (size_t i = 1; i < lines.size(); i++) {
		std::string l(lines[i]);
		char addr[32], hw[8], flags[8], mac[32];
		if (std::sscanf(l.c_str(), "%31s %7s %7s %31s", addr, hw, flags, mac) != 4)
			continue;
		if (ip != addr)
			continue;
		if (!std::strcmp(mac, "00:00:00:00:00:00"))
			return std::nullopt;
		return std::string(mac);
	}
	return std::nullopt;
}

bool sys_dbgp() { return nvram("SYS_DBGP") == "1"; }

// Port numbers of a comma-separated list that lie in 1..wan_port.
std::vector<std::string_view> valid_ports(std::string_view list, int wan_port)
{
	std::vector<std::string_view> out;
	while (!list.empty()) {
		size_t n = list.find(',');
		std::string_view p = list.substr(0, n);
		list.remove_prefix(n == std::string_view::npos ? list.size() : n + 1);
		if (p.empty() || p.size() > 9)
			continue;
		bool digits = true;
		for (char c : p)
			digits = digits && std::isdigit(static_cast<unsigned char>(c));
		int v = digits ? std::atoi(std::string(p).c_str()) : 0;
		if (v >= 1 && v <= wan_port)
			out.push_back(p);
	}
	return out;
}

} // namespace
} // namespace zelt::devices

using namespace zelt;
using namespace zelt::devices;

extern "C" {

ZELT_API int arp_table_lookup(const char *ip, char *out)
{
	if (!ip || !*ip || !out)
		return -1;
	return c_boundary(-1, [&] {
		auto mac = arp_mac(ip);
		if (!mac)
			return -1;
		bounded_copy(out, 18, *mac);
		return 0;
	});
}

ZELT_API char *getUplinkGatewayMac(char *out, int size)
{
	if (!out || size <= 0)
		return nullptr;
	return c_boundary(static_cast<char *>(nullptr), [&]() -> char * {
		std::string ip = nvram(nvram("enable_ap_mode") == "1" ? "apmode_gateway" : "dhcp_serv_ip");
		if (ip.size() > 31)
			ip.resize(31);
		if (!ip.empty() && !std::isdigit(static_cast<unsigned char>(ip.back())))
			ip.pop_back();
		auto mac = arp_mac(ip);
		if (sys_dbgp())
			console_printf("[SYS_DBGP]%s(%d):uplinkGatewayIp = %s, mac = %s\n", "getUplinkGatewayMac", __LINE__,
				       ip.c_str(), mac ? mac->c_str() : "");
		if (!mac)
			return nullptr;
		bounded_copy(out, static_cast<size_t>(size), *mac);
		if (sys_dbgp())
			console_printf("[SYS_DBGP]%s(%d):uplinkGatewayMac = %s\n", "getUplinkGatewayMac", __LINE__, out);
		return out;
	});
}

ZELT_API int has_ethernet(void)
{
	struct stat st;
	return stat("/sys/class/net/eth0", &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
}

ZELT_API int hitport(const char *base_ports, const char *device_ports)
{
	if (!base_ports || !device_ports)
		return 0;
	return c_boundary(0, [&] {
		int wan = get_platform_port_index(9);
		auto base = valid_ports(base_ports, wan);
		for (auto d : valid_ports(device_ports, wan))
			for (auto b : base)
				if (d == b)
					return 1;
		return 0;
	});
}

ZELT_API int device_is_connected_to_uplink(const char *gateway_mac, const char *device_mac)
{
	if (!gateway_mac || !device_mac || !has_ethernet())
		return 0;
	return c_boundary(0, [&] {
		auto out = run_capture("ssdk_sh fdb entry show", 1 << 20);
		if (!out) {
			std::printf("%s(%d) Failed to run command\n", "device_is_connected_to_uplink", __LINE__);
			return 0;
		}
		std::string gw_ports, dev_ports;
		bool gw = false, dev = false;
		for (auto line : split_lines(out->text)) {
			if (gw && dev)
				break;
			std::string l(line);
			if (!strcasestr(l.c_str(), "addr"))
				continue;
			char p[6][3], stat[4], port[32];
			int fid;
			if (std::sscanf(l.c_str(),
					"[addr]:%2s-%2s-%2s-%2s-%2s-%2s [fid]:%d [static]:%3s [dest_port]:%31s",
					p[0], p[1], p[2], p[3], p[4], p[5], &fid, stat, port) != 9)
				continue;
			std::string mac = std::string(p[0]) + ":" + p[1] + ":" + p[2] + ":" + p[3] + ":" +
					  p[4] + ":" + p[5];
			if (!dev && !strcasecmp(mac.c_str(), device_mac)) {
				dev = true;
				dev_ports = port;
			}
			if (!gw && !strcasecmp(mac.c_str(), gateway_mac)) {
				gw = true;
				gw_ports = port;
			}
		}
		if (sys_dbgp())
			console_printf("[SYS_DBGP]%s(%d):gateway %s port %s, device %s port %s\n", "device_is_connected_to_uplink",
				       __LINE__, gateway_mac, gw_ports.c_str(), device_mac, dev_ports.c_str());
		return gw && dev && hitport(gw_ports.c_str(), dev_ports.c_str()) != 0 ? 1 : 0;
	});
}

} // extern "C"
