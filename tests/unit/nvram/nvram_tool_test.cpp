// The nvram command (and its fnvram name), run as the built program.
#include "nvram_test_env.hpp"

#include <string>
#include <vector>

namespace zelt::test::nvram {
namespace {

// Makes labels for failure traces. Empty arguments stay visible only as a trailing space: {"get",
// ""} gives "get ".
std::string joined(const std::vector<std::string> &args)
{
	std::string s;
	for (const auto &a : args)
		s += (s.empty() ? "" : " ") + a;
	return s;
}

TEST(NvramTool, VerbsAndTheirOutput)
{
	StoreDir dir;
	// The steps share one store and build on each other, so their order matters. Each runs as its
	// own process, and settings pass between them through the live file. A missing key and an
	// empty value both print a bare newline.
	struct Step {
		std::vector<std::string> args;
		std::string out;
		const char *name = "nvram";
	} steps[] = {
		{{"get", "wl0_ssid"}, "\n"},
		{{"set", "wl0_ssid=home net"}, ""},
		{{"get", "wl0_ssid"}, "home net\n"},
		{{"set", "url=http://x/?a=1&b=2"}, ""},
		{{"get", "url"}, "http://x/?a=1&b=2\n"},
		{{"set", "empty="}, ""},
		{{"get", "empty"}, "\n"},
		{{"set", "multi=line one\nline two"}, ""},
		{{"show"}, "empty=\nmulti=line one\nline two\nurl=http://x/?a=1&b=2\nwl0_ssid=home net\n"},
		{{"unset", "multi"}, ""},
		{{"unset", "never_set"}, ""},
		{{"get", "wl0_ssid"}, "home net\n", "fnvram"},
		{{"set", "from_f=1"}, "", "fnvram"},
		{{"show"}, "empty=\nfrom_f=1\nurl=http://x/?a=1&b=2\nwl0_ssid=home net\n"},
		{{"commit"}, ""},
	};
	for (const auto &s : steps) {
		SCOPED_TRACE(std::string(s.name) + " " + joined(s.args));
		ToolRun r = run_tool(dir, s.args, s.name);
		EXPECT_TRUE(exited_ok(r.status)) << describe(r.status) << ": " << r.err;
		EXPECT_EQ(r.out, s.out);
		EXPECT_EQ(r.err, "");
	}
	ASSERT_TRUE(exists(dir.image()));
	// After a reboot (the live store gone) the committed state is back.
	::unlink(dir.live().c_str());
	// run_tool uses the same live path each time, so removing that file stands for the reboot and
	// this output must come from the image.
	ToolRun r = run_tool(dir, {"show"});
	EXPECT_EQ(r.out, "empty=\nfrom_f=1\nurl=http://x/?a=1&b=2\nwl0_ssid=home net\n");
}

TEST(NvramTool, BadInputPrintsUsageExitsOneAndChangesNothing)
{
	// The 256-character keys are one longer than the longest key the image test stores. "SET"
	// checks that verbs are case-sensitive.
	const std::vector<std::string> cases[] = {
		{},
		{"frobnicate"},
		{"get"},
		{"get", ""},
		{"get", "a", "b"},
		{"get", "a=b"},
		{"get", std::string(256, 'k')},
		{"get", "a\nb"},
		{"set"},
		{"set", "no_equals"},
		{"set", "=value"},
		{"set", "a=1", "b=2"},
		{"set", "a\nb=1"},
		{"set", std::string(256, 'k') + "=v"},
		{"unset"},
		{"unset", ""},
		{"unset", "a=b"},
		{"unset", "a", "b"},
		{"commit", "now"},
		{"show", "all"},
		{"SET", "a=1"},
	};
	for (const auto &args : cases) {
		SCOPED_TRACE("nvram " + joined(args).substr(0, 40));
		// A new folder for each case, so a live file found afterwards can only have been made by
		// this run.
		StoreDir dir;
		ToolRun r = run_tool(dir, args);
		EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 1) << describe(r.status);
		EXPECT_NE(r.err.find("usage: nvram"), std::string::npos) << r.err;
		EXPECT_EQ(r.out, "");
		EXPECT_FALSE(exists(dir.live())) << "bad input opened the store";
		EXPECT_FALSE(exists(dir.image()));
	}
	// On a store with contents, bad input leaves them as they were.
	StoreDir dir;
	// The live file now exists, so contents are compared instead. A half-applied {"set", "a=1",
	// "b=2"} would add b, and a half-applied {"unset", "a", "b"} would drop a.
	ASSERT_TRUE(exited_ok(run_tool(dir, {"set", "a=1"}).status));
	for (const auto &args : cases)
		run_tool(dir, args);
	EXPECT_EQ(run_tool(dir, {"show"}).out, "a=1\n");
	EXPECT_FALSE(exists(dir.image()));
}

TEST(NvramTool, HelpPrintsTheUsageUnderTheNameItWasCalledBy)
{
	for (const char *name : {"nvram", "fnvram"}) {
		SCOPED_TRACE(name);
		StoreDir dir;
		ToolRun r = run_tool(dir, {"--help"}, name);
		EXPECT_TRUE(exited_ok(r.status)) << describe(r.status);
		// rfind with position 0 tests for a prefix: the usage must open the output. Requested help
		// goes to standard output, the usage after a wrong verb to standard error.
		EXPECT_EQ(r.out.rfind(std::string("usage: ") + name + " get KEY", 0), 0u) << r.out;
		EXPECT_EQ(r.err, "");
		r = run_tool(dir, {"bogus"}, name);
		EXPECT_EQ(r.err.rfind(std::string("usage: ") + name + " ", 0), 0u) << r.err;
		EXPECT_FALSE(exists(dir.live()));
	}
}

TEST(NvramTool, AStoreThatCannotBeOpenedFailsAsSuchNotAsBadInput)
{
	StoreDir dir;
	// A folder makes the open fail even for root, whom permission bits would not stop.
	ASSERT_EQ(::mkdir(dir.live().c_str(), 0700), 0); // a folder where the live file belongs
	struct Case {
		std::vector<std::string> args;
		int code;
		const char *err;
		std::string out;
	} cases[] = {
		{{"set", "a=1"}, 1, "cannot set a", ""},
		{{"unset", "a"}, 1, "cannot unset a", ""},
		{{"commit"}, 1, "commit failed", ""},
		{{"get", "a"}, 1, "cannot read the settings store", ""},
		{{"show"}, 1, "cannot read the settings store", ""},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(joined(c.args));
		ToolRun r = run_tool(dir, c.args);
		EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == c.code) << describe(r.status);
		EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
		// The exit code is 1 for bad input too, so the message is what tells the two failures
		// apart.
		EXPECT_EQ(r.err.find("usage"), std::string::npos) << r.err;
		// A failed get prints nothing, not even the newline that a missing key gives.
		EXPECT_EQ(r.out, c.out);
	}
	EXPECT_FALSE(exists(dir.image()));
}

} // namespace
} // namespace zelt::test::nvram
