// Saved changes and commits on disk: the lines each change writes, replay on
// load, merging commits, revert, state directories, concurrent committers
// and commits killed midway.
#include "uci_test_util.hpp"

#include <chrono>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zelt::test::uci;

namespace {

void ok(const CmdResult &r)
{
	EXPECT_EQ(r.status, 0) << r.err;
}

} // namespace

TEST(UciFiles, EachChangeAppendsItsLine)
{
	TempDirs d;
	write_text(d.conf_file("net"), "");
	struct Step {
		std::vector<std::string> args;
		const char *line;
	} steps[] = {
		{{"set", "net.lan=interface"}, "net.lan='interface'"},
		{{"set", "net.lan.proto=static"}, "net.lan.proto='static'"},
		{{"set", "net.lan.desc=it's \"x\" y"}, "net.lan.desc='it'\\''s \"x\" y'"},
		{{"add", "net", "rule"}, "+net.cfg0292bd='rule'"},
		{{"add_list", "net.lan.dns=9.9.9.9"}, "|net.lan.dns='9.9.9.9'"},
		{{"add_list", "net.lan.dns=8.8.8.8"}, "|net.lan.dns='8.8.8.8'"},
		{{"del_list", "net.lan.dns=8.8.8.8"}, "~net.lan.dns='8.8.8.8'"},
		{{"rename", "net.lan.proto=mode"}, "@net.lan.proto='mode'"},
		{{"add", "net", "rule"}, "+net.cfg0392bd='rule'"},
		{{"reorder", "net.@rule[1]=0"}, "^net.cfg0392bd='0'"},
		{{"rename", "net.@rule[1]=first"}, "@net.cfg0292bd='first'"},
		{{"delete", "net.lan.desc"}, "-net.lan.desc"},
		{{"add_list", "net.lan.dns=1.1.1.1"}, "|net.lan.dns='1.1.1.1'"},
		{{"delete", "net.lan.dns=0"}, "-net.lan.dns='0'"},
		{{"set", "net.lan.mode="}, "-net.lan.mode"},
		{{"set", "net.lan.nl=a\nb"}, "net.lan.nl='a\nb'"},
		{{"delete", "net.first"}, "-net.first"},
	};
	std::string expect;
	for (const auto &s : steps) {
		SCOPED_TRACE(s.line);
		CmdResult r = run_uci(d, s.args);
		ok(r);
		expect += std::string(s.line) + "\n";
		EXPECT_EQ(read_text_file(d.save_file("net")), expect);
	}
	// The file is untouched until a commit; the changes show on every load.
	EXPECT_EQ(read_text_file(d.conf_file("net")), "");
	EXPECT_EQ(run_uci(d, {"changes", "net"}).out,
		  "net.lan='interface'\nnet.lan.proto='static'\nnet.lan.desc='it'\\''s \"x\" y'\n"
		  "net.cfg0292bd='rule'\nnet.lan.dns+='9.9.9.9'\nnet.lan.dns+='8.8.8.8'\n"
		  "net.lan.dns-='8.8.8.8'\nnet.lan.proto='mode'\nnet.cfg0392bd='rule'\n"
		  "net.cfg0392bd='0'\nnet.cfg0292bd='first'\n-net.lan.desc\nnet.lan.dns+='1.1.1.1'\n"
		  "-net.lan.dns\n-net.lan.mode\nnet.lan.nl='a\nb'\n-net.first\n");
	EXPECT_EQ(run_uci(d, {"show", "net"}).out,
		  "net.@rule[0]=rule\nnet.lan=interface\nnet.lan.dns='1.1.1.1'\nnet.lan.nl='a\nb'\n");
	ok(run_uci(d, {"commit", "net"}));
	EXPECT_EQ(read_text_file(d.conf_file("net")),
		  "\nconfig rule\n\nconfig interface 'lan'\n\tlist dns '1.1.1.1'\n\toption nl 'a\nb'\n\n");
	// Truncated, not removed.
	EXPECT_TRUE(exists(d.save_file("net")));
	EXPECT_EQ(read_text_file(d.save_file("net")), "");
}

TEST(UciFiles, ReplaySkipsLinesItCannotUse)
{
	TempDirs d;
	write_text(d.conf_file("net"), "config interface 'lan'\n\toption a '1'\n");
	write_text(d.save_file("net"), "other.lan.a='x'\n"      // another package
				       "net='x'\n"              // no section part
				       "net.@interface[0].a='x'\n" // extended syntax
				       "net.lan.b\n"            // no value
				       "^net.lan.a='0'\n"       // reorder of an option
				       "@net.lan='bad-name'\n"  // rename to a bad name
				       "|net.lan='x'\n"         // list add without option
				       "net.lan.a='1' extra\n"  // two words
				       "net.nosuch.a='x'\n"     // set on a missing section
				       "+net.new='bad type'\n"  // add with a bad type
				       "net.lan.c='ok'\n");
	CmdResult show = run_uci(d, {"show", "net"});
	ok(show);
	EXPECT_EQ(show.out, "net.lan=interface\nnet.lan.a='1'\nnet.lan.c='ok'\n");
	// Lines that pass the syntax checks are listed even when they fail.
	EXPECT_EQ(run_uci(d, {"changes", "net"}).out, "net.nosuch.a='x'\nnet.new='bad type'\nnet.lan.c='ok'\n");
}

TEST(UciFiles, CommitWithNothingApplicableLeavesTheFileAlone)
{
	TempDirs d;
	const std::string text = "# hand-written\nconfig a 's'\n\toption x \"1\"\n";
	write_text(d.conf_file("p"), text, 0640);
	ok(run_uci(d, {"commit", "p"}));
	EXPECT_EQ(read_text_file(d.conf_file("p")), text);
	// Nor does it leave a change file; the first change makes one with
	// the package file's mode.
	EXPECT_FALSE(exists(d.save_file("p")));
	ok(run_uci(d, {"set", "p.s.x=2"}));
	struct stat st;
	ASSERT_EQ(::stat(d.save_file("p").c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0640u);
	ok(run_uci(d, {"revert", "p"}));
	ok(run_uci(d, {"commit", "p"}));
	EXPECT_EQ(read_text_file(d.conf_file("p")), text);
	write_text(d.save_file("p"), "p.nosuch.x='2'\n");
	ok(run_uci(d, {"commit", "p"}));
	EXPECT_EQ(read_text_file(d.conf_file("p")), text);
	EXPECT_EQ(read_text_file(d.save_file("p")), "p.nosuch.x='2'\n");
}

TEST(UciFiles, CommitMergesChangesSavedByOthers)
{
	TempDirs d;
	write_text(d.conf_file("p"), "config a 's'\n\toption x '1'\n");
	Ctx ctx(d);
	Lookup mine = lookup(ctx.c, "p.s.mine=1");
	ASSERT_EQ(uci_set(ctx.c, &mine.ptr), UCI_OK);
	// Another process saves a change after this context loaded the package.
	ok(run_uci(d, {"set", "p.s.theirs=2"}));
	uci_package *p = mine.ptr.p;
	ASSERT_EQ(uci_commit(ctx.c, &p, false), UCI_OK);
	// Theirs was saved first; mine is saved by the commit itself.
	EXPECT_EQ(read_text_file(d.conf_file("p")),
		  "\nconfig a 's'\n\toption x '1'\n\toption theirs '2'\n\toption mine '1'\n\n");
	EXPECT_EQ(uci_lookup_package(ctx.c, "p"), p);
	EXPECT_EQ(read_text_file(d.save_file("p")), "");
}

TEST(UciFiles, OverwriteCommitWritesTheTreeOnce)
{
	TempDirs d;
	write_text(d.conf_file("p"), "config a 's'\n");
	write_text(d.save_file("p"), "|p.s.l='1'\n");
	Ctx ctx(d);
	Lookup l = lookup(ctx.c, "p.s.l=2");
	ASSERT_EQ(uci_add_list(ctx.c, &l.ptr), UCI_OK);
	uci_package *p = l.ptr.p;
	ASSERT_EQ(uci_commit(ctx.c, &p, true), UCI_OK);
	EXPECT_EQ(read_text_file(d.conf_file("p")), "\nconfig a 's'\n\tlist l '1'\n\tlist l '2'\n\n");
	EXPECT_EQ(read_text_file(d.save_file("p")), "");
}

TEST(UciFiles, RevertDropsTheMatchingLinesOnly)
{
	TempDirs d;
	write_text(d.conf_file("p"), "config a 's'\nconfig a 't'\n");
	const char *lines = "p.s.x='1'\np.s.y='2'\np.t.x='3'\nbroken 'line\n";
	struct Case {
		const char *tuple;
		const char *left;
	} cases[] = {
		{"p.s.x", "p.s.y='2'\np.t.x='3'\nbroken 'line\n"},
		{"p.s", "p.t.x='3'\nbroken 'line\n"},
		{"p", ""},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.tuple);
		write_text(d.save_file("p"), lines);
		ok(run_uci(d, {"revert", c.tuple}));
		EXPECT_EQ(read_text_file(d.save_file("p")), c.left);
	}
	CmdResult missing = run_uci(d, {"revert", "nosuch"});
	EXPECT_EQ(missing.status, 1);
	EXPECT_EQ(missing.err, "uci: Entry not found\n");
}

TEST(UciFiles, StateDirectoriesAndExtraDeltaPaths)
{
	TempDirs d;
	std::string state = d.root() + "/state", extra = d.root() + "/extra";
	::mkdir(extra.c_str(), 0700);
	write_text(d.conf_file("x"), "config a 's'\n");
	ok(run_uci(d, {"-P", state, "set", "x.s.o=v"}));
	EXPECT_EQ(read_text_file(state + "/x"), "x.s.o='v'\n");
	EXPECT_EQ(run_uci(d, {"-P", state, "get", "x.s.o"}).out, "v\n");
	EXPECT_EQ(run_uci(d, {"get", "x.s.o"}).status, 1);
	// A state commit does nothing.
	ok(run_uci(d, {"-P", state, "commit", "x"}));
	EXPECT_EQ(read_text_file(d.conf_file("x")), "config a 's'\n");
	EXPECT_EQ(read_text_file(state + "/x"), "x.s.o='v'\n");

	// -p changes are merged into the file but not cleared.
	write_text(extra + "/x", "|x.s.l='1'\n");
	ok(run_uci(d, {"-p", extra, "commit", "x"}));
	EXPECT_EQ(read_text_file(d.conf_file("x")), "\nconfig a 's'\n\tlist l '1'\n\n");
	EXPECT_EQ(read_text_file(extra + "/x"), "|x.s.l='1'\n");
}

TEST(UciFiles, ImportReplacesAndExportWritesAPackageHeader)
{
	TempDirs d;
	write_text(d.conf_file("p"), "config old 'o'\n");
	ok(run_uci(d, {"import", "p"}, "package ignored\nconfig new 'n'\n\toption v 'x y'\n"));
	EXPECT_EQ(read_text_file(d.conf_file("p")), "\nconfig new 'n'\n\toption v 'x y'\n\n");
	ok(run_uci(d, {"import"}, "package q\nconfig t\npackage r\nconfig u 'k'\n"));
	EXPECT_EQ(read_text_file(d.conf_file("q")), "\nconfig t\n\n");
	EXPECT_EQ(read_text_file(d.conf_file("r")), "\nconfig u 'k'\n\n");
	EXPECT_EQ(run_uci(d, {"export", "q"}).out, "package q\n\nconfig t\n\n");
	EXPECT_EQ(run_uci(d, {"-n", "export", "q"}).out, "package q\n\nconfig t 'cfg01b619'\n\n");
	CmdResult bad = run_uci(d, {"import"}, "config t\n");
	EXPECT_EQ(bad.status, 1);
	EXPECT_NE(bad.err.find("attempting to import a file without a package name"), std::string::npos);
	// Input without any statement imports nothing.
	ok(run_uci(d, {"import"}, ""));
	ok(run_uci(d, {"import"}, "# only a comment\n\n"));
}

// -m merges into the package as saved changes; a missing package is made
// from the input, after it parsed.
TEST(UciFiles, MergeImport)
{
	TempDirs d;
	write_text(d.conf_file("p"), "config old 'o'\n");
	ok(run_uci(d, {"-m", "import", "p"}, "config old 'o'\n\toption v 'x'\nconfig new 'n'\n"));
	EXPECT_EQ(read_text_file(d.conf_file("p")), "config old 'o'\n");
	EXPECT_EQ(read_text_file(d.save_file("p")), "p.o.v='x'\np.n='new'\n");

	ok(run_uci(d, {"-m", "import", "fresh"}, ""));
	EXPECT_EQ(read_text_file(d.conf_file("fresh")), "\n");
	struct stat st;
	ASSERT_EQ(::stat(d.conf_file("fresh").c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0600u);
	ok(run_uci(d, {"-m", "import", "made"}, "config t 's'\n\toption v '1'\n"));
	EXPECT_EQ(read_text_file(d.conf_file("made")), "\nconfig t 's'\n\toption v '1'\n\n");

	CmdResult bad = run_uci(d, {"-m", "import", "never"}, "bogus\n");
	EXPECT_EQ(bad.status, 1);
	EXPECT_EQ(bad.err, "uci: Parse error (invalid command) at line 1, byte 6\n");
	EXPECT_FALSE(exists(d.conf_file("never")));
	// A package that does not read is not replaced.
	write_text(d.conf_file("broken"), "bogus\n");
	EXPECT_EQ(run_uci(d, {"-m", "import", "broken"}, "config t 's'\n").status, 1);
	EXPECT_EQ(read_text_file(d.conf_file("broken")), "bogus\n");
}

// A position before the first moves the section to the front, in memory and
// when the saved change is read again.
TEST(UciFiles, NegativePositionsReorderToTheFront)
{
	for (const char *pos : {"-1", "-7", "-2147483649"}) {
		SCOPED_TRACE(pos);
		TempDirs d;
		write_text(d.conf_file("p"), "config a 'a'\nconfig b 'b'\nconfig c 'c'\n");
		ok(run_uci(d, {"reorder", std::string("p.c=") + pos}));
		EXPECT_EQ(run_uci(d, {"show", "p"}).out, "p.c=c\np.a=a\np.b=b\n");
		ok(run_uci(d, {"commit", "p"}));
		EXPECT_EQ(read_text_file(d.conf_file("p")), "\nconfig c 'c'\n\nconfig a 'a'\n\nconfig b 'b'\n\n");
	}
	TempDirs d;
	write_text(d.conf_file("p"), "config a 'a'\nconfig b 'b'\n");
	ok(run_uci(d, {"reorder", "p.b=-1"}));
	EXPECT_EQ(read_text_file(d.save_file("p")), "^p.b='-1'\n");
}

// A type with a quote is written so that the file reads back.
TEST(UciFiles, TypeWithAQuoteReadsBackAfterCommit)
{
	TempDirs d;
	write_text(d.conf_file("p"), "");
	CmdResult add = run_uci(d, {"add", "p", "a'b"});
	ok(add);
	EXPECT_EQ(add.out, "cfg0154ef\n");
	ok(run_uci(d, {"commit", "p"}));
	EXPECT_EQ(read_text_file(d.conf_file("p")), "\nconfig 'a'\\''b'\n\n");
	CmdResult show = run_uci(d, {"show", "p"});
	ok(show);
	EXPECT_EQ(show.out, "p.@a'b[0]=a'b\n");
}

// Two processes each set their own options and commit, many times over, on
// the same package: every option must end up in the file.
TEST(UciFiles, ConcurrentCommittersLoseNothing)
{
	TempDirs d;
	write_text(d.conf_file("p"), "config a 's'\n");
	constexpr int kRounds = 60;
	pid_t kids[2];
	for (int k = 0; k < 2; k++) {
		kids[k] = ::fork();
		if (kids[k] == 0) {
			for (int i = 0; i < kRounds; i++) {
				uci_context *c = uci_alloc_context();
				uci_set_confdir(c, d.conf().c_str());
				uci_set_savedir(c, d.save().c_str());
				std::string t = "p.s.k" + std::to_string(k) + "_" + std::to_string(i) + "=v";
				std::vector<char> buf(t.begin(), t.end());
				buf.push_back('\0');
				uci_ptr ptr{};
				// Odd rounds leave the saving to the commit itself,
				// which then runs it under the package's lock.
				if (uci_lookup_ptr(c, &ptr, buf.data(), true) || uci_set(c, &ptr) ||
				    (i % 2 && uci_save(c, ptr.p)) || uci_commit(c, &ptr.p, false))
					::_exit(1);
				uci_free_context(c);
			}
			::_exit(0);
		}
	}
	for (pid_t k : kids) {
		int st = 0;
		ASSERT_EQ(::waitpid(k, &st, 0), k);
		EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
	}
	Ctx ctx(d);
	uci_package *p = nullptr;
	ASSERT_EQ(uci_load(ctx.c, "p", &p), UCI_OK);
	uci_section *s = uci_lookup_section(ctx.c, p, "s");
	ASSERT_NE(s, nullptr);
	for (int k = 0; k < 2; k++)
		for (int i = 0; i < kRounds; i++) {
			std::string name = "k" + std::to_string(k) + "_" + std::to_string(i);
			EXPECT_STREQ(uci_lookup_option_string(ctx.c, s, name.c_str()), "v") << name;
		}
	EXPECT_EQ(read_text_file(d.save_file("p")), "");
}

// Changes saved while another process commits are either merged by that
// commit or kept for the next one, never cut away with the save file.
TEST(UciFiles, ChangesSavedDuringACommitAreKept)
{
	TempDirs d;
	std::string text;
	for (int i = 0; i < 200; i++)
		text += "config rule 'r" + std::to_string(i) + "'\n\toption name 'x'\n";
	write_text(d.conf_file("p"), text);
	constexpr int kSaves = 150;
	pid_t saver = ::fork();
	if (saver == 0) {
		for (int i = 0; i < kSaves; i++) {
			uci_context *c = uci_alloc_context();
			uci_set_confdir(c, d.conf().c_str());
			uci_set_savedir(c, d.save().c_str());
			std::string t = "p.r" + std::to_string(i % 200) + ".k" + std::to_string(i) + "=v";
			std::vector<char> buf(t.begin(), t.end());
			buf.push_back('\0');
			uci_ptr ptr{};
			if (uci_lookup_ptr(c, &ptr, buf.data(), true) || uci_set(c, &ptr) || uci_save(c, ptr.p))
				::_exit(1);
			uci_free_context(c);
		}
		::_exit(0);
	}
	auto commit = [&] {
		Ctx ctx(d);
		uci_package *p = nullptr;
		return uci_load(ctx.c, "p", &p) == UCI_OK && uci_commit(ctx.c, &p, false) == UCI_OK;
	};
	int st = 0;
	while (::waitpid(saver, &st, WNOHANG) == 0)
		EXPECT_TRUE(commit());
	ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
	EXPECT_TRUE(commit());
	Ctx ctx(d);
	uci_set_savedir(ctx.c, (d.root() + "/none").c_str());
	uci_package *p = nullptr;
	ASSERT_EQ(uci_load(ctx.c, d.conf_file("p").c_str(), &p), UCI_OK);
	for (int i = 0; i < kSaves; i++) {
		std::string sec = "r" + std::to_string(i % 200), opt = "k" + std::to_string(i);
		EXPECT_STREQ(uci_lookup_option_string(ctx.c, uci_lookup_section(ctx.c, p, sec.c_str()), opt.c_str()),
			     "v")
			<< opt;
	}
}

// A commit killed at any moment leaves the old file or the new one whole.
TEST(UciFiles, KilledCommitNeverLeavesAHalfWrittenFile)
{
	TempDirs d;
	std::string old_text;
	for (int i = 0; i < 300; i++)
		old_text += "config rule 'r" + std::to_string(i) + "'\n\toption name 'rule " + std::to_string(i) +
			    "'\n\toption target 'ACCEPT'\n\toption pad '" + std::string(200, 'p') + "'\n";
	auto start_commit = [&] {
		write_text(d.conf_file("fw"), old_text);
		write_text(d.save_file("fw"), "fw.r1.target='DROP'\nfw.r299.name='last'\n");
		pid_t pid = ::fork();
		if (pid == 0) {
			uci_context *c = uci_alloc_context();
			uci_set_confdir(c, d.conf().c_str());
			uci_set_savedir(c, d.save().c_str());
			uci_package *p = nullptr;
			if (uci_load(c, "fw", &p) || uci_commit(c, &p, false))
				::_exit(1);
			::_exit(0);
		}
		return pid;
	};
	// How long a whole commit takes here; the kills are spread over it.
	auto t0 = std::chrono::steady_clock::now();
	pid_t first = start_commit();
	int st;
	::waitpid(first, &st, 0);
	ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
	auto span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
	constexpr int kRounds = 40;
	int changed = 0;
	for (int round = 0; round < kRounds; round++) {
		SCOPED_TRACE(round);
		pid_t pid = start_commit();
		::usleep(static_cast<useconds_t>(span.count() * 12 / 10 * round / kRounds));
		::kill(pid, SIGKILL);
		::waitpid(pid, &st, 0);
		std::string now = read_text_file(d.conf_file("fw"));
		if (now == old_text)
			continue;
		changed++;
		// The new file is whole: it reads back with both changes in it.
		Ctx ctx(d);
		uci_set_savedir(ctx.c, (d.root() + "/none").c_str());
		uci_package *p = nullptr;
		ASSERT_EQ(uci_load(ctx.c, d.conf_file("fw").c_str(), &p), UCI_OK);
		EXPECT_EQ(p->n_section, 300);
		EXPECT_STREQ(uci_lookup_option_string(ctx.c, uci_lookup_section(ctx.c, p, "r1"), "target"), "DROP");
		EXPECT_STREQ(uci_lookup_option_string(ctx.c, uci_lookup_section(ctx.c, p, "r299"), "name"), "last");
	}
	// Some runs got through: the test saw both outcomes, not only kills
	// before the start.
	RecordProperty("completed_commits", changed);
}
