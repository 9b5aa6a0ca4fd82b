// The LED daemon and its client, in the router sandbox (no I2C bus here:
// the controller's registers are checked in the router VM).
#include "sandbox.hpp"
#include <gmock/gmock.h>

#include <zelt_shared.h>
#include "zelt_nvram.h"

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace zelt::test;

namespace {

// Tests the LED daemon's datagram protocol from both ends. Some tests start the real daemon and
// talk to it as a client; others bind its socket path themselves and inspect what ledctrl or the
// library sends. A valid request is seven 32-bit integers, and the real daemon's reply is also 28
// bytes. Both roles use the same socket path, which bound_socket unlinks before binding. The last
// test calls the bus functions directly and expects failures, as there is no I2C adapter.
constexpr const char *kDaemonSock = "/tmp/ext_led_ctrld.sock";

sockaddr_un addr(const char *path)
{
	sockaddr_un a{};
	a.sun_family = AF_UNIX;
	// The structure starts zeroed and the copy leaves its last byte alone, so even a path that is
	// cut stays terminated.
	std::strncpy(a.sun_path, path, sizeof a.sun_path - 1);
	return a;
}

// A leftover socket file would make bind fail, hence the unlink. Clients need a bound path too, or
// the daemon would have no address to reply to.
int bound_socket(const char *path)
{
	int s = socket(AF_UNIX, SOCK_DGRAM, 0);
	unlink(path);
	auto a = addr(path);
	EXPECT_EQ(bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
	return s;
}

// A datagram within ms milliseconds, or "" when none came.
std::string receive(int s, int ms, sockaddr_un *from = nullptr)
{
	pollfd p{s, POLLIN, 0};
	if (poll(&p, 1, ms) != 1)
		return "";
	char buf[512];
	sockaddr_un peer{};
	socklen_t len = sizeof peer;
	ssize_t n = recvfrom(s, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&peer), &len);
	if (from)
		*from = peer;
	return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// Text without a leading number gives 0, which callers reject before using kill, since kill(0,
// ...) would signal the whole process group.
int daemon_pid() { return std::atoi(read_text("/var/run/extledctrld.pid").c_str()); }

class LedDaemon : public SandboxTest {};

TEST_F(LedDaemon, AnswersRequestsAndIgnoresGarbage)
{
	ASSERT_EQ(std::system("/sbin/ext_led_ctrld"), 0);
	int pid = daemon_pid();
	ASSERT_GT(pid, 1);
	int c = bound_socket("/tmp/test_client.sock");
	auto d = addr(kDaemonSock);
	auto send_raw = [&](const void *p, size_t n) {
		return sendto(c, p, n, 0, reinterpret_cast<sockaddr *>(&d), sizeof d);
	};
	// Both arrays have the right size and one bad value each: 7 in the first place, or 99 in the
	// second. The shorter, longer and empty datagrams test the size check.
	int32_t bad_magic[7] = {7, 0, 1, 100, 0, 0, 1};
	int32_t bad_colour[7] = {0, 99, 1, 100, 0, 0, 1};
	std::string big(4000, 'x');
	ASSERT_EQ(send_raw("abc", 3), 3);
	ASSERT_GT(send_raw(big.data(), big.size()), 0);
	ASSERT_GT(send_raw(bad_magic, sizeof bad_magic), 0);
	ASSERT_GT(send_raw(bad_colour, sizeof bad_colour), 0);
	ASSERT_EQ(send_raw("", 0), 0);
	EXPECT_EQ(receive(c, 300), "") << "no reply to malformed datagrams";

	int32_t good[7] = {0, 3, 1, 100, 0, 0, 1};
	ASSERT_GT(send_raw(good, sizeof good), 0);
	EXPECT_EQ(receive(c, 2000).size(), 28u);
	// Signal 0 delivers nothing and just tests that the process exists.
	EXPECT_EQ(kill(pid, 0), 0) << "still serving";
	// Requests are answered in order, one reply each.
	for (int i = 0; i < 5; i++)
		ASSERT_GT(send_raw(good, sizeof good), 0);
	for (int i = 0; i < 5; i++)
		EXPECT_EQ(receive(c, 2000).size(), 28u) << i;
	close(c);
	kill(pid, SIGTERM);
}

TEST_F(LedDaemon, LibraryStartsTheDaemonOnce)
{
	zeltNvramConfig_unset("led_ctrl_ori");
	ASSERT_EQ(check_ext_led_ctrld_process(), 0);
	EXPECT_EQ(i2c_led_ctrl(0, 1, 100, 0, 0, 1), 0);
	int pid = daemon_pid();
	ASSERT_GT(pid, 1);
	EXPECT_EQ(check_ext_led_ctrld_process(), 1);
	EXPECT_EQ(i2c_led_ctrl(1, 1, 100, 0, 0, 1), 0);
	EXPECT_EQ(daemon_pid(), pid) << "not started a second time";
	int starts = 0;
	// The comparison adds 1 for a recorded shell line that matches exactly, so this counts starts
	// over both LED calls.
	for (auto &line : command_log())
		starts += line == "/sbin/ext_led_ctrld";
	EXPECT_EQ(starts, 1);
	kill(pid, SIGTERM);
}

// Runs fn in a child process while the test plays the daemon.
std::vector<int32_t> request_of(const std::function<void()> &fn, int wait_ms)
{
	// Bound before the fork, so the child finds the socket as soon as it connects.
	int d = bound_socket(kDaemonSock);
	pid_t child = fork();
	if (child == 0) {
		fn();
		_exit(0);
	}
	sockaddr_un from{};
	std::string got = receive(d, wait_ms, &from);
	// Answering lets the client finish at once instead of sitting out its reply timeout, which
	// would delay waitpid.
	if (!got.empty())
		sendto(d, "0123456789012345678901234567", 28, 0, reinterpret_cast<sockaddr *>(&from), sizeof from);
	int st = 0;
	waitpid(child, &st, 0);
	close(d);
	std::vector<int32_t> out(got.size() / 4);
	if (!out.empty())
		std::memcpy(out.data(), got.data(), out.size() * 4);
	return out;
}

TEST_F(LedDaemon, LedctrlArgumentsBecomeTheRequest)
{
	// A process named ext_led_ctrld, so the library does not start one.
	script_fake("ext_led_ctrld", "", 0, "sleep 30");
	std::system("ext_led_ctrld &");
	// Up to 50 polls of 20 ms give the background process about a second to appear.
	for (int i = 0; i < 50 && !check_ext_led_ctrld_process(); i++)
		usleep(20000);
	ASSERT_EQ(check_ext_led_ctrld_process(), 1);

	// The second number is the colour, the third the mode (off 0, on 1, blink 2) and the fourth
	// defaults to 100: "white on 50" gives {0, 3, 1, 50, 0, 0, 0}. In the last arguments 300
	// passes, while 301 means usage.
	struct Case {
		std::vector<std::string> args;
		std::vector<int32_t> want; // empty: usage, nothing sent
	} cases[] = {
		{{"red", "blink"}, {0, 0, 2, 100, 0, 0, 0}},
		{{"white", "on", "50"}, {0, 3, 1, 50, 0, 0, 0}},
		{{"magenta", "on", "100", "10"}, {0, 6, 1, 100, 10, 0, 0}},
		{{"cyan", "on", "100", "0", "5"}, {0, 5, 1, 100, 0, 5, 0}},
		{{"all", "off", "0", "0", "300", "1"}, {0, 7, 0, 0, 0, 300, 1}},
		{{"pink", "on"}, {}},
		{{"custom", "on"}, {}},
		{{"red", "on", "101"}, {}},
		{{"red", "on", "50x"}, {}},
		{{"red", "on", "100", "61"}, {}},
		{{"red", "on", "100", "0", "301"}, {}},
		{{"red"}, {}},
	};
	for (const auto &c : cases) {
		std::string name;
		for (auto &a : c.args)
			name += a + " ";
		SCOPED_TRACE(name);
		// store is complete before argv takes pointers into it, as later growth could move the
		// strings. When nothing should be sent, the full 300 ms pass; otherwise 3000 ms is just an
		// upper bound.
		auto got = request_of([&] {
			std::vector<std::string> store = {"ledctrl"};
			store.insert(store.end(), c.args.begin(), c.args.end());
			std::vector<char *> argv;
			for (auto &s : store)
				argv.push_back(s.data());
			argv.push_back(nullptr);
			fflush(stdout);
			int null = open("/dev/null", O_WRONLY);
			dup2(null, 1);
			ledctrl(static_cast<int>(store.size()), argv.data());
		}, c.want.empty() ? 300 : 3000);
		EXPECT_EQ(got, c.want);
	}
}

TEST_F(LedDaemon, ClientStopsAtTheFirstFailedStepAndBoundsTheWait)
{
	// No daemon socket: connect fails, nothing waits.
	// The result is 0 in every case; the failed step is named on stderr.
	auto t0 = std::chrono::steady_clock::now();
	testing::internal::CaptureStderr();
	EXPECT_EQ(i2c_led_ctrl_send_request(0, 1, 100, 0, 0, 1), 0);
	EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::StartsWith("connect: "));
	EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
	// A daemon that never answers: the reply wait ends after a few seconds.
	int d = bound_socket(kDaemonSock);
	t0 = std::chrono::steady_clock::now();
	testing::internal::CaptureStderr();
	EXPECT_EQ(i2c_led_ctrl_send_request(0, 1, 100, 0, 0, 1), 0);
	EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::StartsWith("recv: "));
	auto waited = std::chrono::steady_clock::now() - t0;
	EXPECT_GE(waited, std::chrono::seconds(2));
	EXPECT_LT(waited, std::chrono::seconds(6));
	close(d);
}

TEST_F(LedDaemon, BusErrorsNeverCrash)
{
	// No I2C adapter in the sandbox: every path fails cleanly.
	EXPECT_EQ(i2c_action(0, 0x31, 0, 256, 2, 1), -1);
	EXPECT_EQ(i2c_action(0, 0x31, 256, 0, 2, 0), -1);
	EXPECT_EQ(i2c_action(0, 0x31, 0, 0, 4, 0), -1);
	EXPECT_EQ(i2c_action(-1, 0x31, 0, 0, 2, 0), -1);
	EXPECT_EQ(i2cget_lp5562(0x08), -1);
	EXPECT_EQ(i2c_led_ctrl_ori(0, 1, 100, 0, 0, 0), -1) << "guard check cannot read CONFIG";
	EXPECT_EQ(i2c_led_ctrl_ori(9, 1, 100, 0, 0, 1), -1);
	EXPECT_EQ(i2c_led_ctrl_ori(-1, 1, 100, 0, 0, 1), -1);
	EXPECT_EQ(i2c_led_pulse_ctrl(0, 21, 1, 1, 1), -1);
	EXPECT_EQ(M7533_getTemp(), -1);
	EXPECT_EQ(M7533_getConvertrate(), 0.0f);
	char *argv[] = {(char *)"thermalctrl", nullptr};
	EXPECT_EQ(thermalctrl(1, argv), 0);
	// With a count of 0 the null argument array must not be read.
	EXPECT_EQ(ledctrl(0, nullptr), 0);
}

} // namespace
