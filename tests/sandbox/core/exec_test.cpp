// Shell-command runners and program runners, with real busybox processes.
#include "exec_support.hpp"
#include "zelt_shared.h"
#include "zelt_nvram.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zelt::test;
using namespace std::chrono_literals;

namespace {

// Runs real commands through the library's runners and checks what was run, what status came back
// and who owns the child. doSystem, SYSTEM and doKillPid pass a line to a shell, which the sandbox
// records in command_log(); _eval, _eval_daemon and fork_execute_cmd start a program from an
// argument list with no shell between. The tests then compare the wait status, the log or a file
// the program wrote. Where a runner hands back a running child, the test has to reap it itself.
class Exec : public SandboxTest {};

using Clock = std::chrono::steady_clock;

TEST_F(Exec, DoSystemKeeps1279CharactersAndReturnsTheWaitStatus)
{
	// len counts the argument alone, and "true " adds 5 characters. So 1,274 gives 1,279 and just
	// fits, while 1,279 gives 1,284 and loses 5.
	struct Case {
		size_t len;
		size_t kept;
	} cases[] = {{2000, 1279}, {1279, 1279}, {1274, 1279}, {100, 105}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.len);
		clear_logs();
		// "true " and c.len characters of argument
		doSystem("true %s", std::string(c.len, 'a').c_str());
		auto log = command_log();
		ASSERT_EQ(log.size(), 1u);
		std::string want = "true " + std::string(c.len, 'a');
		EXPECT_EQ(log[0], want.substr(0, c.kept));
	}
	// A wait status holds the exit code in its upper byte: 3 << 8 is 768.
	EXPECT_EQ(doSystem("exit %d", 3), 768);
	EXPECT_EQ(doSystem("echo %s-%05d > /tmp/ds", "v", -42), 0);
	EXPECT_EQ(read_text("/tmp/ds"), "v--0042\n");
	clear_logs();
	EXPECT_EQ(doSystem(nullptr), 0);
	EXPECT_TRUE(command_log().empty());
}

TEST_F(Exec, SYSTEMRunsLinesOf2047CharactersAndAlwaysReturns0)
{
	// "true " and 2,042 characters fill the 2,048 bytes; one more is not run.
	SYSTEM("true %s", std::string(2042, 'b').c_str());
	auto log = command_log();
	ASSERT_EQ(log.size(), 1u);
	EXPECT_EQ(log[0], "true " + std::string(2042, 'b'));
	for (size_t len : {2043u, 3000u}) {
		SCOPED_TRACE(len);
		clear_logs();
		testing::internal::CaptureStderr();
		EXPECT_EQ(SYSTEM("true %s", std::string(len, 'b').c_str()), 0);
		EXPECT_NE(testing::internal::GetCapturedStderr().find("not run"), std::string::npos);
		EXPECT_TRUE(command_log().empty());
	}
	EXPECT_EQ(SYSTEM("exit 3"), 0);

	// With "system_dbg" the command is echoed first, without a line end.
	testing::internal::CaptureStdout();
	SYSTEM("true %d", 1);
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
	zeltNvramConfig_set("system_dbg", "1");
	testing::internal::CaptureStdout();
	SYSTEM("true %d", 2);
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "system: true 2 <");
}

TEST_F(Exec, DoKillPidKillsAndRemovesAnExistingPidFile)
{
	Sleeper victim("victimd");
	ASSERT_GT(victim.pid(), 0);
	put_file("/var/run/victimd.pid", std::to_string(victim.pid()) + "\n");
	EXPECT_EQ(doKillPid("/var/run/%s.pid", "victimd"), 0);
	int st = 0;
	// The victim is the test's own child, so waiting for it shows which signal ended it.
	ASSERT_EQ(waitpid(victim.pid(), &st, 0), victim.pid());
	EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == SIGTERM);
	EXPECT_FALSE(file_exists("/var/run/victimd.pid"));
	auto log = command_log();
	// Two commands in order: the shell reads the PID from the file, then the file is removed. With
	// no file, as below, neither runs.
	ASSERT_EQ(log.size(), 2u);
	EXPECT_EQ(log[0], "kill $(cat '/var/run/victimd.pid')");
	EXPECT_EQ(log[1], "rm -f '/var/run/victimd.pid'");

	clear_logs();
	EXPECT_EQ(doKillPid("/var/run/%s.pid", "absent"), 0);
	EXPECT_TRUE(command_log().empty());
}

TEST_F(Exec, DoKillPidTakesThePathAsOneWord)
{
	for (const auto &name : hostile_texts()) {
		SCOPED_TRACE(name);
		// The texts that touch /tmp/pwned hold a slash and drop out here, which leaves the reboot
		// ones, such as "x && reboot".
		if (name.find('\n') != std::string::npos || name.find('/') != std::string::npos)
			continue; // not a file name in /tmp
		std::string path = "/tmp/" + name + ".pid";
		put_file(path, "999999\n");
		clear_logs();
		doKillPid("%s", path.c_str());
		EXPECT_FALSE(file_exists(path)) << "rm -f did not get the path";
		EXPECT_EQ(command_log().size(), 2u);
	}
	EXPECT_FALSE(file_exists("/tmp/pwned"));
	EXPECT_TRUE(fake_calls("reboot").empty());
}

TEST_F(Exec, EvalReturnsTheWaitStatusOrThePid)
{
	char *exit3[] = {(char *)"sh", (char *)"-c", (char *)"exit 3", nullptr};
	EXPECT_EQ(_eval(exit3, ">/dev/null", 0, nullptr), 768);
	EXPECT_EQ(_eval(exit3, nullptr, 0, nullptr), 768);

	char *nap[] = {(char *)"sleep", (char *)"1", nullptr};
	int pid = 0;
	auto t0 = Clock::now();
	// With a pid receiver, _eval returns 0 at once and leaves the child to the caller; with a null
	// one it waits and returns the status.
	EXPECT_EQ(_eval(nap, nullptr, 0, &pid), 0);
	EXPECT_LT(Clock::now() - t0, 500ms) << "a pid receiver must not wait";
	ASSERT_GT(pid, 0);
	int st = -1;
	ASSERT_EQ(waitpid(pid, &st, 0), pid); // still ours to reap
	EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);

	// The program is searched along the router's PATH; a missing one ends
	// with its errno as the exit status.
	char *missing[] = {(char *)"no-such-program", nullptr};
	EXPECT_EQ(_eval(missing, nullptr, 0, nullptr), ENOENT << 8);
	char *abs[] = {(char *)"/bin/sh", (char *)"-c", (char *)"exit 4", nullptr};
	EXPECT_EQ(_eval(abs, nullptr, 0, nullptr), 4 << 8);
	EXPECT_EQ(_eval(nullptr, nullptr, 0, nullptr), -1);
	char *empty[] = {nullptr};
	EXPECT_EQ(_eval(empty, nullptr, 0, nullptr), -1);
}

TEST_F(Exec, EvalRedirections)
{
	// Both output streams land in the file whatever digit precedes the arrow. With no arrow the
	// file is written from its start without truncation: the 8 bytes of output replace 01234567
	// and leave 89abcdef.
	struct Case {
		const char *redirect; // %s is the file
		const char *before;
		const char *want;
	} cases[] = {
		{">%s", "old content\n", "out\nerr\n"},
		{">>%s", "old\n", "old\nout\nerr\n"},
		{"2>>%s", "old\n", "old\nout\nerr\n"},
		{"3>>%s", "old\n", "old\nout\nerr\n"},
		{"2>%s", "old content\n", "out\nerr\n"},
		{"3>%s", "old content\n", "out\nerr\n"},
		{"%s", "0123456789abcdef", "out\nerr\n89abcdef"}, // no truncation
	};
	char *prog[] = {(char *)"sh", (char *)"-c", (char *)"echo out; echo err >&2", nullptr};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.redirect);
		put_file("/tmp/redir", c.before);
		char redirect[64];
		std::snprintf(redirect, sizeof redirect, c.redirect, "/tmp/redir");
		EXPECT_EQ(_eval(prog, redirect, 0, nullptr), 0);
		EXPECT_EQ(read_text("/tmp/redir"), c.want);
	}
	// A new file gets mode 0644.
	mode_t old = umask(0);
	// The umask was cleared first, or it could hide bits of the mode given at creation.
	EXPECT_EQ(_eval(prog, ">/tmp/fresh", 0, nullptr), 0);
	umask(old);
	struct stat st;
	ASSERT_EQ(stat("/tmp/fresh", &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0644u);

	// "<" feeds standard input.
	put_file("/tmp/in", "from the file\n");
	char *copy[] = {(char *)"sh", (char *)"-c", (char *)"cat > /tmp/copied", nullptr};
	EXPECT_EQ(_eval(copy, "</tmp/in", 0, nullptr), 0);
	EXPECT_EQ(read_text("/tmp/copied"), "from the file\n");

	// A file that cannot be opened is reported; the program runs anyway.
	char *touch[] = {(char *)"touch", (char *)"/tmp/ran", nullptr};
	testing::internal::CaptureStderr();
	EXPECT_EQ(_eval(touch, ">/no/such/dir/f", 0, nullptr), 0);
	EXPECT_NE(testing::internal::GetCapturedStderr().find("/no/such/dir/f: No such file or directory"),
		  std::string::npos);
	EXPECT_TRUE(file_exists("/tmp/ran"));
}

TEST_F(Exec, EvalStartsTheProgramInACleanState)
{
	// Fixed PATH, a session of its own, standard input closed, default
	// signal handling even for what the caller ignores.
	signal(SIGUSR1, SIG_IGN);
	// A useless PATH and an ignored signal in the caller would both pass to the program through
	// exec unless the runner resets them.
	setenv("PATH", "/nowhere", 1);
	// read is a shell builtin, so /proc/self is the shell: its first field is the PID and the
	// sixth the session, and the two are equal in a session leader.
	char *probe[] = {(char *)"sh", (char *)"-c",
			 (char *)"echo \"$PATH\"; read pid a b c d sid rest < /proc/self/stat; "
				 "[ \"$pid\" = \"$sid\" ] && echo leader; "
				 "[ -e /proc/self/fd/0 ] && echo stdin || echo nostdin; "
				 "grep SigIgn /proc/self/status",
			 nullptr};
	int st = _eval(probe, ">/tmp/probe", 0, nullptr);
	setenv("PATH", "/sandbox/bin:/bin:/usr/bin:/usr/sbin", 1);
	signal(SIGUSR1, SIG_DFL);
	EXPECT_EQ(st, 0);
	std::string out = read_text("/tmp/probe");
	EXPECT_NE(out.find("/sbin:/bin:/usr/sbin:/usr/bin\n"), std::string::npos) << out;
	EXPECT_NE(out.find("leader\n"), std::string::npos) << out;
	EXPECT_NE(out.find("nostdin\n"), std::string::npos) << out;
	auto pos = out.find("SigIgn:");
	ASSERT_NE(pos, std::string::npos) << out;
	// SigIgn is a hex mask with signal n at bit n - 1: SIGUSR1, 10 on most Linux machines, is bit
	// 9, or 0x200.
	unsigned long long ign = std::stoull(out.substr(pos + 7), nullptr, 16);
	EXPECT_EQ(ign & (1ull << (SIGUSR1 - 1)), 0u) << out;
}

TEST_F(Exec, EvalTimeLimitSendsSigalrm)
{
	char *nap[] = {(char *)"sleep", (char *)"10", nullptr};
	auto t0 = Clock::now();
	int st = _eval(nap, nullptr, 1, nullptr);
	auto took = Clock::now() - t0;
	// The signal's default action ends sleep, so the status names a signal and not an exit code,
	// long before the 10 seconds are over.
	EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == SIGALRM) << st;
	EXPECT_GE(took, 900ms);
	EXPECT_LT(took, 5s);
}

TEST_F(Exec, DaemonFlagReturnsAtOnceAndTheProgramRunsDetached)
{
	char *prog[] = {(char *)"sh", (char *)"-c",
			(char *)"echo $$ > /tmp/d.pid; sleep 1; echo done > /tmp/d.done", nullptr};
	int pid = -7;
	auto t0 = Clock::now();
	EXPECT_EQ(_eval_daemon(prog, nullptr, 0, &pid, 1), 0);
	EXPECT_LT(Clock::now() - t0, 700ms);
	EXPECT_EQ(pid, -7) << "the daemon's pid is nobody's to receive";
	ASSERT_TRUE(wait_for_file("/tmp/d.pid", 2s));
	// The shell creates d.pid before echo writes into it, so the pause gives the number time to
	// arrive.
	std::this_thread::sleep_for(50ms);
	EXPECT_FALSE(file_exists("/tmp/d.done"));
	// Not our child: its parent is the sandbox's init.
	std::string dpid = read_text("/tmp/d.pid");
	dpid.erase(dpid.find_last_not_of("\n") + 1);
	std::string stat = read_text("/proc/" + dpid + "/stat");
	// The second field, the program name in parentheses, may itself hold blanks or brackets, so
	// parsing starts after the last one: state, then parent PID.
	auto rp = stat.rfind(')');
	ASSERT_NE(rp, std::string::npos);
	int ppid = 0;
	char state;
	ASSERT_EQ(std::sscanf(stat.c_str() + rp + 1, " %c %d", &state, &ppid), 2);
	EXPECT_EQ(ppid, 1);
	// ECHILD means that no child is left at all, not even an ended one waiting to be reaped.
	EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
	EXPECT_EQ(errno, ECHILD);
	EXPECT_TRUE(wait_for_file("/tmp/d.done", 3s));
}

TEST_F(Exec, SystemToEvalDaemonJoinsQuotedWords)
{
	// Three words, the second opening and the third closing a quote: one
	// argument holding both, without the quotes.
	EXPECT_EQ(system_to_eval_daemon("/sandbox/bin/iwpriv \"ath0 set\" x"), 0);
	EXPECT_EQ(system_to_eval_daemon("sh -c \"echo hello   world > /tmp/s2e\""), 0);
	// Not waited for: reap both here.
	for (int i = 0; i < 2; i++)
		EXPECT_GT(waitpid(-1, nullptr, 0), 0);
	auto calls = fake_calls("iwpriv");
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0], (std::vector<std::string>{"ath0 set", "x"}));
	EXPECT_EQ(read_text("/tmp/s2e"), "hello world\n");
	// iwpriv was started without a shell and so is not logged. The log shows one blank between the
	// words: the runs of blanks went when the line was split, before echo saw it.
	auto log = command_log();
	ASSERT_EQ(log.size(), 1u);
	EXPECT_EQ(log[0], "echo hello world > /tmp/s2e");
	EXPECT_EQ(system_to_eval_daemon(nullptr), -1);
	EXPECT_EQ(system_to_eval_daemon("   "), -1);
}

TEST_F(Exec, RunnersWithoutAShellTakeTextsLiterally)
{
	for (const auto &text : hostile_texts()) {
		SCOPED_TRACE(text);
		clear_logs();
		char *prog[] = {(char *)"/sandbox/bin/iwpriv", const_cast<char *>(text.c_str()), nullptr};
		EXPECT_EQ(_eval(prog, nullptr, 0, nullptr), 0);
		pid_t pid = fork_execute_cmd("/sandbox/bin/iwpriv", "iwpriv", text.c_str(), (char *)nullptr);
		ASSERT_GT(pid, 0);
		waitpid(pid, nullptr, 0);
		auto calls = fake_calls("iwpriv");
		ASSERT_EQ(calls.size(), 2u);
		EXPECT_EQ(calls[0], std::vector<std::string>{text});
		EXPECT_EQ(calls[1], std::vector<std::string>{text});
		EXPECT_TRUE(command_log().empty());
	}
	EXPECT_FALSE(file_exists("/tmp/pwned"));
	EXPECT_TRUE(fake_calls("reboot").empty());
}

TEST_F(Exec, ForkExecuteCmdReturnsThePidWithoutWaiting)
{
	// The first argument is the path to run, the second becomes argv[0], and a null pointer ends
	// the list.
	pid_t pid = fork_execute_cmd("/bin/sh", "sh", "-c", "exit 5", (char *)nullptr);
	ASSERT_GT(pid, 0);
	int st = 0;
	ASSERT_EQ(waitpid(pid, &st, 0), pid);
	EXPECT_EQ(st, 5 << 8);
	// No PATH search; a program that cannot run ends with status 1.
	pid = fork_execute_cmd("sh", "sh", "-c", "exit 0", (char *)nullptr);
	ASSERT_GT(pid, 0);
	ASSERT_EQ(waitpid(pid, &st, 0), pid);
	EXPECT_EQ(st, 1 << 8);
	// At most 100 arguments reach the program.
	std::vector<std::string> many;
	for (int i = 0; i < 120; i++)
		many.push_back("a" + std::to_string(i));
	// Taken after many is complete, since growing it could move the strings and leave these
	// pointers dangling.
	std::vector<const char *> p;
	for (auto &m : many)
		p.push_back(m.c_str());
	// Four leading arguments and 104 strings make 108, eight more than get through.
	pid = fork_execute_cmd("/bin/sh", "sh", "-c", "echo $# > /tmp/argc", "sh", p[0], p[1], p[2], p[3], p[4],
			       p[5], p[6], p[7], p[8], p[9], p[10], p[11], p[12], p[13], p[14], p[15], p[16],
			       p[17], p[18], p[19], p[20], p[21], p[22], p[23], p[24], p[25], p[26], p[27],
			       p[28], p[29], p[30], p[31], p[32], p[33], p[34], p[35], p[36], p[37], p[38],
			       p[39], p[40], p[41], p[42], p[43], p[44], p[45], p[46], p[47], p[48], p[49],
			       p[50], p[51], p[52], p[53], p[54], p[55], p[56], p[57], p[58], p[59], p[60],
			       p[61], p[62], p[63], p[64], p[65], p[66], p[67], p[68], p[69], p[70], p[71],
			       p[72], p[73], p[74], p[75], p[76], p[77], p[78], p[79], p[80], p[81], p[82],
			       p[83], p[84], p[85], p[86], p[87], p[88], p[89], p[90], p[91], p[92], p[93],
			       p[94], p[95], p[96], p[97], p[98], p[99], p[100], p[101], p[102], p[103],
			       (char *)nullptr);
	ASSERT_GT(pid, 0);
	waitpid(pid, nullptr, 0);
	EXPECT_EQ(read_text("/tmp/argc"), "96\n"); // 100 minus sh, -c, the script, $0
	EXPECT_EQ(fork_execute_cmd(nullptr, "x", (char *)nullptr), -1);
	EXPECT_EQ(errno, EINVAL);
}

// When no process can be made, the runners report it and the caller lives on.
TEST_F(Exec, ForkFailureIsReturnedNotFatal)
{
	// Giving up root and lowering the limit cannot be undone, so a helper process does it and
	// reports through its exit code: 90 for the setup, 91 and 92 for the two runners.
	pid_t helper = fork();
	ASSERT_GE(helper, 0);
	if (helper == 0) {
		// nobody, allowed no further process
		struct rlimit none = {0, 0};
		// The group goes first, as setgid needs the privilege that setuid gives up. The user must
		// change too, because root is not held to RLIMIT_NPROC.
		if (setgid(65534) != 0 || setuid(65534) != 0 || setrlimit(RLIMIT_NPROC, &none) != 0)
			_exit(90);
		errno = 0;
		pid_t p = fork_execute_cmd("/bin/true", "true", (char *)nullptr);
		if (p != -1 || errno != EAGAIN)
			_exit(91);
		char *prog[] = {(char *)"true", nullptr};
		// _eval reports the failed fork as the positive errno, where fork_execute_cmd returns -1
		// and sets errno.
		if (_eval(prog, nullptr, 0, nullptr) != EAGAIN)
			_exit(92);
		_exit(0); // still alive
	}
	int st = -1;
	ASSERT_EQ(waitpid(helper, &st, 0), helper);
	ASSERT_TRUE(WIFEXITED(st));
	EXPECT_EQ(WEXITSTATUS(st), 0);
}

// The fetch goes through a shell, so it shows up once in the command log and once as a call of the
// fake program.
TEST_F(Exec, TriggerRMpubConfigRunsTheConfigFetch)
{
	EXPECT_EQ(triggerRMpubConfig(), 0);
	EXPECT_EQ(command_log(), std::vector<std::string>{"routerManage_cmd -j get_config"});
	EXPECT_EQ(fake_calls("routerManage_cmd"), (std::vector<std::vector<std::string>>{{"-j", "get_config"}}));
}

} // namespace
