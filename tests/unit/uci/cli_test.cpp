// The uci command: outputs, error texts and exit statuses.
#include "uci_test_util.hpp"

using namespace zelt::test::uci;

namespace {

// Runs the uci command against a small config package and compares its standard output, error text
// and exit status with exact expectations. The fixture object is built anew for each test, so a
// change committed by one test can't reach another. Within one test the directories are shared, so
// a later `run_uci` call sees what an earlier one stored on disk. Results are therefore checked
// both in what a run prints and in what a following run, or a direct read of the files, finds.
class UciCli : public ::testing::Test {
protected:
	void SetUp() override
	{
		// The third `dns` item holds a space so that output quoting can be seen, and the two
		// unnamed `rule` sections give `@rule[n]` something to index.
		write_text(d.conf_file("net"), "config interface 'lan'\n\toption proto 'static'\n"
					       "\tlist dns '1.1.1.1'\n\tlist dns '8.8.8.8'\n\tlist dns '9.9.9.9 x'\n"
					       "\toption desc \"it's\"\n"
					       "config rule\n\toption name 'r1'\n"
					       "config rule\n\toption name 'r2'\n");
	}
	TempDirs d;
};

} // namespace

TEST_F(UciCli, OutputsAndStatuses)
{
	struct Case {
		std::vector<std::string> args;
		int status;
		const char *out, *err;
	} cases[] = {
		{{"get", "net.lan.proto"}, 0, "static\n", ""},
		{{"get", "net.lan.dns"}, 0, "1.1.1.1 8.8.8.8 '9.9.9.9 x'\n", ""},
		{{"-d", ",", "get", "net.lan.dns"}, 0, "1.1.1.1,8.8.8.8,'9.9.9.9 x'\n", ""},
		{{"get", "net.lan"}, 0, "interface\n", ""},
		{{"get", "net.@rule[-1].name"}, 0, "r2\n", ""},
		{{"GET", "net.lan.desc"}, 0, "it's\n", ""},
		{{"get", "net"}, 0, "", ""},
		{{"get", "net.lan.nosuch"}, 1, "", "uci: Entry not found\n"},
		{{"-q", "get", "net.lan.nosuch"}, 1, "", ""},
		{{"get", "nosuch.a.b"}, 1, "", "uci: Entry not found\n"},
		{{"get", "net.a.b.c"}, 1, "", "uci: Parse error\n"},
		{{"get", "net.bad-sec"}, 1, "", "uci: Invalid argument\n"},
		{{"get", "net.lan.proto=x"}, 1, "", ""},
		{{"show", "net.lan.dns"}, 0, "net.lan.dns='1.1.1.1' '8.8.8.8' '9.9.9.9 x'\n", ""},
		{{"show", "net.@rule[0]"}, 0, "net.cfg0292bd=rule\nnet.cfg0292bd.name='r1'\n", ""},
		{{"show", "net.lan.nosuch"}, 1, "", "uci: Entry not found\n"},
		{{"set", "net.nosuch.x=1"}, 1, "", "uci: Invalid argument\n"},
		{{"set", "missing.s.x=1"}, 1, "", "uci: Entry not found\n"},
		{{"delete", "net.lan.dns=abc"}, 1, "", ""},
		{{"rename", "net.lan=bad-name"}, 1, "", "uci: Invalid argument\n"},
		{{"add", "net", "bad type"}, 1, "", "uci: Invalid argument\n"},
		{{"frobnicate"}, 1, "", "Unknown command\n"},
	};
	for (const auto &c : cases) {
		std::string trace;
		for (const auto &a : c.args)
			trace += a + " ";
		SCOPED_TRACE(trace);
		CmdResult r = run_uci(d, c.args);
		EXPECT_EQ(r.status, c.status);
		EXPECT_EQ(r.out, c.out);
		EXPECT_EQ(r.err, c.err);
	}
	// No command at all has a status of its own, distinct from the 1 of an unknown command.
	EXPECT_EQ(run_uci(d, {}).status, 255);
	// None of these left a change behind.
	EXPECT_EQ(read_text_file(d.save_file("net")), "");
}

TEST_F(UciCli, ShowNamesAnonymousSectionsByIndex)
{
	// A whole-package listing uses `@rule[n]`, though asking for `net.@rule[0]` alone prints the
	// generated name.
	const char *listing = "net.lan=interface\nnet.lan.proto='static'\n"
			      "net.lan.dns='1.1.1.1' '8.8.8.8' '9.9.9.9 x'\nnet.lan.desc='it'\\''s'\n"
			      "net.@rule[0]=rule\nnet.@rule[0].name='r1'\n"
			      "net.@rule[1]=rule\nnet.@rule[1].name='r2'\n";
	EXPECT_EQ(run_uci(d, {"show", "net"}).out, listing);
	EXPECT_EQ(run_uci(d, {"show"}).out, listing);
	// `-X` switches to generated names; `r2` sits in the third section, hence 03.
	CmdResult x = run_uci(d, {"-X", "show", "net"});
	EXPECT_NE(x.out.find("net.cfg0392bd.name='r2'\n"), std::string::npos);
}

TEST_F(UciCli, BatchRunsOneCommandPerLine)
{
	// `a b c` is unquoted and splits into extra arguments, so that line fails, as does `bogus`,
	// yet the later commit still runs. `exit` ends the batch before the last `set`.
	CmdResult r = run_uci(d, {"batch"}, "# comment\n"
					     "set net.lan.proto=dhcp\n"
					     "add_list net.lan.dns='4.4.4.4 y'\n"
					     "set net.lan.x=a b c\n"
					     "bogus\n"
					     "commit net\n"
					     "exit\n"
					     "set net.lan.proto=never\n");
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(r.err, "Too many arguments\nUnknown command\n");
	// A separate run reads the value back, so it comes from disk; `dhcp` instead of `never` shows
	// that `exit` took effect.
	EXPECT_EQ(run_uci(d, {"get", "net.lan.proto"}).out, "dhcp\n");
	EXPECT_EQ(run_uci(d, {"get", "net.lan.dns"}).out, "1.1.1.1 8.8.8.8 '9.9.9.9 x' '4.4.4.4 y'\n");
	EXPECT_EQ(read_text_file(d.save_file("net")), "");
}

TEST_F(UciCli, NonStrictModeReportsAndSkipsBadLines)
{
	write_text(d.conf_file("bad"), "config a 's'\n\toption x 1\n\tnonsense here\n\toption y 2\n");
	CmdResult strict = run_uci(d, {"show", "bad"});
	EXPECT_EQ(strict.status, 1);
	// `rfind` with position 0 is a prefix test; it leaves the byte offset open.
	EXPECT_EQ(strict.err.rfind("uci: Parse error (invalid command) at line 3, byte ", 0), 0u) << strict.err;
	CmdResult loose = run_uci(d, {"-S", "show", "bad"});
	EXPECT_EQ(loose.status, 0);
	EXPECT_EQ(loose.out, "bad.s=a\nbad.s.x='1'\nbad.s.y='2'\n");
	// A skipped line is still reported, but without the `uci: ` prefix and with status 0.
	EXPECT_EQ(loose.err.rfind("Parse error (invalid command) at line 3, byte ", 0), 0u) << loose.err;
}
