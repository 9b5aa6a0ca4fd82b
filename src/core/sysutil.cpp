// Small system functions: whole-descriptor reads into heap texts, mkdir -p,
// connect with a time limit, dropping the page cache.
#include "zelt/exec.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kReadStep = 512;
// No file this library reads comes near this; /dev/zero or an endless pipe
// must not take all the memory of the router.
constexpr size_t kReadLimit = 32u << 20;
constexpr size_t kPathMax = 4096;

char *read_all(int fd, const char *fn)
{
	if (fd < 0)
		return nullptr;
	char *buf = nullptr;
	size_t cap = 0, len = 0;
	for (;;) {
		if (cap - len < kReadStep + 1) {
			size_t grown = std::max(cap * 2, len + kReadStep + 1);
			char *p = len >= kReadLimit ? nullptr : static_cast<char *>(std::realloc(buf, grown));
			if (!p) {
				if (len >= kReadLimit)
					std::printf("%s(%d) text too large!\n", fn, __LINE__);
				else
					std::printf("%s(%d) realloc failed!\n", fn, __LINE__);
				std::free(buf);
				close(fd);
				return nullptr;
			}
			buf = p;
			cap = grown;
		}
		// Read to the end of file: a short read of a pipe is no end.
		ssize_t n = read(fd, buf + len, kReadStep);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			break; // end of file, or an error: what was read is the text
		len += static_cast<size_t>(n);
	}
	buf[len] = '\0';
	close(fd);
	return buf;
}

char *read_path(const char *path, const char *fn)
{
	if (!path)
		return nullptr;
	int fd = open(path, O_RDONLY | O_CLOEXEC);
	if (fd < 0) {
		std::perror(path);
		return nullptr;
	}
	return read_all(fd, fn);
}

bool is_dir(const char *path)
{
	struct stat st;
	return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

int poll_timeout_ms(const struct timeval *tv)
{
	if (tv->tv_sec < 0 || tv->tv_usec < 0)
		return 0;
	long long ms = static_cast<long long>(tv->tv_sec) * 1000 + (tv->tv_usec + 999) / 1000;
	return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

} // namespace

extern "C" {

ZELT_API char *fd2str(int fd) { return read_all(fd, __func__); }
ZELT_API char *fd_to_str(int fd) { return read_all(fd, __func__); }
ZELT_API char *file2str(const char *path) { return read_path(path, "fd2str"); }
ZELT_API char *file_to_str(const char *path) { return read_path(path, "fd_to_str"); }

ZELT_API int mkdir_p(const char *path, mode_t mode)
{
	if (!path || !*path)
		return -1;
	if (is_dir(path) || mkdir(path, mode) == 0)
		return 0;
	size_t len = std::strlen(path);
	if (len >= kPathMax) {
		errno = ENAMETOOLONG;
		return -1;
	}
	char buf[kPathMax];
	std::memcpy(buf, path, len + 1);
	for (char *p = buf + 1; *p; p++) {
		if (*p != '/')
			continue;
		*p = '\0';
		if (mkdir(buf, mode) != 0 && errno != EEXIST)
			return -1;
		*p = '/';
	}
	if (mkdir(buf, mode) != 0 && errno != EEXIST)
		return -1;
	// An existing file of that name is no directory: not a success.
	if (!is_dir(buf)) {
		errno = ENOTDIR;
		return -1;
	}
	return 0;
}

ZELT_API int connectWithTimeout(int sock, const struct sockaddr *addr, socklen_t addrlen,
				struct timeval *timeout)
{
	if (!timeout)
		return connect(sock, addr, addrlen);
	int on = 1;
	if (ioctl(sock, FIONBIO, &on) < 0)
		return -1;
	if (connect(sock, addr, addrlen) == 0)
		return 0;
	if (errno != EINPROGRESS && errno != EALREADY)
		return -1;
	// poll rather than select: a descriptor past 1,023 must not overrun an fd_set.
	struct pollfd pfd = {sock, POLLOUT, 0};
	int n;
	do {
		n = poll(&pfd, 1, poll_timeout_ms(timeout));
	} while (n < 0 && errno == EINTR);
	if (n <= 0) {
		errno = ETIMEDOUT;
		return -1;
	}
	struct sockaddr_storage peer;
	socklen_t plen = sizeof peer;
	if (getpeername(sock, reinterpret_cast<struct sockaddr *>(&peer), &plen) == 0)
		return 0;
	// Tell the caller why (refused, unreachable) rather than ENOTCONN.
	int soerr = 0;
	socklen_t elen = sizeof soerr;
	if (getsockopt(sock, SOL_SOCKET, SO_ERROR, &soerr, &elen) == 0 && soerr)
		errno = soerr;
	return -1;
}

ZELT_API void dropCaches(void)
{
	FILE *f = std::fopen("/proc/sys/vm/drop_caches", "we");
	if (!f) {
		std::perror("fopen");
		return;
	}
	if (std::fprintf(f, "1\n") < 0) {
		std::perror("fprintf");
		std::fclose(f);
		return;
	}
	if (std::fclose(f) != 0) {
		std::perror("fclose");
		return;
	}
	if (FILE *con = std::fopen("/dev/console", "we")) {
		std::fputs("drop_caches completed successfully.\n", con);
		std::fclose(con);
	}
}

ZELT_API int triggerRMpubConfig(void)
{
	std::system("routerManage_cmd -j get_config");
	return 0;
}

} // extern "C"
