// Interface and route ioctls against the sandbox's own network namespace,
// read back from /proc/net/route and the kernel's interface state.
#include "sandbox.hpp"
#include "zelt_shared.h"
#include "zelt_nvram.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <net/if.h>
#include <net/route.h>
#include <sstream>
#include <string>
#include <vector>

using namespace zelt::test;

namespace {

// Set-up and checks with iproute2's ip (busybox's lacks veth pairs).
int sh(const std::string &cmd)
{
	// The PATH change is made inside the command's own shell, so the test process keeps its PATH
	// and the fakes it may resolve there.
	int st = std::system(("PATH=/usr/bin:/usr/sbin:$PATH; " + cmd).c_str());
	// For a pipeline this is the status of its last command, so a check ending in grep -q gives 0
	// on a match and 1 on none. A command ended by a signal gives -1.
	return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// One row of /proc/net/route, with the addresses turned into dotted text so that they compare
// directly with the strings handed to route_add.
struct KernelRoute {
	std::string dev, dst, gw, mask;
	unsigned flags;
	int metric;
};

std::string dotted(const std::string &hex)
{
	// The kernel prints the address word as it lies in memory, already in network byte order, so
	// the number goes into in_addr without a swap. On a little-endian machine "0001A8C0" becomes
	// 192.168.1.0.
	in_addr a{static_cast<in_addr_t>(std::stoul(hex, nullptr, 16))};
	// inet_ntoa reuses a static buffer. Returning a std::string copies the text before the next
	// call overwrites it, which matters because kernel_routes converts three addresses per row.
	return inet_ntoa(a);
}

std::vector<KernelRoute> kernel_routes()
{
	std::vector<KernelRoute> out;
	std::istringstream in(read_text("/proc/net/route"));
	std::string line;
	// The first line holds the column headings and is thrown away.
	std::getline(in, line);
	while (std::getline(in, line)) {
		std::istringstream f(line);
		std::string dev, dst, gw, flags, ref, use, metric, mask;
		// The columns are read by position. ref and use are taken only to reach the metric and the
		// mask behind them, and the columns after the mask are ignored.
		f >> dev >> dst >> gw >> flags >> ref >> use >> metric >> mask;
		// The flags are printed in hexadecimal but the metric in decimal, hence the different
		// conversions.
		out.push_back({dev, dotted(dst), dotted(gw), dotted(mask), static_cast<unsigned>(std::stoul(flags, nullptr, 16)),
			       std::stoi(metric)});
	}
	return out;
}

// The result points into the vector passed in, so a caller that reads the route must keep that
// vector in a variable. A temporary is enough for a comparison with nullptr. Where several routes
// share device and destination, the first one listed is returned, whatever its metric.
const KernelRoute *find_route(const std::vector<KernelRoute> &all, const std::string &dev, const std::string &dst)
{
	for (auto &r : all)
		if (r.dev == dev && r.dst == dst)
			return &r;
	return nullptr;
}

class Routes : public SandboxTest {
protected:
	void SetUp() override
	{
		SandboxTest::SetUp();
		ASSERT_EQ(sh("ip link add br0 type veth peer name br0p && ip link set br0p up && "
			     "ip addr add 192.168.1.1/24 dev br0 && ip link set br0 up"),
			  0);
		clear_logs();
	}
	// Returns what fn wrote to standard output. googletest allows one stdout capture at a time, so
	// fn must not start another.
	std::string out_of(const std::function<void()> &fn)
	{
		testing::internal::CaptureStdout();
		fn();
		return testing::internal::GetCapturedStdout();
	}
};

TEST_F(Routes, FlagsFollowGatewayAndMaskAndMessagesNameTheRoute)
{
	struct Case {
		const char *dst, *gw, *mask;
		unsigned flags;
	} cases[] = {
		{"10.1.0.0", "192.168.1.254", "255.255.0.0", RTF_UP | RTF_GATEWAY},
		{"10.2.0.7", "192.168.1.254", "255.255.255.255", RTF_UP | RTF_GATEWAY | RTF_HOST},
		{"10.3.0.0", "0.0.0.0", "255.255.0.0", RTF_UP},
	};
	for (auto &c : cases) {
		std::string printed = out_of([&] { EXPECT_EQ(route_add("br0", 0, c.dst, c.gw, c.mask), 0) << c.dst; });
		EXPECT_EQ(printed, std::string("add route br0 ") + c.dst + " mask " + c.mask + " gw " + c.gw + " metric 0\n");
		auto all = kernel_routes();
		auto *r = find_route(all, "br0", c.dst);
		ASSERT_NE(r, nullptr) << c.dst;
		EXPECT_EQ(r->flags, c.flags) << c.dst;
		EXPECT_EQ(r->gw, c.gw);
		EXPECT_EQ(r->mask, c.mask);
		EXPECT_EQ(r->metric, 0);
	}
	// The kernel lists the metric the caller gave.
	EXPECT_EQ(route_add("br0", 5, "10.4.0.0", nullptr, "255.255.0.0"), 0);
	auto all = kernel_routes();
	ASSERT_NE(find_route(all, "br0", "10.4.0.0"), nullptr);
	// The route ioctl's rt_metric is one higher than the metric the kernel lists, so the caller's
	// 5 must go in as 6 to be read back as 5.
	EXPECT_EQ(find_route(all, "br0", "10.4.0.0")->metric, 5);
	std::string printed = out_of([&] { EXPECT_EQ(route_del("br0", 5, "10.4.0.0", nullptr, "255.255.0.0"), 0); });
	EXPECT_EQ(printed, "del route br0 10.4.0.0 mask 255.255.0.0 gw 0.0.0.0 metric 5\n");
	EXPECT_EQ(find_route(kernel_routes(), "br0", "10.4.0.0"), nullptr);
}

TEST_F(Routes, ErrorsAreReportedWithTheirNumbers)
{
	struct Case {
		const char *dev, *dst, *gw, *mask;
		bool add;
		int err;
	} cases[] = {
		{"nosuch0", "10.9.0.0", nullptr, "255.255.0.0", true, ENODEV},
		{"br0", "10.9.0.0", "172.16.0.1", "255.255.0.0", true, ENETUNREACH},
		{"br0", "10.8.0.0", nullptr, "255.255.0.0", false, ESRCH},
		{"br0", "10.8.0.0", nullptr, "255.255.0.x", true, EINVAL},
		{"br0", "10.8.0.0; reboot", nullptr, "255.255.0.0", true, EINVAL},
		{"0123456789abcdef", "10.8.0.0", nullptr, "255.255.0.0", true, EINVAL},
	};
	for (auto &c : cases) {
		int rc = 0;
		std::string printed = out_of([&] {
			rc = c.add ? route_add(c.dev, 0, c.dst, c.gw, c.mask) : route_del(c.dev, 0, c.dst, c.gw, c.mask);
		});
		EXPECT_EQ(rc, c.err) << c.dev << " " << c.dst;
		// The whole output is compared, so a failed call must print this line alone and not the
		// line of a successful add or delete.
		EXPECT_EQ(printed, std::string("interface: ") + c.dev + ", errno: " + std::to_string(c.err) +
					   ", errstr: " + strerror(c.err) + "\n");
	}
	EXPECT_EQ(route_add("br0", 0, "10.7.0.0", nullptr, "255.255.0.0"), 0);
	// The same destination, mask and metric a second time is refused by the kernel with EEXIST,
	// which is 17 on Linux.
	std::string printed = out_of([&] { EXPECT_EQ(route_add("br0", 0, "10.7.0.0", nullptr, "255.255.0.0"), EEXIST); });
	EXPECT_NE(printed.find("errno: 17"), std::string::npos);
	EXPECT_TRUE(command_log().empty()); // ioctls only, no shell
}

TEST_F(Routes, IfconfigSetsAddressMaskAndBroadcast)
{
	ASSERT_EQ(sh("ip link add eth3 type veth peer name eth3p"), 0);
	EXPECT_EQ(ifconfig("eth3", IFF_UP, "10.20.30.40", "255.255.252.0"), 0);
	// The broadcast address follows from the mask: 30 & 252 is 28, and the two free bits of that
	// byte raise it to 31, which gives 10.20.31.255.
	EXPECT_EQ(sh("ip -4 addr show eth3 | grep -q 'inet 10.20.30.40/22 brd 10.20.31.255'"), 0);
	// The comma ties the match to the flag list. Neither LOWER_UP nor the word after "state" can
	// satisfy it.
	EXPECT_EQ(sh("ip link show eth3 | grep -q ',UP'"), 0);
	// Flags alone; then down.
	EXPECT_EQ(ifconfig("eth3", 0, nullptr, nullptr), 0);
	// Passing flags of 0 without IFF_UP takes the interface down, and the null address and mask
	// leave the addressing alone.
	EXPECT_NE(sh("ip link show eth3 | grep -q ',UP'"), 0);
	testing::internal::CaptureStderr();
	EXPECT_EQ(ifconfig("nosuch1", IFF_UP, nullptr, nullptr), ENODEV);
	EXPECT_EQ(ifconfig("eth3", IFF_UP, "10.1.2.300", nullptr), EINVAL);
	EXPECT_EQ(ifconfig(nullptr, IFF_UP, nullptr, nullptr), EINVAL);
	EXPECT_EQ(ifconfig("eth3$(reboot)xxxxxxxxx", IFF_UP, nullptr, nullptr), EINVAL);
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("nosuch1: No such device"), std::string::npos);
	EXPECT_EQ(sh("ip -4 addr show eth3 | grep -q 'inet 10.20.30.40/22'"), 0); // unchanged
}

TEST_F(Routes, LoopbackComesUpWithItsRoute)
{
	// Strips lo first, so that the address, the flag and the route found below can only come from
	// config_loopback.
	ASSERT_EQ(sh("ip addr flush dev lo && ip link set lo down"), 0);
	testing::internal::CaptureStdout();
	config_loopback();
	testing::internal::GetCapturedStdout();
	EXPECT_EQ(sh("ip -4 addr show lo | grep -q 'inet 127.0.0.1/8'"), 0);
	EXPECT_EQ(sh("ip link show lo | grep -q ',UP'"), 0);
	auto all = kernel_routes();
	// The kernel keeps its own loopback routes in the local table, which /proc/net/route doesn't
	// list, so this entry has to be an explicitly added route.
	auto *r = find_route(all, "lo", "127.0.0.0");
	ASSERT_NE(r, nullptr);
	EXPECT_EQ(r->mask, "255.0.0.0");
}

class StaticRoutes : public Routes {
protected:
	void SetUp() override
	{
		Routes::SetUp();
		// With the decoy addresses the kernel would accept either gateway subnet on either
		// interface. A route that stays out was therefore held back by add_routes comparing the
		// gateway with the configured address and mask, and not by a kernel error.
		ASSERT_EQ(sh("ip link add eth4 type veth peer name eth4p && ip link set eth4p up && "
			     "ip addr add 100.64.0.2/24 dev eth4 && ip link set eth4 up && "
			     // Decoys: the same subnets on the other interface.
			     "ip addr add 100.64.0.9/24 dev br0 2>/dev/null; ip addr add 192.168.1.9/24 dev eth4"),
			  0);
		// These settings name the interfaces and the subnet that belongs to each; the decoy
		// addresses are deliberately absent from them.
		zeltNvramConfig_set("lan_ifname", "br0");
		zeltNvramConfig_set("lan_ipaddr", "192.168.1.1");
		zeltNvramConfig_set("lan_netmask", "255.255.255.0");
		zeltNvramConfig_set("wan_ifname", "eth4");
		zeltNvramConfig_set("wan_proto", "dhcp");
		zeltNvramConfig_set("wan_ipaddr", "100.64.0.2");
		zeltNvramConfig_set("wan_netmask", "255.255.255.0");
		clear_logs();
	}
};

TEST_F(StaticRoutes, OnlyActiveRoutesThroughTheInterfacesOwnSubnetAreAdded)
{
	zeltNvramConfig_set("static_route", "10.0.1.0:255.255.255.0:10.0.0.1:1:1 "          // gateway outside
					    "10.0.2.0:255.255.255.0:192.168.1.254:2:1:name:x "  // LAN
					    "10.0.3.0:255.255.255.0:192.168.1.253:3:0 "         // inactive
					    "10.0.4.0:255.255.255.0:0.0.0.0:4:1 "               // on-link
					    "10.0.5.0:255.255.255.0:100.64.0.1:5:1 "            // WAN gateway
					    "bad:entry");
	testing::internal::CaptureStdout();
	// Skipped and malformed entries don't change the result, which is 0 as long as the list holds
	// something.
	EXPECT_EQ(add_routes("br0"), 0);
	std::string printed = testing::internal::GetCapturedStdout();
	auto all = kernel_routes();
	EXPECT_EQ(find_route(all, "br0", "10.0.1.0"), nullptr);
	ASSERT_NE(find_route(all, "br0", "10.0.2.0"), nullptr);
	EXPECT_EQ(find_route(all, "br0", "10.0.2.0")->metric, 2);
	EXPECT_EQ(find_route(all, "br0", "10.0.3.0"), nullptr);
	ASSERT_NE(find_route(all, "br0", "10.0.4.0"), nullptr);
	EXPECT_EQ(find_route(all, "br0", "10.0.5.0"), nullptr);
	EXPECT_NE(printed.find("add route br0 10.0.2.0 mask 255.255.255.0 gw 192.168.1.254 metric 2\n"),
		  std::string::npos);

	// The WAN interface takes its address by protocol.
	testing::internal::CaptureStdout();
	zeltNvramConfig_set("wan_proto", "pppoe");
	zeltNvramConfig_set("pppoe_user_ip", "0.0.0.0");
	EXPECT_EQ(add_routes("eth4"), 0);
	EXPECT_EQ(find_route(kernel_routes(), "eth4", "10.0.5.0"), nullptr); // no session address yet
	zeltNvramConfig_set("pppoe_user_ip", "100.64.0.2");
	zeltNvramConfig_set("pppoe_localnetmask", "255.255.255.0");
	EXPECT_EQ(add_routes("eth4"), 0);
	EXPECT_NE(find_route(kernel_routes(), "eth4", "10.0.5.0"), nullptr);
	EXPECT_EQ(add_routes("eth4p"), 0); // not a routed interface
	EXPECT_EQ(add_routes(nullptr), 0);
	testing::internal::GetCapturedStdout();
	EXPECT_EQ(find_route(kernel_routes(), "eth4p", "10.0.4.0"), nullptr);

	zeltNvramConfig_set("static_route", "");
	// A list that is empty or has only spaces gives 1, unlike a list whose entries were all
	// skipped.
	EXPECT_EQ(add_routes("br0"), 1);
	zeltNvramConfig_set("static_route", "   ");
	EXPECT_EQ(add_routes("br0"), 1);
}

TEST_F(StaticRoutes, DelRoutesRemovesOnlyItsOwnMetricAndInactiveEntriesToo)
{
	ASSERT_EQ(sh("ip route add 10.0.2.0/24 via 192.168.1.254 dev br0 metric 2 && "
		     "ip route add 10.0.2.0/24 via 192.168.1.254 dev br0 metric 7 && "
		     "ip route add 10.0.3.0/24 via 192.168.1.253 dev br0 metric 3"),
		  0);
	zeltNvramConfig_set("static_route", "10.0.2.0:255.255.255.0:192.168.1.254:2:1 "
					    "10.0.3.0:255.255.255.0:192.168.1.253:3:0 10.0.9.0:255.255.255.0");
	testing::internal::CaptureStdout();
	EXPECT_EQ(del_routes("br0"), 0);
	std::string printed = testing::internal::GetCapturedStdout();
	EXPECT_EQ(sh("ip route show dev br0 | grep -q '10.0.2.0/24 via 192.168.1.254 metric 7'"), 0);
	EXPECT_NE(sh("ip route show dev br0 | grep -q 'metric 2'"), 0);
	EXPECT_NE(sh("ip route show dev br0 | grep -q '10.0.3.0'"), 0);
	// The exact output shows that the third entry, which has no gateway or metric, caused no
	// delete attempt.
	EXPECT_EQ(printed, "del route br0 10.0.2.0 mask 255.255.255.0 gw 192.168.1.254 metric 2\n"
			   "del route br0 10.0.3.0 mask 255.255.255.0 gw 192.168.1.253 metric 3\n");
	// What add_routes put in, del_routes takes out.
	testing::internal::CaptureStdout();
	add_routes("br0");
	EXPECT_EQ(sh("ip route show dev br0 | grep -q '10.0.2.0/24 via 192.168.1.254 metric 2'"), 0);
	del_routes("br0");
	testing::internal::GetCapturedStdout();
	EXPECT_NE(sh("ip route show dev br0 | grep -q 'metric 2'"), 0);
}

TEST_F(StaticRoutes, HostileEntriesNeverReachAShell)
{
	// Spaces separate entries, so the first one uses $IFS to stay whole, while the second breaks
	// in two at its space. The unusual text sits in turn in the destination, the gateway and the
	// metric.
	zeltNvramConfig_set("static_route", "$(touch$IFS/tmp/pwned):255.255.255.0:0.0.0.0:1:1 "
					    "10.0.6.0:255.255.255.0:`touch /tmp/pwned`:1:1 "
					    "10.0.7.0:255.255.255.0:0.0.0.0:1;reboot:1");
	testing::internal::CaptureStdout();
	EXPECT_EQ(add_routes("br0"), 0);
	EXPECT_EQ(del_routes("br0"), 0);
	testing::internal::GetCapturedStdout();
	EXPECT_FALSE(file_exists("/tmp/pwned"));
	EXPECT_TRUE(command_log().empty());
	EXPECT_TRUE(fake_calls("reboot").empty());
}

TEST_F(StaticRoutes, PresetAndPppoeDefaultRoute)
{
	testing::internal::CaptureStdout();
	zeltNvramConfig_set("static_route", "10.0.4.0:255.255.255.0:0.0.0.0:4:1");
	// Adds a default route through the interface as well as the active static entries that fit it.
	EXPECT_EQ(preset_wan_routes("eth4"), 0);
	auto all = kernel_routes();
	ASSERT_NE(find_route(all, "eth4", "0.0.0.0"), nullptr);
	EXPECT_NE(find_route(all, "eth4", "10.0.4.0"), nullptr);

	// ppp0 gets a local and a peer address, as on a point-to-point link. Only its peer end is
	// brought up here, so the UP flag found later comes from the call under test.
	ASSERT_EQ(sh("ip link add ppp0 type veth peer name ppp0p && ip link set ppp0p up && "
		     "ip addr add 100.70.1.2 peer 100.70.1.1/32 dev ppp0"),
		  0);
	zeltNvramConfig_set("wan_netmask", "");
	EXPECT_EQ(pppoe_add_wan_default_route(), 0);
	testing::internal::GetCapturedStdout();
	EXPECT_STREQ(zeltNvramConfig_get("wan_ipaddr"), "100.70.1.2");
	EXPECT_STREQ(zeltNvramConfig_get("wan_netmask"), "255.255.255.255");
	EXPECT_STREQ(zeltNvramConfig_get("wan_gateway"), "100.70.1.1");
	EXPECT_EQ(sh("ip link show ppp0 | grep -q ',UP'"), 0);
	EXPECT_NE(find_route(kernel_routes(), "ppp0", "0.0.0.0"), nullptr);
}

} // namespace
