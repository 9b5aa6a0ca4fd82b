// The persistent image: commit and reboot, damage detection, and commits
// killed at any instant.
#include "nvram_test_env.hpp"

#include "zelt_nvram.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zelt::test::nvram {
namespace {

using State = std::map<std::string, std::string>;

int add_entry(const char *key, const char *value, void *ctx)
{
	(*static_cast<State *>(ctx))[key] = value;
	return 0;
}

// Copies the store of the calling process into a map. It must run inside a child pointed at a
// store, because the test process itself opens none.
State current_state()
{
	State s;
	zeltNvramConfig_foreach(add_entry, &s);
	return s;
}

// Adds or overwrites the keys in s and leaves other keys alone, so a caller that wants exactly s
// must unset the rest first. A failed assert leaves only this helper; the child still exits 1
// through its recorded failure.
void set_state(const State &s)
{
	for (const auto &[k, v] : s)
		ASSERT_EQ(zeltNvramConfig_set(k.c_str(), v.c_str()), 0) << k;
}

// What a fresh boot over the image sees, and what it said on standard error.
struct Boot {
	State state;
	std::string err;
	bool ok = false;
};

// Reads the image through a child whose live file does not exist yet, so what it finds can only
// come from the image. The child hands its state back through a file, as memory is not shared
// after the fork. The live file is removed at the end, which lets a caller reuse the name. If the
// child fails before writing, state is empty as well, and ok tells the two apart.
Boot boot(const StoreDir &dir, const std::string &name)
{
	std::string out = dir.path + "/boot." + name + ".state";
	std::string err = dir.path + "/boot." + name + ".err";
	int status = in_child(dir.live(name), dir.image(), [&] {
		stderr_to(err);
		// Lengths rather than separators delimit the texts, since values may hold newlines, '=' or
		// ':'. The pair eq, "a=b" becomes "2:eq3:a=b".
		std::string dump;
		for (const auto &[k, v] : current_state())
			dump += std::to_string(k.size()) + ":" + k + std::to_string(v.size()) + ":" + v;
		spit(out, dump);
	});
	Boot b;
	b.ok = exited_ok(status);
	b.err = slurp(err);
	std::string dump = slurp(out);
	for (size_t pos = 0; pos < dump.size();) {
		// Takes one text at pos and moves pos past it. In "2:eq3:a=b" the first call returns "eq"
		// and leaves pos at 4, the second returns "a=b" and leaves it at 9, the end.
		auto field = [&] {
			size_t colon = dump.find(':', pos);
			size_t n = std::stoul(dump.substr(pos, colon - pos));
			std::string f = dump.substr(colon + 1, n);
			pos = colon + 1 + n;
			return f;
		};
		// The key needs its own statement: in b.state[field()] = field() the right side runs first
		// and would take the key as the value.
		std::string k = field();
		b.state[k] = field();
	}
	::unlink(dir.live(name).c_str());
	return b;
}

// Zero is left out because the store takes C strings, which would end there.
std::string all_bytes()
{
	std::string s;
	for (int c = 1; c < 256; ++c)
		s += char(c);
	return s;
}

TEST(NvramImage, CommittedStateSurvivesARebootUncommittedDoesNot)
{
	StoreDir dir;
	std::string big;
	// Runs through the bytes 1 to 255 and starts over (i = 254 gives 255, i = 255 gives 1). The
	// size is past 65535, so the length does not fit in 16 bits.
	for (size_t i = 0; big.size() < 64 * 1024 + 7; ++i)
		big += char(1 + i % 255);
	const State committed = {
		{"big", big},
		{"bytes", all_bytes()},
		{"lines", "one\ntwo\n"},
		{"empty", ""},
		{"eq", "a=b"},
		{std::string(255, 'K'), "long key"},
	};
	EXPECT_CHILD_OK(in_child(dir.live(), dir.image(), [&] {
		set_state(committed);
		// "gone" reaches the image with the first save, so the second save has to take it out
		// again. "late" is set after the last save and exists only in the live file.
		ASSERT_EQ(zeltNvramConfig_set("gone", "soon"), 0);
		ASSERT_EQ(zeltNvramConfig_save(), 0);
		ASSERT_EQ(zeltNvramConfig_unset("gone"), 0);
		ASSERT_EQ(zeltNvramConfig_save(), 0);
		ASSERT_EQ(zeltNvramConfig_set("late", "never committed"), 0);
		EXPECT_EQ(zeltNvramConfig_get("big"), big);
	}));
	struct stat st;
	ASSERT_EQ(::stat(dir.image().c_str(), &st), 0) << "the image folder is created";
	EXPECT_EQ(st.st_mode & 0777, 0600u) << "settings hold passphrases";
	EXPECT_FALSE(exists(dir.image() + ".tmp"));

	Boot b = boot(dir, "1");
	EXPECT_TRUE(b.ok);
	EXPECT_EQ(b.err, "");
	EXPECT_EQ(b.state, committed);
	// Same state after a second commit and boot (nothing lost in a round).
	EXPECT_CHILD_OK(in_child(dir.live("2"), dir.image(), [] { zeltNvramConfig_save(); }));
	EXPECT_EQ(boot(dir, "3").state, committed);
}

// Damage done to a good image, and what must follow from it.
struct Damage {
	const char *name;
	// Edits the file's bytes in memory. It is applied to a two-record image and later to a
	// one-record image, so it must fit both.
	std::function<void(std::string &)> apply;
};

// The common reflected CRC-32, one bit at a time: start with all ones, invert at the end.
// "123456789" gives 0xcbf43926. It has to agree with the store's own checksum, or the
// good-checksum cases would fail on the checksum instead of the records.
uint32_t crc32_of(const std::string &s)
{
	uint32_t c = 0xffffffffu;
	for (unsigned char b : s) {
		c ^= b;
		for (int k = 0; k < 8; ++k)
			c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
	}
	return ~c;
}

// Overwrites four bytes, lowest first, so 200 becomes c8 00 00 00. The string must already reach
// at + 4.
void put_le32(std::string &s, size_t at, uint32_t v)
{
	for (int i = 0; i < 4; ++i)
		s[at + size_t(i)] = char(v >> (8 * i));
}

TEST(NvramImage, DamagedImageIsReportedKeptAsideAndNotUsed)
{
	// The edits rely on a 16-byte header: magic at 0, version at 4, length at 8, checksum at 12.
	// The checksum covers what follows from byte 16.
	const Damage damages[] = {
		{"payload byte flipped", [](std::string &s) { s[s.size() - 3] ^= 0x20; }},
		{"magic", [](std::string &s) { s[0] ^= 1; }},
		{"version", [](std::string &s) { s[4] = 9; }},
		{"cut by one byte", [](std::string &s) { s.pop_back(); }},
		{"cut inside the header", [](std::string &s) { s.resize(10); }},
		{"empty file", [](std::string &s) { s.clear(); }},
		{"trailing byte", [](std::string &s) { s += 'x'; }},
		{"length field", [](std::string &s) { s[8] ^= 4; }},
		// A consistent checksum over records that cannot be ours: a key
		// with '=' (first record's first key byte), then a key length past
		// the payload.
		{"bad key, good checksum",
		 [](std::string &s) {
			 // The payload is changed before the checksum is computed over it; the other order
			 // would leave a stale checksum.
			 s[16 + 8] = '=';
			 put_le32(s, 12, crc32_of(s.substr(16)));
		 }},
		{"record overrun, good checksum",
		 [](std::string &s) {
			 put_le32(s, 16, 200);
			 put_le32(s, 12, crc32_of(s.substr(16)));
		 }},
	};
	for (const auto &d : damages) {
		SCOPED_TRACE(d.name);
		// A new folder for each damage, so the ".bad" names start out unused.
		StoreDir dir;
		EXPECT_CHILD_OK(in_child(dir.live(), dir.image(), [] {
			zeltNvramConfig_set("alpha", "1");
			zeltNvramConfig_set("beta", "two");
			ASSERT_EQ(zeltNvramConfig_save(), 0);
		}));
		std::string image = slurp(dir.image());
		ASSERT_GT(image.size(), 16u);
		d.apply(image);
		spit(dir.image(), image);

		Boot b = boot(dir, "1");
		EXPECT_TRUE(b.ok);
		EXPECT_TRUE(b.state.empty()) << "a damaged image was used";
		EXPECT_NE(b.err.find("damaged"), std::string::npos) << b.err;
		EXPECT_EQ(slurp(dir.image() + ".bad"), image) << "the damaged file is kept";
		// The image was moved, not copied, so the next boot finds none and has nothing to report.
		EXPECT_FALSE(exists(dir.image()));
		// Reported once, by the first boot; the next commit writes a good image.
		EXPECT_CHILD_OK(in_child(dir.live("2"), dir.image(), [] {
			zeltNvramConfig_set("gamma", "3");
			ASSERT_EQ(zeltNvramConfig_save(), 0);
		}));
		Boot after = boot(dir, "3");
		EXPECT_EQ(after.err, "");
		EXPECT_EQ(after.state, (State{{"gamma", "3"}}));
		EXPECT_EQ(slurp(dir.image() + ".bad"), image);
		// A second damaged image keeps the first one.
		std::string second = slurp(dir.image());
		d.apply(second);
		spit(dir.image(), second);
		Boot again = boot(dir, "4");
		EXPECT_TRUE(again.state.empty());
		EXPECT_EQ(slurp(dir.image() + ".bad"), image);
		EXPECT_EQ(slurp(dir.image() + ".bad.1"), second);
	}
}

TEST(NvramImage, DamagedLiveStoreIsSetAsideAndRebuiltFromTheImage)
{
	StoreDir dir;
	EXPECT_CHILD_OK(in_child(dir.live(), dir.image(), [] {
		zeltNvramConfig_set("alpha", "1");
		ASSERT_EQ(zeltNvramConfig_save(), 0);
		// Not saved, so it can only be lost or kept with the live file; its absence below shows
		// that the store was rebuilt from the image.
		zeltNvramConfig_set("pending", "x");
	}));
	std::string live = slurp(dir.live());
	live[0] ^= 1;
	spit(dir.live(), live);
	std::string err = dir.path + "/err";
	EXPECT_CHILD_OK(in_child(dir.live(), dir.image(), [&] {
		stderr_to(err);
		EXPECT_STREQ(zeltNvramConfig_get("alpha"), "1");
		EXPECT_FALSE(zeltNvramConfig_exist("pending"));
	}));
	EXPECT_NE(slurp(err).find("unusable"), std::string::npos) << slurp(err);
	EXPECT_TRUE(exists(dir.live() + ".bad"));
	// Damaged again: the first one set aside stays, the second gets a new name.
	std::string first = slurp(dir.live() + ".bad");
	// Read after the child above has rebuilt the live file, so this damage hits the new file and
	// not the one set aside.
	std::string rebuilt = slurp(dir.live());
	rebuilt[0] ^= 1;
	spit(dir.live(), rebuilt);
	EXPECT_CHILD_OK(in_child(dir.live(), dir.image(), [&] {
		stderr_to(err);
		EXPECT_STREQ(zeltNvramConfig_get("alpha"), "1");
	}));
	EXPECT_EQ(slurp(dir.live() + ".bad"), first);
	EXPECT_EQ(slurp(dir.live() + ".bad.1"), rebuilt);
}

// A commit killed with SIGKILL at many instants: the image afterwards is
// the old or the new committed state, never a mix, never damaged.
TEST(NvramImage, CommitKilledAtAnyInstantLeavesOldOrNewState)
{
	StoreDir dir;
	State old_state, new_state;
	for (int i = 0; i < 400; ++i) {
		std::string k = "key" + std::to_string(i);
		old_state[k] = "old " + std::to_string(i) + std::string(200, 'o');
		// Multiples of 7 are dropped, other multiples of 3 keep their old value, the rest change:
		// 7 goes, 3 stays, 1 and 2 get new text. With the 50 added keys, a partly applied commit
		// would show.
		if (i % 7 == 0)
			continue; // unset by the new state
		new_state[k] = i % 3 ? "new " + std::to_string(i) + std::string(250, 'n') : old_state[k];
	}
	for (int i = 0; i < 50; ++i)
		new_state["added" + std::to_string(i)] = std::string(300, 'a');

	EXPECT_CHILD_OK(in_child(dir.live("setup"), dir.image(), [&] {
		set_state(old_state);
		ASSERT_EQ(zeltNvramConfig_save(), 0);
	}));
	const std::string old_image = slurp(dir.image());
	// Unsets the dropped keys itself, because set_state only adds and overwrites.
	auto committer = [&] {
		for (const auto &[k, v] : old_state)
			if (!new_state.count(k))
				zeltNvramConfig_unset(k.c_str());
		set_state(new_state);
		zeltNvramConfig_save();
	};

	// How long an undisturbed run takes: the kills are spread over it.
	auto t0 = std::chrono::steady_clock::now();
	EXPECT_CHILD_OK(in_child(dir.live("calibrate"), dir.image(), committer));
	auto span = std::chrono::duration_cast<std::chrono::microseconds>(
			    std::chrono::steady_clock::now() - t0)
			    .count();
	ASSERT_EQ(boot(dir, "calibrated").state, new_state);

	constexpr int kRuns = 240;
	int saw_old = 0, saw_new = 0, mid_commit = 0;
	for (int run = 0; run < kRuns; ++run) {
		SCOPED_TRACE("run " + std::to_string(run));
		// Every run starts from the old image with no temporary or live file. A leftover ".tmp"
		// would be counted as this run's, and a leftover live file would hide the image from the
		// child.
		spit(dir.image(), old_image);
		::unlink((dir.image() + ".tmp").c_str());
		std::string live = dir.live("run");
		::unlink(live.c_str());
		// Spreads the kills from 0 to nearly 1.2 times the measured span, so late ones land after
		// the commit. With a span of 24000 us, run 120 waits 14400 + 1 us.
		long delay = long(span) * 12 / 10 * run / kRuns + run % 7;
		// Started without waiting, so that it can be killed. A child that has already finished
		// keeps its pid until wait_child reaps it, so the signal cannot hit another process.
		pid_t pid = start_child(live, dir.image(), committer);
		::usleep(useconds_t(delay));
		::kill(pid, SIGKILL);
		wait_child(pid);
		mid_commit += exists(dir.image() + ".tmp"); // killed between write and rename
		Boot b = boot(dir, "check");
		ASSERT_TRUE(b.ok);
		ASSERT_EQ(b.err, "") << "damaged image after a kill " << delay << " us in";
		if (b.state == old_state)
			++saw_old;
		else if (b.state == new_state)
			++saw_new;
		else
			ADD_FAILURE() << "image is neither old nor new after a kill " << delay << " us in";
	}
	EXPECT_EQ(saw_old + saw_new, kRuns);
	EXPECT_GT(saw_old, 0) << "no kill landed before the commit";
	EXPECT_GT(saw_new, 0) << "no kill landed after the commit";
	RecordProperty("old", saw_old);
	RecordProperty("new", saw_new);
	// Only reported: whether a kill lands inside the commit depends on timing.
	RecordProperty("mid_commit", mid_commit);
	std::printf("kills: %d left the old state, %d the new, %d landed inside the commit\n",
		    saw_old, saw_new, mid_commit);
}

} // namespace
} // namespace zelt::test::nvram
