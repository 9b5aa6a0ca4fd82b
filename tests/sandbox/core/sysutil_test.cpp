// Small system functions: whole reads, mkdir_p, connect with a time limit,
// the page-cache drop.
#include "exec_support.hpp"
#include "zelt_shared.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace zelt::test;
using namespace std::chrono_literals;

namespace {

// Checks system helpers by their visible effects: returned text, errno, directories on disk,
// descriptor flags and captured output. The readers get files, a pipe fed in pieces and an endless
// device, while the connect tests run against loopback sockets that Listener opens and closes.
// dropCaches runs in a forked helper whose stderr comes back through a file in /tmp. The tests
// also change process-wide state, such as the umask, working directory and descriptor limit, so
// the order of steps within a test matters.
class SysUtil : public SandboxTest {};

using Clock = std::chrono::steady_clock;

TEST_F(SysUtil, WholeReadsOfFilesAndDescriptors)
{
	using Reader = char *(*)(const char *);
	const std::pair<const char *, Reader> readers[] = {{"file2str", file2str}, {"file_to_str", file_to_str}};
	// Length 0 must give an allocated empty string, not null; 511, 512 and 513 sit on both sides
	// of a 512-byte boundary.
	for (size_t len : {0, 1, 511, 512, 513, 1024, 5000, 100000}) {
		std::string content;
		// The repeating alphabet exposes lost or doubled blocks: 512 % 26 is 18, so dropping 512
		// bytes shifts the letters after the gap by 18.
		for (size_t i = 0; i < len; i++)
			content += static_cast<char>('a' + i % 26);
		put_file("/tmp/whole", content);
		for (auto [name, read] : readers) {
			SCOPED_TRACE(std::string(name) + " " + std::to_string(len));
			char *text = read("/tmp/whole");
			ASSERT_NE(text, nullptr);
			EXPECT_EQ(std::string(text), content);
			std::free(text);
		}
	}
	testing::internal::CaptureStderr();
	EXPECT_EQ(file2str("/tmp/missing"), nullptr);
	EXPECT_EQ(file_to_str("/tmp/missing"), nullptr);
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
		  "/tmp/missing: No such file or directory\n/tmp/missing: No such file or directory\n");
	EXPECT_EQ(file2str(nullptr), nullptr);
	EXPECT_EQ(fd2str(-1), nullptr);

	// The descriptor is closed afterwards.
	int fd = open("/tmp/whole", O_RDONLY);
	ASSERT_GE(fd, 0);
	char *text = fd_to_str(fd);
	ASSERT_NE(text, nullptr);
	std::free(text);
	// No descriptor is opened since fd_to_str returned, so the number cannot have been reused and
	// EBADF proves the close.
	EXPECT_EQ(fcntl(fd, F_GETFD), -1);
	EXPECT_EQ(errno, EBADF);
}

TEST_F(SysUtil, PipesAreReadToTheirEndNotToTheFirstShortRead)
{
	int fds[2];
	ASSERT_EQ(pipe(fds), 0);
	std::thread writer([w = fds[1]] {
		for (int i = 0; i < 5; i++) {
			std::string piece = "piece" + std::to_string(i) + "\n";
			if (write(w, piece.data(), piece.size()) < 0)
				break;
			// The pause lets the reader drain the pipe between pieces, so it meets short reads
			// well before the end.
			std::this_thread::sleep_for(20ms);
		}
		// End of input arrives only when the last write end closes; without this the reader would
		// block for good.
		close(w);
	});
	char *text = fd2str(fds[0]);
	// Join before the assertion: an early return with a joinable thread would end the process
	// through std::terminate.
	writer.join();
	ASSERT_NE(text, nullptr);
	EXPECT_STREQ(text, "piece0\npiece1\npiece2\npiece3\npiece4\n");
	std::free(text);
}

TEST_F(SysUtil, EndlessInputIsRefusedNotSwallowed)
{
	testing::internal::CaptureStdout();
	auto t0 = Clock::now();
	EXPECT_EQ(file2str("/dev/zero"), nullptr);
	EXPECT_LT(Clock::now() - t0, 10s);
	std::string out = testing::internal::GetCapturedStdout();
	EXPECT_EQ(out.rfind("fd2str(", 0), 0u) << out;
	EXPECT_NE(out.find(") text too large!\n"), std::string::npos) << out;
}

TEST_F(SysUtil, MkdirP)
{
	// Directory modes are masked by the umask, so it is cleared to make 0750 exact; a umask of 077
	// would leave 0700.
	mode_t old = umask(0);
	EXPECT_EQ(mkdir_p("/tmp/a/b/c", 0750), 0);
	umask(old);
	struct stat st;
	for (const char *d : {"/tmp/a", "/tmp/a/b", "/tmp/a/b/c"}) {
		SCOPED_TRACE(d);
		ASSERT_EQ(stat(d, &st), 0);
		EXPECT_TRUE(S_ISDIR(st.st_mode));
		EXPECT_EQ(st.st_mode & 0777, 0750u);
	}
	EXPECT_EQ(mkdir_p("/tmp/a/b/c", 0755), 0); // already there
	EXPECT_EQ(mkdir_p("/tmp/a/b/d", 0755), 0); // one mkdir
	EXPECT_EQ(mkdir_p("/tmp/x//y/", 0755), 0);
	EXPECT_TRUE(path_exists("/tmp/x/y"));
	ASSERT_EQ(chdir("/tmp"), 0);
	EXPECT_EQ(mkdir_p("rel/sub", 0755), 0);
	EXPECT_TRUE(path_exists("/tmp/rel/sub"));

	put_file("/tmp/plain", "x");
	EXPECT_EQ(mkdir_p("/tmp/plain/sub", 0755), -1); // a file in the way
	EXPECT_EQ(mkdir_p("/tmp/plain", 0755), -1);     // a file is no directory
	EXPECT_EQ(errno, ENOTDIR);
	EXPECT_EQ(mkdir_p("", 0755), -1);
	EXPECT_EQ(mkdir_p(nullptr, 0755), -1);
	std::string deep = "/tmp";
	// The length grows by 2 from 4 and stops at 5000, past Linux's PATH_MAX of 4096. The path must
	// be refused before its first component, /tmp/d, is created.
	while (deep.size() < 5000)
		deep += "/d";
	EXPECT_EQ(mkdir_p(deep.c_str(), 0755), -1);
	EXPECT_EQ(errno, ENAMETOOLONG);
	EXPECT_FALSE(path_exists("/tmp/d"));
}

// A loopback TCP listener that never accepts, so finished connections stay in its queue. The
// destructor closes the socket, which frees the port.
struct Listener {
	int fd = -1;
	sockaddr_in addr = {};
	explicit Listener(int backlog)
	{
		fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
		addr.sin_family = AF_INET;
		addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
		// The bind asked for port 0, which lets the kernel choose; getsockname writes the chosen
		// port back into addr for clients to use.
		socklen_t len = sizeof addr;
		getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
		listen(fd, backlog);
	}
	~Listener() { close(fd); }
	const sockaddr *sa() const { return reinterpret_cast<const sockaddr *>(&addr); }
};

TEST_F(SysUtil, ConnectWithTimeoutTimesOutOnAFullBacklog)
{
	Listener l(0);
	// Fill the accept queue (never accepted) until a connect no longer
	// completes at once.
	std::vector<int> fillers;
	// Linux admits a connection even with a backlog of 0, so the queue has to be filled. The first
	// connect that fails within its 100 ms ends the loop.
	for (int i = 0; i < 8; i++) {
		int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
		timeval quick = {0, 100000};
		int r = connectWithTimeout(s, l.sa(), sizeof l.addr, &quick);
		fillers.push_back(s);
		if (r != 0)
			break;
	}
	int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	timeval limit = {0, 300000};
	auto t0 = Clock::now();
	// A filler that timed out may have left ETIMEDOUT behind, which would satisfy the check below
	// by accident.
	errno = 0;
	EXPECT_EQ(connectWithTimeout(s, l.sa(), sizeof l.addr, &limit), -1);
	auto took = Clock::now() - t0;
	EXPECT_EQ(errno, ETIMEDOUT);
	// 20 ms of slack below the 300 ms limit allows for timer rounding.
	EXPECT_GE(took, 280ms);
	EXPECT_LT(took, 3s);
	EXPECT_TRUE(fcntl(s, F_GETFL) & O_NONBLOCK) << "the socket stays non-blocking";
	close(s);
	for (int f : fillers)
		close(f);
}

TEST_F(SysUtil, ConnectWithTimeoutConnectsOrReportsTheError)
{
	Listener l(16);
	int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	timeval limit = {1, 0};
	EXPECT_EQ(connectWithTimeout(s, l.sa(), sizeof l.addr, &limit), 0);
	EXPECT_TRUE(fcntl(s, F_GETFL) & O_NONBLOCK);
	close(s);

	s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	EXPECT_EQ(connectWithTimeout(s, l.sa(), sizeof l.addr, nullptr), 0); // plain connect
	EXPECT_FALSE(fcntl(s, F_GETFL) & O_NONBLOCK);
	close(s);

	// A descriptor past what an fd_set holds.
	struct rlimit rl;
	getrlimit(RLIMIT_NOFILE, &rl);
	if (rl.rlim_max > 2100) {
		// The limit must exceed 2000 for dup3 to place the socket there; fd_set ends at 1024
		// descriptors.
		rl.rlim_cur = 2100;
		setrlimit(RLIMIT_NOFILE, &rl);
		int raw = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
		int high = dup3(raw, 2000, O_CLOEXEC);
		close(raw);
		ASSERT_EQ(high, 2000);
		EXPECT_EQ(connectWithTimeout(high, l.sa(), sizeof l.addr, &limit), 0);
		close(high);
	}

	// Refused: a port nobody listens on.
	sockaddr_in closed = l.addr;
	{
		// The listener claims a free port, and leaving the block closes it, so the copied address
		// then has no listener.
		Listener gone(1);
		closed = gone.addr;
	}
	s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	errno = 0;
	EXPECT_EQ(connectWithTimeout(s, reinterpret_cast<sockaddr *>(&closed), sizeof closed, &limit), -1);
	EXPECT_EQ(errno, ECONNREFUSED);
	close(s);
	EXPECT_EQ(connectWithTimeout(-1, l.sa(), sizeof l.addr, &limit), -1);
}

// Runs dropCaches in a helper whose private mount namespace puts a file
// of the test over /proc/sys/vm/drop_caches (read-only when asked), so the
// machine's own page cache is never touched. Returns the helper's stderr.
std::string drop_caches_over(const char *file, bool read_only)
{
	pid_t helper = fork();
	if (helper == 0) {
		int err = open("/tmp/drop.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
		// Propagation is made private before the bind mount, so the mount cannot spread back to
		// the namespace the tests run in.
		if (err < 0 || unshare(CLONE_NEWNS) != 0 ||
		    mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
		    mount(file, "/proc/sys/vm/drop_caches", nullptr, MS_BIND, nullptr) != 0)
			_exit(77);
		// A bind mount does not take the read-only flag when first made, so a second, remounting
		// call is needed.
		if (read_only && mount(nullptr, "/proc/sys/vm/drop_caches", nullptr,
				       MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
			_exit(77);
		dup2(err, 2);
		dropCaches();
		_exit(0);
	}
	int st = -1;
	// Any setup failure exits with 77 and becomes a text that matches neither expected stderr, so
	// the calling test fails.
	if (helper < 0 || waitpid(helper, &st, 0) != helper || !WIFEXITED(st) || WEXITSTATUS(st) != 0)
		return "helper failed";
	return read_text("/tmp/drop.err");
}

TEST_F(SysUtil, DropCachesWritesOneAndReportsOnTheConsole)
{
	put_file("/tmp/drop_caches", "");
	EXPECT_EQ(drop_caches_over("/tmp/drop_caches", false), "");
	EXPECT_EQ(read_text("/tmp/drop_caches"), "1\n");
	EXPECT_EQ(read_text("/dev/console"), "drop_caches completed successfully.\n");

	clear_logs(); // empties the console
	EXPECT_EQ(drop_caches_over("/tmp/drop_caches", true), "fopen: Read-only file system\n");
	EXPECT_EQ(read_text("/dev/console"), "");
}

} // namespace
