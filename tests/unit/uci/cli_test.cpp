// The uci command: outputs, error texts and exit statuses.
#include "uci_test_util.hpp"

using namespace zelt::test::uci;

namespace {

// Each test runs the command on its own directories. Within one test the runs share them, so what
// one run saves or commits is seen by the next. The third dns item holds a blank and desc a quote
// to exercise the quoting of output.
class UciCli : public ::testing::Test {
protected:
	void SetUp() override
	{
		write_text(d.conf_file("net"), "config interface 'lan'\n\toption proto 'static'\n"
					       "\tlist dns '1.1.1.1'\n\tlist dns '8.8.8.8'\n\tlist dns '9.9.9.9 x'\n"
					       "\toption desc \"it's\"\n"
					       "config rule\n\toption name 'r1'\n"
					       "config rule\n\toption name 'r2'\n");
		write_text(d.conf_file("empty"), "");
	}
	// A run without arguments prints the usage on the error stream.
	std::string usage_text() { return run_uci(d, {}).err; }
	TempDirs d;
};

} // namespace

// The cases run in turn on the same files, so one that saved a change by mistake would also
// disturb those after it. Failures of the library give status 1 and a text, except that add passes
// the library's code on: 3 for a missing entry, 2 for an invalid argument.
TEST_F(UciCli, OutputsAndStatuses)
{
	// Status 1 with no text is a failure for which the library sets no error, such as delete
	// net.lan.dns=abc, or a get that was given a value. Command words match in any case, as GET
	// does, and may be shortened, as ren is.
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
		{{"set", "net.lan.proto"}, 1, "", "uci: Invalid argument\n"},
		{{"rename", "net.nosuch=x"}, 1, "", "uci: Entry not found\n"},
		{{"rename", "net.lan.nosuch=x"}, 1, "", "uci: Entry not found\n"},
		{{"ren", "net.lan.proto"}, 1, "", "uci: Entry not found\n"},
		{{"del_list", "net.lan.nosuch=1"}, 0, "", ""},
		// A delete's value other than a list index deletes nothing.
		{{"delete", "net.@rule[-1].name=x"}, 1, "", ""},
		{{"delete", "net.missing=x"}, 1, "", ""},
		{{"delete", "net=x"}, 1, "", ""},
		{{"revert", "nosuchpkg"}, 1, "", "uci: Entry not found\n"},
		{{"revert", "bad!pkg.x"}, 1, "", "uci: Entry not found\n"},
		{{"-P", d.root() + "/state", "commit", "nosuch"}, 1, "", "uci: Entry not found\n"},
		// add exits with the library's code.
		{{"add", "nosuch", "t"}, 3, "", "uci: Entry not found\n"},
		// Changes the next read would drop are refused.
		{{"add", "net", "bad type"}, 2, "", "uci: Invalid argument\n"},
		{{"set", "empty.@[5]=x"}, 1, "", "uci: Invalid argument\n"},
		{{"rename", "net.lan=bad-name"}, 1, "", "uci: Invalid argument\n"},
		{{"rename", "net.lan.proto=a.b"}, 1, "", "uci: Invalid argument\n"},
		// A rename onto another entry's name: the next read would merge the
		// two and lose one.
		{{"rename", "net.lan.proto=desc"}, 1, "", "uci: Duplicate entry\n"},
		{{"rename", "net.@rule[0]=lan"}, 1, "", "uci: Duplicate entry\n"},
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
	// None of these left a change behind.
	EXPECT_EQ(read_text_file(d.save_file("net")), "");
	// Checked as well because one case tries to set a section in this package.
	EXPECT_EQ(read_text_file(d.save_file("empty")), "");
}

TEST_F(UciCli, UnknownCommandsAndWrongArgumentsShowTheUsage)
{
	std::string usage = usage_text();
	EXPECT_EQ(usage.rfind("Usage: uci [<options>] <command> [<arguments>]\n", 0), 0u);
	EXPECT_NE(usage.find("\t-C <path>  set the search path for config override files (default: /var/run/uci)\n"),
		  std::string::npos);
	EXPECT_NE(usage.find("\t-n         name unnamed sections on export (default)\n"), std::string::npos);
	// The first entry spells out its type because the element type of the list cannot be deduced
	// from the bare braces after it.
	for (std::vector<std::string> args : {std::vector<std::string>{}, {"bogus", "x"}, {"frobnicate"},
					      {"get"}, {"add", "net"}, {"show", "a", "b"}, {"-Z", "show"}}) {
		SCOPED_TRACE(args.empty() ? "" : args[0]);
		CmdResult r = run_uci(d, args);
		EXPECT_EQ(r.status, 255);
		EXPECT_EQ(r.out, "");
		// Some of these print a message of their own before the usage, so the comparison starts at
		// the usage.
		EXPECT_EQ(r.err.substr(r.err.find("Usage:")), usage);
	}
}

// Over every package (no package named), one that fails to read is reported
// and the others go on, with status 0.
TEST_F(UciCli, WholeListCommandsReportABadPackageAndGoOn)
{
	write_text(d.conf_file("bad"), "bogus\n");
	const std::string state = d.root() + "/state";
	// The word has five letters, and the reported position is the one after it, byte 6.
	const char *error = "uci: Parse error (invalid command) at line 1, byte 6\n";
	struct Case {
		std::vector<std::string> args;
		int status;
		// A string rather than a pointer, because one case joins two messages into a temporary
		// that would be gone before the loop reads it.
		std::string err;
	} cases[] = {
		{{"show"}, 0, error},
		{{"changes"}, 0, error},
		{{"export"}, 0, error},
		{{"commit"}, 0, error},
		{{"-P", state, "commit"}, 0, error},
		// -S -s: the parser's own report (no prefix), then the failure.
		{{"-S", "-s", "-P", state, "commit"}, 0,
		 std::string("Parse error (invalid command) at line 1, byte 6\n") + error},
		{{"show", "bad"}, 1, error},
		{{"-P", state, "commit", "bad"}, 1, error},
	};
	for (const auto &c : cases) {
		std::string trace;
		for (const auto &a : c.args)
			trace += a + " ";
		SCOPED_TRACE(trace);
		CmdResult r = run_uci(d, c.args);
		EXPECT_EQ(r.status, c.status);
		EXPECT_EQ(r.err, c.err);
	}
	// The good packages were still shown.
	CmdResult show = run_uci(d, {"show"});
	EXPECT_NE(show.out.find("net.lan.proto='static'\n"), std::string::npos);
	EXPECT_NE(run_uci(d, {"export"}).out.find("package net\n"), std::string::npos);
	// Several of the runs above were commits; none may rewrite a file that could not be read.
	EXPECT_EQ(read_text_file(d.conf_file("bad")), "bogus\n");
}

// Indexes count within a type, so the second and third sections are @rule[0] and @rule[1]. The
// listing of all packages equals that of net alone because the other package has nothing to print.
// With -X the generated names appear instead.
TEST_F(UciCli, ShowNamesAnonymousSectionsByIndex)
{
	const char *listing = "net.lan=interface\nnet.lan.proto='static'\n"
			      "net.lan.dns='1.1.1.1' '8.8.8.8' '9.9.9.9 x'\nnet.lan.desc='it'\\''s'\n"
			      "net.@rule[0]=rule\nnet.@rule[0].name='r1'\n"
			      "net.@rule[1]=rule\nnet.@rule[1].name='r2'\n";
	EXPECT_EQ(run_uci(d, {"show", "net"}).out, listing);
	EXPECT_EQ(run_uci(d, {"show"}).out, listing);
	CmdResult x = run_uci(d, {"-X", "show", "net"});
	EXPECT_NE(x.out.find("net.cfg0392bd.name='r2'\n"), std::string::npos);
}

// The line with three words after set is refused as a whole, so x is not set. The commit writes
// the earlier changes, and exit ends the batch before the last set can run.
TEST_F(UciCli, BatchRunsOneCommandPerLine)
{
	CmdResult r = run_uci(d, {"batch"}, "# comment\n"
					     "set net.lan.proto=dhcp\n"
					     "add_list net.lan.dns='4.4.4.4 y'\n"
					     "set net.lan.x=a b c\n"
					     "bogus\n"
					     "commit net\n"
					     "exit\n"
					     "set net.lan.proto=never\n");
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(r.err, "Too many arguments\nUnknown command\n");
	EXPECT_EQ(run_uci(d, {"get", "net.lan.proto"}).out, "dhcp\n");
	EXPECT_EQ(run_uci(d, {"get", "net.lan.dns"}).out, "1.1.1.1 8.8.8.8 '9.9.9.9 x' '4.4.4.4 y'\n");
	// The commit has moved the changes into the config file, so nothing may remain to be replayed.
	EXPECT_EQ(read_text_file(d.save_file("net")), "");
}

// A batch reports a failing command and goes on (status 0), reads a package
// afresh after committing it, takes quoted words over several lines, and
// ends a command's arguments at an empty word.
TEST_F(UciCli, BatchGoesOnAfterFailuresAndReadsWhatItCommits)
{
	write_text(d.conf_file("bad"), "bogus\n");
	// A separate run saves this change, so the batch has one to commit. The file has three
	// sections, which makes the new one number 04.
	ASSERT_EQ(run_uci(d, {"add", "net", "rule"}).out, "cfg0492bd\n");
	CmdResult r = run_uci(d, {"batch"}, "commit net\n"
					     "changes net\n"
					     "get net.nosuch.x\n"
					     "get bad.s.x\n"
					     "get net.nosuch.x\n"
					     "revert ''\n"
					     "set 'net.lan.o=new\nline'\n"
					     "changes net\n"
					     "add net 'two words'\n"
					     "get net.lan.o\n");
	EXPECT_EQ(r.status, 0);
	// The first changes command prints nothing, since the commit before it left none pending. What
	// follows is the one new change, quoted, and then the raw value from get.
	EXPECT_EQ(r.out, "net.lan.o='new\nline'\nnew\nline\n");
	// The parse detail belongs to its own error only.
	EXPECT_EQ(r.err, "uci: Entry not found\n"
			 "uci: Parse error (invalid command) at line 1, byte 6\n"
			 "uci: Entry not found\n"
			 "Unknown command\n"
			 "uci: Invalid argument\n");
	// The batch never committed this option; a later run still sees it because the set was saved.
	EXPECT_EQ(run_uci(d, {"get", "net.lan.o"}).out, "new\nline\n");
	EXPECT_EQ(run_uci(d, {"get", "net.@rule[-1]"}).out, "rule\n");
	// A quote still open at the end of the input.
	CmdResult open = run_uci(d, {"batch"}, "set 'net.lan.p=x\n");
	EXPECT_EQ(open.status, 0);
	// Only the start is compared, since the position follows it.
	EXPECT_EQ(open.err.rfind("uci: Parse error (EOF with unterminated ')", 0), 0u) << open.err;
	EXPECT_EQ(run_uci(d, {"get", "net.lan.p"}).status, 1);
}

// Strict reading rejects the whole package at the bad third line. With -S that line alone is
// dropped, so the options on either side of it survive and the status is 0.
TEST_F(UciCli, NonStrictModeReportsAndSkipsBadLines)
{
	write_text(d.conf_file("bad"), "config a 's'\n\toption x 1\n\tnonsense here\n\toption y 2\n");
	CmdResult strict = run_uci(d, {"show", "bad"});
	EXPECT_EQ(strict.status, 1);
	EXPECT_EQ(strict.err.rfind("uci: Parse error (invalid command) at line 3, byte ", 0), 0u) << strict.err;
	CmdResult loose = run_uci(d, {"-S", "show", "bad"});
	EXPECT_EQ(loose.status, 0);
	EXPECT_EQ(loose.out, "bad.s=a\nbad.s.x='1'\nbad.s.y='2'\n");
	// The parser reports the skipped line itself, so the text lacks the uci: prefix that a failed
	// command carries.
	EXPECT_EQ(loose.err.rfind("Parse error (invalid command) at line 3, byte ", 0), 0u) << loose.err;
}
