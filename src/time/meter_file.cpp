// The traffic meter's storage file: 0x30000 bytes, 0xFF when new.
#include "core/c_boundary.hpp"
#include "core/fd.hpp"
#include "zelt/meter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace zelt::time {
namespace {

constexpr long kMeterFileSize = 0x30000;

int write_meter(const char *path, long offset, const void *data, long length)
{
	if (offset < 0 || length < 0 || offset + length > kMeterFileSize) {
		std::fprintf(stderr, "exceed tf_meter max size!\n: %s\n", std::strerror(EINVAL));
		return -1;
	}
	FilePtr f = open_file(path, "r+");
	if (!f) {
		std::printf("can't open tf_meter file %s\n", path);
		// Only a missing file is made anew: "w+" would empty one that
		// exists but could not be opened for update.
		if (errno != ENOENT)
			return -1;
		f = open_file(path, "w+");
		if (!f) {
			std::printf("can't create tf_meter file %s\n", path);
			return -1;
		}
		std::string blank(kMeterFileSize, '\xff');
		if (std::fwrite(blank.data(), 1, blank.size(), f.get()) != blank.size()) {
			std::printf("can't write tf_meter file %s\n", path);
			return -1;
		}
	}
	if (std::fseek(f.get(), offset, SEEK_SET) != 0 ||
	    std::fwrite(data, 1, static_cast<size_t>(length), f.get()) != static_cast<size_t>(length) ||
	    std::fflush(f.get()) != 0) {
		std::printf("can't write data to file %s\n", path);
		return -1;
	}
	::fsync(fileno(f.get()));
	if (std::fclose(f.release()) != 0) {
		std::printf("can't write data to file %s\n", path);
		return -1;
	}
	return 0;
}

} // namespace
} // namespace zelt::time

extern "C" {

ZELT_API int tm_write(const char *path, int offset, const void *data, int length)
{
	if (!path || (!data && length != 0))
		return -1;
	return c_boundary(-1, [&] { return zelt::time::write_meter(path, offset, data, length); });
}

ZELT_API int sysFlashSectorErase(const char *path)
{
	return c_boundary(-1, [&] {
		std::string blank(0x30000, '\xff');
		int rc = tm_write(path, 0, blank.data(), static_cast<int>(blank.size()));
		if (rc < 0)
			return std::printf("TM: erase tm %s sector failed.\n", path ? path : "(null)");
		return rc;
	});
}

} // extern "C"
