// Port speeds per model, LAN port power by model and board, receive
// offload, the 10 Gbit/s port test and a radio's channel width.
#include "link_support.hpp"

#include "zelt_nvram.h"
#include "zelt_shared.h"

#include <chrono>
#include <string>
#include <vector>

using namespace zelt::test;
using namespace zelt::test::link;

namespace {

using Lines = std::vector<std::string>;

// ASSERT_EQ inside this void helper ends only the helper. A failed write is recorded as a fatal
// failure, but the calling test still goes on to its next line.
void nv(const char *key, const char *value) { ASSERT_EQ(zeltNvramConfig_set(key, value), 0); }

class PortControl : public SandboxTest {};

// The leading space lets the text follow an interface name directly: "ethtool -s eth1" + kAdv
// gives one complete expected command.
const std::string kAdv = " autoneg on advertise 0x2F";

// Each row compares the whole command log, so a missing, extra or reordered command fails as well
// as a wrong one. An empty list with result 0 means the call succeeded without running a command,
// while -1 marks a speed the model's setter refuses.
TEST_F(PortControl, SpeedTablePerModel)
{
	// On the KXD413 the 2500 LAN commands are expected as text piped into ssdk_sh, with the device
	// id set before the port speed. The speed is fixed here because only the 2500 row uses this
	// form.
	auto pipe = [](int port) {
		return "(echo device id set 1; echo port speed set " + std::to_string(port) + " 2500;echo q) | ssdk_sh";
	};
	// Port 5 is left out because the KXD513 rows of set_wan_speed address it as the WAN.
	// ports(5000) therefore starts with "ssdk_sh port speed set 1 5000" and ends with port 6.
	auto ports = [](int mbps) {
		Lines out;
		for (int p : {1, 2, 3, 4, 6})
			out.push_back("ssdk_sh port speed set " + std::to_string(p) + " " + std::to_string(mbps));
		return out;
	};
	const struct {
		const char *hwver;
		int (*fn)(int);
		int mbps, rc;
		Lines want;
	} cases[] = {
		{"KXD413", set_lan_speed, 1000, 0, {"ethtool -s eth1" + kAdv}},
		{"KXD413", set_lan_speed, 2500, 0, {pipe(1), pipe(2), pipe(3)}},
		{"KXD423", set_lan_speed, 5000, 0, {}},
		{"KXD413", set_lan_speed, 10000, 0, {}},
		{"KXD233", set_lan_speed, 1000, 0, {"ethtool -s eth1" + kAdv}},
		{"KXD143", set_lan_speed, 2500, 0, {"ssdk_sh port speed set 1 2500"}},
		{"KXD233", set_lan_speed, 10000, 0, {}},
		{"KXD513", set_lan_speed, 1000, 0,
		 {"ethtool -s eth0" + kAdv, "ethtool -s eth1" + kAdv, "ethtool -s eth2" + kAdv, "ethtool -s eth3" + kAdv,
		  "ethtool -s eth4" + kAdv}},
		{"KXD513", set_lan_speed, 2500, 0, ports(2500)},
		{"KXDZ13", set_lan_speed, 5000, 0, ports(5000)},
		{"KXD513", set_lan_speed, 10000, 0, ports(10000)},
		{"KXD513", set_lan_speed, 100, -1, {}},
		{"KXD413", set_wan_speed, 1000, 0, {"ethtool -s eth0" + kAdv}},
		{"KXD413", set_wan_speed, 2500, 0, {"ssdk_sh port speed set 2 2500"}},
		{"KXD233", set_wan_speed, 2500, 0, {"ssdk_sh port speed set 2 2500"}},
		{"KXD233", set_wan_speed, 5000, 0, {}},
		{"KXD513", set_wan_speed, 1000, 0, {"ethtool -s eth5" + kAdv}},
		{"KXD513", set_wan_speed, 2500, 0, {"ssdk_sh port speed set 5 2500"}},
		{"KXD513", set_wan_speed, 5000, 0, {"ssdk_sh port speed set 5 5000"}},
		{"KXD513", set_wan_speed, 10000, 0, {"ssdk_sh port speed set 5 10000"}},
		{"KXD513", set_wan_speed, 10, -1, {}},
		{"KXD512", set_lan_speed, 2500, 0, {}}, // no group
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.hwver) + " " + std::to_string(c.mbps));
		// The model has to be stored before the call, since it selects the commands. The log is
		// cleared after that, so the comparison covers this row alone.
		nv("hwver", c.hwver);
		clear_logs();
		EXPECT_EQ(c.fn(c.mbps), c.rc);
		EXPECT_EQ(command_log(), c.want);
	}
}

// The power functions return nothing, so the logged commands are the only result to check. The
// same model and board can give different orders: on Q77M734T00_QUENDAL the first disable function
// walks ports 1, 2, 3 and the second one 3, 2, 1.
TEST_F(PortControl, LanPowerByModelAndBoard)
{
	// The ports must be given in the order the commands are expected, because the lists are
	// compared element by element. The redirection is part of the logged text and has to match
	// too.
	auto ssdk = [](const char *state, std::vector<int> ports) {
		Lines out;
		for (int p : ports)
			out.push_back(std::string("ssdk_sh port ") + state + " set " + std::to_string(p) + " >/dev/null 2>&1");
		return out;
	};
	const struct {
		const char *hwver, *board;
		void (*fn)();
		Lines want;
	} cases[] = {
		// Switch ports 1-5 of row 0; on the KXD513 port 5 is the WAN, its LAN port is 6.
		{"KXD513", "Q77M758T00_QUENDAL", qzDisableLanEthernetPort, ssdk("poweroff", {1, 2, 3, 4, 6})},
		{"KXD513", "Q77M758T00_QUENDAL", qzEnableLanEthernetPort, ssdk("poweron", {1, 2, 3, 4, 6})},
		{"KXDZ13", "Q77M758T00_QUENDAL", qzDisableLanEthernetPort, ssdk("poweroff", {1, 2, 3, 4, 5})},
		{"KXD233", "Q77M734T00_QUENDAL", qzDisableLanEthernetPort, ssdk("poweroff", {1, 2, 3})},
		// By board: label ports 1-3 of row 1 are switch ports 3, 2, 1.
		{"KXD233", "Q77M734T00_QUENDAL", qzDisableLanEthernetPort2, ssdk("poweroff", {3, 2, 1})},
		{"KXD233", "Q77M611T00_QUENDAL", qzDisableLanEthernetPort2, ssdk("poweroff", {3, 2})},
		{"KXD233", "Q77M652T00_QUENDAL", qzEnableLanEthernetPort2, ssdk("poweron", {3, 2})},
		{"KXD233", "Q77M623T00_QUENDAL", qzEnableLanEthernetPort2, ssdk("poweron", {1})},
		{"KXD513", "Q77M758T00_QUENDAL", qzDisableLanEthernetPort2, ssdk("poweroff", {6, 3, 4, 1, 2})},
		{"KXD513", "Q77M758T00_QUENDAL", qzDisableWanEthernetPort, {}},
		{"KXD513", "Q77M758T00_QUENDAL", qzEnableWanEthernetPort, {}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.hwver) + " " + c.board);
		nv("hwver", c.hwver);
		nv("board_id", c.board);
		clear_logs();
		c.fn();
		EXPECT_EQ(command_log(), c.want);
	}
}

TEST_F(PortControl, SharedPortPipeWithItsSleeps)
{
	nv("hwver", "KXD413");
	nv("board_id", "Q77M781T00_QUENDAL"); // one LAN port, switch port 1
	// The fake appends its standard input to a file, which shows what the pipe really delivered
	// and not just the command text that was logged.
	script_fake("ssdk_sh", "", 0, "cat >> /tmp/ssdk_stdin");
	auto start = std::chrono::steady_clock::now();
	qzDisableLanEthernetPort();
	// The logged command holds a single sleep 1, which alone can't reach 1900 ms, so the call has
	// to wait outside that command as well. The steady clock keeps changes of the system time out
	// of the measurement.
	EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1900));
	EXPECT_EQ(command_log(),
		  Lines{"(echo device id set 1; sleep 1;echo port poweroff set 1;echo q) | ssdk_sh >/dev/null 2>&1 "});
	EXPECT_EQ(read_text("/tmp/ssdk_stdin"), "device id set 1\nport poweroff set 1\nq\n");
	// The fake appends, so without this removal the second check would also read the lines of the
	// poweroff call.
	remove_path("/tmp/ssdk_stdin");
	qzEnableLanEthernetPort();
	EXPECT_EQ(read_text("/tmp/ssdk_stdin"), "device id set 1\nport poweron set 1\nq\n");
}

// With bond_wan at 1 the expected list loses eth4 and keeps the other four interfaces, still in
// descending order. The KXDZ13 row expects no command even for pppoe, and the function returns 0
// there too.
TEST_F(PortControl, OffloadPerProtocolAndBonding)
{
	nv("board_id", "Q77M758T00_QUENDAL");
	auto lines = [](const char *mode, std::vector<const char *> ifs) {
		Lines out;
		for (const char *i : ifs)
			out.push_back(std::string("ethtool -K '") + i + "' gro " + mode);
		return out;
	};
	const struct {
		const char *hwver, *proto, *bond;
		Lines want;
	} cases[] = {
		{"KXD513", "pppoe", "0", lines("off", {"eth4", "eth3", "eth2", "eth1", "eth0"})},
		{"KXD513", "dhcp", "0", lines("on", {"eth4", "eth3", "eth2", "eth1", "eth0"})},
		{"KXD513", "pppoe", "1", lines("off", {"eth3", "eth2", "eth1", "eth0"})},
		{"KXDZ13", "pppoe", "0", {}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.hwver) + " " + c.proto + " " + c.bond);
		nv("hwver", c.hwver);
		nv("wan_proto", c.proto);
		nv("bond_wan", c.bond);
		clear_logs();
		EXPECT_EQ(Disable_Enable_LAN_etherPort_GRO(), 0);
		EXPECT_EQ(command_log(), c.want);
	}
}

// The speed has to be read as a whole number: 10000Mb/s begins with the digits of both 10 and 100,
// yet must give 0. Empty ethtool output gives 0 as well, and the KXD233 gets its 0 without ethtool
// being run at all.
TEST_F(PortControl, TenGigabitPortAtLowSpeed)
{
	nv("board_id", "Q77M758T00_QUENDAL");
	const struct {
		const char *hwver, *out;
		int want;
		size_t calls;
	} cases[] = {
		{"KXD513", "\tSpeed: 100Mb/s\n", 1, 1},   {"KXD513", "\tSpeed: 10Mb/s\n", 1, 1},
		{"KXD513", "\tSpeed: 10000Mb/s\n", 0, 1}, {"KXDZ13", "\tSpeed: 1000Mb/s\n", 0, 1},
		{"KXD513", "", 0, 1},                     {"KXD233", "\tSpeed: 100Mb/s\n", 0, 0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.hwver) + " " + c.out);
		nv("hwver", c.hwver);
		clear_logs();
		script_fake("ethtool", c.out);
		EXPECT_EQ(need_10G_port_workaround(), c.want);
		EXPECT_EQ(fake_calls("ethtool").size(), c.calls);
		if (c.calls) {
			EXPECT_EQ(command_log(), Lines{"ethtool 'eth5' | grep Speed"});
		}
	}
}

// Matching ignores case, as 11ahe40plus gives 1, and a line without a known width leaves the
// earlier result standing: "HE40" followed by "nothing here" stays 1. A width of 80 counts as 0,
// the same as no output.
TEST_F(PortControl, RadioChannelWidth)
{
	const struct {
		std::string out;
		int want;
	} cases[] = {
		{"ath0 get_mode:11AHE20\n", 0},
		{"ath0 get_mode:11ahe40plus\n", 1},
		{"ath0 get_mode:11GHT40\n", 1},
		{"HT40\nfoo\nht20\n", 0}, // the last matching line decides
		{"HE40\nnothing here\n", 1},
		{"11AHE80\n", 0},
		{"", 0},
		{std::string(252, 'x') + "HE40\n", 0}, // cut after 254 characters: "HE" and "40" apart
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.out);
		script_fake("iwpriv", c.out);
		EXPECT_EQ(get_iface_htmode("ath0"), c.want);
	}
	// Drops the calls made by the table above, so that the counts below start from zero.
	clear_logs();
	script_fake("iwpriv", "HE40\n");
	EXPECT_EQ(get_iface_htmode("ath0; reboot"), 1);
	ASSERT_EQ(fake_calls("iwpriv").size(), 1u);
	// The name arrives as one argument with its semicolon and space intact, which shows that no
	// shell split it.
	EXPECT_EQ(fake_calls("iwpriv")[0], (Lines{"ath0; reboot", "get_mode"}));
	EXPECT_TRUE(fake_calls("reboot").empty());
	EXPECT_EQ(get_iface_htmode(std::string(60, 'a').c_str()), -1); // the query would not fit
	EXPECT_EQ(get_iface_htmode(nullptr), -1);
	// The count is still one, so neither the overlong name nor the null pointer led to a run of
	// iwpriv.
	EXPECT_EQ(fake_calls("iwpriv").size(), 1u);
}

} // namespace
