// The UCI wrapper on the router's own paths (/etc/config, /tmp/.uci), side
// by side with the uci command as the firmware's scripts use it.
#include "sandbox.hpp"

#include "zelt_shared.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>

using namespace zelt::test;

namespace {

class UciWrapSandbox : public SandboxTest {
protected:
	void SetUp() override
	{
		SandboxTest::SetUp();
		// The base fixture empties /tmp, and with it saved changes, but leaves /etc/config alone.
		// The file is therefore written again before each test.
		put_file("/etc/config/network", "config interface 'lan'\n\toption proto 'static'\n");
	}
};

// Standard output of a shell line.
std::string run(const std::string &cmd)
{
	std::string out;
	FILE *p = popen(cmd.c_str(), "r");
	if (!p)
		return out;
	char buf[512];
	size_t n;
	while ((n = fread(buf, 1, sizeof buf, p)) > 0)
		out.append(buf, n);
	pclose(p);
	return out;
}

} // namespace

TEST_F(UciWrapSandbox, ChangesAreSavedUntilACommitMergesThem)
{
	ASSERT_EQ(zeltUciConfig_set("network.lan.proto", "dhcp"), 0);
	// A set only records the change under /tmp/.uci; the configuration file stays as it is until
	// the commit.
	EXPECT_EQ(read_text("/tmp/.uci/network"), "network.lan.proto='dhcp'\n");
	EXPECT_EQ(read_text("/etc/config/network"), "config interface 'lan'\n\toption proto 'static'\n");
	// The command sees the saved change, and the wrapper sees the command's.
	EXPECT_EQ(run("uci get network.lan.proto"), "dhcp\n");
	EXPECT_EQ(run("uci set network.lan.mtu=1500; echo $?"), "0\n");
	EXPECT_STREQ(zeltUciConfig_get("network.lan.mtu"), "1500");
	EXPECT_EQ(run("uci changes network"), "network.lan.proto='dhcp'\nnetwork.lan.mtu='1500'\n");

	EXPECT_EQ(zeltUciConfig_commit(), 0);
	// The commit also lets go of the shared context.
	EXPECT_EQ(ctx, nullptr);
	// The commit writes the package anew in UCI's own layout, which explains the blank lines the
	// fixture's file did not have.
	EXPECT_EQ(read_text("/etc/config/network"),
		  "\nconfig interface 'lan'\n\toption proto 'dhcp'\n\toption mtu '1500'\n\n");
	EXPECT_EQ(read_text("/tmp/.uci/network"), "");
	EXPECT_EQ(run("uci changes"), "");
}

TEST_F(UciWrapSandbox, AddPrintsTheNewSectionAndCommitByTupleWritesIt)
{
	testing::internal::CaptureStdout();
	ASSERT_EQ(zeltUciConfig_add("network", "route"), 0);
	std::string name = testing::internal::GetCapturedStdout();
	// UCI generates the name of an unnamed section from the package's state, so another section in
	// the fixture's network file can change it.
	EXPECT_EQ(name, "cfg02c8b4\n");
	ASSERT_EQ(zeltUciConfig_set("network.@route[0].target", "10.0.0.0/8"), 0);
	EXPECT_EQ(zeltUciConfig_commitbytuple("network"), 0);
	// With a single route, [-1], which counts from the end, and [0] name the same section.
	EXPECT_EQ(run("uci -q get network.@route[-1].target"), "10.0.0.0/8\n");
	EXPECT_EQ(zeltUciConfig_commitbytuple("nosuch"), 1);
}

TEST_F(UciWrapSandbox, WorkingContextCreatesAMissingPackage)
{
	ASSERT_EQ(zeltUciConfig_w_init(), 0);
	// Neither the package nor a node exists yet. Addressing node 1 creates the file and both
	// nodes, so an empty node 0 is expected in the output.
	EXPECT_EQ(zeltUciConfig_w_set_new_value("mesh.@node[1].role", nullptr, "satellite"), 0);
	struct stat st;
	// Checked before the commit: the set alone must already have created the file.
	ASSERT_EQ(stat("/etc/config/mesh", &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0644u);
	EXPECT_EQ(zeltUciConfig_w_commit(nullptr), 0);
	EXPECT_EQ(zeltUciConfig_w_exit(), 0);
	EXPECT_EQ(read_text("/etc/config/mesh"), "\nconfig node\n\nconfig node\n\toption role 'satellite'\n\n");
	EXPECT_EQ(run("uci show mesh"), "mesh.@node[0]=node\nmesh.@node[1]=node\nmesh.@node[1].role='satellite'\n");
}
