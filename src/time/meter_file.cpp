// The traffic meter's storage file: a fixed-size image that reads 0xFF where
// nothing was written, as the erased flash sector it replaces did.
#include "time/meter.hpp"

#include "core/fd.hpp"
#include "zelt/meter.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zelt::meter {

namespace {

constexpr size_t kFillChunk = 64 * 1024;

int say(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
int say(const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	int n = std::vprintf(fmt, ap);
	va_end(ap);
	std::fflush(stdout);
	return n;
}

bool pwrite_all(int fd, const unsigned char *data, size_t len, off_t offset)
{
	while (len > 0) {
		ssize_t n = ::pwrite(fd, data, len, offset);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			return false;
		data += n;
		len -= static_cast<size_t>(n);
		offset += n;
	}
	return true;
}

// 0xFF from offset from to the end of the image.
bool fill_erased(int fd, off_t from)
{
	static const std::vector<unsigned char> ff(kFillChunk, 0xFF);
	for (off_t at = from; at < TM_FILE_SIZE;) {
		size_t n = static_cast<size_t>(TM_FILE_SIZE - at);
		if (n > kFillChunk)
			n = kFillChunk;
		if (!pwrite_all(fd, ff.data(), n, at))
			return false;
		at += static_cast<off_t>(n);
	}
	return true;
}

// Opens the image for update, creating a missing one. Only a file that does
// not exist is created, and never over an existing one (O_EXCL), so a failed
// open cannot cost the counters already stored.
UniqueFd open_image(const char *path)
{
	constexpr int kFlags = O_RDWR | O_NOCTTY | O_CLOEXEC;
	UniqueFd fd(::open(path, kFlags));
	if (fd)
		return fd;
	int err = errno;
	say("can't open tf_meter file %s\n", path);
	if (err != ENOENT)
		return UniqueFd();
	fd.reset(::open(path, kFlags | O_CREAT | O_EXCL, 0644));
	if (!fd && errno == EEXIST) // created meanwhile by another writer
		fd.reset(::open(path, kFlags));
	if (!fd) {
		say("can't create tf_meter file %s\n", path);
		return UniqueFd();
	}
	return fd;
}

} // namespace

int write_meter_file(const char *path, int offset, const void *data, int len)
{
	if (!path || (!data && len > 0))
		return -1;
	if (offset < 0 || len < 0 || static_cast<int64_t>(offset) + len > TM_FILE_SIZE) {
		errno = offset < 0 || len < 0 ? EINVAL : EFBIG;
		std::perror("exceed tf_meter max size!\n");
		return -1;
	}
	UniqueFd fd = open_image(path);
	if (!fd)
		return -1;
	// A new file, or one left short by an earlier failure, is filled up
	// with 0xFF, so no part of the image reads as zeros.
	struct stat st;
	if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size < TM_FILE_SIZE &&
	    !fill_erased(fd.get(), st.st_size)) {
		say("can't write tf_meter file %s\n", path);
		return -1;
	}
	if (!pwrite_all(fd.get(), static_cast<const unsigned char *>(data), static_cast<size_t>(len),
			offset)) {
		say("can't write data to file %s\n", path);
		return -1;
	}
	// Data that never reached storage is a failure; a file that cannot be
	// synchronised at all (EINVAL, EROFS: no such notion for it) is not.
	if (::fsync(fd.get()) != 0 && errno != EINVAL && errno != EROFS) {
		say("can't write data to file %s\n", path);
		return -1;
	}
	return 0;
}

int erase_meter_file(const char *path)
{
	std::vector<unsigned char> ff(TM_FILE_SIZE, 0xFF);
	if (write_meter_file(path, 0, ff.data(), TM_FILE_SIZE) == 0)
		return 0;
	int n = say("TM: erase tm %s sector failed.\n", path ? path : "(null)");
	return n != 0 ? n : -1;
}

} // namespace zelt::meter
