// Switch port control: speed limits, LAN port power, receive offload.
#include "core/c_boundary.hpp"
#include "core/command.hpp"
#include "core/list.hpp"

#include "zelt/exec.h"
#include "zelt/link.h"
#include "zelt/platform.h"
#include "zelt_nvram.h"

#include <cstring>
#include <string>
#include <unistd.h>

namespace zelt::network {
namespace {

bool is(const char *key, const char *value) { return std::strcmp(zeltNvramConfig_get(key), value) == 0; }

bool known_speed(int mbps) { return mbps == 1000 || mbps == 2500 || mbps == 5000 || mbps == 10000; }

void run(const std::string &line) { doSystem("%s", line.c_str()); }

void advertise_gigabit(const char *ifname)
{
	// 0x2F: 10 and 100 Mbit/s at both duplexes, 1000 Mbit/s full.
	run(std::string("ethtool -s ") + ifname + " autoneg on advertise 0x2F");
}

void ssdk_speed(int port, int mbps)
{
	run(Command("ssdk_sh port speed set ").number(port).text(" ").number(mbps).str());
}

// The 513/Z13 LAN ports: 1-4 and 6 (5 is the WAN).
constexpr int kZ13LanPorts[] = {1, 2, 3, 4, 6};

void lan_speed(int mbps)
{
	if (is_413_LAN_Series()) {
		if (mbps == 1000)
			advertise_gigabit("eth1");
		else if (mbps == 2500)
			for (int port = 1; port <= 3; port++)
				run(Command("(echo device id set 1; echo port speed set ")
					    .number(port)
					    .text(" 2500;echo q) | ssdk_sh")
					    .str());
	}
	if (is_233_Series()) {
		if (mbps == 1000)
			advertise_gigabit("eth1");
		else if (mbps == 2500)
			ssdk_speed(1, 2500);
	}
	if (is_513_Z13_LAN_Series()) {
		if (mbps == 1000)
			for (const char *ifname : {"eth0", "eth1", "eth2", "eth3", "eth4"})
				advertise_gigabit(ifname);
		else
			for (int port : kZ13LanPorts)
				ssdk_speed(port, mbps);
	}
}

void wan_speed(int mbps)
{
	for (int (*series)() : {is_413_LAN_Series, is_233_Series})
		if (series()) {
			if (mbps == 1000)
				advertise_gigabit("eth0");
			else if (mbps == 2500)
				ssdk_speed(2, 2500);
		}
	if (is_513_Z13_LAN_Series()) {
		if (mbps == 1000)
			advertise_gigabit("eth5");
		else
			ssdk_speed(5, mbps);
	}
}

void lan_power(const char *state)
{
	if (isSharedPortWANLAN()) {
		// The LAN ports sit on the second switch device here.
		int count = get_platform_port_index(18);
		for (int label = 1; label <= count; label++) {
			run(Command("(echo device id set 1; sleep 1;echo port ")
				    .text(state)
				    .text(" set ")
				    .number(label_port_to_switch_port(label))
				    .text(";echo q) | ssdk_sh >/dev/null 2>&1 ")
				    .str());
			sleep(1);
		}
		return;
	}
	bool z13_513 = is("hwver", "KXD513");
	for (int port = get_platform_port_index(15); port <= get_platform_port_index(16); port++) {
		int target = z13_513 && port == 5 ? 6 : port;
		run(Command("ssdk_sh port ").text(state).text(" set ").number(target).text(" >/dev/null 2>&1").str());
	}
}

void lan_power_by_board(const char *state)
{
	int first = get_platform_port_index(15);
	int last = get_platform_port_index(16);
	if (is("board_id", "Q77M611T00_QUENDAL") || is("board_id", "Q77M652T00_QUENDAL"))
		last -= 1;
	else if (is("board_id", "Q77M623T00_QUENDAL"))
		first += 2;
	for (int label = first; label <= last; label++)
		run(Command("ssdk_sh port ")
			    .text(state)
			    .text(" set ")
			    .number(label_port_to_switch_port(label))
			    .text(" >/dev/null 2>&1")
			    .str());
}

} // namespace
} // namespace zelt::network

using namespace zelt;
using namespace zelt::network;

extern "C" {

ZELT_API int set_lan_speed(int mbps)
{
	if (!known_speed(mbps))
		return -1;
	return c_boundary(0, [&] {
		lan_speed(mbps);
		return 0;
	});
}

ZELT_API int set_wan_speed(int mbps)
{
	if (!known_speed(mbps))
		return -1;
	return c_boundary(0, [&] {
		wan_speed(mbps);
		return 0;
	});
}

ZELT_API void qzDisableLanEthernetPort(void)
{
	c_boundary(0, [] {
		lan_power("poweroff");
		return 0;
	});
}

ZELT_API void qzEnableLanEthernetPort(void)
{
	c_boundary(0, [] {
		lan_power("poweron");
		return 0;
	});
}

ZELT_API void qzDisableLanEthernetPort2(void)
{
	c_boundary(0, [] {
		lan_power_by_board("poweroff");
		return 0;
	});
}

ZELT_API void qzEnableLanEthernetPort2(void)
{
	c_boundary(0, [] {
		lan_power_by_board("poweron");
		return 0;
	});
}

ZELT_API void qzDisableWanEthernetPort(void) {}
ZELT_API void qzEnableWanEthernetPort(void) {}

ZELT_API int Disable_Enable_LAN_etherPort_GRO(void)
{
	if (!is("hwver", "KXD513"))
		return 0;
	return c_boundary(0, [] {
		const char *list = get_platform_param(is("bond_wan", "1") ? 1 : 0);
		const char *mode = is("wan_proto", "pppoe") ? " gro off" : " gro on";
		auto names = core::tokenize(list ? list : "", " ");
		for (size_t i = 0; i < names.size() && i < 10; i++)
			run(Command("ethtool -K ").quoted(names[i]).text(mode).str());
		return 0;
	});
}

} // extern "C"
