// Link texts from switch lines, the status files and their readers, the LAN
// port masks and the kept-open WAN operstate.
#include "link_support.hpp"

#include "zelt_nvram.h"
#include "zelt_shared.h"

#include <chrono>
#include <string>
#include <vector>

using namespace zelt::test;
using namespace zelt::test::link;

namespace {

// ASSERT_EQ returns only from this helper and needs a void function. A failed write is recorded,
// but the calling test runs on.
void nv(const char *key, const char *value) { ASSERT_EQ(zeltNvramConfig_set(key, value), 0); }
std::string get(const char *key) { return zeltNvramConfig_get(key); }

// A switch listing with the same line for the WAN (2), LAN 1 (3) and the
// LAN status port (4) of the default board row; "" lists no port at all.
std::string listing(const std::string &line)
{
	// An empty line must give an empty listing: three bare "port:N" lines would test a port
	// without fields instead of a missing port.
	if (line.empty())
		return "";
	return "port:2 " + line + "\nport:3 " + line + "\nport:4 " + line + "\n";
}

class LinkStatus : public SandboxTest {};

TEST_F(LinkStatus, SwitchLinesToTextsAndValues)
{
	// speed is a code that rises from 0 for 10 to 5 for 10000. The text and the values fall back
	// differently: without a duplex word the text says Half while the duplex value is 1. In the
	// last row the cut line holds neither a speed nor "link:down", so the text becomes 10M/Half
	// while the link value is 0.
	const struct {
		std::string line;
		const char *text;
		int link, speed, duplex;
	} cases[] = {
		{"link:up speed:10000baseT full-duplex", "10000M/Full", 1, 5, 1},
		{"link:up speed:5000baseT full-duplex", "5000M/Full", 1, 4, 1},
		{"link:up speed:2500baseT full-duplex", "2500M/Full", 1, 3, 1},
		{"link:up speed:1000baseT half-duplex", "1000M/Half", 1, 2, 0},
		{"link:up speed:100baseT full-duplex", "100M/Full", 1, 1, 1},
		{"link:up speed:10baseT half-duplex", "10M/Half", 1, 0, 0},
		{"link:up speed:1000baseT", "1000M/Half", 1, 2, 1},
		{"link:down", "Link Down", 0, 0, 1},
		{"", "Link Down", 0, 0, 1}, // no line for the port
		// Only the first 127 characters of the line are read.
		{std::string(130, 'x') + " link:up speed:1000baseT full-duplex", "10M/Half", 0, 0, 1},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.line.substr(0, 60));
		script_fake("swconfig", listing(c.line));
		// The first argument selects the answer: 0 is the link, 1 the speed code and 2 the duplex.
		// Another selector, such as 3, gives 0.
		EXPECT_EQ(get_lan_status(0, 1), c.link);
		EXPECT_EQ(get_lan_status(1, 1), c.speed);
		EXPECT_EQ(get_lan_status(2, 1), c.duplex);
		EXPECT_EQ(get_lan_status(3, 1), 0);

		// The start text shows whether a buffer was written at all. The function ends its text
		// with a newline, so the buffer needs room for that too.
		char lan[32] = "untouched", wan[32] = "untouched";
		EXPECT_EQ(get_eth_link_status(0, lan), 0);
		EXPECT_EQ(get_eth_link_status(1, wan), 0);
		EXPECT_EQ(std::string(lan), std::string(c.text) + "\n");
		EXPECT_EQ(std::string(wan), std::string(c.text) + "\n");

		// Only the text "Link Down" counts as down. The same call writes the two status files, so
		// they are read after it.
		EXPECT_EQ(get_wan_link_status(), std::string(c.text) != "Link Down" ? 1 : 0);
		EXPECT_EQ(read_text("/tmp/wan_status"), std::string(c.text) + "\n");
		EXPECT_EQ(read_text("/tmp/net_status"), "LAN " + std::string(c.text) + "\nWAN " + c.text + "\n");
	}
	EXPECT_EQ(get_eth_link_status(0, nullptr), 1);
}

TEST_F(LinkStatus, SwitchCommandsByModel)
{
	script_fake("swconfig", listing("link:up speed:1000baseT full-duplex"));
	get_lan_status(0, 1);
	// Changes the switch for the LAN but not the port number: the same call now asks switch1 for
	// port 3.
	nv("hwver", "KXD413"); // WAN and LAN share a port: LAN ports on the second switch
	get_lan_status(0, 1);
	nv("is_cable", "1");
	nv("is_cable_wan_mode", "1");
	get_wan_link_status();
	auto log = command_log();
	// Stops the test before log[3] could read past the end. Commands beyond the fourth are
	// allowed.
	ASSERT_GE(log.size(), 4u);
	EXPECT_EQ(log[0], "swconfig dev switch0 port 3 show|grep port:3");
	EXPECT_EQ(log[1], "swconfig dev switch1 port 3 show|grep port:3");
	EXPECT_EQ(log[2], "swconfig dev switch0 show|grep port:6");
	EXPECT_EQ(log[3], "swconfig dev switch0 port 4 show|grep port:4");
}

TEST_F(LinkStatus, PortMasksAgree)
{
	// Row 0: label ports 1-5 are switch ports 6, 3, 4, 1, 2.
	nv("board_id", "Q77M758T00_QUENDAL");
	script_fake("swconfig", "port:1 link:down\nport:2 link:up speed:1000baseT\nport:3 link:down\n"
				"port:4 link:up speed:100baseT\nport:5 link:up\nport:6 link:up speed:2500baseT\n");
	// Bits are numbered by label, not by switch port. Switch ports 6, 4 and 2 are up and carry
	// labels 1, 3 and 5, which gives 2 + 8 + 32 = 42. Switch port 5 is up too, but no label maps
	// to it, so it must not appear.
	const int want = 1 << 1 | 1 << 3 | 1 << 5;
	EXPECT_EQ(get_lan_port_link_status(), want);
	EXPECT_EQ(get_lan_port_link_status_2(), want);
	EXPECT_EQ(command_log().back(), "swconfig dev switch0 show |grep link > /tmp/lan_status");

	nv("hwver", "KXD413"); // label ports 4 and 5 are not looked at
	// Switch port 2 is still up in the listing, but its label 5 is skipped on this model, which
	// leaves 2 + 8 = 10.
	EXPECT_EQ(get_lan_port_link_status_2(), 1 << 1 | 1 << 3);
	EXPECT_EQ(command_log().back(), "swconfig dev switch1 show |grep link > /tmp/lan_status");
}

TEST_F(LinkStatus, EmptyListingTriedThreeTimes)
{
	script_fake("swconfig", "");
	auto start = std::chrono::steady_clock::now();
	EXPECT_EQ(get_lan_port_link_status_2(), 0);
	// Checks that the three tries are spaced out and not made back to back. The steady clock is
	// not affected when the system time is set.
	EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1900));
	EXPECT_EQ(fake_calls("swconfig").size(), 3u);
}

TEST_F(LinkStatus, BaseUnitFollowsItsLink)
{
	const std::string up = "link:up speed:1000baseT full-duplex";
	const struct {
		const char *name;
		std::string line;
		bool base, perf_run;
		const char *proto, *internet, *iptv, *want;
	} cases[] = {
		{"up, DHCP: the offered address", up, true, false, "dhcp", "1", "0", "10.1.1.5"},
		{"up, static: the static address", up, true, false, "static", "1", "0", "10.2.2.2"},
		{"up, PPPoE: unchanged", up, true, false, "pppoe", "1", "0", "old"},
		{"not a base unit: unchanged", up, false, false, "dhcp", "1", "0", "old"},
		{"down in a test run without internet", "link:down", true, true, "dhcp", "0", "0", "0.0.0.0"},
		{"down, IPTV on: unchanged", "link:down", true, true, "dhcp", "0", "1", "old"},
		{"down, internet up: unchanged", "link:down", true, true, "dhcp", "1", "0", "old"},
		{"down, no test run: unchanged", "link:down", true, false, "dhcp", "0", "0", "old"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		script_fake("swconfig", listing(c.line));
		nv("son_as_base", c.base ? "1" : "0");
		nv("wan_proto", c.proto);
		nv("dhcp_offer_ip", "10.1.1.5");
		nv("wan_ipaddr_static", "10.2.2.2");
		nv("internet_is_connected", c.internet);
		nv("iptv_enabled", c.iptv);
		// A marker that none of the paths writes, so finding it again proves that the address was
		// left alone.
		nv("wan_ipaddr", "old");
		// The file outlives a row, so it has to be removed as well as created. Otherwise the last
		// row would still count as a test run.
		if (c.perf_run)
			put_file("/tmp/performance_run", "");
		else
			remove_path("/tmp/performance_run");
		get_wan_link_status();
		EXPECT_EQ(get("wan_ipaddr"), c.want);
	}
}

TEST_F(LinkStatus, WanSpeedFromTheFileOnly)
{
	const struct {
		const char *file;
		int speed, duplex;
	} cases[] = {
		{"2500M/Full\n", 2500, 1}, {"100M/Half\n", 100, 0}, {"Link Down\n", 0, 0},
		{"garbage\n", 0, 0},       {"99999999999999999999M/Full\n", 2147483647, 1},
	};
	// The switch reports 10000 here, a speed that none of the files holds, so an answer taken from
	// the switch would be noticed.
	script_fake("swconfig", listing("link:up speed:10000baseT full-duplex"));
	for (const auto &c : cases) {
		SCOPED_TRACE(c.file);
		put_file("/tmp/wan_status", c.file);
		int duplex = -7;
		EXPECT_EQ(get_wan_link_speed(&duplex), c.speed);
		EXPECT_EQ(duplex, c.duplex);
	}
	// Without the file the speed is 0 and duplex is not written, whereas a file with unreadable
	// text sets duplex to 0.
	remove_path("/tmp/wan_status");
	int duplex = -7;
	EXPECT_EQ(get_wan_link_speed(&duplex), 0);
	EXPECT_EQ(duplex, -7);
	EXPECT_EQ(get_wan_link_speed(nullptr), 0);
	EXPECT_TRUE(fake_calls("swconfig").empty());
}

TEST_F(LinkStatus, BridgeStateOfTheLan)
{
	script_fake("swconfig", listing("link:up speed:1000baseT full-duplex"));
	EXPECT_EQ(get_lan_link_status(), 0); // no bridge
	// A veth pair stands in for the cable: taking lan1p down removes the carrier from lan1, and
	// with it from the bridge. The forward delay of 0 lets the bridge port forward at once instead
	// of after the usual listening and learning time.
	ASSERT_TRUE(ip({"link", "add", "lan1", "type", "veth", "peer", "name", "lan1p"}));
	ASSERT_TRUE(ip({"link", "add", "br-lan", "type", "bridge", "forward_delay", "0"}));
	ASSERT_TRUE(ip({"link", "set", "lan1", "master", "br-lan"}));
	for (const char *dev : {"lan1", "lan1p", "br-lan"})
		ASSERT_TRUE(ip({"link", "set", dev, "up"}));
	// The kernel updates operstate with a delay, so the test waits for the file to change before
	// it asks the library.
	ASSERT_TRUE(wait_first_line("/sys/class/net/br-lan/operstate", "up"));
	EXPECT_EQ(get_lan_link_status(), 1);
	EXPECT_EQ(read_text("/tmp/wan_status"), "1000M/Full\n"); // refreshed on the way
	ASSERT_TRUE(ip({"link", "set", "lan1p", "down"}));
	ASSERT_TRUE(wait_first_line("/sys/class/net/br-lan/operstate", "down"));
	EXPECT_EQ(get_lan_link_status(), 0);
}

TEST_F(LinkStatus, OperstateKeptOpen)
{
	nv("board_id", "Q77M758T00_QUENDAL"); // WAN interface eth5
	// Fails before the interface exists. The failure must not be remembered, because the same call
	// has to succeed once eth5 is there.
	EXPECT_EQ(check_wan_up_status(0), 0); // no such interface yet
	ASSERT_TRUE(ip({"link", "add", "eth5", "type", "veth", "peer", "name", "eth5p"}));
	ASSERT_TRUE(ip({"link", "set", "eth5", "up"}));
	ASSERT_TRUE(ip({"link", "set", "eth5p", "up"}));
	ASSERT_TRUE(wait_first_line("/sys/class/net/eth5/operstate", "up"));

	// Counted after the failed call, so the one extra descriptor below belongs to the first
	// successful open.
	const int before = open_fds();
	EXPECT_EQ(check_wan_up_status(0), 1);
	EXPECT_EQ(open_fds(), before + 1);
	ASSERT_TRUE(ip({"link", "set", "eth5p", "down"}));
	ASSERT_TRUE(wait_first_line("/sys/class/net/eth5/operstate", "lowerlayerdown"));
	// The descriptor is already open, so the function must read from the start of the file again
	// to see the new state. "lowerlayerdown" counts as not up.
	EXPECT_EQ(check_wan_up_status(0), 0);
	ASSERT_TRUE(ip({"link", "set", "eth5p", "up"}));
	ASSERT_TRUE(wait_first_line("/sys/class/net/eth5/operstate", "up"));
	EXPECT_EQ(check_wan_up_status(0), 1);
	EXPECT_EQ(open_fds(), before + 1); // one descriptor across the calls
	// With argument 1 the call still reports the state, then closes the kept descriptor, which
	// brings the count back to where it began.
	EXPECT_EQ(check_wan_up_status(1), 1);
	EXPECT_EQ(open_fds(), before);
	EXPECT_TRUE(command_log().empty());
}

} // namespace
