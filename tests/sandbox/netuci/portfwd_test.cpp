// Port forwarding into firewall redirect sections, read back with uci show.
#include "net_fixture.hpp"

#include <cstring>
#include <string>

using namespace zelt::test;
using namespace zelt::test::netuci;

namespace {

class PortForward : public NetUciTest {
protected:
	// One option of the k-th redirect as uci show lists it ('item').
	static std::string opt(int k, const char *name)
	{
		return shown("firewall.@redirect[" + std::to_string(k) + "]." + name);
	}
	static int redirects()
	{
		std::string out = show("firewall");
		int n = 0;
		for (size_t p = 0; (p = out.find("=redirect\n", p)) != std::string::npos; p++)
			n++;
		return n;
	}
};

TEST_F(PortForward, ProtocolsAndFreeEntries)
{
	nv("pf_services_tbl", "web;6;80;8080;192.168.1.5@free;0;1;1;192.168.1.6@dns;17;53;53;192.168.1.7@"
			      "all;-1;1000-2000;3000-4000;192.168.1.8@");
	EXPECT_EQ(convert_pf_param2uci(), 0);
	EXPECT_EQ(read_text("/etc/config/firewall"), kFirewallPkg) << "nothing is committed";
	ASSERT_EQ(redirects(), 3);
	const struct {
		const char *name, *proto, *sport, *ip, *dport;
	} want[] = {
		{"web", "tcp", "80", "192.168.1.5", "8080"},
		{"dns", "udp", "53", "192.168.1.7", "53"},
		{"all", "tcp udp", "1000-2000", "192.168.1.8", "3000-4000"},
	};
	for (int k = 0; k < 3; k++) {
		SCOPED_TRACE(k);
		EXPECT_EQ(opt(k, "name"), std::string("'") + want[k].name + "'");
		EXPECT_EQ(opt(k, "proto"), std::string("'") + want[k].proto + "'");
		EXPECT_EQ(opt(k, "src_dport"), std::string("'") + want[k].sport + "'");
		EXPECT_EQ(opt(k, "dest_ip"), std::string("'") + want[k].ip + "'");
		EXPECT_EQ(opt(k, "dest_port"), std::string("'") + want[k].dport + "'");
		EXPECT_EQ(opt(k, "target"), "'DNAT'");
		EXPECT_EQ(opt(k, "src"), "'wan'");
		EXPECT_EQ(opt(k, "dest"), "'lan'");
	}
	// The other firewall sections stay, in place.
	EXPECT_EQ(got("firewall.@defaults[0].input"), "ACCEPT");
	EXPECT_EQ(got("firewall.@zone[0].name"), "lan");
	EXPECT_EQ(got("firewall.@rule[0].name"), "keep");

	// A rerun replaces the redirects.
	EXPECT_EQ(convert_pf_param2uci(), 0);
	EXPECT_EQ(redirects(), 3);
	ASSERT_EQ(zeltUciConfig_commitbytuple("firewall"), 0);
	EXPECT_EQ(committed_value("firewall.@redirect[3]"), "");
	EXPECT_EQ(committed_value("firewall.@redirect[0].name"), "web");
	EXPECT_EQ(committed_value("firewall.@rule[0].name"), "keep");
}

TEST_F(PortForward, TwentyEntriesNamesCut)
{
	std::string tbl;
	for (int i = 0; i < 24; i++)
		tbl += "rule" + std::to_string(i) + std::string(40, 'n') + ";6;" + std::to_string(100 + i) + ";" +
		       std::to_string(200 + i) + ";10.0.0." + std::to_string(i + 1) + "@";
	nv("pf_services_tbl", tbl);
	EXPECT_EQ(convert_pf_param2uci(), 0);
	ASSERT_EQ(redirects(), 20);
	EXPECT_EQ(opt(0, "name"), "'rule0" + std::string(25, 'n') + "'");
	EXPECT_EQ(opt(19, "name"), "'rule19" + std::string(24, 'n') + "'");
	EXPECT_EQ(opt(19, "src_dport"), "'119'");
	EXPECT_EQ(opt(19, "dest_ip"), "'10.0.0.20'");
}

TEST_F(PortForward, HostFromInboundPolicy)
{
	nv("pf_services_tbl", "ranged;6;x;y;0@single;17;x;y;1@lost;6;1;1;2@bad;6;1;1;999.1.1.1@last;6;7;7;10.0.0.9@");
	nv("inbound_policy_tbl", "1;2;3;8000;8010;192.168.1.20;9000;9010@1;2;3;53;0;192.168.1.21;5353;0@garbage@");
	EXPECT_EQ(convert_pf_param2uci(), 0);
	// No usable host: left out, the later records still fill.
	ASSERT_EQ(redirects(), 3);
	EXPECT_EQ(opt(0, "src_dport"), "'8000-8010'");
	EXPECT_EQ(opt(0, "dest_port"), "'9000-9010'");
	EXPECT_EQ(opt(0, "dest_ip"), "'192.168.1.20'");
	EXPECT_EQ(opt(0, "name"), "'ranged'");
	EXPECT_EQ(opt(1, "src_dport"), "'53'");
	EXPECT_EQ(opt(1, "dest_port"), "'5353'");
	EXPECT_EQ(opt(1, "proto"), "'udp'");
	EXPECT_EQ(opt(2, "name"), "'last'");
	EXPECT_EQ(opt(2, "dest_ip"), "'10.0.0.9'");

	// Without inbound policies the filling stops at the first such record.
	nv("inbound_policy_tbl", "");
	EXPECT_EQ(convert_pf_param2uci(), 0);
	EXPECT_EQ(redirects(), 0);
	nv("pf_services_tbl", "first;6;1;2;10.0.0.1@ranged;6;x;y;0@last;6;7;7;10.0.0.9@");
	EXPECT_EQ(convert_pf_param2uci(), 0);
	ASSERT_EQ(redirects(), 1);
	EXPECT_EQ(opt(0, "name"), "'first'");
}

TEST_F(PortForward, EmptyTableRemovesRedirectsAndResetsPolicyRecord)
{
	ASSERT_EQ(sizeof g_iPolicyRecord, 5476u);
	std::memset(&g_iPolicyRecord, 0xAA, sizeof g_iPolicyRecord);
	g_iPolicyRecord.lead = 7;
	nv("pf_services_tbl", "");
	EXPECT_EQ(convert_pf_param2uci(), 0);
	EXPECT_EQ(redirects(), 0);
	EXPECT_EQ(got("firewall.@rule[0].name"), "keep");
	EXPECT_EQ(g_iPolicyRecord.lead, -1);
	for (int b = 0; b < 8; b++) {
		const bool zeroed = b <= 3 || b == 6;
		for (unsigned char byte : g_iPolicyRecord.block[b])
			if (byte != (zeroed ? 0 : 0xAA)) {
				ADD_FAILURE() << "block " << b;
				break;
			}
	}
}

TEST_F(PortForward, HostileTextsAndBrokenRecords)
{
	const std::string name = "a'b\"c $(reboot) `x` \\";
	nv("pf_services_tbl", name + ";6;80;80;10.0.0.2@;6;1;1;10.0.0.3@noproto;;1;1;10.0.0.4@words;six;1;1;10.0.0.5@"
				     "short@@@nl\nx;6;1;1;10.0.0.6@");
	clear_logs();
	EXPECT_EQ(convert_pf_param2uci(), 0);
	EXPECT_TRUE(command_log().empty()) << "spawned a shell";
	ASSERT_EQ(redirects(), 2);
	ASSERT_EQ(zeltUciConfig_commitbytuple("firewall"), 0);
	// One list item each, quoted by the writer.
	const std::string file = read_text("/etc/config/firewall");
	EXPECT_NE(file.find("\tlist name 'a'\\''b\"c $(reboot) `x` \\'\n"), std::string::npos) << file;
	EXPECT_NE(file.find("\tlist name 'nl\nx'\n"), std::string::npos) << file;
	EXPECT_EQ(committed_value("firewall.@redirect[1].dest_ip"), "10.0.0.6");

	// A missing firewall package is not created.
	remove_path("/etc/config/firewall");
	remove_path("/tmp/.uci");
	EXPECT_EQ(convert_pf_param2uci(), 0);
	EXPECT_FALSE(file_exists("/etc/config/firewall"));
}

} // namespace
