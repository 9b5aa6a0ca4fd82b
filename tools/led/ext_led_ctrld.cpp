// ext_led_ctrld: the LED daemon. Serves datagram requests of seven 32-bit
// integers {0, colour, mode, brightness, timeout, guard, nowait} on
// /tmp/ext_led_ctrld.sock, answers each with 28 bytes, then applies them in
// order as i2c_led_ctrl_ori does (a guard interval is waited out here, so
// clients never wait for it). Anything else that arrives is ignored.
//
//   ext_led_ctrld [-f]     -f: stay in the foreground
#include <zelt_shared.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr const char *kSocketPath = "/tmp/ext_led_ctrld.sock";
constexpr const char *kPidFile = "/var/run/extledctrld.pid";
constexpr size_t kRequestSize = 7 * sizeof(int32_t);

volatile sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

// Waits while another request's guard interval runs, as the library does
// for a caller that asked to wait, but without leaving the foreground.
void guard_wait()
{
	for (int pass = 0; pass < 300 && !g_stop; pass++) {
		int config = i2cget_lp5562(0x08);
		if (config < 0 || !(config & 0x80))
			return;
		int status = i2cget_lp5562(0x0C);
		if (status < 0 || (status & 0x06))
			return;
		sleep(1);
	}
}

bool valid(const int32_t r[7])
{
	return r[0] == 0 && r[1] >= 0 && r[1] <= 8 && r[2] >= 0 && r[2] <= 2 && r[3] >= 0 && r[3] <= 100 &&
	       r[4] >= 0 && r[4] <= 60 && r[5] >= 0 && r[5] <= 300 && (r[6] == 0 || r[6] == 1);
}

int open_socket()
{
	int s = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
	if (s < 0) {
		std::perror("ext_led_ctrld: socket");
		return -1;
	}
	sockaddr_un a{};
	a.sun_family = AF_UNIX;
	std::strncpy(a.sun_path, kSocketPath, sizeof a.sun_path - 1);
	unlink(kSocketPath);
	if (bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) < 0) {
		std::perror("ext_led_ctrld: bind");
		close(s);
		return -1;
	}
	return s;
}

void write_pid_file()
{
	FILE *f = std::fopen(kPidFile, "we");
	if (f) {
		std::fprintf(f, "%d\n", getpid());
		std::fclose(f);
	}
}

int serve(int s)
{
	while (!g_stop) {
		union {
			int32_t req[7];
			char raw[512];
		} in;
		sockaddr_un peer{};
		socklen_t plen = sizeof peer;
		ssize_t n = recvfrom(s, in.raw, sizeof in.raw, MSG_TRUNC, reinterpret_cast<sockaddr *>(&peer), &plen);
		if (n < 0) {
			if (errno == EINTR)
				continue;
			std::perror("ext_led_ctrld: recvfrom");
			return 1;
		}
		if (static_cast<size_t>(n) != kRequestSize || !valid(in.req))
			continue;
		int32_t reply[7];
		std::memcpy(reply, in.req, sizeof reply);
		reply[0] = 1; // accepted
		if (plen > sizeof(sa_family_t))
			sendto(s, reply, sizeof reply, MSG_DONTWAIT, reinterpret_cast<sockaddr *>(&peer), plen);
		if (!in.req[6])
			guard_wait();
		i2c_led_ctrl_ori(in.req[1], in.req[2], in.req[3], in.req[4], in.req[5], 1);
	}
	return 0;
}

} // namespace

int main(int argc, char **argv)
{
	bool foreground = argc > 1 && std::strcmp(argv[1], "-f") == 0;
	struct sigaction sa{};
	sa.sa_handler = on_signal;
	sigaction(SIGTERM, &sa, nullptr);
	sigaction(SIGINT, &sa, nullptr);
	signal(SIGPIPE, SIG_IGN);

	int ready[2] = {-1, -1};
	if (!foreground) {
		// The parent returns once the socket is bound, so a client started
		// right after it finds the daemon.
		if (pipe2(ready, O_CLOEXEC) < 0)
			return 1;
		pid_t pid = fork();
		if (pid < 0)
			return 1;
		if (pid > 0) {
			close(ready[1]);
			char c = 0;
			ssize_t n = read(ready[0], &c, 1);
			return n == 1 && c == 'y' ? 0 : 1;
		}
		close(ready[0]);
		setsid();
		int null = open("/dev/null", O_RDWR | O_CLOEXEC);
		if (null >= 0) {
			dup2(null, 0);
			dup2(null, 1);
			close(null);
		}
	}
	int s = open_socket();
	if (s >= 0)
		write_pid_file();
	if (ready[1] >= 0) {
		char c = s >= 0 ? 'y' : 'n';
		if (write(ready[1], &c, 1) < 0) {
		}
		close(ready[1]);
	}
	if (s < 0)
		return 1;
	int rc = serve(s);
	close(s);
	unlink(kSocketPath);
	unlink(kPidFile);
	return rc;
}
