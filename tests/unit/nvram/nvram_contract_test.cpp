// What the library's callers rely on from the eight store operations.
#include "nvram_test_env.hpp"

#include "zelt_nvram.h"

#include <algorithm>
#include <map>
#include <cstring>
#include <string>
#include <vector>

namespace zelt::test::nvram {
namespace {

TEST(NvramContract, AbsentKeysReadAsAWritableEmptyText)
{
	StoreDir dir;
	EXPECT_CHILD_OK(in_child(dir.live(), dir.image(), [] {
		char *p = zeltNvramConfig_get("nothing_here");
		ASSERT_NE(p, nullptr);
		EXPECT_STREQ(p, "");
		p[0] = 'x'; // a caller writing through the pointer
		// The 'x' written above must not show up in these later reads, even if absent keys share
		// one buffer. Keys that set would refuse, and a null key, read as empty too.
		const char *keys[] = {"other", "", "a=b", "line\nend", nullptr};
		for (const char *k : keys) {
			SCOPED_TRACE(k ? k : "(null)");
			const char *v = zeltNvramConfig_get(k);
			ASSERT_NE(v, nullptr);
			EXPECT_STREQ(v, "");
		}
	}));
}

TEST(NvramContract, MatchInvmatchAndExistFollowTheStoredValue)
{
	StoreDir dir;
	EXPECT_CHILD_OK(in_child(dir.live(), dir.image(), [] {
		ASSERT_EQ(zeltNvramConfig_set("flag", "1"), 0);
		ASSERT_EQ(zeltNvramConfig_set("empty", ""), 0);
		// match treats an absent or null key as an empty text, so it equals "". invmatch needs a
		// key that is present, so absent against "1" is false for both. A null text is false for
		// both as well.
		struct Case {
			const char *key, *text;
			int match, invmatch;
		} cases[] = {
			{"flag", "1", 1, 0},    {"flag", "0", 0, 1},     {"flag", "", 0, 1},
			{"flag", "11", 0, 1},   {"empty", "", 1, 0},     {"empty", "x", 0, 1},
			{"absent", "", 1, 0},   {"absent", "1", 0, 0},   {"flag", nullptr, 0, 0},
			{nullptr, "", 1, 0},    {nullptr, "1", 0, 0},
		};
		for (const auto &c : cases) {
			SCOPED_TRACE(std::string(c.key ? c.key : "(null)") + " vs " +
				     (c.text ? c.text : "(null)"));
			// Only zero or nonzero is compared, so the functions may return any nonzero value for
			// true.
			EXPECT_EQ(zeltNvramConfig_match(c.key, c.text) != 0, c.match != 0);
			EXPECT_EQ(zeltNvramConfig_invmatch(c.key, c.text) != 0, c.invmatch != 0);
		}
		EXPECT_TRUE(zeltNvramConfig_exist("flag"));
		EXPECT_TRUE(zeltNvramConfig_exist("empty")) << "an empty value is present";
		EXPECT_FALSE(zeltNvramConfig_exist("absent"));
		EXPECT_FALSE(zeltNvramConfig_exist(nullptr));

		EXPECT_EQ(zeltNvramConfig_unset("empty"), 0);
		EXPECT_FALSE(zeltNvramConfig_exist("empty"));
		// After the unset the key still matches "", so exist is what tells an absent key from an
		// empty value.
		EXPECT_TRUE(zeltNvramConfig_match("empty", ""));
		EXPECT_EQ(zeltNvramConfig_unset("empty"), 0) << "unset of an absent key";
	}));
}

TEST(NvramContract, SetRefusesBadKeysAndValuesAndChangesNothing)
{
	StoreDir dir;
	EXPECT_CHILD_OK(in_child(dir.live(), dir.image(), [] {
		// The limits are tested on both sides: a key of 255 bytes and a value of exactly 1 MiB are
		// accepted, one byte more is refused. The strings are named variables because the table
		// below keeps only their c_str() pointers, which must stay valid through the loop.
		const std::string key255(255, 'k'), key256(256, 'k');
		const std::string mib(1 << 20, 'v'), over_mib((1 << 20) + 1, 'v');
		struct Case {
			const char *key, *value;
			bool ok;
		} cases[] = {
			{"k", "v", true},
			{"k", "", true},
			{"k", "a=b=c", true},
			{"k", "line one\nline two\n", true},
			{key255.c_str(), "v", true},
			{"k", mib.c_str(), true},
			{key256.c_str(), "v", false},
			{"", "v", false},
			{"a=b", "v", false},
			{"=", "v", false},
			{"a\nb", "v", false},
			{nullptr, "v", false},
			{"keep", nullptr, false},
			{"keep", over_mib.c_str(), false},
		};
		// Gives the refused writes to "keep" an old value that they could damage; it is compared
		// again after the loop.
		ASSERT_EQ(zeltNvramConfig_set("keep", "old"), 0);
		for (const auto &c : cases) {
			SCOPED_TRACE(std::string(c.key ? c.key : "(null)").substr(0, 20) + " = " +
				     std::string(c.value ? c.value : "(null)").substr(0, 20));
			int rc = zeltNvramConfig_set(c.key, c.value);
			if (c.ok) {
				EXPECT_EQ(rc, 0);
				EXPECT_STREQ(zeltNvramConfig_get(c.key), c.value);
				EXPECT_TRUE(zeltNvramConfig_exist(c.key));
			} else {
				EXPECT_NE(rc, 0);
				// "keep" is left out because it exists already, and a null key has no name to look
				// up. Every other refused key must not have come into being.
				if (c.key && std::strcmp(c.key, "keep") != 0) {
					EXPECT_FALSE(zeltNvramConfig_exist(c.key));
				}
			}
		}
		EXPECT_STREQ(zeltNvramConfig_get("keep"), "old");
		// unset refuses the same keys as set. That differs from a well-formed key that is merely
		// absent, for which unset returns 0.
		const char *bad_unset[] = {nullptr, "", "a=b", "a\nb", key256.c_str()};
		for (const char *k : bad_unset)
			EXPECT_NE(zeltNvramConfig_unset(k), 0) << (k ? k : "(null)");
	}));
}

TEST(NvramContract, ReadTruncatesAndAlwaysTerminates)
{
	StoreDir dir;
	EXPECT_CHILD_OK(in_child(dir.live(), dir.image(), [] {
		std::string value;
		for (int i = 0; i < 600; ++i)
			value += char('a' + i % 26);
		ASSERT_EQ(zeltNvramConfig_set("long", value.c_str()), 0);
		// The sizes lie on both sides of the point where the value fits: 600 characters need 601
		// bytes with the terminator, so 600 still loses the last character.
		for (int size : {1, 2, 32, 128, 512, 599, 600, 601, 1000}) {
			SCOPED_TRACE(size);
			// The 16 extra bytes keep their 'X' unless read writes past the size it was given.
			std::vector<char> buf(size_t(size) + 16, 'X');
			// The result is the full length of the value, not the number of bytes copied, so a
			// caller can detect truncation. With size 32 the buffer gets 31 characters and the
			// call still returns 600.
			EXPECT_EQ(zeltNvramConfig_read("long", buf.data(), size), 600);
			size_t want = std::min<size_t>(600, size_t(size) - 1);
			EXPECT_EQ(std::strlen(buf.data()), want);
			EXPECT_EQ(std::string(buf.data(), want), value.substr(0, want));
			for (size_t i = size_t(size); i < buf.size(); ++i)
				ASSERT_EQ(buf[i], 'X') << "wrote past the size at " << i;
		}
		char buf[32];
		std::memset(buf, 'X', sizeof buf);
		EXPECT_EQ(zeltNvramConfig_read("absent", buf, sizeof buf), 0);
		EXPECT_STREQ(buf, "");
		std::memset(buf, 'X', sizeof buf);
		// A null key is an error, yet the buffer is still emptied, so a caller that ignores the
		// result finds no old bytes in it. An absent key also empties the buffer but returns 0.
		EXPECT_EQ(zeltNvramConfig_read(nullptr, buf, sizeof buf), -1);
		EXPECT_STREQ(buf, "");
		std::memset(buf, 'X', sizeof buf);
		// With a size of zero or less there is no room even for a terminator, so the buffer must
		// stay untouched.
		EXPECT_EQ(zeltNvramConfig_read("long", buf, 0), -1);
		EXPECT_EQ(zeltNvramConfig_read("long", buf, -5), -1);
		EXPECT_EQ(buf[0], 'X');
		EXPECT_EQ(zeltNvramConfig_read("long", nullptr, 32), -1);
	}));
}

TEST(NvramContract, ValuesStayInPlaceWhileOtherKeysChange)
{
	StoreDir dir;
	EXPECT_CHILD_OK(in_child(dir.live(), dir.image(), [&] {
		ASSERT_EQ(zeltNvramConfig_set("short", "v"), 0);
		ASSERT_EQ(zeltNvramConfig_set("longer", std::string(100, 'L').c_str()), 0);
		// These pointers are kept across all the changes below. Callers hold on to the result of a
		// get, so changing other keys must neither move nor free the text.
		char *s = zeltNvramConfig_get("short");
		char *l = zeltNvramConfig_get("longer");
		// Held open, so that a new file cannot reuse its inode number.
		int first = ::open(dir.live().c_str(), O_RDONLY | O_CLOEXEC);
		struct stat before;
		ASSERT_EQ(::fstat(first, &before), 0);
		// New keys rehash the cache; overwriting them many times makes the
		// journal outgrow the live data and be rewritten (a new file).
		for (int i = 0; i < 3000; ++i)
			ASSERT_EQ(zeltNvramConfig_set(("new" + std::to_string(i)).c_str(), "x"), 0);
		// Each round writes about 90 KB over the same 300 keys, so 20 rounds append some 1.8 MB
		// while the live data stays near 90 KB.
		const std::string big(300, 'b');
		for (int round = 0; round < 20; ++round)
			for (int i = 0; i < 300; ++i)
				ASSERT_EQ(zeltNvramConfig_set(("other" + std::to_string(i)).c_str(),
							      (big + std::to_string(round)).c_str()),
					  0);
		for (int i = 0; i < 3000; i += 2)
			zeltNvramConfig_unset(("new" + std::to_string(i)).c_str());
		struct stat after;
		ASSERT_EQ(::stat(dir.live().c_str(), &after), 0);
		// Without a rewrite the pointer checks below would pass without having tested the hard
		// case.
		EXPECT_NE(before.st_ino, after.st_ino) << "the journal was never rewritten";
		::close(first);
		EXPECT_EQ(zeltNvramConfig_get("short"), s);
		EXPECT_EQ(zeltNvramConfig_get("longer"), l);
		EXPECT_STREQ(s, "v");
		EXPECT_EQ(std::string(l), std::string(100, 'L'));
		// Setting the same value again keeps the text where it is, too.
		ASSERT_EQ(zeltNvramConfig_set("short", "v"), 0);
		EXPECT_EQ(zeltNvramConfig_get("short"), s);
	}));
}

TEST(NvramContract, ManySetsAndUnsetsAgreeWithAPlainMap)
{
	// Keys of every length class (empty tail, one word, many words, long),
	// inserted, overwritten and removed in a scrambled order: the key table
	// reuses removed slots and grows many times.
	StoreDir dir;
	EXPECT_CHILD_OK(in_child(dir.live(), dir.image(), [&] {
		std::map<std::string, std::string> want;
		auto key = [](unsigned i) {
			std::string k = "k" + std::to_string(i);
			return i % 7 == 0 ? k + std::string(i % 240, 'x') : i % 3 ? k + "_wl0_setting" : k;
		};
		unsigned x = 12345;
		for (int step = 0; step < 20000; ++step) {
			x = x * 1103515245u + 12345u;
			unsigned i = (x >> 8) % 1500;
			std::string k = key(i);
			if ((x >> 4) % 3 == 0) {
				ASSERT_EQ(zeltNvramConfig_unset(k.c_str()), 0);
				want.erase(k);
			} else {
				std::string v = "v" + std::to_string(step);
				ASSERT_EQ(zeltNvramConfig_set(k.c_str(), v.c_str()), 0);
				want[k] = v;
			}
		}
		for (unsigned i = 0; i < 1500; ++i) {
			std::string k = key(i);
			auto it = want.find(k);
			EXPECT_STREQ(zeltNvramConfig_get(k.c_str()), it == want.end() ? "" : it->second.c_str()) << k;
			EXPECT_EQ(zeltNvramConfig_exist(k.c_str()) != 0, it != want.end()) << k;
		}
		EXPECT_EQ(zeltNvramConfig_foreach(nullptr, nullptr), static_cast<int>(want.size()));
	}));
}

TEST(NvramContract, GenerationChangesWithEveryChangeOnly)
{
	StoreDir dir;
	EXPECT_CHILD_OK(in_child(dir.live(), dir.image(), [&] {
		ASSERT_EQ(zeltNvramConfig_set("a", "1"), 0);
		unsigned long g = zeltNvramConfig_generation();
		EXPECT_NE(g, 0u);
		zeltNvramConfig_get("a");
		zeltNvramConfig_get("absent");
		EXPECT_EQ(zeltNvramConfig_generation(), g) << "reads changed it";
		ASSERT_EQ(zeltNvramConfig_set("a", "2"), 0);
		EXPECT_NE(zeltNvramConfig_generation(), g);
		g = zeltNvramConfig_generation();
		ASSERT_EQ(zeltNvramConfig_unset("a"), 0);
		EXPECT_NE(zeltNvramConfig_generation(), g);
		g = zeltNvramConfig_generation();
		// Another process's change.
		EXPECT_CHILD_OK(in_child(dir.live(), dir.image(), [] {
			ASSERT_EQ(zeltNvramConfig_set("b", "1"), 0);
		}));
		EXPECT_NE(zeltNvramConfig_generation(), g);
		EXPECT_STREQ(zeltNvramConfig_get("b"), "1");
	}));
}

TEST(NvramContract, ValuesMayComeFromTheStoreItself)
{
	StoreDir dir;
	EXPECT_CHILD_OK(in_child(dir.live(), dir.image(), [] {
		const std::string v = "a value long enough to live on the heap: 0123456789";
		ASSERT_EQ(zeltNvramConfig_set("k", v.c_str()), 0);
		// The new value is the stored text itself, so set must not release or overwrite the old
		// text before it has read the new one.
		EXPECT_EQ(zeltNvramConfig_set("k", zeltNvramConfig_get("k")), 0);
		EXPECT_EQ(zeltNvramConfig_get("k"), v);
		EXPECT_EQ(zeltNvramConfig_set("copy", zeltNvramConfig_get("k")), 0);
		EXPECT_EQ(zeltNvramConfig_get("copy"), v);
		// Here the source starts inside the stored text, two bytes in, so the result loses the
		// leading "a ".
		EXPECT_EQ(zeltNvramConfig_set("k", zeltNvramConfig_get("k") + 2), 0);
		EXPECT_EQ(zeltNvramConfig_get("k"), v.substr(2));
		// The pointer for an absent key is a valid empty text. Storing it creates the key with an
		// empty value, so the key exists afterwards.
		EXPECT_EQ(zeltNvramConfig_set("k", zeltNvramConfig_get("absent")), 0);
		EXPECT_TRUE(zeltNvramConfig_exist("k"));
		EXPECT_STREQ(zeltNvramConfig_get("k"), "");
	}));
}

// Context for collect. stop_after is the number of entries after which the walk ends; 0 lets it
// run to the end.
struct Seen {
	std::vector<std::string> lines;
	size_t stop_after = 0;
};

int collect(const char *key, const char *value, void *ctx)
{
	auto *seen = static_cast<Seen *>(ctx);
	seen->lines.push_back(std::string(key) + "=" + value);
	// A nonzero result ends the walk, and the entry just added still counts.
	return seen->stop_after && seen->lines.size() >= seen->stop_after;
}

int unset_each(const char *key, const char *, void *)
{
	zeltNvramConfig_unset(key);
	return 0;
}

TEST(NvramContract, ForeachWalksKeysInByteOrder)
{
	StoreDir dir;
	EXPECT_CHILD_OK(in_child(dir.live(), dir.image(), [] {
		const char *keys[] = {"wla_ssid", "B", "a1", "_x", "aa", "a", "wl0", "Z9"};
		for (const char *k : keys)
			ASSERT_EQ(zeltNvramConfig_set(k, k), 0);
		Seen all;
		EXPECT_EQ(zeltNvramConfig_foreach(collect, &all), 8);
		// Order by byte value: capitals come before '_', and '_' before small letters. A prefix
		// comes before the longer key, so "a" precedes "a1", and digits come before letters, so
		// "wl0" precedes "wla_ssid".
		std::vector<std::string> want = {"B=B",   "Z9=Z9", "_x=_x", "a=a",
						 "a1=a1", "aa=aa", "wl0=wl0", "wla_ssid=wla_ssid"};
		EXPECT_EQ(all.lines, want);

		Seen some;
		some.stop_after = 3;
		EXPECT_EQ(zeltNvramConfig_foreach(collect, &some), 3);
		EXPECT_EQ(some.lines.size(), 3u);
		// With a null callback foreach only counts the keys.
		EXPECT_EQ(zeltNvramConfig_foreach(nullptr, nullptr), 8);

		// The walk goes over a copy: changing the store inside is safe.
		EXPECT_EQ(zeltNvramConfig_foreach(unset_each, nullptr), 8);
		EXPECT_EQ(zeltNvramConfig_foreach(nullptr, nullptr), 0);
	}));
}

} // namespace
} // namespace zelt::test::nvram
