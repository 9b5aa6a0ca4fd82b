// Bonding state from fixture files over /proc and /sys, the LAN speed file,
// and the satellite table ioctl over one kept socket.
#include "link_support.hpp"

#include "zelt_nvram.h"
#include "zelt_shared.h"

#include <string>
#include <vector>

using namespace zelt::test;
using namespace zelt::test::link;

namespace {

using V = std::vector<int>;

// On Linux /proc/net is a symbolic link to self/net, so the fixture directory goes over the link's
// target. The library's /proc/net/bonding paths then resolve into it.
const std::string kProcNet = "/proc/self/net";

// Two members in one aggregator, both links up.
const std::string kBondUp = "Ethernet Channel Bonding Driver: v6.1\n\n"
			    "Bonding Mode: IEEE 802.3ad Dynamic link aggregation\n"
			    "MII Status: up\n"
			    "802.3ad info\n"
			    "Active Aggregator Info:\n"
			    "\tAggregator ID: 1\n"
			    "\tNumber of ports: 2\n"
			    "\n"
			    "Slave Interface: eth5\n"
			    "MII Status: up\n"
			    "Speed: 10000 Mbps\n"
			    "Duplex: full\n"
			    "\n"
			    "Slave Interface: eth4\n"
			    "MII Status: up\n"
			    "Speed: 2500 Mbps\n"
			    "Duplex: half\n";

// Takes the text by value, so kBondUp itself stays as it is and each case starts from the same
// fixture.
std::string replaced(std::string text, const std::string &from, const std::string &to)
{
	// Only the first match changes. If the text does not hold the pattern, find returns npos and
	// replace throws std::out_of_range, so a case that no longer fits kBondUp fails instead of
	// testing the unchanged text.
	text.replace(text.find(from), from.size(), to);
	return text;
}

class Lacp : public SandboxTest {};

TEST_F(Lacp, MissingFiles)
{
	// No bonding driver here: none of the files exists.
	testing::internal::CaptureStdout();
	EXPECT_EQ(qzGetLacpStatus(1), -1);
	EXPECT_EQ(qzGetLacpStatus(0), -1);
	EXPECT_EQ(qzGetLacpSlaves(), -1);
	// -5 is neither a result nor an error value here, so a variable that still holds it was not
	// written.
	int s1 = -5, s2 = -5, fd = -5;
	EXPECT_EQ(qzGetLacpLinkSpeed(&s1, &s2, &fd), -1);
	EXPECT_EQ(s1, -5);
	EXPECT_EQ(s2, -5);
	EXPECT_EQ(fd, -5);
	EXPECT_EQ(qzGetLacpLinkSpeed(nullptr, &s2, &fd), -1);
	// The LAN speed reader reports a missing file as 0, not as -1, and prints nothing.
	EXPECT_EQ(get_lan_port_speed_status(), 0);
	EXPECT_EQ(testing::internal::GetCapturedStdout(),
		  "can not open /proc/net/bonding/bond0\ncan not open /proc/net/bonding/bond1\n"
		  "can not open /sys/class/net/bond0/bonding/slaves\n");
}

TEST_F(Lacp, AggregationStateFromTheBondingFile)
{
	// To take one member down, the pattern has to include the Speed line: "MII Status: up" alone
	// would first match the header. With "Number of ports: 1" two member links are still up, and
	// the result is 0, so up links beyond the port count do not pass.
	const struct {
		const char *name;
		std::string text;
		int want;
	} cases[] = {
		// The header's "MII Status: up" comes before the aggregator: not counted.
		{"two members up", kBondUp, 1},
		{"no ports", replaced(kBondUp, "Number of ports: 2", "Number of ports: 0"), 0},
		{"one member down", replaced(kBondUp, "MII Status: up\nSpeed: 2500", "MII Status: down\nSpeed: 2500"), 0},
		{"one port in the aggregator: three up lines",
		 replaced(kBondUp, "Number of ports: 2", "Number of ports: 1"), 0},
		{"no aggregator line", replaced(kBondUp, "Active Aggregator Info:", "Aggregator:"), 0},
		{"empty", "", 0},
		{"a huge line", std::string(100000, 'x') + "\n" + kBondUp, 1},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// bond1 keeps the good text in each row, so its 1 shows that the argument picks the file:
		// 1 reads bond0 and 0 reads bond1.
		auto got = with_files({{kProcNet, {{"bonding/bond0", c.text}, {"bonding/bond1", kBondUp}}}},
				      [] { return V{qzGetLacpStatus(1), qzGetLacpStatus(0)}; });
		EXPECT_EQ(got, (V{c.want, 1}));
	}
}

TEST_F(Lacp, MemberSpeedsAndDuplex)
{
	// The return code is -1 in each of these calls, so what was parsed shows only in the three out
	// parameters.
	auto speeds = [](const std::string &text) {
		return with_files({{kProcNet, {{"bonding/bond0", text}}}}, [] {
			int s1 = -5, s2 = -5, fd = -5;
			int rc = qzGetLacpLinkSpeed(&s1, &s2, &fd);
			return V{rc, s1, s2, fd};
		});
	};
	EXPECT_EQ(speeds(kBondUp), (V{-1, 10000, 2500, 1}));
	// Only the first member's duplex counts.
	std::string second_full = replaced(replaced(kBondUp, "Duplex: full", "Duplex: X"), "Duplex: half", "Duplex: full");
	// The X parks the first value while the two duplex words trade places, because replaced()
	// would otherwise hit the wrong line. eth5 ends as half and eth4 as full, and fd keeps its -5:
	// half duplex on the first member writes nothing.
	EXPECT_EQ(speeds(replaced(second_full, "Duplex: X", "Duplex: half")), (V{-1, 10000, 2500, -5}));
	// A speed that is not a number is stored as 0, unlike a file without any Speed line, which
	// leaves -5.
	EXPECT_EQ(speeds(replaced(kBondUp, "Speed: 2500 Mbps", "Speed: Unknown")), (V{-1, 10000, 0, 1}));
	EXPECT_EQ(speeds("garbage\n"), (V{-1, -5, -5, -5}));
}

TEST_F(Lacp, SlavesHoldWanAndFirstLan)
{
	// The board row decides which two interfaces are looked for, so "eth5 eth4" passes on one
	// board and fails on the other. Both names have to stand on one line.
	const struct {
		const char *board, *slaves;
		int want;
	} cases[] = {
		{"Q77M758T00_QUENDAL", "eth5 eth4\n", 1}, // WAN eth5, LAN 1 eth4
		{"Q77M758T00_QUENDAL", "eth5\neth4\n", 0},
		{"Q77M758T00_QUENDAL", "", 0},
		{"Q77M734T00_QUENDAL", "eth0 eth1\n", 1}, // WAN eth0, LAN 1 eth1
		{"Q77M734T00_QUENDAL", "eth5 eth4\n", 0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.board) + " " + c.slaves);
		zeltNvramConfig_set("board_id", c.board);
		auto got = with_files({{"/sys/class/net", {{"bond0/bonding/slaves", c.slaves}}}},
				      [] { return V{qzGetLacpSlaves()}; });
		EXPECT_EQ(got, V{c.want});
	}
}

TEST_F(Lacp, LanSpeedFile)
{
	// 99999999999 does not fit an int and comes back as the largest one, 2147483647. Text without
	// a number gives 0.
	for (auto [text, want] : std::vector<std::pair<std::string, int>>{
		     {"2500\n", 2500}, {"x\n", 0}, {"", 0}, {"99999999999\n", 2147483647}}) {
		SCOPED_TRACE(text);
		auto got = with_files({{"/proc", {{"lan_speed", text}}}}, [] { return V{get_lan_port_speed_status()}; });
		EXPECT_EQ(got, V{want});
	}
}

TEST_F(Lacp, SateliteTableOverOneSocket)
{
	// The bridge driver here knows no satellite command: the ioctl fails.
	const int before = open_fds();
	testing::internal::CaptureStderr();
	EXPECT_EQ(device_access_satelite_control(), -1);
	EXPECT_EQ(device_access_satelite_control(), -1);
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("ioctl(BRCTL_SET_ACCESS_SATELITE_TABLE)"), std::string::npos) << err;
	// Two calls add one descriptor. The socket is opened once and survives the failed ioctl; a
	// socket left open by each call would give before + 2.
	EXPECT_EQ(open_fds(), before + 1);
}

} // namespace
