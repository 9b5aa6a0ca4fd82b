// The WAN and LAN link status files under /tmp and their readers.
#include "network/link_text.hpp"

#include "core/bounded_copy.hpp"
#include "core/c_boundary.hpp"
#include "core/read_file.hpp"
#include "core/run.hpp"

#include "zelt/exec.h"
#include "zelt/link.h"
#include "zelt/platform.h"
#include "zelt_nvram.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace zelt::network {
namespace {

constexpr const char *kWanStatus = "/tmp/wan_status";
constexpr const char *kNetStatus = "/tmp/net_status";
constexpr const char *kLanPortLine = "swconfig dev switch0 port 4 show|grep port:4";

bool is(const char *key, const char *value) { return std::strcmp(zeltNvramConfig_get(key), value) == 0; }
bool has(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

// The leading decimal number of a text (atoi's reading), clamped to int.
int leading_int(const std::string &text)
{
	long v = std::strtol(text.c_str(), nullptr, 10);
	return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

int wan_switch_port()
{
	if (is("is_cable", "1") && is("is_cable_wan_mode", "1"))
		return 6;
	return get_platform_port_index(9);
}

// The link text of a switch command's first line; nullopt (reported) when
// the command cannot be started.
std::optional<std::string> read_link(const std::string &line)
{
	auto first = first_output_line(line, 128);
	if (!first) {
		std::perror("error read");
		return std::nullopt;
	}
	return link_text(*first);
}

void write_net_status(const std::string &lan, const std::string &wan)
{
	std::string text = "LAN " + lan + "\nWAN " + wan + "\n";
	write_file_atomic(kNetStatus, std::string_view(text).substr(0, 127));
}

// A base unit that is its own satellite's gateway keeps "wan_ipaddr" in step
// with its link: the address it was given while up, 0.0.0.0 in a test run.
void follow_link_on_base(bool up)
{
	if (!is("son_as_base", "1"))
		return;
	if (up) {
		if (is("wan_proto", "dhcp"))
			zeltNvramConfig_set("wan_ipaddr", zeltNvramConfig_get("dhcp_offer_ip"));
		else if (is("wan_proto", "static"))
			zeltNvramConfig_set("wan_ipaddr", zeltNvramConfig_get("wan_ipaddr_static"));
	} else if (access("/tmp/performance_run", F_OK) == 0 && is("internet_is_connected", "0") &&
		   !is("iptv_enabled", "1")) {
		zeltNvramConfig_set("wan_ipaddr", "0.0.0.0");
	}
}

void refresh_status_files()
{
	auto wan = read_link(switch_show_grep(wan_switch_port()));
	if (!wan)
		return;
	follow_link_on_base(*wan != kLinkDown);
	write_file_atomic(kWanStatus, *wan + "\n");
	if (auto lan = read_link(kLanPortLine))
		write_net_status(*lan, *wan);
}

} // namespace
} // namespace zelt::network

using namespace zelt;
using namespace zelt::network;

extern "C" {

ZELT_API int get_eth_link_status(int which, char *buf)
{
	if (!buf)
		return 1;
	return c_boundary(1, [&] {
		auto wan = read_link(switch_show_grep(wan_switch_port()));
		auto lan = read_link(switch_show_grep(4));
		if (wan && lan)
			write_net_status(*lan, *wan);
		auto text = read_file(kNetStatus, 2 * 32);
		if (!text)
			return 1;
		auto lines = fgets_lines(*text, 32);
		size_t index = which == 0 ? 0 : which == 1 ? 1 : lines.size();
		const char *word = which == 0 ? "LAN" : "WAN";
		if (index < lines.size() && has(lines[index], word) && lines[index].size() >= 4)
			bounded_copy(buf, 32, lines[index].substr(4));
		return 0;
	});
}

ZELT_API int get_lan_link_status(void)
{
	return c_boundary(0, [] {
		refresh_status_files();
		auto state = read_file("/sys/class/net/br-lan/operstate", 99);
		return state && has(*state, "up") ? 1 : 0;
	});
}

ZELT_API int get_wan_link_status(void)
{
	return c_boundary(0, [] {
		refresh_status_files();
		auto line = first_file_line(kWanStatus, 128);
		return line && !has(*line, kLinkDown) ? 1 : 0;
	});
}

ZELT_API int get_wan_port_link_status(void) { return get_wan_link_status(); }

ZELT_API int get_wan_link_speed(int *full_duplex)
{
	if (!full_duplex)
		return 0;
	return c_boundary(0, [&] {
		auto line = first_file_line(kWanStatus, 128);
		if (!line)
			return 0;
		*full_duplex = has(*line, "Full") ? 1 : 0;
		size_t m = line->find('M');
		if (m == std::string::npos)
			return 0;
		return leading_int(line->substr(0, m));
	});
}

ZELT_API int get_lan_port_speed_status(void)
{
	return c_boundary(0, [] {
		auto text = read_file("/proc/lan_speed", 64);
		return text ? leading_int(*text) : 0;
	});
}

} // extern "C"
