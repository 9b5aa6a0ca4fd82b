// The command daemon's FIFO: one zero-filled 1,024-byte record per command.
#include "core/c_boundary.hpp"
#include "core/fd.hpp"
#include "zelt/soapconf.h"
#include "zelt_nvram.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char *kFifo = "/tmp/cmdpipe";
constexpr size_t kRecord = 1024;
// How long a writer waits for the daemon to have the FIFO open.
constexpr int kReaderWaitSteps = 100;
constexpr useconds_t kReaderWaitStep = 10 * 1000;

// Opens the existing FIFO for writing; never creates a file in its place and
// never blocks without a reader (a non-blocking open fails with ENXIO then).
zelt::UniqueFd open_fifo()
{
	for (int step = 0; step < kReaderWaitSteps; ++step) {
		zelt::UniqueFd fd(::open(kFifo, O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
		if (fd) {
			struct stat st;
			if (::fstat(fd.get(), &st) != 0 || !S_ISFIFO(st.st_mode))
				return {};
			int flags = ::fcntl(fd.get(), F_GETFL);
			if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
				return {};
			return fd;
		}
		if (errno != ENXIO)
			return {};
		::usleep(kReaderWaitStep);
	}
	return {};
}

// A record is below PIPE_BUF, so one write puts it into the FIFO whole. A
// reader that closes meanwhile gives EPIPE, not a SIGPIPE that would end the
// caller's process.
bool write_record(int fd, const char *record)
{
	sigset_t pipe_set, old_mask, pending;
	sigemptyset(&pipe_set);
	sigaddset(&pipe_set, SIGPIPE);
	sigpending(&pending);
	bool was_pending = sigismember(&pending, SIGPIPE) == 1;
	pthread_sigmask(SIG_BLOCK, &pipe_set, &old_mask);
	ssize_t n;
	do
		n = ::write(fd, record, kRecord);
	while (n < 0 && errno == EINTR);
	if (n < 0 && errno == EPIPE && !was_pending) {
		const struct timespec zero = {0, 0};
		while (sigtimedwait(&pipe_set, nullptr, &zero) < 0 && errno == EINTR) {
		}
	}
	pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
	return n == static_cast<ssize_t>(kRecord);
}

} // namespace

extern "C" {

ZELT_API int system_command(const char *format, ...)
{
	if (!format)
		return 1;
	char record[kRecord] = {};
	va_list ap;
	va_start(ap, format);
	std::vsnprintf(record, sizeof record, format, ap);
	va_end(ap);
	if (zeltNvramConfig_match("system_dbg", "1"))
		std::printf("COMMAND: %s", record);
	zelt::UniqueFd fd = open_fifo();
	if (!fd)
		return 1;
	return write_record(fd.get(), record) ? 0 : 1;
}

} // extern "C"
