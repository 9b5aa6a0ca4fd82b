// The UCI wrapper: one-shot calls (saved changes), the working context and
// the commit family, on temp config and save dirs.
#include "uci_test_util.hpp"

#include "uci/context.hpp"
#include "zelt/uciwrap.h"

#include <cctype>
#include <cstring>
#include <sys/stat.h>

using namespace zelt::test::uci;

namespace {

// Checks the wrapper by return codes, captured output and the exact text left in the config and
// save files. Each test starts with a package net that holds an interface section named lan and an
// unnamed rule. One-shot calls leave change lines in the save directory until a commit merges them
// into the package file. The zeltUciConfig_w_ calls need zeltUciConfig_w_init first and keep their
// changes off the disk until zeltUciConfig_w_commit. The directories are set for the wrapper as a
// whole, so SetUp and TearDown switch them around each test.
class UciWrap : public ::testing::Test {
protected:
	void SetUp() override
	{
		zelt::uci::set_context_dirs(d.conf(), d.save());
		write_text(d.conf_file("net"), "config interface 'lan'\n\toption proto 'static'\n"
					       "\tlist dns 'a'\n\tlist dns 'b'\n"
					       "config rule\n\toption name 'r1'\n");
	}
	void TearDown() override
	{
		// Several tests leave the working context open, so it is closed here before it can carry
		// over into the next test. Tests that never opened one make this call without a context.
		zeltUciConfig_w_exit();
		zelt::uci::set_context_dirs("", "");
	}
	std::string saved(const char *pkg = "net") { return read_text_file(d.save_file(pkg)); }

	TempDirs d;
};

// True when err holds "func(<line>): text" (text up to its end).
bool has_report(const std::string &err, const std::string &func, const std::string &text)
{
	// The bracket in the search text keeps zeltUciConfig_add from matching zeltUciConfig_add_list.
	// The digits are skipped so that expectations do not depend on source positions, but at least
	// one must be there. For func "f" and "f(12): x", i stops at index 4 and the comparison covers
	// "): x". A mismatch moves on to the next occurrence.
	for (size_t at = err.find(func + "("); at != std::string::npos; at = err.find(func + "(", at + 1)) {
		size_t i = at + func.size() + 1, digits = i;
		while (i < err.size() && std::isdigit(static_cast<unsigned char>(err[i])))
			i++;
		if (i > digits && err.compare(i, 3 + text.size(), "): " + text) == 0)
			return true;
	}
	return false;
}

} // namespace

TEST_F(UciWrap, GetGivesPlainOptionsOnly)
{
	struct Case {
		const char *tuple;
		const char *value;
	} cases[] = {
		{"net.lan.proto", "static"}, {"net.@rule[0].name", "r1"}, {"net.lan.nosuch", ""},
		{"net.lan.dns", ""},         {"net.lan", ""},             {"nosuch.a.b", ""},
		{"net.bad-sec.x", ""},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.tuple);
		EXPECT_STREQ(zeltUciConfig_get(c.tuple), c.value);
		// match compares with the string that get returns, so a missing entry, a list or a section
		// matches the empty string. A result of 1 for an empty value does not show that the entry
		// exists.
		EXPECT_EQ(zeltUciConfig_match(c.tuple, c.value), 1);
		EXPECT_EQ(zeltUciConfig_match(c.tuple, "other"), 0);
	}
	EXPECT_STREQ(zeltUciConfig_get(nullptr), "");
	EXPECT_EQ(zeltUciConfig_match("net.lan.proto", nullptr), 0);

	ASSERT_EQ(zeltUciConfig_set("net.lan.long", std::string(3000, 'x').c_str()), 0);
	// The set reports success for 3000 characters, yet the value comes back cut to 1023.
	EXPECT_EQ(std::string(zeltUciConfig_get("net.lan.long")), std::string(1023, 'x'));
}

TEST_F(UciWrap, OneShotChangesAreSavedChanges)
{
	EXPECT_EQ(zeltUciConfig_set("net.lan.proto", "dhcp"), 0);
	EXPECT_EQ(zeltUciConfig_set("net.wan", "interface"), 0);
	EXPECT_EQ(zeltUciConfig_rename("net.@rule[0]", "first"), 0);
	EXPECT_EQ(zeltUciConfig_add_list("net.lan.dns", "c"), 0);
	EXPECT_EQ(zeltUciConfig_del_list("net.lan.dns=a"), 0);
	// The index counts from 0 and applies to the list with the saved changes included: a b becomes
	// a b c, then b c, so 1 names c. That leaves only b for the commit below.
	EXPECT_EQ(zeltUciConfig_delete("net.lan.dns=1"), 0); // the second item
	EXPECT_EQ(zeltUciConfig_set("net.wan", ""), 0);      // empty removes
	testing::internal::CaptureStdout();
	EXPECT_EQ(zeltUciConfig_add("net", "rule"), 0);
	// The two digits after cfg number the section. The first rule was 02 and wan took 03, which is
	// not reused after its deletion, so this one is 04. The last four characters are the same for
	// both rule sections because they depend on the type.
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "cfg0492bd\n");
	// Changes are kept in call order and not folded together: net.wan is still set and later
	// deleted. The first character tells the kind: @ rename, | add to list, ~ remove from list, -
	// delete, + add section, none for set.
	EXPECT_EQ(saved(), "net.lan.proto='dhcp'\nnet.wan='interface'\n@net.cfg0292bd='first'\n"
			   "|net.lan.dns='c'\n~net.lan.dns='a'\n-net.lan.dns='1'\n-net.wan\n"
			   "+net.cfg0492bd='rule'\n");
	// The package file changes only with a commit; reads already see it.
	EXPECT_EQ(read_text_file(d.conf_file("net")).substr(0, 22), "config interface 'lan'");
	EXPECT_STREQ(zeltUciConfig_get("net.lan.proto"), "dhcp");
	EXPECT_EQ(zeltUciConfig_commitbytuple("net"), 0);
	// The renamed rule is written with its new name, while the added one stays unnamed because its
	// generated name is not stored in the package file.
	EXPECT_EQ(read_text_file(d.conf_file("net")), "\nconfig interface 'lan'\n\toption proto 'dhcp'\n"
						      "\tlist dns 'b'\n\nconfig rule 'first'\n\toption name 'r1'\n"
						      "\nconfig rule\n\n");
	EXPECT_EQ(saved(), "");
}

TEST_F(UciWrap, OneShotFailuresAndReports)
{
	testing::internal::CaptureStderr();
	EXPECT_EQ(zeltUciConfig_set("nosuch.a.b", "1"), 3);
	EXPECT_EQ(zeltUciConfig_set("net.lan.x", nullptr), 1);
	EXPECT_EQ(zeltUciConfig_set("net.nosuch.x", "1"), 1); // the set fails
	EXPECT_EQ(zeltUciConfig_rename("nosuch.a", "b"), 3);
	EXPECT_EQ(zeltUciConfig_rename("net.lan", nullptr), 1);
	EXPECT_EQ(zeltUciConfig_add_list("net.nosuch.x", "1"), 1);
	EXPECT_EQ(zeltUciConfig_delete("net.lan.dns=x"), 1); // not a number: nothing deleted
	// add hands back libuci's own error code here, unlike the calls above that return 1 for a
	// failed change.
	EXPECT_EQ(zeltUciConfig_add("nosuch", "rule"), UCI_ERR_NOTFOUND);
	EXPECT_EQ(zeltUciConfig_add("net", "bad type"), UCI_ERR_INVAL);
	EXPECT_EQ(zeltUciConfig_add(nullptr, "t"), 1);
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_TRUE(has_report(err, "zeltUciConfig_set", "Entry not found nosuch.a.b \n"))
		<< err;
	EXPECT_TRUE(has_report(err, "zeltUciConfig_set", "save changes failed.\n"));
	EXPECT_TRUE(has_report(err, "zeltUciConfig_rename", "Entry not found nosuch.a \n"));
	EXPECT_TRUE(has_report(err, "zeltUciConfig_add_list", "Section not found net.nosuch.x \n "));
	// None of the failed calls may leave a change line behind, or a later commit would apply it.
	EXPECT_EQ(saved(), "");
	EXPECT_STREQ(zeltUciConfig_get("net.lan.nosuch"), "");
}

TEST_F(UciWrap, LongTuplesAreCutOnlyInTheirValue)
{
	// tuple + "=" + value longer than 127: the value is cut to fit.
	std::string tuple = "net.lan.dns";
	ASSERT_EQ(zeltUciConfig_add_list(tuple.c_str(), std::string(200, 'v').c_str()), 0);
	// The tuple takes 11 characters and the equals sign 1, so 115 of the 200 v's fit into 127. The
	// call still returns 0, so the caller is not told of the cut.
	EXPECT_EQ(saved(), "|net.lan.dns='" + std::string(127 - tuple.size() - 1, 'v') + "'\n");
	// A tuple that itself does not fit would name another entry: refused.
	std::string long_opt = "net.lan." + std::string(130, 'o');
	EXPECT_EQ(zeltUciConfig_add_list(long_opt.c_str(), "x"), 1);
	EXPECT_EQ(zeltUciConfig_delete(long_opt.c_str()), 1);
	EXPECT_EQ(zeltUciConfig_read(long_opt.c_str(), nullptr), 1);
	EXPECT_EQ(zeltUciConfig_add(std::string(128, 'p').c_str(), "t"), 1);
	EXPECT_EQ(saved(), "|net.lan.dns='" + std::string(127 - tuple.size() - 1, 'v') + "'\n");
}

TEST_F(UciWrap, ReadPrintsAndCopies)
{
	char out[ZELT_UCI_READ_SIZE] = "untouched";
	testing::internal::CaptureStdout();
	EXPECT_EQ(zeltUciConfig_read("net.lan", out), 0);
	// A section only prints its type; the caller's buffer keeps what it held. An option or list
	// fills it, with list items joined by a space.
	EXPECT_STREQ(out, "untouched");
	EXPECT_EQ(zeltUciConfig_read("net.lan.proto", out), 0);
	EXPECT_STREQ(out, "static");
	EXPECT_EQ(zeltUciConfig_read("net.lan.dns", out), 0);
	EXPECT_STREQ(out, "a b");
	EXPECT_EQ(zeltUciConfig_read("net.lan.nosuch", out), 1);
	EXPECT_EQ(testing::internal::GetCapturedStdout(),
		  "UCI_TYPE_SECTION interface\nUCI_TYPE_OPTION static\nUCI_TYPE_OPTION a b\n");
	ASSERT_EQ(zeltUciConfig_set("net.lan.big", std::string(600, 'x').c_str()), 0);
	testing::internal::CaptureStdout();
	EXPECT_EQ(zeltUciConfig_read("net.lan.big", out), 0);
	testing::internal::GetCapturedStdout();
	// The copy stops one short of the buffer size to leave room for the terminating null.
	EXPECT_EQ(std::string(out), std::string(ZELT_UCI_READ_SIZE - 1, 'x'));
}

TEST_F(UciWrap, DeleteSectionsMatchesTheWholeType)
{
	// red is a prefix of redirect and redirect2 extends it, so a comparison in either direction
	// that stops early would delete too much.
	write_text(d.conf_file("firewall"), "config redirect\nconfig red\nconfig redirect2\nconfig redirect 'named'\n");
	testing::internal::CaptureStdout();
	EXPECT_EQ(zeltUciConfig_deleteSections("firewall", "redirect"), 0);
	// Each section is printed, whether it matches or not, and the second line repeats the
	// requested type rather than the section's own. Only the saved changes show what was deleted.
	EXPECT_EQ(testing::internal::GetCapturedStdout(),
		  "firewall.cfg013837=redirect\nsection: redirect\n"
		  "firewall.cfg02a540=red\nsection: redirect\n"
		  "firewall.cfg033f49=redirect2\nsection: redirect\n"
		  "firewall.named=redirect\nsection: redirect\n");
	EXPECT_EQ(saved("firewall"), "-firewall.cfg013837\n-firewall.named\n");
	testing::internal::CaptureStderr();
	EXPECT_EQ(zeltUciConfig_deleteSections("nosuch", "redirect"), 1);
	testing::internal::GetCapturedStderr();
}

TEST_F(UciWrap, CommitAllAndCommitByTuple)
{
	write_text(d.conf_file("broken"), "config a 's'\n\toption x 'unterminated\n");
	ASSERT_EQ(zeltUciConfig_set("net.lan.proto", "dhcp"), 0);
	testing::internal::CaptureStderr();
	// The broken package is reported; the others are still committed.
	EXPECT_EQ(zeltUciConfig_commit(), 1);
	// The one-shot commit must leave no working context behind, even when a package fails.
	EXPECT_EQ(ctx, nullptr);
	EXPECT_EQ(zeltUciConfig_commitbytuple("broken"), 1);
	EXPECT_EQ(zeltUciConfig_commitbytuple("nosuch"), 1);
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("broken: Parse error (EOF with unterminated ')"), std::string::npos) << err;
	EXPECT_NE(read_text_file(d.conf_file("net")).find("option proto 'dhcp'"), std::string::npos);
	EXPECT_EQ(zeltUciConfig_commitbytuple("net"), 0);

	// This directory is never created, so the listing itself fails and no package is reached,
	// unlike the broken package above, which fails alone.
	zelt::uci::set_context_dirs(d.root() + "/empty", d.save());
	testing::internal::CaptureStderr();
	EXPECT_EQ(zeltUciConfig_commit(), 1);
	EXPECT_TRUE(has_report(testing::internal::GetCapturedStderr(), "zeltUciConfig_commit", "list config error.\n"));
}

TEST_F(UciWrap, WorkingContextGetValue)
{
	char buf[64];
	EXPECT_EQ(zeltUciConfig_w_get_value("net.lan.proto", buf, sizeof buf), 2); // no context
	ASSERT_EQ(zeltUciConfig_w_init(), 0);
	EXPECT_EQ(zeltUciConfig_w_get_value(nullptr, buf, sizeof buf), 2);
	EXPECT_EQ(zeltUciConfig_w_get_value("net.lan.proto", nullptr, 4), 2);

	// size includes the terminating null. Each list item is followed by a space, so "a b " needs 5
	// bytes; with 4 only the whole item "a " fits and the result is 1. A single value is not cut:
	// static needs 7, and with 6 the buffer is left empty. A size of 0 gives 1, and the text is
	// then not checked.
	struct Case {
		const char *tuple;
		int size, rc;
		const char *text;
	} cases[] = {
		{"net.lan.dns", 5, 0, "a b "},
		{"net.lan.dns", 4, 1, "a "},
		{"net.lan.proto", 7, 0, "static"},
		{"net.lan.proto", 6, 1, ""},
		{"net.lan", 10, 0, "interface"},
		{"net.lan", 9, 1, ""}, // a type that does not fit is reported
		{"net", 8, 0, ""},
		{"net.lan.nosuch", 8, 3, ""},
		{"nosuch.a.b", 8, 3, ""},
		{"net.a.b.c", 8, 5, ""},
		{"net.lan.proto", 0, 1, nullptr},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.tuple) + " " + std::to_string(c.size));
		std::memset(buf, 'Z', sizeof buf);
		EXPECT_EQ(zeltUciConfig_w_get_value(c.tuple, buf, c.size), c.rc);
		if (!c.text)
			continue;
		EXPECT_STREQ(buf, c.text);
		// The rest of the buffer up to size must be zeroed, not just terminated, and the Z right
		// after it shows that nothing was written past the end.
		for (int i = static_cast<int>(std::strlen(c.text)); i < c.size; i++)
			EXPECT_EQ(buf[i], '\0') << i;
		EXPECT_EQ(buf[c.size], 'Z');
	}
}

TEST_F(UciWrap, WorkingContextChangesAndCommit)
{
	EXPECT_EQ(zeltUciConfig_w_set_value("net.lan.proto", "x"), 2);
	ASSERT_EQ(zeltUciConfig_w_init(), 0);
	EXPECT_EQ(zeltUciConfig_w_set_value("net.lan.proto", "dhcp"), 0);
	EXPECT_EQ(zeltUciConfig_w_add_value("net.lan.dns", "c"), 0);
	EXPECT_EQ(zeltUciConfig_w_delete_value("net.lan.dns", "a"), 0);
	EXPECT_EQ(zeltUciConfig_w_add_section("net", "zone"), 0);
	EXPECT_EQ(zeltUciConfig_w_delete_key("net.@rule[0].name"), 0);
	EXPECT_EQ(zeltUciConfig_w_delete_section("net.nosuch"), UCI_ERR_NOTFOUND);
	EXPECT_EQ(zeltUciConfig_w_set_value("net.nosuch.x", "1"), UCI_ERR_INVAL);
	// Nothing reaches the disk before the commit.
	EXPECT_EQ(saved(), "");
	// A committed file starts with a blank line, so config at the very start shows that the file
	// is still the one SetUp wrote.
	EXPECT_EQ(read_text_file(d.conf_file("net")).substr(0, 6), "config");
	EXPECT_EQ(zeltUciConfig_w_commit("net"), 0);
	EXPECT_EQ(read_text_file(d.conf_file("net")), "\nconfig interface 'lan'\n\toption proto 'dhcp'\n"
						      "\tlist dns 'b'\n\tlist dns 'c'\n\nconfig rule\n\nconfig zone\n\n");
	EXPECT_EQ(saved(), "");

	// update drops what was not committed.
	EXPECT_EQ(zeltUciConfig_w_set_value("net.lan.proto", "pppoe"), 0);
	EXPECT_EQ(zeltUciConfig_w_update("net"), 0);
	char buf[16];
	EXPECT_EQ(zeltUciConfig_w_get_value("net.lan.proto", buf, sizeof buf), 0);
	EXPECT_STREQ(buf, "dhcp");
	EXPECT_EQ(zeltUciConfig_w_update(nullptr), 0);
	EXPECT_EQ(zeltUciConfig_w_exit(), 0);
	// After the exit the calls answer 2 again, as they did before the init.
	EXPECT_EQ(zeltUciConfig_w_commit(nullptr), 2);
	EXPECT_EQ(zeltUciConfig_w_update(nullptr), 2);
}

TEST_F(UciWrap, WorkingContextCommitReportsListingFailure)
{
	ASSERT_EQ(zeltUciConfig_w_init(), 0);
	std::string dir = d.root() + "/fresh/";
	EXPECT_EQ(zeltUciConfig_w_set_config_dir(nullptr), 1);
	ASSERT_EQ(zeltUciConfig_w_set_config_dir(dir.c_str()), 0);
	struct stat st;
	ASSERT_EQ(::stat(dir.c_str(), &st), 0);
	// umask can be read only by setting it, so it is changed and put back at once. With a mask of
	// 022 the new directory is expected to have mode 0755.
	mode_t mask = ::umask(0);
	::umask(mask);
	EXPECT_EQ(st.st_mode & 0777, 0775u & ~static_cast<unsigned>(mask));
	testing::internal::CaptureStderr();
	// The directory now exists but holds no packages, and a null package name needs the listing,
	// which finds nothing.
	EXPECT_EQ(zeltUciConfig_w_commit(nullptr), UCI_ERR_NOTFOUND);
	EXPECT_TRUE(has_report(testing::internal::GetCapturedStderr(), "zeltUciConfig_w_commit", "list config error.\n"));
}

TEST_F(UciWrap, SetNewValueCreatesWhatIsMissing)
{
	ASSERT_EQ(zeltUciConfig_w_init(), 0);
	ASSERT_EQ(zeltUciConfig_w_set_config_dir(d.conf().c_str()), 0);
	// A package file that does not exist is created first (0644).
	EXPECT_EQ(zeltUciConfig_w_set_new_value("fresh.@t[2].o", nullptr, "v"), 0);
	struct stat st;
	ASSERT_EQ(::stat(d.conf_file("fresh").c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0644u);
	// The type in the tuple wins over the argument: the section is created as u. An index of -1
	// creates a section when there is none and otherwise names the last one.
	EXPECT_EQ(zeltUciConfig_w_set_new_value("fresh.@u[-1].o", "ignored", "w"), 0);
	EXPECT_EQ(zeltUciConfig_w_set_new_value("fresh.@u[-1].p", nullptr, "x"), 0); // exists now
	EXPECT_EQ(zeltUciConfig_w_set_new_value("fresh.named.o", "kind", "y"), 0);
	EXPECT_EQ(zeltUciConfig_w_set_new_value("fresh.named.q", nullptr, "z"), 0); // keeps type
	// With no option in the tuple, the value becomes the section's type.
	EXPECT_EQ(zeltUciConfig_w_set_new_value("fresh.sec2", nullptr, "typ"), 0);
	// A missing named section needs a type to be created, and neither the tuple nor the argument
	// gives one.
	EXPECT_EQ(zeltUciConfig_w_set_new_value("fresh.nosec.o", nullptr, "v"), UCI_ERR_NOTFOUND);
	// An index below -1 that does not exist is a failure, not a silent 0.
	EXPECT_EQ(zeltUciConfig_w_set_new_value("fresh.@t[-5].o", nullptr, "v"), UCI_ERR_NOTFOUND);
	// There are three t sections, so -3 is the lowest valid index and names the first.
	EXPECT_EQ(zeltUciConfig_w_set_new_value("fresh.@t[-3].o", nullptr, "first"), 0);
	EXPECT_EQ(zeltUciConfig_w_set_new_value("fresh.@t2].o", nullptr, "v"), UCI_ERR_INVAL);
	EXPECT_EQ(zeltUciConfig_w_set_new_value(nullptr, nullptr, "v"), 2);
	EXPECT_EQ(zeltUciConfig_w_commit("fresh"), 0);
	EXPECT_EQ(read_text_file(d.conf_file("fresh")),
		  "\nconfig t\n\toption o 'first'\n\nconfig t\n\nconfig t\n\toption o 'v'\n"
		  "\nconfig u\n\toption o 'w'\n\toption p 'x'\n"
		  "\nconfig kind 'named'\n\toption o 'y'\n\toption q 'z'\n"
		  "\nconfig typ 'sec2'\n\n");
}
