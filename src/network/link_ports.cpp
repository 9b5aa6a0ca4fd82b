// LAN port readers over the switch tool: one port at a time, or one listing.
#include "network/link_text.hpp"

#include "core/c_boundary.hpp"
#include "core/command.hpp"
#include "core/read_file.hpp"

#include "zelt/exec.h"
#include "zelt/link.h"
#include "zelt/platform.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace zelt::network {
namespace {

constexpr const char *kLanListing = "/tmp/lan_status";

bool has(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

int port_mask(std::string_view listing)
{
	// Label ports 4 and 5 do not exist on units whose WAN port doubles as a LAN port.
	int last = isSharedPortWANLAN() ? 3 : 5;
	int mask = 0;
	for (int n = 1; n <= last; n++) {
		std::string word = "port:" + std::to_string(label_port_to_switch_port(n)) + " link:up";
		if (has(listing, word))
			mask |= 1 << n;
	}
	return mask;
}

} // namespace
} // namespace zelt::network

using namespace zelt;
using namespace zelt::network;

extern "C" {

ZELT_API int label_port_to_switch_port(int label_port)
{
	int index = label_port >= 1 && label_port <= 5 ? 9 + label_port : 9;
	return get_platform_port_index(index);
}

ZELT_API int get_lan_status(int kind, int label_port)
{
	return c_boundary(0, [&] {
		int port = label_port_to_switch_port(label_port);
		Command cmd(isSharedPortWANLAN() ? "swconfig dev switch1 port " : "swconfig dev switch0 port ");
		cmd.number(port).text(" show|grep port:").number(port);
		auto line = first_output_line(cmd.str(), 128);
		if (!line) {
			std::perror("error read");
			return 0;
		}
		return port_value(kind, *line);
	});
}

ZELT_API int get_lan_port_link_status(void)
{
	int mask = 0;
	for (int n = 1; n <= 5; n++)
		if (get_lan_status(0, n))
			mask |= 1 << n;
	return mask;
}

ZELT_API int get_lan_port_link_status_2(void)
{
	return c_boundary(0, [] {
		const char *line = isSharedPortWANLAN() ? "swconfig dev switch1 show |grep link > /tmp/lan_status"
							: "swconfig dev switch0 show |grep link > /tmp/lan_status";
		for (int attempt = 0; attempt < 3; attempt++) {
			if (attempt)
				sleep(1);
			doSystem("%s", line);
			auto text = read_file(kLanListing, 511);
			if (text && !text->empty())
				return port_mask(*text);
		}
		return 0;
	});
}

} // extern "C"
