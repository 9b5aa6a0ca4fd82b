// Files kept in NVRAM: tar, hex chunks and restore, inside the router sandbox.
#include "sandbox.hpp"

#include "zelt/archive.h"
#include "zelt_nvram.h"

#include <cstdio>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace zelt::test;

namespace {

// Stores files and directories in NVRAM and brings them back, checking the keys, the command log
// and the file system on the way. FileToNvram packs a path with tar into the archive named here,
// then cuts it into hex chunks under numbered keys such as cfg_0 and cfg_1. NvramToFile joins the
// chunks, unpacks the archive at the root and drops the keys. The round-trip tests delete the
// originals in between, so that what comes back can only have come from NVRAM.
constexpr const char *kArchive = "/tmp/FTN.gz";

std::string random_bytes(size_t n, unsigned seed)
{
	std::mt19937 gen(seed);
	std::string out(n, '\0');
	for (auto &c : out)
		c = static_cast<char>(gen() & 0xff);
	return out;
}

std::string key(const std::string &prefix, int n) { return prefix + "_" + std::to_string(n); }

int chunk_count(const std::string &prefix)
{
	int n = 0;
	// Counting ends at the first missing number, so keys 0, 1 and 3 count as 2. The bound of 60
	// lies above the limit of 50 chunks, so that an overrun would still show.
	while (n < 60 && zeltNvramConfig_exist(key(prefix, n).c_str()))
		n++;
	return n;
}

bool has_command(const std::string &part)
{
	for (auto &l : command_log())
		if (l.find(part) != std::string::npos)
			return true;
	return false;
}

class Archive : public SandboxTest {
protected:
	// Quiet: every chunk is printed as a 3,584-character line.
	int store(const std::string &path, const std::string &prefix)
	{
		// gtest permits one capture per stream at a time, so a caller must end its own before it
		// calls store or restore.
		testing::internal::CaptureStdout();
		testing::internal::CaptureStderr();
		int rc = FileToNvram(path.c_str(), prefix.c_str());
		out_ = testing::internal::GetCapturedStdout();
		err_ = testing::internal::GetCapturedStderr();
		return rc;
	}
	int restore(const std::string &prefix)
	{
		testing::internal::CaptureStdout();
		testing::internal::CaptureStderr();
		int rc = NvramToFile(prefix.c_str());
		out_ = testing::internal::GetCapturedStdout();
		err_ = testing::internal::GetCapturedStderr();
		return rc;
	}
	// A file of random bytes whose archive has exactly want bytes: random
	// data does not compress, so the archive grows a byte per byte of file.
	std::string file_with_archive_size(const std::string &path, int want)
	{
		// A first guess that leaves room for the tar and gzip overhead; the loop corrects it by
		// the measured error. With want 89600 the first try has 89000 bytes, and if that gave an
		// archive of 89100, the next would have 89500.
		long n = want - 600;
		for (int tries = 0; tries < 60; tries++) {
			// A fixed time stamp: the tar header compresses the same way
			// on every try. A new seed when the size steps over want.
			std::string data = random_bytes(static_cast<size_t>(n), 7 + tries / 10);
			put_file(path, data);
			const struct timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
			utimensat(AT_FDCWD, path.c_str(), times, 0);
			testing::internal::CaptureStdout();
			int got = FileCompress(path.c_str(), kArchive);
			testing::internal::GetCapturedStdout();
			if (got == want)
				return data;
			n += want - got;
		}
		// ADD_FAILURE records the failure but does not end the test, so callers must check for the
		// empty result before they go on.
		ADD_FAILURE() << "no file gives an archive of " << want << " bytes";
		return {};
	}
	std::string out_, err_;
};

TEST_F(Archive, FileAndDirectoryRoundTripByteForByte)
{
	// A directory whose name holds a blank, with binary files, and a
	// chunk size that does not divide the archive.
	std::string dir = "/tmp/keep dir";
	std::string a = random_bytes(5000, 1), b = "small text\n";
	put_file(dir + "/a.bin", a);
	put_file(dir + "/sub/b.txt", b);
	ASSERT_EQ(store(dir, "cfg"), 0) << err_;
	std::string archive = read_text(kArchive);
	ASSERT_GT(archive.size(), 1792u);
	// A remainder is needed here: with an exact multiple the last chunk would be full and padding
	// could not show.
	ASSERT_NE(archive.size() % 1792, 0u);
	// Rounds up: 5,400 bytes give (5400 + 1791) / 1792 = 4 chunks, the last with 24 bytes, or 48
	// hex digits.
	int chunks = static_cast<int>((archive.size() + 1791) / 1792);
	EXPECT_EQ(chunk_count("cfg"), chunks);
	EXPECT_EQ(std::string(zeltNvramConfig_get("cfg_0")).size(), 3584u);
	EXPECT_EQ(std::string(zeltNvramConfig_get(key("cfg", chunks - 1).c_str())).size(),
		  2 * (archive.size() % 1792));

	std::system("rm -rf '/tmp/keep dir' /tmp/FTN.gz");
	// NvramToFile returns 1 once the files are unpacked, 0 when nothing is stored and -1 on
	// failure.
	ASSERT_EQ(restore("cfg"), 1) << err_;
	EXPECT_EQ(read_text(kArchive), archive) << "short last chunk padded?";
	EXPECT_EQ(read_text(dir + "/a.bin"), a);
	EXPECT_EQ(read_text(dir + "/sub/b.txt"), b);
	EXPECT_EQ(chunk_count("cfg"), 0) << "chunk keys left behind";
	EXPECT_NE(err_.find("decompress ok"), std::string::npos);

	// And a single file.
	std::string f = random_bytes(3000, 2);
	put_file("/tmp/one file", f);
	ASSERT_EQ(store("/tmp/one file", "single"), 0) << err_;
	std::system("rm -f '/tmp/one file'");
	ASSERT_EQ(restore("single"), 1) << err_;
	EXPECT_EQ(read_text("/tmp/one file"), f);
}

TEST_F(Archive, ALongerEarlierArchiveDoesNotSpoilTheNextOne)
{
	put_file("/tmp/big", random_bytes(20000, 3));
	ASSERT_EQ(store("/tmp/big", "p"), 0) << err_;
	int big_chunks = chunk_count("p");
	// 20,000 bytes that do not compress need at least 12 chunks of 1,792, so a later one-chunk
	// archive has many old keys to get rid of.
	ASSERT_GT(big_chunks, 10);

	testing::internal::CaptureStdout();
	EXPECT_EQ(FileToNvram_clear("p"), big_chunks);
	testing::internal::GetCapturedStdout();
	EXPECT_EQ(chunk_count("p"), 0);

	put_file("/tmp/big", random_bytes(20000, 3));
	ASSERT_EQ(store("/tmp/big", "p"), 0);
	// Without a clear first, the stale chunks past the new archive go too.
	std::string small = "tiny\n";
	put_file("/tmp/small", small);
	ASSERT_EQ(store("/tmp/small", "p"), 0) << err_;
	EXPECT_EQ(chunk_count("p"), 1);
	EXPECT_FALSE(zeltNvramConfig_exist("p_1"));
	std::system("rm -f /tmp/small /tmp/big");
	ASSERT_EQ(restore("p"), 1) << err_;
	EXPECT_EQ(read_text("/tmp/small"), small);
	EXPECT_FALSE(file_exists("/tmp/big"));
}

TEST_F(Archive, AtMostFiftyChunks)
{
	// 50 chunks of 1,792 bytes are exactly 89,600 bytes, so this archive fills the last chunk; one
	// byte more would need a 51st.
	std::string data = file_with_archive_size("/tmp/limit", 89600);
	ASSERT_FALSE(data.empty());
	ASSERT_EQ(store("/tmp/limit", "lim"), 0) << err_;
	EXPECT_EQ(chunk_count("lim"), 50);
	EXPECT_EQ(std::string(zeltNvramConfig_get("lim_49")).size(), 3584u);
	std::system("rm -f /tmp/limit");
	ASSERT_EQ(restore("lim"), 1) << err_;
	EXPECT_EQ(read_text("/tmp/limit"), data);

	ASSERT_FALSE(file_with_archive_size("/tmp/limit", 89601).empty());
	ASSERT_EQ(store("/tmp/limit", "over"), -1);
	EXPECT_NE(err_.find("file size (89601) too large, ignore"), std::string::npos) << err_;
	EXPECT_EQ(chunk_count("over"), 0);
}

TEST_F(Archive, PathsAreOneShellWordEach)
{
	const char *paths[] = {
		"/tmp/it's a; touch /tmp/pwned1 dir",
		"/tmp/$(touch /tmp/pwned2)",
		"/tmp/`touch /tmp/pwned3`",
		"/tmp/a\"b\" && touch /tmp/pwned4",
	};
	for (const char *p : paths) {
		SCOPED_TRACE(p);
		clear_logs();
		put_file(std::string(p) + "/f", p);
		ASSERT_EQ(store(p, "q"), 0) << err_;
		std::system(("rm -rf '" + std::string(p) + "'").c_str());
		clear_logs();
		ASSERT_EQ(restore("q"), 1) << err_;
		EXPECT_EQ(read_text(std::string(p) + "/f"), p);
		auto log = command_log();
		ASSERT_EQ(log.size(), 1u);
		EXPECT_EQ(log[0], "tar xzvf '/tmp/FTN.gz' -C / ");
	}
	// Each path carries a touch command; its marker file would exist if a shell had split or
	// expanded the path.
	for (const char *pwned : {"/tmp/pwned1", "/tmp/pwned2", "/tmp/pwned3", "/tmp/pwned4"})
		EXPECT_FALSE(file_exists(pwned)) << pwned;

	clear_logs();
	put_file("/tmp/x;y", "z");
	testing::internal::CaptureStdout();
	EXPECT_GT(FileCompress("/tmp/x;y", "/tmp/o ut.gz"), 0);
	testing::internal::GetCapturedStdout();
	auto log = command_log();
	ASSERT_EQ(log.size(), 2u);
	EXPECT_EQ(log[0], "rm -f '/tmp/o ut.gz' ");
	EXPECT_EQ(log[1], "tar czvf '/tmp/o ut.gz' '/tmp/x;y' ");
}

TEST_F(Archive, OptionLikeAndOverlongPaths)
{
	// A relative path that looks like an option stays a file name.
	put_file("/tmp/--checkpoint=1", "x");
	// The path is relative, so the working directory must hold the file. The leading ./ keeps tar
	// from reading the name as an option.
	ASSERT_EQ(chdir("/tmp"), 0);
	testing::internal::CaptureStdout();
	EXPECT_GT(FileCompress("--checkpoint=1", "/tmp/o.gz"), 0);
	testing::internal::GetCapturedStdout();
	EXPECT_EQ(command_log().back(), "tar czvf '/tmp/o.gz' './--checkpoint=1' ");

	// A line doSystem would cut is not run at all.
	clear_logs();
	// These 1,305 characters alone exceed the 1,279 that doSystem keeps; a cut line would lose the
	// closing quote and name another path.
	std::string longp = "/tmp/" + std::string(1300, 'l');
	testing::internal::CaptureStderr();
	EXPECT_EQ(FileCompress(longp.c_str(), kArchive), 0);
	testing::internal::GetCapturedStderr();
	EXPECT_FALSE(has_command("tar"));
}

TEST_F(Archive, InvalidHexIsRefusedWithTheKeysIntact)
{
	// 4,000 random bytes need at least three chunks, which makes h_1 a full middle chunk with h_0
	// before it and h_2 after it.
	put_file("/tmp/f", random_bytes(4000, 4));
	ASSERT_EQ(store("/tmp/f", "h"), 0);
	std::string c0 = zeltNvramConfig_get("h_0"), c1 = zeltNvramConfig_get("h_1");
	// Each case spoils h_1 in one way only: the first and third keep the length of 3,584, the
	// second has 3,583, and the last is valid hex but has 3,586.
	struct Case {
		const char *name;
		std::string bad;
	} cases[] = {
		{"non-hex character", c1.substr(0, c1.size() - 2) + "G0"},
		{"odd length", c1.substr(0, c1.size() - 1)},
		{"blank inside", c1.substr(0, 10) + " " + c1.substr(11)},
		{"over 3,584 characters", c0 + "00"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		zeltNvramConfig_set("h_1", c.bad.c_str());
		std::system("rm -f /tmp/f /tmp/FTN.gz");
		clear_logs();
		EXPECT_EQ(restore("h"), -1);
		EXPECT_FALSE(has_command("tar")) << "unpacked a bad archive";
		EXPECT_FALSE(file_exists("/tmp/f"));
		EXPECT_EQ(zeltNvramConfig_get("h_0"), c0);
		EXPECT_EQ(zeltNvramConfig_get("h_1"), c.bad);
		EXPECT_TRUE(zeltNvramConfig_exist("h_2"));
	}
}

TEST_F(Archive, AFailedUnpackKeepsTheKeys)
{
	// Valid hex, but not a gzip tar archive.
	zeltNvramConfig_set("bad_0", "00112233445566778899AABBCCDDEEFF");
	EXPECT_EQ(restore("bad"), -1);
	EXPECT_NE(err_.find("decompress fail"), std::string::npos) << err_;
	EXPECT_TRUE(zeltNvramConfig_exist("bad_0"));

	testing::internal::CaptureStdout();
	EXPECT_EQ(FileDecompress("/tmp/missing.gz"), 0);
	EXPECT_NE(testing::internal::GetCapturedStdout().find("file(/tmp/missing.gz) not exist"),
		  std::string::npos);
}

TEST_F(Archive, NothingStoredAndClearStopsAtTheFirstGap)
{
	clear_logs();
	EXPECT_EQ(restore("none"), 0);
	EXPECT_TRUE(command_log().empty());
	EXPECT_EQ(store("/tmp/does-not-exist", "none"), -1);
	EXPECT_NE(err_.find("/tmp/does-not-exist not exist"), std::string::npos) << err_;
	EXPECT_EQ(chunk_count("none"), 0);

	for (int n : {0, 1, 3})
		zeltNvramConfig_set(key("gap", n).c_str(), "00");
	// Keys 0 and 1 are removed, and the missing 2 ends the walk, so gap_3 stays.
	EXPECT_EQ(FileToNvram_clear("gap"), 2);
	EXPECT_FALSE(zeltNvramConfig_exist("gap_0"));
	EXPECT_TRUE(zeltNvramConfig_exist("gap_3"));

	EXPECT_EQ(FileExist("/tmp/does-not-exist"), 0);
	put_file("/tmp/empty", "");
	// The result is the size in bytes, so an empty file looks the same as a missing one.
	EXPECT_EQ(FileExist("/tmp/empty"), 0);
	put_file("/tmp/five", "12345");
	EXPECT_EQ(FileExist("/tmp/five"), 5);
	EXPECT_EQ(FileExist(nullptr), 0);
	// A null argument gives each function's own value: -1 from storing and clearing, 0 from
	// restoring and compressing.
	EXPECT_EQ(FileToNvram(nullptr, "x"), -1);
	EXPECT_EQ(FileToNvram("/tmp/five", nullptr), -1);
	EXPECT_EQ(FileToNvram_clear(nullptr), -1);
	EXPECT_EQ(NvramToFile(nullptr), 0);
	EXPECT_EQ(FileCompress(nullptr, kArchive), 0);
}

} // namespace
