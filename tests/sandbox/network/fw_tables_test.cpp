// Firewall tables moved into a new LAN subnet, inside the router sandbox.
#include "sandbox.hpp"

#include "zelt_shared.h"
#include "zelt_nvram.h"

#include <arpa/inet.h>
#include <chrono>
#include <map>
#include <random>
#include <string>

using namespace zelt::test;

namespace {

uint32_t a(const char *t) { return inet_addr(t); }

class FwTables : public SandboxTest {
protected:
	static void set(const std::string &k, const std::string &v) { zeltNvramConfig_set(k.c_str(), v.c_str()); }
	static std::string get(const std::string &k) { return zeltNvramConfig_get(k.c_str()); }

	// Runs fn with standard output captured into out_.
	template <typename F>
	int quiet(F fn)
	{
		testing::internal::CaptureStdout();
		int rc = fn();
		std::fflush(stdout);
		out_ = testing::internal::GetCapturedStdout();
		return rc;
	}
	std::string out_;
};

// 192.168.1.50 as the network-order value printed "%08lx" (little-endian
// target), and the same host in 10.0.0.0/24.
std::string hex(const char *ip)
{
	char buf[16];
	std::snprintf(buf, sizeof buf, "%08lx", static_cast<unsigned long>(inet_addr(ip)));
	return buf;
}

TEST_F(FwTables, PortForwardKeysMoveTheirHexHost)
{
	EXPECT_EQ(hex("192.168.1.50"), "3201a8c0");
	EXPECT_EQ(hex("10.0.0.50"), "3200000a");
	const std::map<std::string, std::pair<std::string, std::string>> keys = {
		{"fwpt_df0", {"1:web:80:3201a8c0", "1:web:80:3200000a"}},
		{"fwpt_df1", {"2:none:0:00000000", "2:none:0:00000000"}},
		{"fwpt_df2", {"3:all:0:ffffffff", "3:all:0:ffffffff"}},
		{"fwpt_df3", {"4:upper:7:3201A8C0", "4:upper:7:3200000a"}},
		// The remainder is carried whole: blanks and ':' included.
		{"fwpt0", {"1:cam:554:3201a8c0:10:20:tcp udp:x y", "1:cam:554:3200000a:10:20:tcp udp:x y"}},
		{"fwpt1", {"-1:$(reboot):0:0501a8c0:0:4294967295:`id`;'\"", "-1:$(reboot):0:0500000a:0:4294967295:`id`;'\""}},
	};
	for (auto &[k, v] : keys)
		set(k, v.first);
	set("fwpt_df_count", "4");
	set("fwpt_count", "2");
	EXPECT_EQ(updateFwPtRules(a("10.0.0.1"), a("255.255.255.0"), a("255.255.255.0")), 0);
	for (auto &[k, v] : keys)
		EXPECT_EQ(get(k), v.second) << k;
	EXPECT_TRUE(command_log().empty());
	EXPECT_TRUE(fake_log().empty());
}

TEST_F(FwTables, PortForwardWalkSkipsEmptyKeysAndStopsAtABadOne)
{
	// An empty key within the count is skipped: the walk goes on and then
	// takes the second table.
	set("fwpt_df_count", "3");
	set("fwpt_df0", "1:a:1:3201a8c0");
	set("fwpt_df2", "1:c:1:3201a8c0");
	set("fwpt_count", "3");
	set("fwpt0", "1:d:1:3201a8c0:1:2:r");
	set("fwpt1", "1:e:1:3201a8c0:1:2:");          // no remainder: does not read
	set("fwpt2", "1:f:1:3201a8c0:1:2:r");
	EXPECT_EQ(updateFwPtRules(a("10.0.0.1"), a("255.255.255.0"), a("255.255.255.0")), -1);
	EXPECT_EQ(get("fwpt_df0"), "1:a:1:3200000a");
	EXPECT_EQ(get("fwpt_df1"), "");
	EXPECT_EQ(get("fwpt_df2"), "1:c:1:3200000a");
	EXPECT_EQ(get("fwpt0"), "1:d:1:3200000a:1:2:r");  // rewritten before the failure
	EXPECT_EQ(get("fwpt1"), "1:e:1:3201a8c0:1:2:");
	EXPECT_EQ(get("fwpt2"), "1:f:1:3201a8c0:1:2:r");  // not reached
}

TEST_F(FwTables, PortForwardRecordsThatDoNotReadStayAsTheyAre)
{
	const char *bad[] = {
		"1:a-name-of-thirty-one-characters:1:3201a8c0", // name past 30
		"1:a:1:3201a8c01",                              // nine hex digits
		"1:a:1:3201a8cg",
		"1:a:1:3201a8c0:",                              // a field too many
		"x:a:1:3201a8c0",
		"1::1:3201a8c0",
		"1:a:1",
	};
	set("fwpt_df_count", "1");
	for (const char *v : bad) {
		SCOPED_TRACE(v);
		set("fwpt_df0", v);
		EXPECT_EQ(updateFwPtRules(a("10.0.0.1"), a("255.255.255.0"), a("255.255.255.0")), -1);
		EXPECT_EQ(get("fwpt_df0"), v);
	}
}

TEST_F(FwTables, PortForwardCountsThatAreNoNumberOrHuge)
{
	set("fwpt_df0", "1:a:1:3201a8c0");
	set("fwpt_df_count", "many");
	EXPECT_EQ(updateFwPtRules(a("10.0.0.1"), a("255.255.255.0"), a("255.255.255.0")), 0);
	EXPECT_EQ(get("fwpt_df0"), "1:a:1:3201a8c0");
	set("fwpt_df_count", "99999999999");
	auto t0 = std::chrono::steady_clock::now();
	EXPECT_EQ(updateFwPtRules(a("10.0.0.1"), a("255.255.255.0"), a("255.255.255.0")), 0);
	EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
	EXPECT_EQ(get("fwpt_df0"), "1:a:1:3200000a");
}

struct TableCase {
	const char *name;
	const char *key;
	int (*fn)(unsigned int, unsigned int, unsigned int);
	const char *value;
	int rc;
	const char *want; // nullptr: unchanged
	const char *ip = "10.0.0.1";
	const char *mask = "255.255.255.0";
};

TEST_F(FwTables, RecordTables)
{
	const TableCase cases[] = {
		{"trigger: host moved, remainder whole", "port_tr_conf", updateFwPortTrRules,
		 "game;192.168.1.20;tcp 1000-2000;udp 3000@voip;192.168.1.21;5060@", 0,
		 "game;10.0.0.20;tcp 1000-2000;udp 3000@voip;10.0.0.21;5060@"},
		{"trigger: 0.0.0.0 kept", "port_tr_conf", updateFwPortTrRules, "any;0.0.0.0;1@", 0, "any;0.0.0.0;1@"},
		{"trigger: no remainder", "port_tr_conf", updateFwPortTrRules, "g;192.168.1.2;1@g;192.168.1.2; @", -1, nullptr},
		{"trigger: bad address", "port_tr_conf", updateFwPortTrRules, "g;192.168.1.2;1@h;192.168.1.x;1@", -1, nullptr},
		{"trigger: three-part address as inet_aton reads it", "port_tr_conf", updateFwPortTrRules,
		 "h;192.168.1;1@", 0, "h;10.0.0.1;1@"},
		{"trigger: address past 15", "port_tr_conf", updateFwPortTrRules, "g;0192.168.001.002;1@", -1, nullptr},
		{"blocked type 0 untouched", "blk_srv_tbl", updateFwBlkServiceRules, "1;0;192.168.1.5;junk@", 0,
		 "1;0;192.168.1.5;junk@"},
		{"blocked type 1 both", "blk_srv_tbl", updateFwBlkServiceRules, "1;1;192.168.1.5;192.168.1.9@", 0,
		 "1;1;10.0.0.5;10.0.0.9@"},
		{"blocked type 1 keeps 0 and all ones", "blk_srv_tbl", updateFwBlkServiceRules,
		 "1;1;0.0.0.0;255.255.255.255@", 0, "1;1;0.0.0.0;255.255.255.255@"},
		{"blocked type 2 to a /23", "blk_srv_tbl", updateFwBlkServiceRules, "1;2;192.168.1.0;255.255.255.0@", 0,
		 "1;2;10.0.0.0;255.255.254.0@", "10.0.0.1", "255.255.254.0"},
		{"blocked type 2 second left when 0", "blk_srv_tbl", updateFwBlkServiceRules,
		 "1;2;192.168.1.7;0.0.0.0@2;2;192.168.1.8;none@", 0, "1;2;10.0.0.7;0.0.0.0@2;2;10.0.0.8;none@"},
		{"blocked type 3 fails", "blk_srv_tbl", updateFwBlkServiceRules,
		 "1;1;192.168.1.5;192.168.1.9@2;3;192.168.1.5;192.168.1.9@", -1, nullptr},
		{"blocked type 1 bad second", "blk_srv_tbl", updateFwBlkServiceRules, "1;1;192.168.1.5;nohost@", -1, nullptr},
		{"blocked address past 15", "blk_srv_tbl", updateFwBlkServiceRules, "1;1;192.168.1.5;192.168.001.0009@",
		 -1, nullptr},
		{"services: dotted host moved", "pf_services_tbl", updateFwPfServiceTable,
		 "web;6;80;8080;192.168.1.7@ssh;-1;22-23;22-23;3@", 0, "web;6;80;8080;10.0.0.7@ssh;-1;22-23;22-23;3@"},
		{"services: 001 is .1", "pf_services_tbl", updateFwPfServiceTable, "w;6;1;1;192.168.1.001@", 0,
		 "w;6;1;1;10.0.0.1@"},
		{"services: bad dotted host", "pf_services_tbl", updateFwPfServiceTable, "w;6;1;1;192.168.1.1.1@", -1, nullptr},
		{"services: protocol not a number", "pf_services_tbl", updateFwPfServiceTable, "w;tcp;1;1;192.168.1.1@",
		 -1, nullptr},
		{"policies moved", "inbound_policy_tbl", updateFwInBoundPolicies,
		 "1;2;3;100;200;192.168.1.8;300;400@0;0;0;0;0;255.255.255.255;0;0@", 0,
		 "1;2;3;100;200;10.0.0.8;300;400@0;0;0;0;0;255.255.255.255;0;0@"},
		{"policies: seven fields", "inbound_policy_tbl", updateFwInBoundPolicies, "1;2;100;200;192.168.1.8;300;400@",
		 -1, nullptr},
		{"filter moved (field 10 > 1, field 17 set)", "filter_rule_tbl", updateFwFilterRules,
		 "1;0;192.168.1.10;192.168.1.20;6;0;0;any;any;2;0;0;0;0;0;0;1@", 0,
		 "1;0;10.0.0.10;10.0.0.20;6;0;0;any;any;2;0;0;0;0;0;0;1@"},
		{"filter field 17 is 0", "filter_rule_tbl", updateFwFilterRules,
		 "1;0;192.168.1.10;192.168.1.20;6;0;0;any;any;2;0;0;0;0;0;0;0@", 0,
		 "1;0;192.168.1.10;192.168.1.20;6;0;0;any;any;2;0;0;0;0;0;0;0@"},
		{"filter field 10 is 1", "filter_rule_tbl", updateFwFilterRules,
		 "1;0;192.168.1.10;x;6;0;0;any;any;1;0;0;0;0;0;0;1@", 0, "1;0;192.168.1.10;x;6;0;0;any;any;1;0;0;0;0;0;0;1@"},
		{"filter address past 19", "filter_rule_tbl", updateFwFilterRules,
		 "1;0;192.168.1.10;192.168.1.20;6;0;0;a-text-of-twenty-chr;any;1;0;0;0;0;0;0;1@", -1, nullptr},
		{"filter sixteen fields", "filter_rule_tbl", updateFwFilterRules,
		 "1;0;192.168.1.10;192.168.1.20;6;0;0;any;any;2;0;0;0;0;0;0@", -1, nullptr},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		reset_nvram();
		set(c.key, c.value);
		EXPECT_EQ(c.fn(a(c.ip), a(c.mask), a("255.255.255.0")), c.rc);
		EXPECT_EQ(get(c.key), c.want ? c.want : c.value);
	}
	EXPECT_TRUE(command_log().empty());
}

TEST_F(FwTables, EmptyTableIsNotWritten)
{
	EXPECT_EQ(updateFwFilterRules(a("10.0.0.1"), a("255.255.255.0"), a("255.255.255.0")), 0);
	EXPECT_FALSE(zeltNvramConfig_exist("filter_rule_tbl"));
	EXPECT_EQ(updateFwAllServiceRules(a("10.0.0.1"), a("255.255.255.0")), 0);
}

TEST_F(FwTables, RewriteThatWouldPassItsBufferKeepsTheTable)
{
	// 20 records of 22 characters grow to 32 each: past the 512 bytes.
	std::string v;
	for (int i = 0; i < 20; i++)
		v += "1;1;10.0.0.5;10.0.0.6@";
	set("blk_srv_tbl", v);
	int rc = quiet([] { return updateFwBlkServiceRules(a("192.168.100.1"), a("255.255.255.0"), a("255.255.255.0")); });
	EXPECT_EQ(rc, -1);
	EXPECT_EQ(get("blk_srv_tbl"), v);
	EXPECT_NE(out_.find("updateFwBlkServiceRules("), std::string::npos) << out_;
	EXPECT_NE(out_.find("buf size is insufficient!!"), std::string::npos) << out_;

	// A value longer than the buffer is read whole, not cut to it.
	std::string big;
	for (int i = 0; i < 150; i++)
		big += "game" + std::to_string(i) + ";192.168.1.2;1-2@";
	set("port_tr_conf", big);
	EXPECT_EQ(quiet([] { return updateFwPortTrRules(a("10.0.0.1"), a("255.255.255.0"), a("255.255.255.0")); }), -1);
	EXPECT_EQ(get("port_tr_conf"), big);
}

TEST_F(FwTables, ChainStopsAtTheFirstFailingTable)
{
	set("fwpt_df_count", "1");
	set("fwpt_df0", "1:web:80:3201a8c0");
	set("port_tr_conf", "g;192.168.1.20;1@");
	set("blk_srv_tbl", "1;3;192.168.1.5;192.168.1.9@");
	set("pf_services_tbl", "web;6;80;80;192.168.1.7@");
	set("filter_rule_tbl", "1;0;192.168.1.10;192.168.1.20;6;0;0;any;any;2;0;0;0;0;0;0;1@");
	int rc = quiet([] { return updateFwRulesByLanSubnet("10.0.0.1", "255.255.255.0", a("255.255.255.0")); });
	EXPECT_EQ(rc, -1);
	EXPECT_NE(out_.find("updateFwBlkServiceRules Fail.\n"), std::string::npos) << out_;
	EXPECT_EQ(get("fwpt_df0"), "1:web:80:3200000a");
	EXPECT_EQ(get("port_tr_conf"), "g;10.0.0.20;1@");
	EXPECT_EQ(get("pf_services_tbl"), "web;6;80;80;192.168.1.7@");
	EXPECT_EQ(get("filter_rule_tbl"), "1;0;192.168.1.10;192.168.1.20;6;0;0;any;any;2;0;0;0;0;0;0;1@");

	set("blk_srv_tbl", "1;1;192.168.1.5;192.168.1.9@");
	set("inbound_policy_tbl", "1;2;3;4;5;bad;6;7@");
	rc = quiet([] { return updateFwRulesByLanSubnet("10.0.0.1", "255.255.255.0", a("255.255.255.0")); });
	EXPECT_EQ(rc, -1);
	EXPECT_NE(out_.find("updateFwInBoundRules Fail.\n"), std::string::npos) << out_;
	// The services table went first and stays moved.
	EXPECT_EQ(get("pf_services_tbl"), "web;6;80;80;10.0.0.7@");

	set("inbound_policy_tbl", "1;2;3;4;5;192.168.1.9;6;7@");
	rc = quiet([] { return updateFwRulesByLanSubnet("172.16.0.1", "255.255.255.0", a("255.255.255.0")); });
	EXPECT_EQ(rc, 0);
	EXPECT_EQ(out_, "");
	EXPECT_EQ(get("inbound_policy_tbl"), "1;2;3;4;5;172.16.0.9;6;7@");
	EXPECT_EQ(get("filter_rule_tbl"), "1;0;172.16.0.10;172.16.0.20;6;0;0;any;any;2;0;0;0;0;0;0;1@");
}

TEST_F(FwTables, ChainRefusesBadLanTexts)
{
	set("port_tr_conf", "g;192.168.1.20;1@");
	struct Case {
		const char *ip, *mask;
	} cases[] = {
		{nullptr, "255.255.255.0"}, {"10.0.0.1", nullptr}, {"", "255.255.255.0"},
		{"10.0.0.x", "255.255.255.0"}, {"0.0.0.0", "255.255.255.0"}, {"255.255.255.255", "255.255.255.0"},
		{"10.0.0.1", "0.0.0.0"}, {"10.0.0.1", "255.255.255.255"}, {"10.0.0.1", "$(reboot)"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.ip ? c.ip : "NULL") + " " + (c.mask ? c.mask : "NULL"));
		EXPECT_EQ(updateFwRulesByLanSubnet(c.ip, c.mask, a("255.255.255.0")), -1);
		EXPECT_EQ(get("port_tr_conf"), "g;192.168.1.20;1@");
	}
	EXPECT_TRUE(command_log().empty());
}

TEST_F(FwTables, ArbitraryTextInEveryTableIsSurvived)
{
	// Pieces of records glued at random: nothing runs, nothing crashes.
	const char *pieces[] = {"1", "-2", "4294967296", ";", ":", "@", " ", "192.168.1.5", "0.0.0.0",
				"3201a8c0", "$(reboot)", "'", "\\", "|", "x", "255.255.255.255", ";;", "@@"};
	const char *keys[] = {"fwpt_df0", "fwpt0", "port_tr_conf", "blk_srv_tbl", "pf_services_tbl",
			      "inbound_policy_tbl", "filter_rule_tbl"};
	std::mt19937 gen(15);
	set("fwpt_df_count", "1");
	set("fwpt_count", "1");
	for (int round = 0; round < 300; round++) {
		for (const char *k : keys) {
			std::string v;
			for (int n = gen() % 40; n > 0; n--)
				v += pieces[gen() % std::size(pieces)];
			set(k, v);
		}
		int rc = quiet([] { return updateFwRulesByLanSubnet("10.0.0.1", "255.255.255.0", a("255.255.255.0")); });
		std::map<std::string, std::string> moved;
		for (const char *k : keys)
			moved[k] = get(k);
		// Moved values are at home in 10.0.0.0/24 and their text is
		// canonical: a second move is the same walk and changes nothing.
		EXPECT_EQ(quiet([] { return updateFwRulesByLanSubnet("10.0.0.1", "255.255.255.0", a("255.255.255.0")); }), rc);
		for (const char *k : keys)
			EXPECT_EQ(get(k), moved[k]) << k;
	}
	EXPECT_TRUE(command_log().empty());
	EXPECT_TRUE(fake_log().empty());
}

} // namespace
