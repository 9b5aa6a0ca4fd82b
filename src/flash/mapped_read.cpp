// Reads of a whole flash area through a read-only mapping.
#include "core/c_boundary.hpp"
#include "core/fd.hpp"
#include "zelt/flash.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>

namespace zelt::flash {
namespace {

constexpr size_t kMtdDataSize = 128 * 1024;

// True when the file or block device holds fewer than length bytes (block
// devices report 0 in st_size); a character device's size only mmap knows.
bool shorter_than(int fd, size_t length)
{
	struct stat st {};
	if (::fstat(fd, &st) != 0)
		return true;
	if (S_ISREG(st.st_mode))
		return static_cast<uint64_t>(st.st_size) < length;
	if (S_ISBLK(st.st_mode)) {
		uint64_t bytes = 0;
		return ::ioctl(fd, BLKGETSIZE64, &bytes) != 0 || bytes < length;
	}
	return false;
}

int mapped_read(void *buffer, const char *path, size_t length)
{
	UniqueFd fd(::open(path, O_RDONLY | O_CLOEXEC));
	if (!fd) {
		std::perror("open");
		return -1;
	}
	if (length == 0)
		return 0;
	// Touching a mapping past the end of the file raises SIGBUS: refuse a
	// source shorter than the read instead.
	if (shorter_than(fd.get(), length)) {
		std::fprintf(stderr, "%s: shorter than %zu bytes\n", path, length);
		return -1;
	}
	void *map = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd.get(), 0);
	if (map == MAP_FAILED) {
		std::perror("mmap");
		return -1;
	}
	std::memcpy(buffer, map, length);
	::munmap(map, length);
	return 0;
}

} // namespace
} // namespace zelt::flash

using namespace zelt::flash;

extern "C" {

ZELT_API int read_mtd_data(void *buffer, const char *path)
{
	if (!buffer || !path)
		return -1;
	return c_boundary(-1, [&] { return mapped_read(buffer, path, kMtdDataSize); });
}

ZELT_API int read_mtd(void *buffer, const char *path, int length)
{
	if (!buffer || !path || length < 0)
		return -1;
	return c_boundary(-1, [&] { return mapped_read(buffer, path, static_cast<size_t>(length)); });
}

} // extern "C"
