// Value lists, token lists, numbered keys and config_nvram_list.
#include "zelt/list.h"
#include "zelt_nvram.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A writable copy with a guard byte past the text's end.
struct Buf {
	// The layout is text, terminator, guard, so a write one byte past the terminator changes the
	// last element.
	explicit Buf(const std::string &s) : data(s.begin(), s.end()) { data.push_back('\0'); data.push_back('G'); }
	char *get() { return data.data(); }
	bool guard() const { return data.back() == 'G'; }
	std::vector<char> data;
};

// Only non-empty fields are counted, so field 1 of "a;;b" is "b". An index past the last field
// gives an empty text rather than a null pointer; only a null list returns null.
TEST(ValueList, GetNthValueSkipsEmptyFieldsAndWritesInPlace)
{
	struct Case {
		int n;
		const char *text;
		const char *want;
	} cases[] = {
		{0, "a;b;c", "a"}, {2, "a;b;c", "c"}, {1, "a;;b", "b"}, {5, "a;b", ""},
		{0, ";;a", "a"},   {0, "", ""},       {0, ";;;", ""},   {-1, "a", ""},
		{1, "a;", ""},     {0, "abc", "abc"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::to_string(c.n) + " of '" + c.text + "'");
		// Each case needs its own copy, since the call writes terminators into the text.
		Buf b(c.text);
		EXPECT_STREQ(getNthValue(c.n, b.get()), c.want);
		EXPECT_TRUE(b.guard());
	}
	EXPECT_EQ(getNthValue(0, nullptr), nullptr);
	// The fields read so far are terminated in the caller's text.
	Buf b("a;b;c");
	char *got = getNthValue(1, b.get());
	// The result points into the caller's buffer, which now reads as "a", then "b", each with its
	// own terminator. The pointer is good only as long as that buffer, and the list can't be read
	// again as a whole.
	EXPECT_EQ(got, b.get() + 2);
	EXPECT_STREQ(b.get(), "a");
	EXPECT_STREQ(got, "b");
}

// Here empty fields keep their place, unlike in getNthValue: setting field 2 of "a;;c" gives
// "a;;x". Missing fields are padded, so setting field 3 of "a" gives "a;;;x". Indexes run from 0
// to 7, and new and existing values are both cut to 255 characters.
TEST(ValueList, SetNthValueReplacesPadsAndKeepsLimits)
{
	std::string long300(300, 'v'), cut255(255, 'v');
	struct Case {
		int n;
		std::string list;
		std::string value;
		std::string want;
	} cases[] = {
		{1, "a;b;c", "x", "a;x;c"},
		{3, "a", "x", "a;;;x"},
		{0, "", "x", "x"},
		{0, "a;b", "", ";b"},
		{2, "a;;c", "x", "a;;x"},
		{0, "a;", "x", "x;"},
		{7, "a", "x", "a;;;;;;;x"},
		{0, "0;1;2;3;4;5;6;7;8;9", "x", "x;1;2;3;4;5;6;7"}, // eight fields at most
		{8, "a;b", "x", "a;b"},                             // out of range: unchanged
		{-1, "a;b", "x", "a;b"},
		{1, "a", long300, "a;" + cut255},
		{0, "a;" + long300, "x", "x;" + cut255},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::to_string(c.n) + " of '" + c.list.substr(0, 40) + "'");
		EXPECT_EQ(setNthValue(c.n, c.list.c_str(), c.value.c_str()), c.want);
	}
	// A null list acts as an empty one, so field 0 stays empty before the separator; a null value
	// empties the field.
	EXPECT_STREQ(setNthValue(1, nullptr, "x"), ";x");
	EXPECT_STREQ(setNthValue(0, "a;b", nullptr), ";b");

	// Eight full fields: 8 * 255 + 7 separators, the whole static buffer.
	std::string full;
	for (int i = 0; i < 8; i++)
		full += (i ? ";" : "") + long300;
	std::string want;
	for (int i = 0; i < 8; i++)
		want += (i ? ";" : "") + cut255;
	char *r = setNthValue(7, full.c_str(), long300.c_str());
	// 8 * 255 is 2040, plus 7 separators is 2047, which leaves one byte of a 2048-byte buffer for
	// the terminator.
	EXPECT_EQ(std::strlen(r), 2047u);
	EXPECT_EQ(r, want);

	// One static buffer, overwritten by the next call.
	char *first = setNthValue(0, "a", "one");
	char *second = setNthValue(0, "a", "two");
	// Compares addresses, not texts: a caller that needs the first result must copy it before
	// calling again.
	EXPECT_EQ(first, second);
	EXPECT_STREQ(first, "two");
}

// The count is one plus the semicolons that are not the first character, so "a;" has 2 values but
// ";a" has 1. An empty text counts as one value, and only a null pointer gives 0.
TEST(ValueList, CountAndSemicolon)
{
	struct Case {
		const char *text;
		int count, semi;
	} cases[] = {
		{"", 1, 0}, {"a", 1, 0}, {"a;b;c", 3, 1}, {";a", 1, 1},
		{"a;", 2, 1}, {";", 1, 1}, {";;", 2, 1}, {"a;;b", 3, 1},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(getValueCount(c.text), c.count);
		EXPECT_EQ(checkSemicolon(c.text), c.semi);
	}
	EXPECT_EQ(getValueCount(nullptr), 0);
	EXPECT_EQ(checkSemicolon(nullptr), 0);
}

// Empty fields count here, so field 1 of "a;;b" is an empty text with return 0, while field 3 does
// not exist and returns -1. The source is only read. With a NUL separator the whole text is field
// 0.
TEST(ValueList, GetNthValueSafeKeepsEmptyFieldsAndBounds)
{
	struct Case {
		int n;
		const char *text;
		char sep;
		int ret;
		const char *want;
	} cases[] = {
		{1, "a;;b", ';', 0, ""},  {2, "a;;b", ';', 0, "b"}, {3, "a;;b", ';', -1, nullptr},
		{0, "", ';', 0, ""},      {0, "abc", ';', 0, "abc"}, {1, "abc", ';', -1, nullptr},
		{1, "a,b", ',', 0, "b"},  {1, "a;", ';', 0, ""},     {0, ";", ';', 0, ""},
		{-1, "a;b", ';', -1, nullptr}, {0, "a;b", '\0', 0, "a;b"}, {1, "a;b", '\0', -1, nullptr},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::to_string(c.n) + " of '" + c.text + "'");
		char buf[16];
		std::memset(buf, 'X', sizeof buf);
		// The function is told 8 of the 16 bytes, which makes buf[8] the guard.
		EXPECT_EQ(getNthValueSafe(c.n, c.text, c.sep, buf, 8), c.ret);
		if (c.want) {
			EXPECT_STREQ(buf, c.want);
		} else {
			EXPECT_EQ(buf[0], '\0') << "a failure leaves an empty text";
			// Only the first byte is written on failure; the rest of the buffer keeps its content.
			EXPECT_EQ(buf[1], 'X');
		}
		EXPECT_EQ(buf[8], 'X');
	}
	// Sizes 0, 1, exact and one short, with a guard byte.
	struct Size {
		int size, ret;
		const char *want;
	} sizes[] = {{0, -1, nullptr}, {1, 0, ""}, {6, 0, "field"}, {5, 0, "fiel"}};
	for (const auto &s : sizes) {
		SCOPED_TRACE(s.size);
		char buf[16];
		std::memset(buf, 'X', sizeof buf);
		// "field" needs 6 bytes with its terminator. With 5 it is cut to "fiel" and still returns
		// 0, so the return value does not reveal a cut.
		EXPECT_EQ(getNthValueSafe(1, "x;field;y", ';', buf, s.size), s.ret);
		if (s.want) {
			EXPECT_STREQ(buf, s.want);
		}
		// For size 0 this is buf[0], which shows that nothing at all was written, not even a
		// terminator.
		EXPECT_EQ(buf[s.size], 'X');
	}
	char buf[4];
	std::memset(buf, 'X', sizeof buf);
	EXPECT_EQ(getNthValueSafe(0, nullptr, ';', buf, 4), -1);
	EXPECT_EQ(buf[0], '\0');
	EXPECT_EQ(getNthValueSafe(0, "a", ';', nullptr, 4), -1);
	EXPECT_EQ(getNthValueSafe(0, "a", ';', buf, -5), -1);
}

// Indexes refer to the fields as they were before the call and must ascend, because they are
// matched in one pass: {0, 2} on "a;b;c;d" leaves "b;d". A repeated index deletes its field once,
// and an index past the end is ignored.
TEST(ValueList, DeleteNthValueMulti)
{
	struct Case {
		std::vector<int> idx;
		const char *text;
		char sep;
		const char *want;
	} cases[] = {
		{{0, 2}, "a;b;c;d", ';', "b;d"}, {{3}, "a;b;c;d", ';', "a;b;c"},
		{{0}, "a;b", ';', "b"},          {{0, 1}, "a;b;c", ';', "c"},
		{{1}, "a;b;c", ';', "a;c"},      {{5}, "a;b", ';', "a;b"},
		{{}, "a;b", ';', "a;b"},         {{0}, "a", ';', ""},
		{{1, 2}, "a;b;c", ';', "a"},     {{0, 1, 2}, "a;b;c", ';', ""},
		{{1}, ";;", ';', ";"},           {{0}, ";b", ';', "b"},
		{{1}, "a,b,c", ',', "a,c"},      {{1}, "a;b;c", ',', "a;b;c"},
		{{2, 1}, "a;b;c;d", ';', "a;b;d"}, // not ascending: the 1 comes too late
		{{1, 1}, "a;b;c;d", ';', "a;c;d"},
		{{0}, "", ';', ""},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.text) + " minus " + std::to_string(c.idx.size()) + " fields");
		Buf b(c.text);
		// For the empty index list data() may be null; with a count of 0 that still has to
		// succeed.
		EXPECT_EQ(deleteNthValueMulti(c.idx.data(), (int)c.idx.size(), b.get(), c.sep), 0);
		EXPECT_STREQ(b.get(), c.want);
		EXPECT_TRUE(b.guard());
	}
	int one = 0;
	EXPECT_EQ(deleteNthValueMulti(&one, 1, nullptr, ';'), -1);
	Buf b("a;b");
	// A null index list with a nonzero count is refused and the text stays as it was.
	EXPECT_EQ(deleteNthValueMulti(nullptr, 1, b.get(), ';'), -1);
	EXPECT_STREQ(b.get(), "a;b");
}

TEST(NumberedKeys, RacatBuildsNamesInOneStaticBuffer)
{
	EXPECT_STREQ(racat("wl", 0), "wl0");
	EXPECT_STREQ(racat("ac_mac_list", 12), "ac_mac_list12");
	EXPECT_STREQ(racat("x", -3), "x-3");
	EXPECT_STREQ(racat(nullptr, 7), "7");
	std::string longp(100, 'p');
	// The buffer holds 63 characters, so a long prefix takes all the room and the number is lost.
	// Such names would no longer differ by number.
	EXPECT_EQ(racat(longp.c_str(), 5), std::string(63, 'p'));
	char *a = racat("a", 1);
	char *b = racat("b", 2);
	// Both pointers name the same buffer, so the first name is gone after the second call.
	EXPECT_EQ(a, b);
	EXPECT_STREQ(a, "b2");
}

// Each slot holds 127 characters and a terminator, longer tokens are cut, and unused slots up to
// the maximum are emptied. Only the first 16383 characters of the text are read: after 16383
// letters the "b" is out of reach, after 16381 it is the last character seen.
TEST(TokenList, GetTokens)
{
	std::string t200(200, 't');
	struct Case {
		std::string text;
		const char *seps;
		int max, ret;
		std::vector<std::string> want; // the max slots
	} cases[] = {
		{" a  b ", " ", 4, 2, {"a", "b", "", ""}},
		{"a b c", " ", 1, 1, {"a"}},
		{"a|b.c@d", "|.@", 5, 4, {"a", "b", "c", "d", ""}},
		{"    ", " ", 2, 0, {"", ""}},
		{"", " ", 2, 0, {"", ""}},
		{t200 + " x", " ", 2, 2, {std::string(127, 't'), "x"}},
		{std::string(127, 'e') + " " + std::string(128, 'f'), " ", 2, 2,
		 {std::string(127, 'e'), std::string(127, 'f')}}, // exact slot, one over
		{"a b", "", 2, 1, {"a b", ""}},
		{std::string(16383, 'a') + " b", " ", 2, 1, {std::string(127, 'a'), ""}},
		{std::string(16381, 'a') + " b", " ", 2, 2, {std::string(127, 'a'), "b"}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE("'" + c.text.substr(0, 30) + "' max " + std::to_string(c.max));
		// The extra slot at the end is the guard for writes past the maximum.
		std::vector<std::array<char, 128>> slots(c.max + 1);
		for (auto &s : slots)
			s.fill('X');
		auto *arr = reinterpret_cast<char(*)[128]>(slots.data());
		EXPECT_EQ(getTokens(c.text.c_str(), c.seps, arr, c.max), c.ret);
		// strnlen keeps a slot without a terminator from being read into its neighbour.
		for (int i = 0; i < c.max; i++)
			EXPECT_EQ(std::string(arr[i], strnlen(arr[i], 128)), c.want[i]) << "slot " << i;
		EXPECT_EQ(slots[c.max][0], 'X') << "slot past the maximum touched";
		EXPECT_EQ(getTokens(c.text.c_str(), c.seps, nullptr, c.max), c.ret) << "counting only";
	}
	char slot[1][128] = {{'X'}};
	EXPECT_EQ(getTokens(nullptr, " ", slot, 1), 0);
	EXPECT_EQ(getTokens("a", nullptr, slot, 1), 0);
	// The calls above may have emptied the slot, so the mark is set again before the check with
	// maximum 0.
	slot[0][0] = 'X';
	EXPECT_EQ(getTokens("a", " ", slot, 0), 0);
	EXPECT_EQ(slot[0][0], 'X');
}

// split_str has no size argument, so the caller must provide room for every token. It returns
// pointers into the text, which has to outlive them.
TEST(TokenList, SplitStrPointsIntoTheText)
{
	char text[] = "  eth0 eth1  eth2 ";
	char *out[8] = {};
	// A count of -1 shows whether the call stored a count at all.
	int count = -1;
	split_str(text, " ", out, &count);
	ASSERT_EQ(count, 3);
	EXPECT_STREQ(out[0], "eth0");
	EXPECT_STREQ(out[1], "eth1");
	EXPECT_STREQ(out[2], "eth2");
	EXPECT_EQ(out[0], text + 2);

	char seps_only[] = "|||";
	count = -1;
	split_str(seps_only, "|", out, &count);
	EXPECT_EQ(count, 0);

	// Nothing happens, the count stays, for these.
	char some[] = "a b";
	count = 42;
	split_str(nullptr, " ", out, &count);
	split_str(some, "", out, &count);
	split_str(some, nullptr, out, &count);
	char empty[] = "";
	split_str(empty, " ", out, &count);
	EXPECT_EQ(count, 42);
	EXPECT_STREQ(some, "a b");
}

// The key is unset on both sides of a test, so neither an earlier value nor a failed test affects
// the next one.
class ConfigNvramList : public ::testing::Test {
protected:
	void SetUp() override { zeltNvramConfig_unset(kKey); }
	void TearDown() override { zeltNvramConfig_unset(kKey); }
	static constexpr const char *kKey = "zelt_test_list";
};

// Op 1 adds and op 0 removes; other values change nothing. The result is 1 only when a new value
// was stored, so adding an item already found returns 0. A remove takes out each match among the
// compared tokens and rejoins the rest with single separators: "a b a" without "a" is "b".
TEST_F(ConfigNvramList, AddAndRemove)
{
	struct Case {
		const char *before; // nullptr: key unset
		const char *item, *sep;
		int op, max, ret;
		const char *after;
	} cases[] = {
		{nullptr, "eth1", " ", 1, 8, 1, "eth1"},
		{"", "eth1", " ", 1, 8, 1, "eth1"},
		{"eth0", "eth1", " ", 1, 8, 1, "eth0 eth1"},
		{"eth0 eth1", "eth0", " ", 1, 8, 0, "eth0 eth1"},
		{"eth0 eth1", "eth0", " ", 0, 8, 1, "eth1"},
		{"eth0  eth1 ", "eth1", " ", 0, 8, 1, "eth0"},
		{"eth0 eth1", "eth2", " ", 0, 8, 0, "eth0 eth1"},
		{"a b a", "a", " ", 0, 8, 1, "b"},
		{"a|b", "c", "|", 1, 8, 1, "a|b|c"},
		{"eth0 eth1", "eth0", " ", 2, 8, 0, "eth0 eth1"},
		{"eth0 eth1", "eth0", " ", -1, 8, 0, "eth0 eth1"},
		{"eth0", "", " ", 1, 8, 0, "eth0"},
		// Only max tokens are compared; the others are kept.
		{"a b c d", "d", " ", 0, 2, 0, "a b c d"},
		{"a b c d", "a", " ", 0, 2, 1, "b c d"},
		{"a b c d", "d", " ", 1, 2, 1, "a b c d d"},
		{"a b", "a", " ", 0, 0, 0, "a b"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.before ? c.before : "(unset)") + (c.op == 1 ? " + " : " - ") + c.item);
		if (c.before)
			zeltNvramConfig_set(kKey, c.before);
		else
			zeltNvramConfig_unset(kKey);
		// The maximum limits the comparison, not the list: with 2, adding "d" to "a b c d" misses
		// the existing one and appends a second.
		EXPECT_EQ(config_nvram_list(kKey, c.item, c.sep, c.op, c.max), c.ret);
		EXPECT_STREQ(zeltNvramConfig_get(kKey), c.after);
	}
}

TEST_F(ConfigNvramList, RefusesAValueOver255CharactersWhole)
{
	std::string base(250, 'x');
	zeltNvramConfig_set(kKey, base.c_str());
	// 250 characters, a separator and "eth1" make exactly 255.
	EXPECT_EQ(config_nvram_list(kKey, "eth1", " ", 1, 8), 1); // 255: fits
	EXPECT_EQ(std::strlen(zeltNvramConfig_get(kKey)), 255u);
	EXPECT_EQ(config_nvram_list(kKey, "e", " ", 1, 8), 0); // 257: refused
	EXPECT_EQ(zeltNvramConfig_get(kKey), base + " eth1");

	// A stored value already too long is not cut by a remove either.
	std::string many;
	// The sixty names with their spaces take 350 characters, so the list is still over the limit
	// without "eth0" and the remove is refused.
	for (int i = 0; i < 60; i++)
		many += "eth" + std::to_string(i) + " ";
	zeltNvramConfig_set(kKey, many.c_str());
	EXPECT_EQ(config_nvram_list(kKey, "eth0", " ", 0, 100), 0);
	EXPECT_EQ(zeltNvramConfig_get(kKey), many);
}

// Runs each function over separators only, very long fields and bytes above 0x7F. The checks cover
// bounds and terminators rather than results.
TEST(ListHostile, NoCrashOnAnyText)
{
	std::vector<std::string> inputs = {
		"", ";", ";;;;", "@@@@", std::string(10240, ';'), std::string(16384, 'a'),
		std::string(16384, '@') + ";", "\xff\xfe;\x80\x81;", std::string(10240, ' '),
		"a;b@c;d@", std::string(5000, 'a') + ";" + std::string(5000, 'b'),
	};
	for (const auto &in : inputs) {
		SCOPED_TRACE(in.size());
		for (int n : {-1, 0, 1, 7, 8, 1000}) {
			Buf b(in);
			getNthValue(n, b.get());
			EXPECT_TRUE(b.guard());
			EXPECT_LE(std::strlen(setNthValue(n, in.c_str(), in.c_str())), 2047u);
			char out[32];
			std::memset(out, 'X', sizeof out);
			getNthValueSafe(n, in.c_str(), ';', out, sizeof out);
			// A length below the buffer size proves that a terminator lies inside it.
			EXPECT_LT(strnlen(out, sizeof out), sizeof out);
		}
		getValueCount(in.c_str());
		checkSemicolon(in.c_str());
		// Ascending as required, with a last index beyond the fields of each input.
		int idx[] = {0, 1, 5, 100000};
		Buf b(in);
		EXPECT_EQ(deleteNthValueMulti(idx, 4, b.get(), ';'), 0);
		// Deleting fields can only shorten the text.
		EXPECT_LE(std::strlen(b.get()), in.size());
		EXPECT_TRUE(b.guard());
		char slots[4][128];
		EXPECT_LE(getTokens(in.c_str(), " ;@", slots, 4), 4);
		// A token takes at least one character, so one pointer per byte is enough for split_str,
		// which has no limit of its own.
		std::vector<char *> ptrs(in.size() + 1);
		int count = 0;
		Buf s(in);
		split_str(s.get(), ";", ptrs.data(), &count);
		EXPECT_LE(count, (int)in.size());
		EXPECT_LE(std::strlen(racat(in.c_str(), 1)), 63u);
	}
}

} // namespace
