// libuci reader and writer: real package shapes round-trip, the quoting and
// separator rules, parse errors with their reasons, malformed input.
#include "uci_test_util.hpp"

#include <random>

using namespace zelt::test::uci;

namespace {

// Sections, names, anonymity, options and list items in order.
std::string dump(uci_package *p)
{
	// Values stand in brackets so that blanks, line ends and empty items show: a list of an empty
	// item and "a" gives "x+=[][a]". The "+=" keeps a list of one item apart from a string option
	// with the same value.
	std::string out;
	uci_element *se, *oe, *ie;
	// Three separate cursors are needed because the loops nest: sections, then the options of one
	// section, then the items of one list.
	uci_foreach_element(&p->sections, se) {
		uci_section *s = uci_to_section(se);
		out += std::string(s->anonymous ? "anon " : "named ") + se->name + "=" + s->type + "\n";
		uci_foreach_element(&s->options, oe) {
			uci_option *o = uci_to_option(oe);
			// The type must be checked before v is read: string and list share storage in a union,
			// so the wrong member would be garbage.
			if (o->type == UCI_TYPE_STRING) {
				out += "  " + std::string(oe->name) + "=[" + o->v.string + "]\n";
				continue;
			}
			out += "  " + std::string(oe->name) + "+=";
			uci_foreach_element(&o->v.list, ie)
				out += "[" + std::string(ie->name) + "]";
			out += "\n";
		}
	}
	return out;
}

// The raw string opens with a line end, so the file starts with a blank line. The device section
// has no name and is counted among the five like the named ones.
const char kNetwork[] = R"(
config interface 'loopback'
	option device 'lo'
	option proto 'static'
	option ipaddr '127.0.0.1'
	option netmask '255.0.0.0'

config globals 'globals'
	option ula_prefix 'fd12:3456:789a::/48'

config device
	option name 'br-lan'
	option type 'bridge'
	list ports 'eth0'
	list ports 'eth1'

config interface 'lan'
	option device 'br-lan'
	option proto 'static'
	option ipaddr '192.168.1.1'
	option netmask '255.255.255.0'
	option ip6assign '60'

config interface 'wan'
	option device 'eth4'
	option proto 'dhcp'
)";

// Hand-edited shapes: short keywords, double quotes, comments, blank lines.
const char kWireless[] = R"(# generated, then edited by hand
config wifi-device 'wifi0'
	option type 'qcawificfg80211'
	option channel "36"   # fixed
	option htmode 'HT80'
	option country US
	option disabled '0'

config wifi-iface
	option device 'wifi0'
	option network 'lan'
	option mode 'ap'
	option ssid 'Kivo "Mesh" it'\''s'
	option encryption 'psk2+ccmp'
	option key 'p@ss w0rd;#x'
	list maclist '00:11:22:33:44:55'
	list maclist "66:77:88:99:aa:bb"

c wifi-iface
	o device wifi1
	o ssid guest
	l bssid_list a
	l bssid_list b
)";

// No section here has a name, so all seven depend on generated ones; the two zones share a type
// and differ only by the counter in the name.
const char kFirewall[] = R"(
config defaults
	option syn_flood '1'
	option input 'ACCEPT'
	option output 'ACCEPT'
	option forward 'REJECT'

config zone
	option name 'lan'
	list network 'lan'
	option input 'ACCEPT'

config zone
	option name 'wan'
	list network 'wan'
	list network 'wan6'
	option masq '1'

config forwarding
	option src 'lan'
	option dest 'wan'

config rule
	option name 'Allow-DHCP-Renew'
	option src 'wan'
	option proto 'udp'
	option dest_port '68'
	option target 'ACCEPT'

config redirect
	option name 'web'
	option src_dport '8080'
	option dest_ip '192.168.1.10'

config include
	option path '/etc/firewall.user'
)";

// Written as plain literals because the lines end in CR LF, and the CR has to be spelled out. The
// reader takes the CR as a blank, so it does not become part of a value.
const char kDhcp[] = "\r\n"
		     "config dnsmasq\r\n"
		     "\toption domainneeded '1'\r\n"
		     "\toption local '/lan/'\r\n"
		     "\tlist server '/example.com/10.0.0.1'\r\n"
		     "\r\n"
		     "config dhcp 'lan'\r\n"
		     "\toption interface 'lan'\r\n"
		     "\toption start '100'\r\n"
		     "\toption limit '150'\r\n"
		     "\tlist dhcp_option '6,192.168.1.1'\r\n"
		     "\r\n"
		     "config host\r\n"
		     "\toption name 'printer'\r\n"
		     "\toption mac '00:11:22:33:44:55'\r\n"
		     "\toption ip '192.168.1.20'\r\n";

// sections is the expected n_section, named and anonymous sections together.
struct Shape {
	const char *name;
	const char *text;
	int sections;
};

} // namespace

// Each text is loaded, dumped and exported; the export is loaded as a second package and must give
// the same dump and the same text again. Equal dumps show that the writer loses nothing, equal
// texts that its output is stable after one pass.
TEST(UciParse, RealPackagesParsePrintAndReparseToTheSameTree)
{
	const Shape shapes[] = {
		{"network", kNetwork, 5}, {"wireless", kWireless, 3}, {"firewall", kFirewall, 7}, {"dhcp", kDhcp, 3}};
	for (const auto &shape : shapes) {
		SCOPED_TRACE(shape.name);
		TempDirs d;
		write_text(d.conf_file(shape.name), shape.text);
		Ctx ctx(d);
		uci_package *p = nullptr;
		ASSERT_EQ(uci_load(ctx.c, shape.name, &p), UCI_OK);
		EXPECT_EQ(p->n_section, shape.sections);
		std::string tree = dump(p), text = export_of(ctx.c, p);
		// The export has no package header here: it opens with the blank line before the first
		// section (one line end, "config" and a blank make the 8 bytes) and closes with the blank
		// line after the last.
		EXPECT_EQ(text.substr(0, 8), "\nconfig ");
		EXPECT_EQ(text.substr(text.size() - 2), "\n\n");

		// The second name keeps both packages in one context. Generated section names are part of
		// the dump, so they must come out the same under another package name.
		write_text(d.conf_file("again"), text);
		uci_package *q = nullptr;
		ASSERT_EQ(uci_load(ctx.c, "again", &q), UCI_OK);
		EXPECT_EQ(dump(q), tree);
		EXPECT_EQ(export_of(ctx.c, q), text);
	}
}

TEST(UciParse, HandEditedValuesReadAsTheShellWouldSplitThem)
{
	TempDirs d;
	write_text(d.conf_file("wireless"), kWireless);
	Ctx ctx(d);
	uci_package *p = nullptr;
	ASSERT_EQ(uci_load(ctx.c, "wireless", &p), UCI_OK);
	// The short keywords c, o and l read as config, option and list. The named wifi0 uses up a
	// counter value too, so the first anonymous section gets 02 and the next 03, with the same
	// type digits after it.
	EXPECT_EQ(dump(p), "named wifi0=wifi-device\n"
			   "  type=[qcawificfg80211]\n  channel=[36]\n  htmode=[HT80]\n  country=[US]\n"
			   "  disabled=[0]\n"
			   "anon cfg023579=wifi-iface\n"
			   "  device=[wifi0]\n  network=[lan]\n  mode=[ap]\n  ssid=[Kivo \"Mesh\" it's]\n"
			   "  encryption=[psk2+ccmp]\n  key=[p@ss w0rd;#x]\n"
			   "  maclist+=[00:11:22:33:44:55][66:77:88:99:aa:bb]\n"
			   "anon cfg033579=wifi-iface\n"
			   "  device=[wifi1]\n  ssid=[guest]\n  bssid_list+=[a][b]\n");
	// The writer quotes every value and writes each ' as '\''.
	EXPECT_NE(export_of(ctx.c, p).find("\toption ssid 'Kivo \"Mesh\" it'\\''s'\n"), std::string::npos);
}

TEST(UciParse, WordRules)
{
	struct Case {
		const char *option_text; // what follows "option v "
		const char *value;       // nullptr: no option made
	} cases[] = {
		{"\"x\\ny\\tz\"", "xnytz"},        // no C escapes
		{"\"a\\\"b\\\\c\"", "a\"b\\c"},     // \" and \\ inside "..."
		{"un\\ quoted", "un quoted"},       // backslash outside quotes
		{"'abc'\"def\"ghi", "abcdefghi"},   // touching pieces join
		{"3#c", "3"},                       // # starts a comment even touching
		{"'lit \\n $x'", "lit \\n $x"},     // '...' is literal
		{"'two\nlines'", "two\nlines"},     // newlines kept in quotes
		{"'jo'\\\nined", "joined"},         // escaped line end joins lines
		{"''", nullptr},                    // empty value makes nothing
		{"", nullptr},                      // missing value makes nothing
		{"x\r", "x"},                       // CR is blank
	};
	// A fresh directory and context per case, since all of them use package p and section s.
	for (const auto &c : cases) {
		SCOPED_TRACE(c.option_text);
		TempDirs d;
		write_text(d.conf_file("p"), std::string("config t 's'\n\toption v ") + c.option_text + "\n");
		Ctx ctx(d);
		uci_package *p = nullptr;
		ASSERT_EQ(uci_load(ctx.c, "p", &p), UCI_OK);
		// The lookup gives nullptr when the option does not exist, which is how a dropped empty
		// value is told from one that was stored.
		const char *v = uci_lookup_option_string(ctx.c, uci_lookup_section(ctx.c, p, "s"), "v");
		if (c.value)
			EXPECT_STREQ(v, c.value);
		else
			EXPECT_EQ(v, nullptr);
	}
}

TEST(UciParse, SemicolonSeparatesOnlyAfterBlankOrQuote)
{
	TempDirs d;
	// After a plain word, ';' ends the word and the rest of the line is dropped: "config b t;
	// option lost 1" opens section t without lost, and "option a foo;option b bar" sets only a.
	// After a blank or a quoted word, what follows runs as a command, so q and r are both set.
	write_text(d.conf_file("p"), "config a 's' ; option x y\n"
				     "\toption q \"1\";option r 2\n"
				     "config b t; option lost 1\n"
				     "\toption a foo;option b bar\n"
				     // A word that had a quote or a backslash anywhere.
				     "config c u\n"
				     "\toption x 'a'b;option y z\n"
				     "\toption w a\\ b;option v z\n");
	Ctx ctx(d);
	uci_package *p = nullptr;
	ASSERT_EQ(uci_load(ctx.c, "p", &p), UCI_OK);
	EXPECT_EQ(dump(p), "named s=a\n  x=[y]\n  q=[1]\n  r=[2]\n"
			   "named t=b\n  a=[foo]\n"
			   "named u=c\n  x=[ab]\n  y=[z]\n  w=[a b]\n  v=[z]\n");
}

// A repeated option replaces the value but keeps its place: a ends as 3, still ahead of b. An
// option over a list turns it into a string (l), a list line over an option keeps the old value as
// first item (m gives 1, 2). Naming section s again with the same type reopens it, so c joins the
// earlier options, and the empty b leaves 2 in place.
TEST(UciParse, RepeatsMergeReplaceAndExtend)
{
	TempDirs d;
	write_text(d.conf_file("p"), "config t 's'\n\toption a 1\n\toption b 2\n\toption a 3\n"
				     "\tlist l x\n\toption l y\n"
				     "\toption m 1\n\tlist m 2\n"
				     "config t 's'\n\toption c 4\n\toption b ''\n");
	Ctx ctx(d);
	uci_package *p = nullptr;
	ASSERT_EQ(uci_load(ctx.c, "p", &p), UCI_OK);
	EXPECT_EQ(dump(p), "named s=t\n  a=[3]\n  b=[2]\n  l=[y]\n  m+=[1][2]\n  c=[4]\n");
}

// An empty or missing option value keeps what is there; a list item may be
// empty, also when its value is missing.
TEST(UciParse, EmptyValuesKeepOptionsAndMakeEmptyItems)
{
	// tree holds only the option lines of the dump; the section line is put in front when
	// comparing. An empty tree means that the section exists but has no options.
	struct Case {
		const char *body; // the lines of section s
		const char *tree;
	} cases[] = {
		{"\toption x y\n\toption x ''\n", "  x=[y]\n"},
		{"\toption x y\n\toption x\n", "  x=[y]\n"},
		{"\toption x y\n\toption x # c\n", "  x=[y]\n"},
		{"\toption x ''\n", ""},
		{"\tlist x y\n\toption x ''\n", "  x+=[y]\n"},
		{"\tlist x y\n\toption x\n", "  x+=[y]\n"},
		{"\tlist x\n", "  x+=[]\n"},
		{"\tlist x # c\n", "  x+=[]\n"},
		{"\tlist x;\n", "  x+=[]\n"},
		{"\tlist x \r\n", "  x+=[]\n"},
		{"\tlist x ''\n\tlist x a\n", "  x+=[][a]\n"},
		{"\tlist x ;\n", "  x+=[]\n"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.body);
		TempDirs d;
		write_text(d.conf_file("p"), std::string("config t 's'\n") + c.body);
		Ctx ctx(d);
		uci_package *p = nullptr;
		ASSERT_EQ(uci_load(ctx.c, "p", &p), UCI_OK);
		EXPECT_EQ(dump(p), std::string("named s=t\n") + c.tree);
	}
	// An empty item is exported as '' rather than as a bare name, so the written text states the
	// item outright.
	TempDirs d;
	write_text(d.conf_file("p"), "config t 's'\n\tlist x\n");
	EXPECT_EQ(run_uci(d, {"export", "p"}).out, "package p\n\nconfig t 's'\n\tlist x ''\n\n");
}

// A name is "cfg", the section's 1-based position in hex with at least two digits, then four hex
// digits that depend on the type. The 256 equal sections push the counter past two digits: the
// first is 01, the 256th is 100, and the rule and interface sections after them get 101 and 102.
TEST(UciParse, AnonymousNamesFollowTheCounterAndTheTypeHash)
{
	TempDirs d;
	std::string text;
	for (int i = 0; i < 256; i++)
		text += "config a\n";
	text += "config rule\nconfig interface\n";
	write_text(d.conf_file("p"), text);
	Ctx ctx(d);
	uci_package *p = nullptr;
	ASSERT_EQ(uci_load(ctx.c, "p", &p), UCI_OK);
	std::vector<std::string> names;
	uci_element *e;
	uci_foreach_element(&p->sections, e)
		names.push_back(e->name);
	// Must stop the test on a wrong count, because the indexing below would run past the end.
	ASSERT_EQ(names.size(), 258u);
	EXPECT_EQ(names[0], "cfg01b606");
	EXPECT_EQ(names[255], "cfg100b606");
	EXPECT_EQ(names[256], "cfg10192bd");
	EXPECT_EQ(names[257], "cfg1026d96");
}

TEST(UciParse, ErrorsGiveTheReasonAndLine)
{
	struct Case {
		const char *text;
		const char *message;
	} cases[] = {
		{"option x y\n", "Parse error (option/list command found before the first section) at line 1"},
		{"Config a\n", "Parse error (invalid command) at line 1"},
		{"config\n", "Parse error (invalid command) at line 1"},
		{"\xef\xbb\xbf" "config a\n", "Parse error (invalid command) at line 1"},
		{"config a b c\n", "Parse error (too many arguments) at line 1"},
		{"config a\noption x y z\n", "Parse error (too many arguments) at line 2"},
		{"config \"\"\n", "Parse error (insufficient arguments) at line 1"},
		{"config", "Parse error (config without name) at line 0"},
		{"config a\noption", "Parse error (option without name) at line 1"},
		{"package", "Parse error (package without name) at line 0"},
		{"config a\noption x 'y\n", "Parse error (EOF with unterminated ') at line 2"},
		{"config a\noption x \"y\n", "Parse error (EOF with unterminated \") at line 2"},
		{"config a b-c\n", "Parse error (invalid character in name field) at line 1"},
		{"config a\noption bad-name 1\n", "Parse error (invalid character in name field) at line 2"},
		{"package bad.name\n", "Parse error (invalid character in name field) at line 1"},
		{"config 'a b' x\n", "Parse error (invalid character in type field) at line 1"},
		{"config a x\nconfig b x\n",
		 "Parse error (section of different type overwrites prior section with same name) at line 2"},
		// After a quoted word, ';' separates: what follows is a command.
		{"config t a\n\toption x \"a\"b;d\n", "Parse error (invalid command) at line 2"},
		{"config t a\n\toption x 'a\nb'c;d\n", "Parse error (invalid command) at line 3"},
		// Opening a value, it does not: what follows is one argument more.
		{"config t a\n\tlist dns ;Z\n", "Parse error (too many arguments) at line 2"},
		{"config t a\n\toption dns ;Z\n", "Parse error (too many arguments) at line 2"},
		{"list", "Parse error (option/list command found before the first section) at line 0"},
		{"list x", "Parse error (option/list command found before the first section) at line 0"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		TempDirs d;
		write_text(d.conf_file("p"), c.text);
		Ctx ctx(d);
		uci_package *p = nullptr;
		EXPECT_EQ(uci_load(ctx.c, "p", &p), UCI_ERR_PARSE);
		// A failed load must not leave the partly read package behind in the context, where later
		// lookups would find it.
		EXPECT_EQ(uci_lookup_package(ctx.c, "p"), nullptr);
		// uci_get_errorstr allocates the string and the caller frees it. Without a prefix the
		// message starts at the error text itself.
		char *msg = nullptr;
		uci_get_errorstr(ctx.c, &msg, nullptr);
		ASSERT_NE(msg, nullptr);
		// rfind from position 0 tests for a prefix. The message goes on with the byte offset,
		// which the cases leave out.
		EXPECT_EQ(std::string(msg).rfind(c.message, 0), 0u) << msg;
		std::free(msg);
		// The detail belongs to the parse error only.
		ctx.c->err = UCI_ERR_NOTFOUND;
		uci_get_errorstr(ctx.c, &msg, "uci");
		EXPECT_STREQ(msg, "uci: Entry not found");
		std::free(msg);
	}
}

// The same kinds of line are errors in strict mode. Here the bogus line is skipped, "option y 2 3"
// keeps 2 and drops the extra word, and the second config changes the type of s from a to b while
// its options stay.
TEST(UciParse, NonStrictModeSkipsBadLinesAndRetypes)
{
	TempDirs d;
	write_text(d.conf_file("p"), "config a 's'\n\toption x 1\n\tbogus line\n\toption y 2 3\nconfig b 's'\n");
	Ctx ctx(d);
	// Clearing a bit yields an integer, which C++ does not turn back into the enum without a cast.
	ctx.c->flags = static_cast<uci_flags>(ctx.c->flags & ~UCI_FLAG_STRICT);
	uci_package *p = nullptr;
	ASSERT_EQ(uci_load(ctx.c, "p", &p), UCI_OK);
	EXPECT_EQ(dump(p), "named s=b\n  x=[1]\n  y=[2]\n");
}

TEST(UciParse, MalformedInputIsAClearErrorAndChangesNothing)
{
	// The fixed seed gives the same bytes on every run, so a failure can be repeated.
	std::mt19937 rng(4);
	std::string garbage(4096, '\0');
	for (auto &c : garbage)
		c = static_cast<char>(rng());
	// Pins the start to a byte that begins no keyword, so the expected reason does not hang on
	// what the generator happened to produce.
	garbage[0] = '\x01';
	struct Case {
		const char *name;
		std::string text;
		const char *reason;
	} cases[] = {
		{"unterminated quote", "config a 's'\n\toption x 'never closed\n", "EOF with unterminated '"},
		{"option outside a section", "option x y\nconfig a 's'\n",
		 "option/list command found before the first section"},
		{"binary garbage", garbage, "invalid command"},
		{"1 MiB line", std::string(1 << 20, 'x') + "\n", "invalid command"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		TempDirs d;
		write_text(d.conf_file("p"), c.text);
		// A pending change is in place beforehand because a successful commit would empty this
		// file. After the failed set and commit, both files must still hold exactly their old
		// bytes.
		write_text(d.save_file("p"), "p.s.y='1'\n");
		CmdResult set = run_uci(d, {"set", "p.s.x=1"});
		EXPECT_EQ(set.status, 1);
		EXPECT_NE(set.err.find(std::string("uci: Parse error (") + c.reason + ")"), std::string::npos)
			<< set.err.substr(0, 200);
		CmdResult commit = run_uci(d, {"commit", "p"});
		EXPECT_EQ(commit.status, 1);
		EXPECT_EQ(read_text_file(d.conf_file("p")), c.text);
		EXPECT_EQ(read_text_file(d.save_file("p")), "p.s.y='1'\n");
	}
}

TEST(UciParse, HugeValuesRoundTrip)
{
	TempDirs d;
	// One value of 1 MiB, with a quote and a line end inside, so that escaping and multi-line
	// reading are tested at a size where buffers have to grow.
	std::string big(1 << 20, 'v');
	big[1000] = '\'';
	big[2000] = '\n';
	write_text(d.conf_file("p"), "config t 's'\n");
	{
		// The inner scope frees the writing context first, so the check below can only see what
		// reached the disk.
		Ctx ctx(d);
		Lookup l = lookup(ctx.c, "p.s.big");
		ASSERT_EQ(l.rc, UCI_OK);
		// The value is set on the ptr instead of being parsed out of a tuple. The ptr only borrows
		// the string, so big has to outlive the calls.
		l.ptr.value = big.c_str();
		ASSERT_EQ(uci_set(ctx.c, &l.ptr), UCI_OK);
		ASSERT_EQ(uci_save(ctx.c, l.ptr.p), UCI_OK);
		ASSERT_EQ(uci_commit(ctx.c, &l.ptr.p, false), UCI_OK);
	}
	Ctx ctx(d);
	uci_package *p = nullptr;
	ASSERT_EQ(uci_load(ctx.c, "p", &p), UCI_OK);
	const char *v = uci_lookup_option_string(ctx.c, uci_lookup_section(ctx.c, p, "s"), "big");
	ASSERT_NE(v, nullptr);
	EXPECT_EQ(v, big);
}

TEST(UciParse, TypesWithQuotingBytesAreWrittenSoTheyReadBack)
{
	// Each of these bytes means something to the reader: quotes open a quoted piece, # starts a
	// comment, a backslash takes the next byte and ; ends a word. Written bare, the type would
	// read back changed or not at all.
	const char *types[] = {"a'b", "a#b", "a\"b", "a\\b", "a;b"};
	for (const char *type : types) {
		SCOPED_TRACE(type);
		TempDirs d;
		write_text(d.conf_file("p"), "");
		Ctx ctx(d);
		Lookup l = lookup(ctx.c, "p.s");
		ASSERT_EQ(l.rc, UCI_OK);
		// With no option in the tuple the value is the section type, so the set creates s with it.
		// There is no uci_save before the commit, which saves the change itself.
		l.ptr.value = type;
		ASSERT_EQ(uci_set(ctx.c, &l.ptr), UCI_OK);
		ASSERT_EQ(uci_commit(ctx.c, &l.ptr.p, false), UCI_OK);
		// A second context has no copy of the tree in memory and must parse the committed file.
		Ctx again(d);
		uci_package *p = nullptr;
		ASSERT_EQ(uci_load(again.c, "p", &p), UCI_OK);
		uci_section *s = uci_lookup_section(again.c, p, "s");
		ASSERT_NE(s, nullptr);
		EXPECT_STREQ(s->type, type);
	}
}
