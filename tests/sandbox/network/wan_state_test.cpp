// WAN helpers in the sandbox: MTU carry-over, unit numbers, signals to the
// DHCP client, PPP waits, interface counters.
#include "sandbox.hpp"
#include "zelt_shared.h"
#include "zelt_nvram.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace zelt::test;

namespace {

// Runs the WAN helpers against real objects in the sandbox: NVRAM keys, a child process that takes
// signals, veth interfaces with PPP names, and the kernel's interface counters. A test puts its
// inputs in place first, calls the helper, then checks the return code together with the NVRAM
// value, signal, elapsed time or counter it leads to. Steps inside a test build on each other, so
// their order matters.
int sh(const std::string &cmd)
{
	// System directories go first so that ip is found there before anything in the inherited PATH.
	int st = std::system(("PATH=/usr/bin:/usr/sbin:$PATH; " + cmd).c_str());
	// A shell ended by a signal, or one that could not start, gives -1 and so never passes for
	// success.
	return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

class WanState : public SandboxTest {};

TEST_F(WanState, MtuFollowsTheNewProtocolUnlessTheUserChangedIt)
{
	// A stored MTU moves to the new protocol's default only if it equals the old one's. With JP
	// and pppoe, 1454 counts as that default and becomes 1500 for dhcp. Values outside the usable
	// range are not carried over either: 1600 becomes 1436 and -5 becomes 1500.
	struct Case {
		const char *old_proto, *new_proto, *mtu, *sku, *want;
	} cases[] = {
		{"dhcp", "pppoe", "1500", "", "1492"},
		{"dhcp", "pppoe", "1400", "", "1400"},
		{"pppoe", "dhcp", "1492", "", "1500"},
		{"pppoe", "dhcp", "1454", "JP", "1500"},
		{"pppoe", "dhcp", "1492", "JP", "1492"}, // 1492 is no default in Japan: kept
		{"dhcp", "pppoe", "1500", "JP", "1492"}, // the new pppoe default is 1492 everywhere
		{"pptp", "l2tp", "1436", "", "1428"},
		{"l2tp", "pptp", "1428", "", "1436"},
		{"static", "pptp", "1600", "", "1436"},
		{"dhcp", "static", "1300", "", "1300"},
		{"dhcp", "pppoe", "", "", "1492"},     // unset: the old default
		{"dhcp", "pppoe", "abc", "", "1492"},  // unreadable: the old default
		{"pptp", "dhcp", "-5", "", "1500"},
		{"dhcp", "pppoe", "99999999999", "", "1492"},
	};
	for (auto &c : cases) {
		// Both keys are set again for each row because setNewProtoMTU rewrites wan_mtu, and one
		// row's result would otherwise feed the next.
		zeltNvramConfig_set("wan_mtu", c.mtu);
		zeltNvramConfig_set("sku_name", c.sku);
		EXPECT_EQ(setNewProtoMTU(c.old_proto, c.new_proto), 0);
		EXPECT_STREQ(zeltNvramConfig_get("wan_mtu"), c.want) << c.old_proto << "->" << c.new_proto << " " << c.mtu;
	}
	// With a null old protocol, wan_proto supplies it: pppoe at 1492 is an untouched default, so
	// dhcp gets 1500.
	zeltNvramConfig_set("wan_proto", "pppoe");
	zeltNvramConfig_set("wan_mtu", "1492");
	zeltNvramConfig_set("sku_name", "");
	EXPECT_EQ(setNewProtoMTU(nullptr, "dhcp"), 0);
	EXPECT_STREQ(zeltNvramConfig_get("wan_mtu"), "1500");
	EXPECT_EQ(setNewProtoMTU("dhcp", nullptr), -1);
	EXPECT_STREQ(zeltNvramConfig_get("wan_mtu"), "1500");
}

TEST_F(WanState, UnitNumbersOfWanInterfaces)
{
	// The N of the matching wanN_ifname key is the unit, so eth0.7 is 3, not 7. The ppp and atm
	// names carry their own number and need no key.
	zeltNvramConfig_set("wan0_ifname", "eth0");
	zeltNvramConfig_set("wan3_ifname", "eth0.7");
	zeltNvramConfig_set("wan7_ifname", "vlan9");
	struct Case {
		const char *name;
		int unit;
	} cases[] = {
		{"ppp1", 1}, {"ppp0", 0}, {"ppp12", 12}, {"atm3", 3}, {"eth0", 0}, {"eth0.7", 3}, {"vlan9", 7},
		{"eth9", -1}, {"ppp", -1}, {"atm", -1}, {"pppx", -1}, {"", -1}, {"eth0.", -1},
	};
	// The helper writes its call trace to stderr and the unknown-name message to stdout, so both
	// are captured.
	testing::internal::CaptureStderr();
	testing::internal::CaptureStdout();
	for (auto &c : cases)
		EXPECT_EQ(GetUnitFromIfname(c.name), c.unit) << c.name;
	EXPECT_EQ(GetUnitFromIfname(nullptr), -1);
	std::string out = testing::internal::GetCapturedStdout();
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("GetUnitFromIfname("), std::string::npos);
	EXPECT_NE(err.find(") ifname=ppp1\n"), std::string::npos);
	EXPECT_NE(out.find("[dbg] GetUnitFromIfname: unknow ifname=eth9\n"), std::string::npos);
}

// A child that reports every SIGUSR1/SIGUSR2 it receives on a pipe.
class SignalRecorder {
public:
	// The child writes "r" only once both handlers are installed, and the parent waits for it. A
	// signal sent earlier would meet the default action and kill the child.
	SignalRecorder()
	{
		if (pipe(fds_) != 0)
			return;
		pid_ = fork();
		if (pid_ == 0) {
			close(fds_[0]);
			// Static, because a lambda used as a plain handler pointer cannot capture a local.
			static int out;
			out = fds_[1];
			struct sigaction sa {};
			sa.sa_handler = [](int sig) {
				char c = sig == SIGUSR1 ? '1' : '2';
				if (write(out, &c, 1) < 0)
					_exit(3);
			};
			sigaction(SIGUSR1, &sa, nullptr);
			sigaction(SIGUSR2, &sa, nullptr);
			if (write(out, "r", 1) < 0)
				_exit(3);
			for (;;)
				pause();
		}
		// Without this the parent would hold a write end itself, and the read below would block
		// forever if the child died before its "r".
		close(fds_[1]);
		char c;
		if (read(fds_[0], &c, 1) != 1)
			pid_ = -1;
	}
	~SignalRecorder()
	{
		// The guard matters: kill() with -1 would signal every process it may reach.
		if (pid_ > 0) {
			kill(pid_, SIGKILL);
			waitpid(pid_, nullptr, 0);
		}
		close(fds_[0]);
	}
	pid_t pid() const { return pid_; }
	// What arrived within the time.
	std::string received(int ms = 300)
	{
		std::string got;
		// Waits the full time for the first byte, then only 50 ms after each further one, so a
		// burst is collected without a long tail.
		pollfd p{fds_[0], POLLIN, 0};
		while (poll(&p, 1, ms) > 0) {
			char c;
			if (read(fds_[0], &c, 1) != 1)
				break;
			got += c;
			ms = 50;
		}
		return got;
	}

private:
	int fds_[2] = {-1, -1};
	pid_t pid_ = -1;
};

TEST_F(WanState, DhcpClientSignalsReachOnlyTheProcessOfThePidFile)
{
	SignalRecorder client;
	ASSERT_GT(client.pid(), 1);
	EXPECT_EQ(dhcp_lease_renew(), -1); // no pid file
	put_file("/var/run/udhcpc0.pid", std::to_string(client.pid()) + "\n");
	EXPECT_EQ(dhcp_lease_renew(), 0);
	EXPECT_EQ(client.received(), "1");
	zeltNvramConfig_set("dhcp_offer_ip", "100.64.0.9");
	EXPECT_EQ(dhcp_lease_release(), 0);
	EXPECT_EQ(client.received(), "2");
	EXPECT_STREQ(zeltNvramConfig_get("dhcp_offer_ip"), "0.0.0.0");
	// Texts that would signal a process group, every process or init.
	for (const char *bad : {"0", "-1", "1", "abc", "", " ", "12x", "-" }) {
		put_file("/var/run/udhcpc0.pid", std::string(bad) + "\n");
		EXPECT_EQ(dhcp_lease_renew(), -1) << bad;
		EXPECT_EQ(dhcp_lease_release(), -1) << bad;
	}
	// The recorder shares the test's process group, so a signal sent to pid 0 or -1 would show up
	// here as a byte.
	EXPECT_EQ(client.received(100), "");
	put_file("/var/run/udhcpc0.pid", "999999\n");
	EXPECT_EQ(dhcp_lease_renew(), -1); // kill() fails: no such process
}

double seconds_of(const std::function<int()> &fn, int &rc)
{
	auto t0 = std::chrono::steady_clock::now();
	rc = fn();
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

TEST_F(WanState, PppWaitsEndWhenTheLinkIsGoneOrAfterTheirPasses)
{
	// A start value the waits are not expected to return, so the 0 checked below must come from
	// the call.
	int rc = -9;
	EXPECT_LT(seconds_of(wait_for_ppp1_to_terminate, rc), 0.5);
	EXPECT_EQ(rc, 0);
	EXPECT_LT(seconds_of(wait_for_ppp_to_terminate, rc), 0.5);
	EXPECT_EQ(rc, 0);
	// One veth pair supplies both names, so deleting ppp1 later removes ppp0 too.
	ASSERT_EQ(sh("ip link add ppp1 type veth peer name ppp0"), 0);
	// ppp1 stays: six passes of one second.
	double t = seconds_of(wait_for_ppp1_to_terminate, rc);
	// Running out of passes also returns 0; only the elapsed time tells the two endings apart.
	EXPECT_EQ(rc, 0);
	EXPECT_GE(t, 5.9);
	EXPECT_LT(t, 7.5);
	// ppp0 goes away during the wait.
	pid_t killer = fork();
	// The link goes at 1.5 s and is noticed at the next one-second pass, about 2 s in, hence the
	// bounds of 1.9 and 3.5.
	if (killer == 0) {
		usleep(1500 * 1000);
		_exit(sh("ip link del ppp1") == 0 ? 0 : 1);
	}
	t = seconds_of(wait_for_ppp_to_terminate, rc);
	int st = 0;
	waitpid(killer, &st, 0);
	EXPECT_EQ(rc, 0);
	EXPECT_GE(t, 1.9);
	EXPECT_LT(t, 3.5);
}

TEST_F(WanState, CountersByColumnFromTheKernelsFile)
{
	// A name longer than the record's 11 characters is cut, not spilled.
	ASSERT_EQ(sh("ip link add eth5 type veth peer name wan_long_name12 && ip link set eth5 up && "
		     "ip link set wan_long_name12 up && ip addr add 10.5.0.1/24 dev eth5 && "
		     "ip neigh add 10.5.0.2 lladdr 02:00:00:00:00:02 dev eth5"),
		  0);
	// Real traffic: three datagrams of 70 bytes (98 on the wire) out of eth5.
	int udp = socket(AF_INET, SOCK_DGRAM, 0);
	ASSERT_GE(udp, 0);
	sockaddr_in to{};
	to.sin_family = AF_INET;
	to.sin_port = htons(9);
	// This address has a fixed neighbour entry from above, so the datagrams leave without waiting
	// for address resolution.
	inet_pton(AF_INET, "10.5.0.2", &to.sin_addr);
	char payload[70] = {};
	for (int i = 0; i < 3; i++)
		ASSERT_EQ(sendto(udp, payload, sizeof payload, 0, reinterpret_cast<sockaddr *>(&to), sizeof to), 70);
	close(udp);
	if_counters rec;
	// The filler makes any field the helper leaves unwritten show as a wrong number.
	std::memset(&rec, 0x55, sizeof rec);
	ASSERT_EQ(get_if_stats("eth5", &rec), 0);
	EXPECT_STREQ(rec.name, "eth5");
	EXPECT_GE(rec.tx_packets, 3u);
	// 70 bytes of payload, 8 of UDP and 20 of IPv4 header make 98. It is a lower bound, since the
	// kernel may send packets of its own.
	EXPECT_GE(rec.tx_bytes, 3u * 98);
	// The same numbers as the kernel's own columns.
	std::string line;
	{
		std::string dev = read_text("/proc/net/dev");
		size_t at = dev.find("eth5:");
		ASSERT_NE(at, std::string::npos);
		line = dev.substr(at + 5, dev.find('\n', at) - at - 5);
	}
	std::istringstream in(line);
	// Index 0 stays unused so that indexes equal column numbers: 1 to 8 receive, 9 to 16 transmit.
	unsigned long col[17] = {};
	for (int i = 1; i <= 16; i++)
		in >> col[i];
	EXPECT_EQ(rec.rx_bytes, col[1]);
	EXPECT_EQ(rec.rx_packets, col[2]);
	EXPECT_EQ(rec.rx_frame_errors, col[6]);
	EXPECT_EQ(rec.rx_multicast, col[8]);
	EXPECT_EQ(rec.tx_bytes, col[9]);
	EXPECT_EQ(rec.tx_packets, col[10]);
	EXPECT_EQ(rec.collisions, col[14]);

	if_counters all[8];
	std::memset(all, 0x55, sizeof all);
	getStatsFromFile(all, 8);
	int named = 0;
	bool long_cut = false;
	for (auto &r : all) {
		EXPECT_LT(std::strlen(r.name), sizeof r.name);
		// Unused records must have an empty name; one still holding the 0x55 filler would be
		// counted.
		named += r.name[0] != '\0';
		long_cut |= !std::strcmp(r.name, "wan_long_na");
	}
	EXPECT_EQ(named, 3); // lo, eth5, the peer; the rest cleared
	EXPECT_TRUE(long_cut);
	// An interface whose name does not fit the record is reported like an unknown one.
	EXPECT_EQ(get_if_stats("wan_long_name12", &rec), -1);
	EXPECT_EQ(get_if_stats("nosuch", &rec), -1);
	EXPECT_EQ(get_if_stats(nullptr, &rec), -1);
	if_counters one;
	std::memset(&one, 0x55, sizeof one);
	getStatsFromFile(&one, 1); // the first interface only
	EXPECT_STREQ(one.name, "lo");
	// A null array or a count of zero must simply return.
	getStatsFromFile(nullptr, 4);
	getStatsFromFile(all, 0);
}

} // namespace
