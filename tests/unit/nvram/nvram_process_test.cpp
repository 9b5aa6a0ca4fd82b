// The store shared between processes: visibility, forks, concurrent writers,
// and gets that cost no system call.
#include "nvram_test_env.hpp"

#include "zelt_nvram.h"

#include <csignal>
#include <cstring>
#include <linux/seccomp.h>
#include <string>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <vector>

namespace zelt::test::nvram {
namespace {

TEST(NvramProcesses, ChangesAreSeenByTheOtherProcessAtOnce)
{
	StoreDir dir;
	EXPECT_CHILD_OK(in_child(dir.live(), dir.image(), [&] {
		ASSERT_EQ(zeltNvramConfig_set("ball", "serve"), 0);
		Signal to_child, to_parent;
		// The other side starts from a fork of a process that already uses
		// the store, and must still see every later change.
		pid_t other = start_child(dir.live(), dir.image(), [&] {
			for (int i = 0; i < 200; ++i) {
				to_child.wait();
				std::string want = "p" + std::to_string(i);
				EXPECT_STREQ(zeltNvramConfig_get("ball"), want.c_str());
				ASSERT_EQ(zeltNvramConfig_set("ball", ("c" + std::to_string(i)).c_str()), 0);
				if (i % 2)
					zeltNvramConfig_unset("gone");
				else
					zeltNvramConfig_set("gone", "here");
				to_parent.post();
			}
		});
		for (int i = 0; i < 200; ++i) {
			ASSERT_EQ(zeltNvramConfig_set("ball", ("p" + std::to_string(i)).c_str()), 0);
			to_child.post();
			to_parent.wait();
			EXPECT_STREQ(zeltNvramConfig_get("ball"), ("c" + std::to_string(i)).c_str());
			EXPECT_EQ(zeltNvramConfig_exist("gone") != 0, i % 2 == 0) << i;
		}
		EXPECT_CHILD_OK(wait_child(other));
	}));
}

TEST(NvramProcesses, ForkedChildWithOtherPathsUsesTheirStore)
{
	StoreDir a, b;
	EXPECT_CHILD_OK(in_child(a.live(), a.image(), [&] {
		ASSERT_EQ(zeltNvramConfig_set("where", "a"), 0);
		EXPECT_CHILD_OK(in_child(b.live(), b.image(), [] {
			EXPECT_FALSE(zeltNvramConfig_exist("where"));
			EXPECT_EQ(zeltNvramConfig_set("where", "b"), 0);
		}));
		EXPECT_STREQ(zeltNvramConfig_get("where"), "a");
	}));
	EXPECT_CHILD_OK(in_child(b.live(), b.image(), [] {
		EXPECT_STREQ(zeltNvramConfig_get("where"), "b");
	}));
}

TEST(NvramProcesses, ReloadAfterAnotherProcessCompactedKeepsValuesInPlace)
{
	StoreDir dir;
	EXPECT_CHILD_OK(in_child(dir.live(), dir.image(), [&] {
		ASSERT_EQ(zeltNvramConfig_set("kept", "same text"), 0);
		ASSERT_EQ(zeltNvramConfig_set("changed", "before"), 0);
		char *kept = zeltNvramConfig_get("kept");
		int first = ::open(dir.live().c_str(), O_RDONLY | O_CLOEXEC);
		EXPECT_CHILD_OK(in_child(dir.live(), dir.image(), [] {
			// Rewrites one big value until the journal is compacted into a new file.
			for (int i = 0; i < 600; ++i)
				ASSERT_EQ(zeltNvramConfig_set("churn", (std::string(2000, 'c') +
									 std::to_string(i)).c_str()),
					  0);
			ASSERT_EQ(zeltNvramConfig_set("changed", "after"), 0);
		}));
		struct stat a, b;
		ASSERT_EQ(::fstat(first, &a), 0);
		ASSERT_EQ(::stat(dir.live().c_str(), &b), 0);
		EXPECT_NE(a.st_ino, b.st_ino) << "the other process never compacted";
		::close(first);
		EXPECT_STREQ(zeltNvramConfig_get("changed"), "after");
		EXPECT_EQ(zeltNvramConfig_get("kept"), kept);
		EXPECT_STREQ(kept, "same text");
	}));
}

// Callers pass two gets to one printf; another process may change the first
// key before the second get runs. The first text must still be readable
// (the sanitizer build catches a freed one).
TEST(NvramProcesses, ATextChangedByAnotherProcessStaysReadableForTheNextGets)
{
	StoreDir dir;
	EXPECT_CHILD_OK(in_child(dir.live(), dir.image(), [&] {
		const std::string old_value(200, 'o');
		ASSERT_EQ(zeltNvramConfig_set("lan_ifname", old_value.c_str()), 0);
		ASSERT_EQ(zeltNvramConfig_set("lan_ipaddr", "192.168.1.1"), 0);
		const char *first = zeltNvramConfig_get("lan_ifname");
		EXPECT_CHILD_OK(in_child(dir.live(), dir.image(), [] {
			ASSERT_EQ(zeltNvramConfig_set("lan_ifname", "br-lan"), 0);
		}));
		const char *second = zeltNvramConfig_get("lan_ipaddr");
		EXPECT_EQ(std::string(first), old_value);
		EXPECT_STREQ(second, "192.168.1.1");
		EXPECT_STREQ(zeltNvramConfig_get("lan_ifname"), "br-lan");
	}));
}

TEST(NvramProcesses, ConcurrentWritersLoseNoUpdate)
{
	StoreDir dir;
	constexpr int kWriters = 4, kKeys = 500;
	const std::string pad(100, '.');
	// The first process creates the live store; all others share it.
	EXPECT_CHILD_OK(in_child(dir.live(), dir.image(),
				 [] { ASSERT_EQ(zeltNvramConfig_set("anchor", "A"), 0); }));
	int first = ::open(dir.live().c_str(), O_RDONLY | O_CLOEXEC); // pins the inode number
	struct stat before;
	ASSERT_EQ(::fstat(first, &before), 0);

	Signal go, done;
	std::vector<pid_t> pids;
	for (int w = 0; w < kWriters; ++w)
		pids.push_back(start_child(dir.live(), dir.image(), [&, w] {
			go.wait();
			// Distinct keys, plus a key each writer keeps rewriting with a
			// large value, so the journal is compacted while others write.
			std::string hot = "hot" + std::to_string(w);
			for (int i = 0; i < kKeys; ++i) {
				std::string k = "w" + std::to_string(w) + "_" + std::to_string(i);
				ASSERT_EQ(zeltNvramConfig_set(k.c_str(), (k + pad).c_str()), 0);
				std::string big(1000, char('a' + i % 26));
				ASSERT_EQ(zeltNvramConfig_set(hot.c_str(), (big + std::to_string(i)).c_str()),
					  0);
			}
		}));
	// A reader all along: a key nobody touches never looks different.
	pid_t reader = start_child(dir.live(), dir.image(), [&] {
		go.wait();
		for (int i = 0; i < 200000; ++i) {
			ASSERT_STREQ(zeltNvramConfig_get("anchor"), "A") << "read " << i;
			if (i % 64 == 0) {
				int flags = ::fcntl(done.fd[0], F_GETFL);
				::fcntl(done.fd[0], F_SETFL, flags | O_NONBLOCK);
				char c;
				if (::read(done.fd[0], &c, 1) == 1)
					break;
			}
		}
	});
	for (int i = 0; i < kWriters + 1; ++i)
		go.post();
	for (pid_t p : pids)
		EXPECT_CHILD_OK(wait_child(p));
	done.post();
	EXPECT_CHILD_OK(wait_child(reader));

	EXPECT_CHILD_OK(in_child(dir.live(), dir.image(), [&] {
		int missing = 0;
		for (int w = 0; w < kWriters; ++w) {
			for (int i = 0; i < kKeys; ++i) {
				std::string k = "w" + std::to_string(w) + "_" + std::to_string(i);
				if (!zeltNvramConfig_match(k.c_str(), (k + pad).c_str()))
					++missing;
			}
			std::string hot = "hot" + std::to_string(w);
			std::string want = std::string(1000, char('a' + (kKeys - 1) % 26)) +
					   std::to_string(kKeys - 1);
			EXPECT_STREQ(zeltNvramConfig_get(hot.c_str()), want.c_str());
		}
		EXPECT_EQ(missing, 0) << "updates lost";
		EXPECT_EQ(zeltNvramConfig_foreach(nullptr, nullptr), kWriters * kKeys + kWriters + 1);
	}));
	struct stat after;
	ASSERT_EQ(::stat(dir.live().c_str(), &after), 0);
	EXPECT_NE(before.st_ino, after.st_ino) << "no compaction happened during the run";
	::close(first);
}

TEST(NvramProcesses, FirstProcessesAfterBootAgreeOnOneStore)
{
	StoreDir dir;
	static constexpr int kProcs = 8;
	for (int boot = 0; boot < 20; ++boot) {
		SCOPED_TRACE(boot);
		std::string live = dir.live(std::to_string(boot));
		Signal go;
		std::vector<pid_t> pids;
		for (int p = 0; p < kProcs; ++p)
			pids.push_back(start_child(live, dir.image(), [&, p] {
				go.wait();
				ASSERT_EQ(zeltNvramConfig_set(("p" + std::to_string(p)).c_str(), "1"), 0);
			}));
		for (int p = 0; p < kProcs; ++p)
			go.post();
		for (pid_t pid : pids)
			EXPECT_CHILD_OK(wait_child(pid));
		EXPECT_CHILD_OK(in_child(live, dir.image(), [] {
			EXPECT_EQ(zeltNvramConfig_foreach(nullptr, nullptr), kProcs);
		}));
	}
}

TEST(NvramProcesses, WritersMoveOnWhenTheLiveFileWasReplacedUnmarked)
{
	// What a compaction killed between its rename and marking the old file
	// stale leaves behind: the path names a new file, the old one looks fine.
	StoreDir dir;
	Signal replaced, other_done;
	EXPECT_CHILD_OK(in_child(dir.live(), dir.image(), [&] {
		ASSERT_EQ(zeltNvramConfig_set("before", "1"), 0);
		pid_t other = start_child(dir.live(), dir.image(), [&] {
			replaced.wait();
			EXPECT_STREQ(zeltNvramConfig_get("before"), "1");
			ASSERT_EQ(zeltNvramConfig_set("from_other", "2"), 0);
			other_done.post();
			replaced.wait();
			EXPECT_STREQ(zeltNvramConfig_get("from_first"), "3");
		});
		std::string copy = dir.path + "/copy";
		spit(copy, slurp(dir.live()));
		::chmod(copy.c_str(), 0600);
		ASSERT_EQ(::rename(copy.c_str(), dir.live().c_str()), 0);
		replaced.post();
		other_done.wait();
		ASSERT_EQ(zeltNvramConfig_set("from_first", "3"), 0);
		EXPECT_STREQ(zeltNvramConfig_get("from_other"), "2");
		replaced.post();
		EXPECT_CHILD_OK(wait_child(other));
	}));
}

// Strict seccomp allows read, write, exit and sigreturn only: any other
// system call kills the process.
enum class Probe { Gets, Getpid };

int probe_in_strict_mode(const StoreDir &dir, Probe probe)
{
	Signal result;
	pid_t pid = start_child(dir.live(), dir.image(), [&] {
		ASSERT_EQ(zeltNvramConfig_set("wl0_ssid", "home"), 0);
		ASSERT_EQ(zeltNvramConfig_set("empty", ""), 0);
		for (int i = 0; i < 2000; ++i)
			zeltNvramConfig_set(("k" + std::to_string(i)).c_str(), "v");
		zeltNvramConfig_get("wl0_ssid"); // caught up with our own writes
		unsigned long generation = zeltNvramConfig_generation();
		char buf[32];
		int bad = 0;
		if (::prctl(PR_SET_SECCOMP, SECCOMP_MODE_STRICT) != 0)
			::_exit(77);
		if (probe == Probe::Getpid)
			::syscall(SYS_getpid);
		for (int i = 0; i < 100000; ++i) {
			bad += std::strcmp(zeltNvramConfig_get("wl0_ssid"), "home") != 0;
			bad += zeltNvramConfig_get("absent")[0] != '\0';
			bad += !zeltNvramConfig_match("wl0_ssid", "home");
			bad += zeltNvramConfig_invmatch("wl0_ssid", "home");
			bad += !zeltNvramConfig_exist("empty");
			bad += zeltNvramConfig_read("k1999", buf, sizeof buf) != 1;
			bad += zeltNvramConfig_generation() != generation;
		}
		char verdict = bad ? 'F' : 'K';
		(void)!::write(result.fd[1], &verdict, 1);
		::syscall(SYS_exit, 0);
	});
	int status = wait_child(pid);
	result.post('-');
	char verdict = result.wait();
	if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
		return 77;
	if (WIFSIGNALED(status))
		return WTERMSIG(status) == SIGKILL ? -SIGKILL : -1;
	return verdict == 'K' && exited_ok(status) ? 0 : 1;
}

TEST(NvramProcesses, GetsOfAnUnchangedStoreMakeNoSystemCall)
{
	StoreDir dir;
	int rc = probe_in_strict_mode(dir, Probe::Getpid);
	if (rc == 77)
		GTEST_SKIP() << "seccomp strict mode is not available here";
	// The probe has teeth: one stray system call kills it.
	EXPECT_EQ(rc, -SIGKILL);
	StoreDir dir2;
	EXPECT_EQ(probe_in_strict_mode(dir2, Probe::Gets), 0)
		<< "gets, matches and reads of an unchanged store made a system call";
}

} // namespace
} // namespace zelt::test::nvram
