// The IPv6 tear-down's command order and files, and the cable-login state
// over the WAN link.
#include "sandbox.hpp"
#include "zelt_shared.h"
#include "zelt_nvram.h"

#include <string>
#include <vector>

using namespace zelt::test;

namespace {

int sh(const std::string &cmd)
{
	int st = std::system(("PATH=/usr/bin:/usr/sbin:$PATH; " + cmd).c_str());
	return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

class Teardown : public SandboxTest {
protected:
	void SetUp() override
	{
		SandboxTest::SetUp();
		// Recording stand-ins in place of the busybox tools the tear-down
		// runs (the shell finds /bin first, _eval /sbin, a link to it).
		for (const char *tool : {"route", "ifconfig", "killall"})
			place_fake(std::string("/bin/") + tool);
		put_file("/tmp/client6.leases1", "lease");
		put_file("/var/run/radvd.pid", "12");
		clear_logs();
	}
	std::vector<std::string> run_teardown()
	{
		EXPECT_EQ(ipv6_clean_up(), 0);
		return fake_log();
	}
};

const std::vector<std::string> kClients = {"killall dhcp6c", "killall -9 wdhcp6c", "killall rtsol"};

std::vector<std::string> expected(bool clients, const std::string &ll_ifname, const std::string &ll)
{
	std::vector<std::string> want = {"route -A inet6 del 2000::/3 dev sit0", "ifconfig sit0 down"};
	if (clients)
		want.insert(want.end(), kClients.begin(), kClients.end());
	for (const char *s : {"killall IPv6-relay", "killall pppdv6", "killall dhcp6s", "killall -9 wdhcp6s",
			      "killall -9 radvd"})
		want.push_back(s);
	if (!ll.empty())
		want.push_back("ifconfig " + ll_ifname + " del " + ll + "/64");
	want.push_back("ipv6_drop_all_pkt 0");
	if (!ll.empty())
		want.push_back("ifconfig " + ll_ifname + " add " + ll + "/64");
	return want;
}

TEST_F(Teardown, StopsEverythingInOrderAndCyclesTheLinkLocalAddress)
{
	ASSERT_EQ(sh("ip link add eth0 type veth peer name eth0p && ip link set eth0 addrgenmode none && "
		     "ip link set eth0 up && ip -6 addr add fe80::211:22ff:fe33:4455/64 dev eth0 nodad"),
		  0);
	zeltNvramConfig_set("wan_ifname", "eth0");
	clear_logs();
	auto log = run_teardown();
	EXPECT_EQ(log, expected(true, "eth0", "fe80:0000:0000:0000:0211:22ff:fe33:4455"));
	EXPECT_FALSE(file_exists("/tmp/client6.leases1"));
	EXPECT_FALSE(file_exists("/var/run/radvd.pid"));
	// The ifconfig pair runs without a shell, each line of the rest with one.
	for (auto &line : command_log())
		EXPECT_EQ(line.find("ifconfig eth0"), std::string::npos) << line;
	EXPECT_EQ(command_log().size(), 11u);
}

TEST_F(Teardown, SingleSessionPppoeKeepsTheClientsAndNoLinkLocalSkipsThePair)
{
	zeltNvramConfig_set("ipv6_proto", "pppoe");
	zeltNvramConfig_set("single_pppoe_login", "1");
	zeltNvramConfig_set("wan_ifname", "eth9; reboot");
	auto log = run_teardown();
	EXPECT_EQ(log, expected(false, "", ""));
	EXPECT_TRUE(file_exists("/tmp/client6.leases1"));
	EXPECT_FALSE(file_exists("/var/run/radvd.pid"));
	EXPECT_TRUE(fake_calls("reboot").empty());
}

class CableLogin : public SandboxTest {};

TEST_F(CableLogin, StateByTheFirstNumberWhileTheLinkIsUp)
{
	// The WAN link as the switch reports it (port 2 of the default row).
	script_fake("swconfig", "port:2 link:down\n");
	put_file("/tmp/bpa.conf", "1\n");
	EXPECT_EQ(bpaloginGetConnectionStatus(), 4);
	script_fake("swconfig", "port:2 link:up speed:1000baseT full-duplex\n");
	struct Case {
		const char *conf;
		int want;
	} cases[] = {
		{"0\n", 1}, {"6\n", 1}, {"7\n", 3}, {"10\n", 3}, {"11\n", 2}, {"12 connected\n", 2}, {"13", 2},
		{"14\n", 4}, {"-1\n", 4}, {"abc\n", 4}, {"", 4}, {"99999999999999999999\n", 4},
	};
	for (auto &c : cases) {
		put_file("/tmp/bpa.conf", c.conf);
		EXPECT_EQ(bpaloginGetConnectionStatus(), c.want) << c.conf;
	}
	unlink("/tmp/bpa.conf");
	EXPECT_EQ(bpaloginGetConnectionStatus(), 4);
}

} // namespace
