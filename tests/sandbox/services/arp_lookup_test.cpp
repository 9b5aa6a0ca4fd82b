// A LAN host's address from its MAC address, over real neighbour entries
// of a veth pair in the sandbox.
#include "openssl_support.hpp"
#include "services_support.hpp"

#include "zelt/services.h"

#include <cstring>
#include <string>

using namespace zelt::test;

namespace {

// Checks the lookup of an IPv4 address by MAC against neighbour entries that the fixture creates
// on a veth pair: one reachable, one stale, one incomplete. The tests go through lookup(), which
// also guards the output buffer's limit, and cover matching in any letter case, the exact command
// run, and MAC texts holding shell or pattern characters.
class ArpLookup : public SandboxTest {
protected:
	void SetUp() override
	{
		SandboxTest::SetUp();
		const char *ip = "/usr/bin/ip";
		auto sh = [&](const std::string &args) {
			auto r = run(std::string(ip) + " " + args);
			ASSERT_EQ(r.status, 0) << args << ": " << r.out;
		};
		// Clears a leftover pair; the result is ignored because normally there is none.
		run(std::string(ip) + " link del veth0");
		sh("link add veth0 type veth peer name veth1");
		sh("link set veth0 up");
		sh("link set veth1 up");
		sh("addr add 10.9.0.1/24 dev veth0");
		sh("neigh replace 10.9.0.5 lladdr aa:bb:cc:dd:ee:01 dev veth0 nud reachable");
		sh("neigh replace 10.9.0.6 lladdr AA:BB:CC:DD:EE:02 dev veth0 nud stale");
		sh("neigh replace 10.9.0.7 dev veth0 nud incomplete");
		clear_logs();
	}
	int lookup(const char *mac, std::string &out)
	{
		char buf[300];
		// The bytes from 256 on must still be X after the call; the last one is kept as
		// terminator.
		std::memset(buf, 'X', sizeof buf);
		buf[sizeof buf - 1] = '\0';
		int rc = GetIpAddrFromMac(mac, buf);
		EXPECT_EQ(std::string(buf + 256, sizeof buf - 257), std::string(sizeof buf - 257, 'X'))
			<< "written past 256 bytes";
		out = rc == 1 ? buf : "";
		return rc;
	}
};

TEST_F(ArpLookup, CompleteEntriesInAnyCase)
{
	// The incomplete entry has to be listed, or the all-zero MAC row below would prove nothing.
	ASSERT_NE(read_text("/proc/net/arp").find("0x0"), std::string::npos) << read_text("/proc/net/arp");
	struct Case {
		const char *mac;
		int rc;
		const char *ip;
	} cases[] = {
		{"aa:bb:cc:dd:ee:01", 1, "10.9.0.5"}, // reachable
		{"AA:BB:CC:DD:EE:01", 1, "10.9.0.5"},
		{"aA:bB:cC:dD:eE:02", 1, "10.9.0.6"}, // stale is still complete
		{"00:00:00:00:00:00", 0, ""},         // only the incomplete entry
		{"aa:bb:cc:dd:ee:99", 0, ""},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.mac);
		clear_logs();
		std::string ip;
		EXPECT_EQ(lookup(c.mac, ip), c.rc);
		EXPECT_EQ(ip, c.ip);
		auto log = command_log();
		ASSERT_EQ(log.size(), 1u);
		EXPECT_EQ(log[0], std::string("cat /proc/net/arp | grep -i -F -e '") + c.mac + "' | awk '{print $1, $3, $4}'");
	}
}

TEST_F(ArpLookup, HostileMacTexts)
{
	for (std::string mac : {std::string(""), std::string("'; reboot; '"), std::string("$(reboot)"),
				std::string("`reboot`"), std::string("-v"), std::string(".*"), std::string("aa:bb:cc:dd:ee:0."),
				std::string("a\nb"), std::string(600, 'a'), std::string("0x2"), std::string("10.9.0.5"),
				std::string("aa:bb:cc:dd:ee:0"), std::string("aa:bb:cc:dd:ee:011")}) {
		SCOPED_TRACE(mac.substr(0, 40));
		std::string ip;
		EXPECT_EQ(lookup(mac.c_str(), ip), 0);
		EXPECT_TRUE(fake_calls("reboot").empty());
	}
	char buf[256];
	// Null arguments give -1, apart from the 0 for "not found".
	EXPECT_EQ(GetIpAddrFromMac(nullptr, buf), -1);
	EXPECT_EQ(GetIpAddrFromMac("aa:bb:cc:dd:ee:01", nullptr), -1);
}

} // namespace
