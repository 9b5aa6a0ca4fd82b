// libuci calls: tuple lookup, the change calls and what they record, the
// refusals that keep saved changes replayable, contexts and error texts.
#include "uci_test_util.hpp"

using namespace zelt::test::uci;

namespace {

// LAN is the one named section here; the other three get their names when the file is read. The
// digits after cfg count sections from the top with LAN included, so the first rule is cfg0292bd,
// the second cfg0392bd and the last section cfg0403e7. The tests spell these names out, so adding,
// moving or retyping a section here changes their expected texts.
const char kNet[] = "config interface 'LAN'\n\toption addr '1.2.3.4'\n\tlist dns 'a'\n\tlist dns 'b'\n"
		    "config rule\n\toption name 'r1'\n"
		    "config rule\n\toption name 'r2'\n"
		    "config other\n";

// GoogleTest builds a new fixture for each test, so changes made to the package in memory never
// reach another test. The context is built before SetUp writes the file, which works because a
// package is read only when a lookup or load asks for it.
class UciApi : public ::testing::Test {
protected:
	void SetUp() override { write_text(d.conf_file("net"), kNet); }

	// The pending changes of the package as saved-change lines.
	std::string pending(const char *pkg = "net")
	{
		// This finds packages that are already loaded and does not read one from disk. A package
		// that is not loaded gives the same empty text as one without changes, so look the package
		// up before relying on an empty result.
		uci_package *p = uci_lookup_package(ctx.c, pkg);
		std::string out;
		if (!p)
			return out;
		uci_element *e;
		uci_foreach_element(&p->delta, e) {
			uci_delta *dl = uci_to_delta(e);
			// A plain set has a NUL in this table and is written without a prefix, as in
			// LAN.addr=5.6.7.8. Appending it unchecked would put a NUL into the text and break the
			// comparison.
			char c = uci_command_char[dl->cmd];
			if (c)
				out += c;
			// The element's name is the option and is null when the change concerns a whole
			// section, so the dot comes only with an option: LAN.addr against wan.
			out += std::string(dl->section) + (dl->e.name ? std::string(".") + dl->e.name : "");
			if (dl->value)
				out += "=" + std::string(dl->value);
			out += "\n";
		}
		return out;
	}

	TempDirs d;
	// Must stay below d, which initialises it: members are built in order of declaration and
	// destroyed in reverse, so the directories also outlive the context.
	Ctx ctx{d};
};

} // namespace

// The cases share one context, so net is read by the first and reused by the rest. A missing
// section or option is not an error: the call returns 0 with DONE but without COMPLETE, and the
// caller has to test that flag. A missing package and malformed text do return an error.
TEST_F(UciApi, LookupResultsAndFlags)
{
	constexpr int D = UCI_LOOKUP_DONE, C = UCI_LOOKUP_COMPLETE, X = UCI_LOOKUP_EXTENDED;
	// An index counts from 0, or from the end when negative, among sections of the given type, or
	// among all sections when no type is given. With two rules, @rule[-1] is the second,
	// cfg0392bd, while @rule[-3] lies before the first and finds nothing. On a hit ptr.section
	// becomes the real name; on a miss it keeps the text as written.
	struct Case {
		const char *tuple;
		bool extended;
		int rc, flags;
		const char *s, *o;
		// The deepest element that was found: net.LAN.nosuch stops at the section, net.nosuch.x at
		// the package.
		uci_type last;
		const char *section;
	} cases[] = {
		{"net", true, 0, D | C, nullptr, nullptr, UCI_TYPE_PACKAGE, nullptr},
		{"net.LAN.addr", true, 0, D | C, "LAN", "addr", UCI_TYPE_OPTION, "LAN"},
		{"net.LAN.nosuch", true, 0, D, "LAN", nullptr, UCI_TYPE_SECTION, "LAN"},
		{"net.nosuch.x", true, 0, D, nullptr, nullptr, UCI_TYPE_PACKAGE, "nosuch"},
		{"net.@rule[0]", true, 0, D | C | X, "cfg0292bd", nullptr, UCI_TYPE_SECTION, "cfg0292bd"},
		{"net.@rule[-1].name", true, 0, D | C | X, "cfg0392bd", "name", UCI_TYPE_OPTION, "cfg0392bd"},
		{"net.@[0]", true, 0, D | C | X, "LAN", nullptr, UCI_TYPE_SECTION, "LAN"},
		{"net.@[-1]", true, 0, D | C | X, "cfg0403e7", nullptr, UCI_TYPE_SECTION, "cfg0403e7"},
		{"net.@rule[9]", true, 0, D | X, nullptr, nullptr, UCI_TYPE_PACKAGE, "@rule[9]"},
		{"net.@rule[-3]", true, 0, D | X, nullptr, nullptr, UCI_TYPE_PACKAGE, "@rule[-3]"},
		{"net.LAN.addr=hello world", true, 0, D | C, "LAN", "addr", UCI_TYPE_OPTION, "LAN"},
		{"net.@rule[0]", false, UCI_ERR_INVAL, 0, nullptr, nullptr, UCI_TYPE_UNSPEC, nullptr},
		{"nosuchpkg", true, UCI_ERR_NOTFOUND, 0, nullptr, nullptr, UCI_TYPE_UNSPEC, nullptr},
		{"bad!pkg", true, UCI_ERR_NOTFOUND, 0, nullptr, nullptr, UCI_TYPE_UNSPEC, nullptr},
		{"net.a.b.c", true, UCI_ERR_PARSE, 0, nullptr, nullptr, UCI_TYPE_UNSPEC, nullptr},
		{"net.LAN.bad-opt", true, UCI_ERR_PARSE, 0, nullptr, nullptr, UCI_TYPE_UNSPEC, nullptr},
		{"", true, UCI_ERR_PARSE, 0, nullptr, nullptr, UCI_TYPE_UNSPEC, nullptr},
		{".x", true, UCI_ERR_PARSE, 0, nullptr, nullptr, UCI_TYPE_UNSPEC, nullptr},
		{"net.LAN.addr=a\x01", true, UCI_ERR_PARSE, 0, nullptr, nullptr, UCI_TYPE_UNSPEC, nullptr},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.tuple);
		Lookup l = lookup(ctx.c, c.tuple, c.extended);
		EXPECT_EQ(l.rc, c.rc);
		// The context must hold the same code as the return value, and a success has to clear what
		// an earlier failure left there.
		EXPECT_EQ(ctx.c->err, c.rc);
		if (c.rc)
			continue;
		EXPECT_EQ(static_cast<int>(l.ptr.flags), c.flags);
		EXPECT_STREQ(l.ptr.s ? l.ptr.s->e.name : nullptr, c.s);
		EXPECT_STREQ(l.ptr.o ? l.ptr.o->e.name : nullptr, c.o);
		ASSERT_NE(l.ptr.last, nullptr);
		EXPECT_EQ(l.ptr.last->type, c.last);
		EXPECT_STREQ(l.ptr.section, c.section);
	}
	// Malformed extended forms are refused and leave the ptr zeroed.
	for (const char *bad : {"net.@rule[x]", "net.@rule[0]x", "net.bad-sec", "net.", "net..x", "net.@rule"}) {
		SCOPED_TRACE(bad);
		Lookup l = lookup(ctx.c, bad);
		EXPECT_EQ(l.rc, UCI_ERR_INVAL);
		// The package is null even though net itself exists, so a caller that ignores the error
		// cannot go on with half a result.
		EXPECT_EQ(l.ptr.p, nullptr);
		EXPECT_EQ(l.ptr.package, nullptr);
	}
	// The value starts after the first equals sign, and later ones belong to it.
	Lookup v = lookup(ctx.c, "net.LAN.addr=x=y");
	EXPECT_STREQ(v.ptr.value, "x=y");
	// C++ code may name the flags through the struct, as with the platform's header.
	EXPECT_TRUE(v.ptr.flags & uci_ptr::UCI_LOOKUP_COMPLETE);
}

// Seven successful sets leave five records, because setting an equal value and deleting an option
// that is not there change nothing. The calls build on each other: addr is first replaced and
// later deleted, so their order is part of the expected text.
TEST_F(UciApi, SetCreatesReplacesRetypesAndRecords)
{
	Lookup l = lookup(ctx.c, "net.LAN.addr=5.6.7.8");
	ASSERT_EQ(uci_set(ctx.c, &l.ptr), UCI_OK);
	// After a set, last must point at the option that ptr.o now holds, so that the same ptr can be
	// used further.
	EXPECT_EQ(l.ptr.last, &l.ptr.o->e);
	Lookup same = lookup(ctx.c, "net.LAN.addr=5.6.7.8");
	ASSERT_EQ(uci_set(ctx.c, &same.ptr), UCI_OK); // no change, no record
	Lookup list = lookup(ctx.c, "net.LAN.dns=c");
	ASSERT_EQ(uci_set(ctx.c, &list.ptr), UCI_OK); // a list becomes a string in place
	Lookup sec = lookup(ctx.c, "net.wan=interface");
	ASSERT_EQ(uci_set(ctx.c, &sec.ptr), UCI_OK);
	EXPECT_EQ(sec.ptr.last, &sec.ptr.s->e);
	// The index is resolved before recording: the change is stored as cfg0292bd=redirect, which
	// does not depend on how many rules precede it at replay.
	Lookup retype = lookup(ctx.c, "net.@rule[0]=redirect");
	ASSERT_EQ(uci_set(ctx.c, &retype.ptr), UCI_OK);
	EXPECT_EQ(retype.ptr.last, &retype.ptr.s->e);
	Lookup empty = lookup(ctx.c, "net.LAN.addr=");
	ASSERT_EQ(uci_set(ctx.c, &empty.ptr), UCI_OK); // empty value deletes
	Lookup gone = lookup(ctx.c, "net.LAN.nosuch=");
	ASSERT_EQ(uci_set(ctx.c, &gone.ptr), UCI_OK); // and is nothing otherwise

	EXPECT_EQ(pending(), "LAN.addr=5.6.7.8\nLAN.dns=c\nwan=interface\ncfg0292bd=redirect\n-LAN.addr\n");
	uci_package *p = uci_lookup_package(ctx.c, "net");
	// Anonymous sections are exported without their generated names, and the retyped one stays
	// anonymous and in its place. The new section wan goes to the end.
	EXPECT_EQ(export_of(ctx.c, p), "\nconfig interface 'LAN'\n\toption dns 'c'\n"
				       "\nconfig redirect\n\toption name 'r1'\n"
				       "\nconfig rule\n\toption name 'r2'\n"
				       "\nconfig other\n"
				       "\nconfig interface 'wan'\n\n");

	struct Bad {
		const char *tuple;
		int rc;
	} bad[] = {
		{"net.nosuch.x=1", UCI_ERR_INVAL}, // option of a missing section
		{"net.LAN=bad type", UCI_ERR_INVAL},
		{"net.@rule[7]=rule", UCI_ERR_INVAL}, // would name a section "@rule[7]"
	};
	for (const auto &b : bad) {
		SCOPED_TRACE(b.tuple);
		Lookup x = lookup(ctx.c, b.tuple);
		EXPECT_EQ(uci_set(ctx.c, &x.ptr), b.rc);
	}
	// Without an equals sign there is no value at all, which is refused, while an empty value is a
	// delete.
	Lookup novalue = lookup(ctx.c, "net.LAN.x");
	EXPECT_EQ(uci_set(ctx.c, &novalue.ptr), UCI_ERR_INVAL);
}

TEST_F(UciApi, ListsAndDeletes)
{
	Lookup add = lookup(ctx.c, "net.LAN.addr=9.9.9.9"); // a string becomes [old, new]
	ASSERT_EQ(uci_add_list(ctx.c, &add.ptr), UCI_OK);
	Lookup dup = lookup(ctx.c, "net.LAN.dns=a"); // duplicates are kept
	ASSERT_EQ(uci_add_list(ctx.c, &dup.ptr), UCI_OK);
	Lookup del = lookup(ctx.c, "net.LAN.dns=a"); // removes every equal item
	ASSERT_EQ(uci_del_list(ctx.c, &del.ptr), UCI_OK);
	Lookup on_string = lookup(ctx.c, "net.@rule[0].name=r1");
	ASSERT_EQ(uci_del_list(ctx.c, &on_string.ptr), UCI_OK); // nothing on a string
	Lookup idx = lookup(ctx.c, "net.LAN.addr=1x"); // leading decimal index
	ASSERT_EQ(uci_delete(ctx.c, &idx.ptr), UCI_OK);
	Lookup out_of_range = lookup(ctx.c, "net.LAN.addr=5");
	ASSERT_EQ(uci_delete(ctx.c, &out_of_range.ptr), UCI_OK);
	Lookup word = lookup(ctx.c, "net.LAN.addr=abc");
	EXPECT_EQ(uci_delete(ctx.c, &word.ptr), 1); // as the platform: 1 with err 0
	EXPECT_EQ(ctx.c->err, 0);
	Lookup sec = lookup(ctx.c, "net.@rule[-1]");
	ASSERT_EQ(uci_delete(ctx.c, &sec.ptr), UCI_OK);

	EXPECT_EQ(pending(), "|LAN.addr=9.9.9.9\n|LAN.dns=a\n~LAN.dns=a\n-LAN.addr=1x\n-cfg0392bd\n");
	uci_package *p = uci_lookup_package(ctx.c, "net");
	// addr stays a list although one item is left; it does not turn back into a plain option.
	EXPECT_EQ(export_of(ctx.c, p), "\nconfig interface 'LAN'\n\tlist addr '1.2.3.4'\n\tlist dns 'b'\n"
				       "\nconfig rule\n\toption name 'r1'\n\nconfig other\n\n");

	Lookup missing = lookup(ctx.c, "net.LAN.nosuch");
	EXPECT_EQ(uci_delete(ctx.c, &missing.ptr), UCI_ERR_NOTFOUND);
	Lookup pkg = lookup(ctx.c, "net");
	EXPECT_EQ(uci_delete(ctx.c, &pkg.ptr), UCI_ERR_INVAL);
	// No option part: the item would go to an option without a name.
	Lookup noopt = lookup(ctx.c, "net.LAN=v");
	EXPECT_EQ(uci_add_list(ctx.c, &noopt.ptr), UCI_ERR_INVAL);
	// Removing an item of a missing option changes nothing; without the
	// section there is nothing to remove it from.
	Lookup del_missing = lookup(ctx.c, "net.LAN.nosuch=v");
	EXPECT_EQ(uci_del_list(ctx.c, &del_missing.ptr), UCI_OK);
	Lookup del_nosection = lookup(ctx.c, "net.nosuch.x=v");
	EXPECT_EQ(uci_del_list(ctx.c, &del_nosection.ptr), UCI_ERR_INVAL);
	// The same text as before the refused and empty calls, which shows that none of them was
	// recorded.
	EXPECT_EQ(pending(), "|LAN.addr=9.9.9.9\n|LAN.dns=a\n~LAN.dns=a\n-LAN.addr=1x\n-cfg0392bd\n");
}

// Each record names the entry as it was called before the change, since a replay has to find it
// under that name: @cfg0292bd=first. Later calls use the new names, so the order of the steps
// matters.
TEST_F(UciApi, RenameReorderAndAddSection)
{
	Lookup r = lookup(ctx.c, "net.@rule[0]=first");
	ASSERT_EQ(uci_rename(ctx.c, &r.ptr), UCI_OK);
	EXPECT_FALSE(r.ptr.s->anonymous);
	EXPECT_STREQ(r.ptr.section, "first");
	Lookup o = lookup(ctx.c, "net.LAN.addr=ipaddr");
	ASSERT_EQ(uci_rename(ctx.c, &o.ptr), UCI_OK);
	// Onto another entry's name: the next read would merge the two.
	Lookup dup = lookup(ctx.c, "net.LAN.dns=ipaddr");
	EXPECT_EQ(uci_rename(ctx.c, &dup.ptr), UCI_ERR_DUPLICATE);
	Lookup dup_section = lookup(ctx.c, "net.@other[0]=LAN");
	EXPECT_EQ(uci_rename(ctx.c, &dup_section.ptr), UCI_ERR_DUPLICATE);
	// Unlike a set to an equal value, this is recorded, as @LAN.ipaddr=ipaddr.
	Lookup same = lookup(ctx.c, "net.LAN.ipaddr=ipaddr"); // onto itself: no change of meaning
	EXPECT_EQ(uci_rename(ctx.c, &same.ptr), UCI_OK);
	// Names a replay would drop are refused instead of losing the entry.
	for (const char *bad : {"net.LAN=bad-name", "net.LAN.ipaddr=a.b", "net.LAN="}) {
		SCOPED_TRACE(bad);
		Lookup x = lookup(ctx.c, bad);
		EXPECT_EQ(uci_rename(ctx.c, &x.ptr), UCI_ERR_INVAL);
	}
	Lookup nosuch = lookup(ctx.c, "net.nosuch=x");
	EXPECT_EQ(uci_rename(ctx.c, &nosuch.ptr), UCI_ERR_NOTFOUND);

	Lookup s = lookup(ctx.c, "net.@other[0]");
	// Positions count from 0. The section starts as the last of four, so the first call moves it
	// and the second finds it in place. The record keeps the requested number, hence 99 rather
	// than the position reached.
	ASSERT_EQ(uci_reorder_section(ctx.c, s.ptr.s, 0), UCI_OK);
	ASSERT_EQ(uci_reorder_section(ctx.c, s.ptr.s, 0), UCI_OK); // unchanged: no record
	ASSERT_EQ(uci_reorder_section(ctx.c, s.ptr.s, 99), UCI_OK); // past the end: last
	EXPECT_EQ(uci_reorder_section(ctx.c, nullptr, 0), UCI_ERR_INVAL);
	Lookup lan = lookup(ctx.c, "net.LAN");
	// LAN is moved away from the front first, so that the negative position has something to bring
	// back.
	ASSERT_EQ(uci_reorder_section(ctx.c, lan.ptr.s, 2), UCI_OK);
	ASSERT_EQ(uci_reorder_section(ctx.c, lan.ptr.s, -3), UCI_OK); // before the first: the first
	EXPECT_EQ(&lan.ptr.s->e, list_to_element(lan.ptr.p->sections.next));

	uci_section *added = nullptr;
	ASSERT_EQ(uci_add_section(ctx.c, s.ptr.p, "rule", &added), UCI_OK);
	// The fifth section made; the renames and moves above do not touch the count.
	EXPECT_STREQ(added->e.name, "cfg0592bd");
	EXPECT_TRUE(added->anonymous);
	EXPECT_EQ(uci_add_section(ctx.c, s.ptr.p, "bad type", &added), UCI_ERR_INVAL);
	EXPECT_EQ(uci_add_section(ctx.c, s.ptr.p, "rule", nullptr), UCI_ERR_INVAL);

	EXPECT_EQ(pending(), "@cfg0292bd=first\n@LAN.addr=ipaddr\n@LAN.ipaddr=ipaddr\n"
			     "^cfg0403e7=0\n^cfg0403e7=99\n^LAN=2\n^LAN=-3\n+cfg0592bd=rule\n");
}

// The section counter only goes up: a re-type (to a type of another
// length, too) or a delete does not take it back.
TEST_F(UciApi, AnonymousNamesCountEverySectionMade)
{
	Lookup n1 = lookup(ctx.c, "net.n1=rule");
	ASSERT_EQ(uci_set(ctx.c, &n1.ptr), UCI_OK);
	Lookup retype = lookup(ctx.c, "net.n1=x");
	ASSERT_EQ(uci_set(ctx.c, &retype.ptr), UCI_OK);
	Lookup del = lookup(ctx.c, "net.@other[0]");
	ASSERT_EQ(uci_delete(ctx.c, &del.ptr), UCI_OK);
	uci_section *s = nullptr;
	ASSERT_EQ(uci_add_section(ctx.c, n1.ptr.p, "a", &s), UCI_OK);
	// The file makes four sections and n1 the fifth, so this is number 06. The delete leaves four
	// in the list, so a number taken from the list's length would come out as 05 and could repeat
	// a name already used.
	EXPECT_STREQ(s->e.name, "cfg06b606");
	Lookup by_name = lookup(ctx.c, "net.cfg06b606");
	EXPECT_EQ(by_name.ptr.s, s);
}

// Batch words: quoted words may go on over the next lines of the stream;
// plain ones are split in place.
TEST(UciArgument, QuotedWordsGoOnOverLines)
{
	uci_context *c = uci_alloc_context();
	char input[] = "set 'p.s.o=new\nline' x\nnext\n";
	// One byte less than the array, so that the terminating NUL is not read as input.
	FILE *f = ::fmemopen(input, sizeof input - 1, "r");
	ASSERT_NE(f, nullptr);
	std::vector<std::string> words;
	char *str = nullptr, *word = nullptr;
	// A null str makes the call read a line from the stream. The end of a line is reported as
	// success with a null word, so both have to be tested. Words are copied at once because the
	// parser works in its own buffer.
	while (uci_parse_argument(c, f, &str, &word) == UCI_OK && word)
		words.emplace_back(word);
	EXPECT_EQ(words, (std::vector<std::string>{"set", "p.s.o=new\nline", "x"}));
	str = nullptr;
	ASSERT_EQ(uci_parse_argument(c, f, &str, &word), UCI_OK);
	EXPECT_STREQ(word, "next");
	// A writable array, because the parser cuts words by writing into the text. The next check
	// relies on this: the first word is the start of the array itself.
	char line[] = "a 'b c' d";
	str = line;
	ASSERT_EQ(uci_parse_argument(c, nullptr, &str, &word), UCI_OK);
	EXPECT_EQ(word, line);
	ASSERT_EQ(uci_parse_argument(c, nullptr, &str, &word), UCI_OK);
	EXPECT_STREQ(word, "b c");
	char open[] = "'never closed";
	str = open;
	// The stream is at its end by now, so no further line can close the quote.
	EXPECT_EQ(uci_parse_argument(c, f, &str, &word), UCI_ERR_PARSE);
	std::fclose(f);
	uci_free_context(c);
}

TEST_F(UciApi, NullAndZeroedArgumentsAreRefused)
{
	// All pointers in it are null, as in a ptr that no lookup has filled. The calls must return an
	// error rather than follow them.
	uci_ptr zero{};
	EXPECT_EQ(uci_set(ctx.c, &zero), UCI_ERR_INVAL);
	EXPECT_EQ(uci_delete(ctx.c, &zero), UCI_ERR_INVAL);
	EXPECT_EQ(uci_rename(ctx.c, &zero), UCI_ERR_INVAL);
	EXPECT_EQ(uci_add_list(ctx.c, &zero), UCI_ERR_INVAL);
	EXPECT_EQ(uci_del_list(ctx.c, &zero), UCI_ERR_INVAL);
	EXPECT_EQ(uci_lookup_ptr(ctx.c, &zero, nullptr, true), UCI_ERR_INVAL);
	EXPECT_EQ(uci_set(ctx.c, nullptr), UCI_ERR_INVAL);
	EXPECT_EQ(uci_load(ctx.c, nullptr, nullptr), UCI_ERR_INVAL);
	EXPECT_EQ(uci_load(ctx.c, "", nullptr), UCI_ERR_INVAL);
	EXPECT_EQ(uci_set(nullptr, &zero), UCI_ERR_INVAL);
	EXPECT_EQ(uci_set_confdir(ctx.c, nullptr), UCI_ERR_INVAL);
	EXPECT_EQ(uci_list_configs(ctx.c, nullptr), UCI_ERR_INVAL);
	EXPECT_EQ(uci_commit(ctx.c, nullptr, false), UCI_ERR_INVAL);
	EXPECT_EQ(uci_save(ctx.c, nullptr), UCI_ERR_INVAL);
	EXPECT_EQ(uci_unload(ctx.c, nullptr), UCI_ERR_INVAL);
	// These two return nothing to compare; the test only needs them to come back.
	uci_perror(nullptr, "x");
	uci_free_context(nullptr);
}

// Loading by name and listing follow different rules: dotted.name can be loaded but is not listed,
// while bad-name passes both, although a dash is refused in section and option names.
TEST_F(UciApi, LoadNamesAndListing)
{
	write_text(d.conf_file("bad-name"), "config a 'b'\n");
	write_text(d.conf_file("dotted.name"), "config a 'b'\n");
	write_text(d.conf_file(".hidden"), "config a 'b'\n");
	::mkdir(d.conf_file("folder").c_str(), 0755);
	uci_package *p = nullptr;
	EXPECT_EQ(uci_load(ctx.c, "bad-name", &p), UCI_OK);
	EXPECT_EQ(uci_load(ctx.c, "dotted.name", &p), UCI_OK);
	EXPECT_EQ(uci_load(ctx.c, ".hidden", &p), UCI_ERR_NOTFOUND);
	EXPECT_EQ(uci_load(ctx.c, "folder", &p), UCI_ERR_NOTFOUND);
	EXPECT_EQ(uci_load(ctx.c, "missing", &p), UCI_ERR_NOTFOUND);
	ASSERT_EQ(uci_load(ctx.c, "net", &p), UCI_OK);
	EXPECT_TRUE(p->has_delta);
	// The refused second load must leave p naming the loaded package, because the unload below
	// uses it.
	EXPECT_EQ(uci_load(ctx.c, "net", &p), UCI_ERR_DUPLICATE);
	ASSERT_EQ(uci_unload(ctx.c, p), UCI_OK);
	EXPECT_EQ(uci_lookup_package(ctx.c, "net"), nullptr);
	// A path names the file itself; changes then go to the file directly.
	ASSERT_EQ(uci_load(ctx.c, d.conf_file("net").c_str(), &p), UCI_OK);
	EXPECT_STREQ(p->e.name, "net");
	EXPECT_FALSE(p->has_delta);

	char **list = nullptr;
	ASSERT_EQ(uci_list_configs(ctx.c, &list), UCI_OK);
	std::vector<std::string> names;
	// The array ends with a null pointer and is released by a single free, names included, so the
	// names are copied first.
	for (char **n = list; *n; n++)
		names.push_back(*n);
	std::free(list);
	EXPECT_EQ(names, (std::vector<std::string>{"bad-name", "net"}));
	ASSERT_EQ(uci_set_confdir(ctx.c, d.save().c_str()), UCI_OK);
	// A directory with nothing to list is an error, not an empty list.
	EXPECT_EQ(uci_list_configs(ctx.c, &list), UCI_ERR_NOTFOUND);
}

TEST(UciContext, DefaultsAndDeltaPaths)
{
	uci_context *c = uci_alloc_context();
	ASSERT_NE(c, nullptr);
	EXPECT_EQ(static_cast<int>(c->flags), UCI_FLAG_STRICT | UCI_FLAG_SAVED_DELTA);
	EXPECT_STREQ(c->confdir, "/etc/config");
	EXPECT_STREQ(c->savedir, "/tmp/.uci");
	// The list is searched for saved changes, and the current savedir is kept last in it. An extra
	// path therefore goes in before it, and choosing a directory that is already listed moves that
	// entry to the end instead of adding it twice.
	auto paths = [&] {
		std::string out;
		uci_element *e;
		uci_foreach_element(&c->delta_path, e)
			out += std::string(e->name) + " ";
		return out;
	};
	EXPECT_EQ(paths(), "/tmp/.uci ");
	ASSERT_EQ(uci_set_savedir(c, "/x/state"), UCI_OK);
	EXPECT_EQ(paths(), "/tmp/.uci /x/state "); // the old savedir stays
	ASSERT_EQ(uci_add_delta_path(c, "/x/extra"), UCI_OK);
	EXPECT_EQ(paths(), "/tmp/.uci /x/extra /x/state ");
	EXPECT_EQ(uci_add_delta_path(c, "/x/state"), UCI_ERR_DUPLICATE);
	ASSERT_EQ(uci_set_savedir(c, "/tmp/.uci"), UCI_OK);
	EXPECT_EQ(paths(), "/x/extra /x/state /tmp/.uci ");
	EXPECT_EQ(uci_set_conf2dir(c, ""), UCI_OK);
	// An empty name switches the override directory off, which is stored as null.
	EXPECT_EQ(c->conf2dir, nullptr);

	const char *texts[] = {"Success",   "Out of memory", "Invalid argument", "Entry not found",
			       "I/O error", "Parse error",   "Duplicate entry",  "Unknown error"};
	// Runs two past the table, which has eight texts, so codes 8 and 9 must fall back to the last
	// text instead of reading beyond it.
	for (int err = 0; err <= 9; err++) {
		SCOPED_TRACE(err);
		c->err = err;
		char *msg = nullptr;
		uci_get_errorstr(c, &msg, "pfx");
		EXPECT_EQ(std::string(msg), std::string("pfx: ") + (err < 8 ? texts[err] : "Unknown error"));
		std::free(msg);
	}
	// The length is given because the third character is NUL; a plain string comparison would stop
	// there and miss the last four.
	EXPECT_EQ(std::string(uci_command_char, 7), std::string("+-\0@^|~", 7));
	uci_free_context(c);
}

// Programs compiled against the platform's header reach into these structs directly, so a moved
// field would be misread without any compile error. The numbers assume 8-byte pointers. The last
// members close the sums: saved_delta at 112 plus a 16-byte list gives a package of 128, and value
// at 64 plus a pointer gives a ptr of 72.
TEST(UciContext, StructLayoutsMatchThePlatformLibrary)
{
	EXPECT_EQ(sizeof(uci_list), 16u);
	EXPECT_EQ(sizeof(uci_element), 32u);
	// The error trap is the C library's jmp_buf: 200 bytes on x86_64, 312 on aarch64.
	EXPECT_EQ(sizeof(uci_context), 136u + sizeof(jmp_buf));
	EXPECT_EQ(offsetof(uci_context, delta_path), 80u);
	EXPECT_EQ(offsetof(uci_context, err), 96u);
	EXPECT_EQ(offsetof(uci_context, trap), 112u);
	EXPECT_EQ(offsetof(uci_context, bufsz), 128u + sizeof(jmp_buf));
	EXPECT_EQ(sizeof(uci_package), 128u);
	EXPECT_EQ(offsetof(uci_package, n_section), 88u);
	EXPECT_EQ(offsetof(uci_package, saved_delta), 112u);
	EXPECT_EQ(sizeof(uci_section), 72u);
	EXPECT_EQ(offsetof(uci_section, type), 64u);
	EXPECT_EQ(sizeof(uci_option), 64u);
	EXPECT_EQ(offsetof(uci_option, v), 48u);
	EXPECT_EQ(sizeof(uci_delta), 56u);
	EXPECT_EQ(sizeof(uci_ptr), 72u);
	EXPECT_EQ(offsetof(uci_ptr, value), 64u);
	EXPECT_EQ(sizeof(uci_backend), 72u);
}
