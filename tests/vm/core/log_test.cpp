// The debug log channel against /dev/aglog as the CUSE recorder presents it.
#include "vm.hpp"

#include "zelt/log.h"
#include "zelt_nvram.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zelt::vm {
namespace {

// Checks the log calls through what the recorder behind /dev/aglog saw: opens with their flags,
// writes with their data and ioctls with their request. SetUp starts the device and clears its
// records, and the table tests clear them again before each case, so the counts cover one case
// alone. The filter lives in the nvram key log_filter, which TearDown removes. The missing device
// is staged in a child process, so the other tests keep theirs.
class LogDevice : public VmTest {
protected:
	void SetUp() override
	{
		VmTest::SetUp();
		// A skip in the base SetUp returns only from that function, so it has to be checked before
		// the device is started.
		if (IsSkipped())
			return;
		ASSERT_TRUE(start_cuse("aglog"));
		clear_cuse_records("aglog");
	}
	void TearDown() override { zeltNvramConfig_unset("log_filter"); }

	static std::vector<std::string> writes()
	{
		std::vector<std::string> out;
		for (const auto &r : cuse_records("aglog"))
			if (r.kind == "write")
				out.push_back(r.data);
		return out;
	}
};

TEST_F(LogDevice, FilterDecidesWhatIsWritten)
{
	// The results fit a mask tested against the upper 16 bits of the category: 0x20000 gives 2 and
	// passes filter 2, while 0x10000 gives 1 and does not. Text that is no number lets nothing
	// through, like 0.
	struct Case {
		const char *filter; // nullptr: key absent
		int category;
		bool written;
	} cases[] = {
		{nullptr, 0x10000, true},     {"", 0x10000, true},        {"", 0xFFFF, false},
		{"", 0x7FFF0000, true},       {"", static_cast<int>(0x80000000u), true},
		{"2", 0x20000, true},         {"2", 0x10000, false},      {"3", 0x10001, true},
		{"0", 0x7FFF0000, false},     {"65536", 0x10000, false},  {"junk", 0x10000, false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.filter ? c.filter : "(absent)") + " / " +
			     std::to_string(c.category));
		clear_cuse_records("aglog");
		if (c.filter)
			zeltNvramConfig_set("log_filter", c.filter);
		else
			zeltNvramConfig_unset("log_filter");
		EXPECT_EQ(corvoWriteLog("a message", 99, c.category), 0);
		auto recs = cuse_records("aglog");
		if (c.written) {
			ASSERT_EQ(recs.size(), 2u);
			EXPECT_EQ(recs[0].kind, "open");
			EXPECT_EQ(recs[0].flags & O_ACCMODE, static_cast<uint32_t>(O_RDWR));
			EXPECT_EQ(recs[1].kind, "write");
			EXPECT_EQ(recs[1].data, "a message");
		} else {
			EXPECT_TRUE(recs.empty()) << "device touched for a filtered category";
		}
	}
}

TEST_F(LogDevice, MessagesCutTo127CharactersAndEmptyOnesNotWritten)
{
	std::string msg;
	for (int i = 0; i < 200; i++)
		msg += static_cast<char>('a' + i % 26);
	EXPECT_EQ(corvoWriteLog(msg.c_str(), 0, 0x10000), 0);
	EXPECT_EQ(corvoWriteLog("", 0, 0x10000), 0);
	EXPECT_EQ(corvoWriteLog(nullptr, 0, 0x10000), 0);
	std::string exact(127, 'q');
	EXPECT_EQ(corvoWriteLog(exact.c_str(), 0, 0x10000), 0);
	auto w = writes();
	ASSERT_EQ(w.size(), 2u);
	EXPECT_EQ(w[0], msg.substr(0, 127));
	EXPECT_EQ(w[1], exact);
	size_t opens = 0;
	for (const auto &r : cuse_records("aglog"))
		opens += r.kind == "open";
	// Four calls give four opens but two writes: the empty and null messages still open the
	// device.
	EXPECT_EQ(opens, 4u);
}

TEST_F(LogDevice, SetFilterSendsOneIoctlWithTheValue)
{
	struct Case {
		int filter;
		// The value's four bytes in little-endian order. The explicit length is needed because the
		// text contains null bytes.
		std::string bytes;
	} cases[] = {
		{2, std::string("\x02\0\0\0", 4)},
		{0xFFFF, std::string("\xff\xff\0\0", 4)},
		{-1, std::string("\xff\xff\xff\xff", 4)},
		{0, std::string(4, '\0')},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.filter);
		clear_cuse_records("aglog");
		EXPECT_EQ(corvoSetLogFilter(c.filter), 0);
		auto recs = cuse_records("aglog");
		ASSERT_EQ(recs.size(), 2u);
		EXPECT_EQ(recs[1].kind, "ioctl");
		EXPECT_EQ(recs[1].request, 0x40047B0Cu);
		EXPECT_EQ(recs[1].data, c.bytes);
	}
}

// Without the device both report -1 with their message.
TEST_F(LogDevice, MissingDeviceFails)
{
	int pipefd[2];
	ASSERT_EQ(pipe(pipefd), 0);
	pid_t pid = fork();
	ASSERT_GE(pid, 0);
	if (pid == 0) {
		dup2(pipefd[1], 1);
		// The private mount namespace keeps the empty /dev from reaching the parent. Exit status
		// 90 means this setup failed, 91 a wrong return value.
		if (unshare(CLONE_NEWNS) != 0 ||
		    mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
		    mount("tmpfs", "/dev", "tmpfs", 0, nullptr) != 0)
			_exit(90);
		int a = corvoWriteLog("x", 0, 0x10000);
		int b = corvoSetLogFilter(1);
		// _exit does not flush stdio, so messages still buffered for the pipe would be lost.
		fflush(stdout);
		_exit(a == -1 && b == -1 ? 0 : 91);
	}
	// The parent's own write end must be closed, or the read loop would never see end of file.
	close(pipefd[1]);
	std::string out;
	char buf[256];
	ssize_t n;
	while ((n = read(pipefd[0], buf, sizeof buf)) > 0)
		out.append(buf, static_cast<size_t>(n));
	close(pipefd[0]);
	int st = 0;
	waitpid(pid, &st, 0);
	ASSERT_TRUE(WIFEXITED(st));
	EXPECT_EQ(WEXITSTATUS(st), 0);
	EXPECT_EQ(out, "corvoWriteLog:open /dev/aglog fail\ncorvoSetLogFilter:open /dev/aglog fail\n");
}

} // namespace
} // namespace zelt::vm
