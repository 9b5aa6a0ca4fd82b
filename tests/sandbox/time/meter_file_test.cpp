// The traffic meter's storage file, written for real inside the router
// sandbox: under its /tmp, a read-only mount (/zelt/build), /dev/full, and
// with a file-size limit for a disk that fills up.
#include "sandbox.hpp"

#include "zelt/meter.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace zelt::test;

namespace {

// 0x30000 bytes. The tests spell offsets as hex literals, with 0x2FFFF as the last byte and
// 0x30000 as the end, so the assertion below stops the build if TM_FILE_SIZE moves away from them.
constexpr size_t kSize = TM_FILE_SIZE;
static_assert(kSize == 196608);

class MeterFile : public SandboxTest {
protected:
	void SetUp() override
	{
		SandboxTest::SetUp();
		// The mode check in NewFileIsErasedThenWritten expects 0644, so the mask is fixed here
		// instead of being inherited from whoever started the test.
		old_umask_ = umask(022);
	}
	// The mask belongs to the whole process, so it is put back for the tests that run after this
	// one.
	void TearDown() override { umask(old_umask_); }

	// tm_write with what it printed on standard output and error.
	struct Result {
		int rc;
		std::string out, err;
	};
	// Takes the length from the string, embedded zero bytes included.
	static Result write(const std::string &path, int offset, const std::string &data)
	{
		return write(path, offset, data.data(), static_cast<int>(data.size()));
	}
	// Takes pointer and length apart, so a test can pass a null pointer, a negative length or a
	// length larger than the buffer. Both streams are captured around this one call only, which
	// keeps one step's messages out of the next step's check.
	static Result write(const std::string &path, int offset, const void *data, int len)
	{
		testing::internal::CaptureStdout();
		testing::internal::CaptureStderr();
		int rc = tm_write(path.c_str(), offset, data, len);
		std::string err = testing::internal::GetCapturedStderr();
		return {rc, testing::internal::GetCapturedStdout(), err};
	}
	static std::string bytes(const std::string &path) { return read_text(path); }
	// An erased byte reads 0xFF, not zero; expected contents start from this image and have the
	// written bytes laid over it.
	static std::string erased() { return std::string(kSize, '\xff'); }

	mode_t old_umask_ = 0;
};

TEST_F(MeterFile, NewFileIsErasedThenWritten)
{
	// The offsets cover both edges: one byte at 0x2FFFF ends exactly at 0x30000, and an empty
	// write at 0x30000 is still accepted. Data with zero bytes needs the explicit length, or the
	// string would stop at the first zero.
	struct Case {
		const char *what;
		int offset;
		std::string data;
	} cases[] = {
		{"head", 0, "abc"},
		{"middle", 0x1000, std::string("\x00\x01\xfe\xff\x00", 5)},
		{"last byte", 0x2FFFF, "z"},
		{"nothing at the end", 0x30000, ""},
		{"nothing at the start", 0, ""},
		{"whole file", 0, std::string(kSize, '\x00')},
	};
	int n = 0;
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		// A new name for each case, tm0, tm1 and so on, so every write meets a missing file.
		std::string path = "/tmp/meter/tm" + std::to_string(n++);
		// Only there to create /tmp/meter: tm_write does not make folders, as FailuresAreReported
		// shows.
		put_file("/tmp/meter/.keep", "");
		Result r = write(path, c.offset, c.data);
		EXPECT_EQ(r.rc, 0);
		// The first open fails because the file is missing, and that is printed even though the
		// call goes on to succeed.
		EXPECT_EQ(r.out, "can't open tf_meter file " + path + "\n");
		EXPECT_EQ(r.err, "");
		std::string want = erased();
		// For the empty write at 0x30000 the position equals the string's size, which replace
		// still allows; one further would throw.
		want.replace(static_cast<size_t>(c.offset), c.data.size(), c.data);
		// Compared with == inside EXPECT_TRUE so that a mismatch does not print two strings of 192
		// KiB.
		EXPECT_TRUE(bytes(path) == want) << "content differs";
		struct stat st = {};
		ASSERT_EQ(stat(path.c_str(), &st), 0);
		EXPECT_EQ(static_cast<size_t>(st.st_size), kSize);
		EXPECT_EQ(st.st_mode & 07777, 0644u);
	}
}

TEST_F(MeterFile, WritesAtOffsetsKeepTheOtherBytes)
{
	const std::string path = "/tmp/tf_meter";
	// A copy in memory that receives the same writes as the file. Comparing whole contents after
	// each step also catches damage far from the bytes just written.
	std::string model = erased();
	// The steps build on each other: "HE" at 3 turns "header" into "heaHEr", "overlap" lands
	// inside the run of 'a' at 100 to 399, and the 16 bytes at 0x2FFF0 end exactly at 0x30000.
	struct Step {
		int offset;
		std::string data;
	} steps[] = {
		{0, "header"}, {100, std::string(300, 'a')}, {250, "overlap"}, {0x2FFF0, std::string(16, 'e')},
		{3, "HE"},     {0x18000, std::string(0x8000, '\x00')},
	};
	// Only the first step finds no file; later ones must open it without a message.
	bool first = true;
	for (const auto &s : steps) {
		SCOPED_TRACE(s.offset);
		Result r = write(path, s.offset, s.data);
		EXPECT_EQ(r.rc, 0);
		EXPECT_EQ(r.out, first ? "can't open tf_meter file " + path + "\n" : "");
		first = false;
		model.replace(static_cast<size_t>(s.offset), s.data.size(), s.data);
		EXPECT_TRUE(bytes(path) == model);
	}
}

// Nothing lies outside the file: a write that does not fit wholly is
// refused before the file is touched, whatever the numbers.
TEST_F(MeterFile, WritesOutsideTheFileAreRefused)
{
	const std::string path = "/tmp/tf_meter";
	// 7 and 256 have no common factor, so each run of 256 bytes holds every value once and
	// neighbours always differ. A shifted or overwritten stretch therefore shows.
	std::string pattern(kSize, '\0');
	for (size_t i = 0; i < kSize; ++i)
		pattern[i] = static_cast<char>(i * 7);
	std::vector<char> big(1 << 20, 'X');
	// 0x2F000 + 0x2000 ends at 0x31000 although both numbers are in range alone. INT_MAX + INT_MAX
	// does not fit an int, so the check cannot rest on a plain int sum. A negative number wins
	// over a size that is too large: -1 with 0x30001 is "Invalid argument". The INT_MAX lengths
	// also exceed the 1 MiB buffer, so the refusal has to come before the data is read.
	struct Case {
		int offset, len;
		const char *error;
	} cases[] = {
		{0x2FFFF, 2, "File too large"},	     {0x30000, 1, "File too large"},
		{0, 0x30001, "File too large"},	     {0x2F000, 0x2000, "File too large"},
		{INT_MAX, 1, "File too large"},	     {INT_MAX, INT_MAX, "File too large"},
		{1, INT_MAX, "File too large"},	     {-1, 1, "Invalid argument"},
		{INT_MIN, 5, "Invalid argument"},    {0, -1, "Invalid argument"},
		{INT_MIN, INT_MIN, "Invalid argument"}, {-1, 0x30001, "Invalid argument"},
	};
	// With a file, its bytes must survive the refusal; without one, the refusal must not create
	// it.
	for (bool exists : {true, false}) {
		for (const auto &c : cases) {
			SCOPED_TRACE(testing::Message() << c.offset << "+" << c.len << (exists ? " existing" : " new"));
			unlink(path.c_str());
			if (exists)
				put_file(path, pattern);
			Result r = write(path, c.offset, big.data(), c.len);
			EXPECT_EQ(r.rc, -1);
			EXPECT_EQ(r.out, "");
			// The layout is that of perror: the given text, which ends in a newline itself, then
			// ": " and the text for errno.
			EXPECT_EQ(r.err, std::string("exceed tf_meter max size!\n: ") + c.error + "\n");
			if (exists) {
				EXPECT_TRUE(bytes(path) == pattern) << "file changed";
			} else {
				EXPECT_FALSE(file_exists(path));
			}
		}
	}
	// No data, no path: refused quietly, nothing created.
	Result r = write(path, 0, nullptr, 4);
	EXPECT_EQ(r.rc, -1);
	// The last loop pass ran without a file, so one found here would have been made by the refused
	// call.
	EXPECT_FALSE(file_exists(path));
	// Called directly because the helper takes a std::string, which cannot be built from a null
	// pointer.
	EXPECT_EQ(tm_write(nullptr, 0, "ab", 2), -1);
	EXPECT_EQ(write(path, 0, nullptr, 0).rc, 0); // nothing to write: the file is made
	EXPECT_TRUE(bytes(path) == erased());
}

TEST_F(MeterFile, FailuresAreReported)
{
	put_file("/tmp/adir/.keep", "");
	// The number of messages tells how far the call got. Two lines mean the open failed and so did
	// the attempt to create; one "can't open" line means the path exists and no creation was
	// reported. /dev/full opens normally and fails only when data is written.
	struct Case {
		const char *what, *path, *out;
	} cases[] = {
		{"missing folder", "/tmp/no/such/dir/tm",
		 "can't open tf_meter file /tmp/no/such/dir/tm\ncan't create tf_meter file /tmp/no/such/dir/tm\n"},
		{"read-only folder", "/zelt/build/tm-meter-test",
		 "can't open tf_meter file /zelt/build/tm-meter-test\n"
		 "can't create tf_meter file /zelt/build/tm-meter-test\n"},
		{"existing file on a read-only mount", "/zelt/build/CMakeCache.txt",
		 "can't open tf_meter file /zelt/build/CMakeCache.txt\n"},
		{"a folder", "/tmp/adir", "can't open tf_meter file /tmp/adir\n"},
		{"a full device", "/dev/full", "can't write data to file /dev/full\n"},
		{"empty path", "", "can't open tf_meter file \ncan't create tf_meter file \n"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		// Offset and length are well inside the file, so the path alone causes each failure.
		Result r = write(c.path, 0x100, "data");
		EXPECT_EQ(r.rc, -1);
		EXPECT_EQ(r.out, c.out);
	}
	EXPECT_FALSE(file_exists("/zelt/build/tm-meter-test"));
}

// A disk that fills up while the file is made: the partial file stays, and
// the next write fills it up instead of leaving a hole of zeros.
TEST_F(MeterFile, PartialFileIsFilledUpLater)
{
	const std::string path = "/tmp/tf_meter";
	struct rlimit old = {};
	ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
	struct sigaction ign = {}, prev = {};
	// The default action of SIGXFSZ ends the process. Ignored, it lets the write past the limit
	// fail with an error that tm_write can report.
	ign.sa_handler = SIG_IGN;
	sigaction(SIGXFSZ, &ign, &prev);
	struct rlimit small = old;
	// Only the soft limit is lowered. The hard limit stays, so the old value can be set again
	// without privilege.
	small.rlim_cur = 0x10000;
	ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
	// The offset lies beyond the 0x10000 limit, so the call fails while the file is still being
	// filled and "late" is never stored.
	Result r = write(path, 0x20000, "late");
	// Limit and signal are restored before the checks, because the limit holds for every file this
	// process writes.
	setrlimit(RLIMIT_FSIZE, &old);
	sigaction(SIGXFSZ, &prev, nullptr);

	EXPECT_EQ(r.rc, -1);
	EXPECT_EQ(r.out, "can't open tf_meter file " + path + "\ncan't write tf_meter file " + path + "\n");
	EXPECT_TRUE(bytes(path) == std::string(0x10000, '\xff')) << "partial file kept as written";

	// The partial file now opens, so no message is expected. The gap from 0x10000 up to 0x20000
	// and the rest after the data must read 0xFF.
	r = write(path, 0x20000, "late");
	EXPECT_EQ(r.rc, 0);
	EXPECT_EQ(r.out, "");
	std::string want = erased();
	want.replace(0x20000, 4, "late");
	EXPECT_TRUE(bytes(path) == want);
}

TEST_F(MeterFile, ShortAndLongExistingFiles)
{
	const std::string path = "/tmp/tf_meter";
	put_file(path, std::string(100, 'x'));
	ASSERT_EQ(write(path, 0x20000, "yz").rc, 0);
	std::string want = erased();
	want.replace(0, 100, std::string(100, 'x'));
	want.replace(0x20000, 2, "yz");
	EXPECT_TRUE(bytes(path) == want) << "short file filled up with 0xFF, its bytes kept";

	// A longer file keeps its length and its tail.
	std::string longer = std::string(kSize, 'a') + "TAIL";
	put_file(path, longer);
	// 0x2FFFE + 2 is exactly 0x30000: the last two bytes the meter may write, directly in front of
	// "TAIL".
	ASSERT_EQ(write(path, 0x2FFFE, "zz").rc, 0);
	longer.replace(0x2FFFE, 2, "zz");
	EXPECT_TRUE(bytes(path) == longer);
}

TEST_F(MeterFile, EraseFillsTheWholeFile)
{
	const std::string path = "/tmp/tf_meter";
	// Filled with a value other than 0xFF, so bytes the erase skipped would show.
	put_file(path, std::string(kSize, '\x11'));
	testing::internal::CaptureStdout();
	EXPECT_EQ(sysFlashSectorErase(path.c_str()), 0);
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
	EXPECT_TRUE(bytes(path) == erased());

	// A missing file is made erased.
	unlink(path.c_str());
	testing::internal::CaptureStdout();
	EXPECT_EQ(sysFlashSectorErase(path.c_str()), 0);
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "can't open tf_meter file " + path + "\n");
	EXPECT_TRUE(bytes(path) == erased());

	struct Case {
		const char *path, *shown;
	} failing[] = {{"/tmp/no/dir/tm", "/tmp/no/dir/tm"}, {"/dev/full", "/dev/full"}, {nullptr, "(null)"}};
	for (const auto &c : failing) {
		SCOPED_TRACE(c.shown);
		// On failure the function returns the length of this message, not -1: for /dev/full that
		// is 13 + 9 + 16 = 38.
		std::string msg = std::string("TM: erase tm ") + c.shown + " sector failed.\n";
		testing::internal::CaptureStdout();
		int rc = sysFlashSectorErase(c.path);
		std::string out = testing::internal::GetCapturedStdout();
		EXPECT_EQ(rc, static_cast<int>(msg.size()));
		// Must stop the test here: with a shorter output the subtraction below would wrap round
		// and substr would throw.
		ASSERT_GE(out.size(), msg.size());
		// Only the end is compared, since messages about opening or writing may come before it.
		EXPECT_EQ(out.substr(out.size() - msg.size()), msg);
	}
}

} // namespace
