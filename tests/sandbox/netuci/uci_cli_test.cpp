// The UCI command-line entry: each sub-command's printed line and effect.
#include "net_fixture.hpp"

#include <string>
#include <vector>

using namespace zelt::test;
using namespace zelt::test::netuci;

namespace {

struct CliRun {
	std::string out, err;
	int rc;
};

CliRun uci_main(std::vector<std::string> args)
{
	args.insert(args.begin(), "zeltUciConfig");
	std::vector<char *> argv;
	for (auto &a : args)
		argv.push_back(a.data());
	argv.push_back(nullptr);
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	int rc = zeltUciConfig_main(static_cast<int>(args.size()), argv.data());
	std::fflush(stdout);
	CliRun r{testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr(), rc};
	return r;
}

using UciCommandLine = NetUciTest;

TEST_F(UciCommandLine, SubCommands)
{
	CliRun r = uci_main({"set", "network.lan.proto", "it's \"static\""});
	EXPECT_EQ(r.out, "zeltUciConfig_set\n");
	EXPECT_EQ(got("network.lan.proto"), "it's \"static\"");

	r = uci_main({"get", "network.lan.proto"});
	EXPECT_EQ(r.out, "zeltUciConfig_get: it's \"static\"\n");

	r = uci_main({"read", "network.lan.ifname"});
	EXPECT_EQ(r.out, "zeltUciConfig_read\nUCI_TYPE_OPTION old0\n");

	r = uci_main({"add_list", "network.lan.dns", "1.1.1.1"});
	EXPECT_EQ(r.out, "zeltUciConfig_add_list\n");
	uci_main({"add_list", "network.lan.dns", "8.8.8.8"});
	EXPECT_EQ(shown("network.lan.dns"), "'1.1.1.1' '8.8.8.8'");

	r = uci_main({"del_list", "network.lan.dns=1.1.1.1"});
	EXPECT_EQ(r.out, "zeltUciConfig_del_list\n");
	EXPECT_EQ(shown("network.lan.dns"), "'8.8.8.8'");

	r = uci_main({"delete", "network.wan.metric"});
	EXPECT_EQ(r.out, "zeltUciConfig_delete\n");
	EXPECT_EQ(got("network.wan.metric"), "");

	r = uci_main({"add", "network", "rule"});
	EXPECT_EQ(r.out.rfind("zeltUciConfig_add\ncfg", 0), 0u) << r.out;
	EXPECT_EQ(show("network.@rule[0]").rfind("network.", 0), 0u);

	r = uci_main({"commit"});
	EXPECT_EQ(r.out, "zeltUciConfig_commit\n");
	EXPECT_EQ(pending("network"), "");
	EXPECT_EQ(committed_value("network.lan.proto"), "it's \"static\"");

	r = uci_main({"deleteSections", "firewall", "redirect"});
	EXPECT_EQ(r.out.rfind("zeltUciConfig_deleteSections\n", 0), 0u) << r.out;
	EXPECT_EQ(show("firewall.@redirect[0]"), "");
	EXPECT_EQ(got("firewall.@rule[0].name"), "keep");

	nv("pf_services_tbl", "web;6;80;8080;192.168.1.5@");
	r = uci_main({"convert_pf"});
	EXPECT_EQ(r.out.rfind("convert_pf_param2uci\n", 0), 0u) << r.out;
	EXPECT_EQ(shown("firewall.@redirect[0].name"), "'web'");
	EXPECT_EQ(r.rc, 0);
}

TEST_F(UciCommandLine, LbdConversionByPrefix)
{
	for (const char *cmd : {"convert_lbd", "convert_lbd_params", "convert_lbdx"}) {
		SCOPED_TRACE(cmd);
		put_net_packages();
		nv("lbd.config.Enable", "1");
		CliRun r = uci_main({cmd});
		EXPECT_EQ(r.rc, 0);
		EXPECT_EQ(r.out.rfind("convert_wlan_lbd_params", 0), 0u) << r.out;
		EXPECT_NE(r.out.substr(0, 24), "convert_wlan_lbd_params\n") << "no line end of its own";
		EXPECT_EQ(committed_value("lbd.config.Enable"), "1");
	}
}

TEST_F(UciCommandLine, NearMissesAndMissingOperandsChangeNothing)
{
	ASSERT_EQ(zeltUciConfig_set("network.lan.proto", "static"), 0);
	const std::string before = pending("network");
	for (const char *cmd : {"commitx", "Commit", "", "convert_lb", "Convert_lbd", "set ", "get\n"}) {
		SCOPED_TRACE(std::string("'") + cmd + "'");
		CliRun r = uci_main({cmd, "network.lan.proto", "x"});
		EXPECT_EQ(r.out, "Unknow.\n");
		EXPECT_EQ(r.rc, 0);
	}
	const std::vector<std::vector<std::string>> short_calls = {
		{"set"}, {"set", "network.lan.proto"}, {"get"}, {"add", "network"}, {"add_list", "network.lan.dns"},
		{"del_list"}, {"delete"}, {"read"}, {"deleteSections", "firewall"},
	};
	for (const auto &args : short_calls) {
		SCOPED_TRACE(args[0] + " with " + std::to_string(args.size() - 1) + " operands");
		CliRun r = uci_main(args);
		EXPECT_EQ(r.rc, 0);
		EXPECT_EQ(r.out, "");
		EXPECT_EQ(r.err.rfind("usage: " + args[0] + " ", 0), 0u) << r.err;
	}
	EXPECT_EQ(pending("network"), before);
	EXPECT_EQ(pending("firewall"), "");
	EXPECT_EQ(read_text("/etc/config/network"), kNetworkPkg);

	// No sub-command at all: nothing.
	testing::internal::CaptureStdout();
	char prog[] = "zeltUciConfig";
	char *argv[] = {prog, nullptr};
	EXPECT_EQ(zeltUciConfig_main(1, argv), 0);
	EXPECT_EQ(zeltUciConfig_main(0, nullptr), 0);
	EXPECT_EQ(zeltUciConfig_main(3, argv), 0) << "argv shorter than argc";
	std::fflush(stdout);
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

} // namespace
