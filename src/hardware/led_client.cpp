// Client of the LED daemon ext_led_ctrld: one datagram request, one reply.
#include "zelt/led.h"

#include "core/fd.hpp"
#include "core/run.hpp"
#include "zelt/exec.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The client needs a bound name of its own: an unnamed datagram socket gives the daemon no address
// to reply to.
constexpr const char *kClientPath = "/tmp/ext_led_ctrlc.sock";
constexpr const char *kDaemonPath = "/tmp/ext_led_ctrld.sock";
constexpr const char *kDaemonPidFile = "/var/run/extledctrld.pid";
constexpr const char *kDaemonProgram = "/sbin/ext_led_ctrld";
constexpr int kReplyWaitSeconds = 3;

// The address starts zeroed and at most size - 1 bytes are copied, so the path stays terminated; a
// longer one would be cut.
sockaddr_un unix_address(const char *path)
{
	sockaddr_un a{};
	a.sun_family = AF_UNIX;
	std::strncpy(a.sun_path, path, sizeof a.sun_path - 1);
	return a;
}

} // namespace

extern "C" {

// The message is seven 32-bit words in host byte order, 28 bytes, with the first word 0. Both ends
// must agree on this order.
ZELT_API void prepare_ext_led_ctrld_request(int32_t req[7], int color, int mode, int brightness, int timeout,
					    int guard, int nowait)
{
	if (!req)
		return;
	const int32_t v[7] = {0, color, mode, brightness, timeout, guard, nowait};
	std::memcpy(req, v, sizeof v);
}

// The content is ignored, so any datagram received counts as success.
ZELT_API int ext_led_ctrld_parse_resp(const void *, size_t) { return 0; }

// Looks for the name in the process list, with the grep itself filtered out. A failed capture also
// gives 0, which makes i2c_led_ctrl_new try to start the daemon.
ZELT_API int check_ext_led_ctrld_process(void)
{
	auto out = zelt::run_capture("ps | grep 'ext_led_ctrld' | grep -v grep", 64 * 1024);
	if (!out)
		return 0;
	for (auto line : zelt::fgets_lines(out->text, 512))
		if (line.find("ext_led_ctrld") != std::string_view::npos)
			return 1;
	return 0;
}

ZELT_API int i2c_led_ctrl_send_request(int color, int mode, int brightness, int timeout, int guard, int nowait)
{
	// Always 0, as callers expect: a failed step is reported through perror
	// and ends the request, since there is no point in waiting for the reply
	// to a datagram that was never sent.
	zelt::UniqueFd s(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
	if (!s) {
		std::perror("socket");
		return 0;
	}
	sockaddr_un self = unix_address(kClientPath);
	unlink(kClientPath);
	if (bind(s.get(), reinterpret_cast<sockaddr *>(&self), sizeof self) < 0) {
		std::perror("bind");
		return 0;
	}
	struct Cleanup {
		~Cleanup() { unlink(kClientPath); }
	} cleanup;
	sockaddr_un daemon_addr = unix_address(kDaemonPath);
	if (connect(s.get(), reinterpret_cast<sockaddr *>(&daemon_addr), sizeof daemon_addr) < 0) {
		std::perror("connect");
		return 0;
	}
	int32_t req[7];
	prepare_ext_led_ctrld_request(req, color, mode, brightness, timeout, guard, nowait);
	if (send(s.get(), req, sizeof req, 0) != static_cast<ssize_t>(sizeof req)) {
		std::perror("send");
		return 0;
	}
	timeval tv{kReplyWaitSeconds, 0};
	setsockopt(s.get(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
	char reply[28];
	ssize_t n = recv(s.get(), reply, sizeof reply, 0);
	if (n < 0) {
		std::perror("recv");
		return 0;
	}
	ext_led_ctrld_parse_resp(reply, static_cast<size_t>(n));
	return 0;
}

// Returns 0 even when the start or the request failed; failures are reported on stderr only. After
// a failed start the request is still tried and then fails by itself.
ZELT_API int i2c_led_ctrl_new(int color, int mode, int brightness, int timeout, int guard, int nowait)
{
	if (!check_ext_led_ctrld_process()) {
		// No daemon process was found, so a pid file still present belongs to none; it is removed
		// before the start.
		unlink(kDaemonPidFile);
		// The daemon returns once its socket is bound, so the request below finds it.
		if (doSystem("%s", kDaemonProgram) != 0)
			std::fprintf(stderr, "%s(%d) %s did not start\n", __func__, __LINE__, kDaemonProgram);
	}
	i2c_led_ctrl_send_request(color, mode, brightness, timeout, guard, nowait);
	return 0;
}

} // extern "C"
