/*
 * Moves the whole image between memory and the flash, through a file on eMMC or through the NAND
 * calls, as partition() finds on each access. Readers use with_image and take no lock. Field
 * writers use update_image, which holds the lock from the read to the write so that two writers
 * cannot undo each other's change. write_image takes no lock itself, so its callers create the
 * BoardLock first.
 */
#include "flash/boarddata_io.hpp"

#include "core/bounded_copy.hpp"
#include "core/c_boundary.hpp"
#include "core/fd.hpp"
#include "zelt/boarddata.h"
#include "zelt/flash.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace zelt::flash {
namespace {

constexpr const char *kPartition = "board_data";
// Writers of all processes take turns here; /tmp exists on every unit.
constexpr const char *kLockFile = "/tmp/.board_data.lock";

// Each object opens the file anew, and flock treats separate opens as rivals even within one
// process. A change() that calls update_image or write_board_data would therefore wait for itself.
class BoardLock {
public:
	BoardLock()
	{
		fd_.reset(::open(kLockFile, O_RDWR | O_CREAT | O_CLOEXEC, 0600));
		// A signal can interrupt the wait, so EINTR tries again.
		if (fd_)
			while (::flock(fd_.get(), LOCK_EX) != 0 && errno == EINTR) {
			}
	}

private:
	UniqueFd fd_;
};

struct Where {
	bool emmc;
	std::string path;
};

Where partition()
{
	char path[128] = "";
	bool emmc = get_boarddata_partition(path, sizeof path) == 1;
	return {emmc, path};
}

} // namespace

bool read_image(Image &img, bool *complete)
{
	Where w = partition();
	if (w.emmc) {
		if (read_mtd(img.data(), w.path.c_str(), static_cast<int>(kImageSize)) != 0)
			return false;
		if (complete)
			*complete = true;
		return true;
	}
	img.fill(0xFF);
	// A failed NAND read still returns true with what was read; only complete tells the
	// difference, and update_image depends on it.
	int rc = nand_mtd_read(kPartition, img.data(), static_cast<int>(kImageSize));
	if (complete)
		*complete = rc == 0;
	return true;
}

int write_image(const Image &img)
{
	Where w = partition();
	if (!w.emmc)
		return nand_mtd_write(kPartition, img.data(), static_cast<int>(kImageSize));
	FilePtr f = open_file(w.path.c_str(), "wb");
	if (!f) {
		std::printf("\n %s():can't open file %s\n", "write_board_data", w.path.c_str());
		return -1;
	}
	size_t n = std::fwrite(img.data(), 1, img.size(), f.get());
	// The order matters: fflush hands the stdio buffer to the kernel, and only then can fsync
	// bring it to the device.
	std::fflush(f.get());
	::fsync(fileno(f.get()));
	// On eMMC success is the byte count, 65536, and not 0.
	return static_cast<int>(n);
}

int update_image(const std::function<bool(Image &)> &change)
{
	BoardLock lock;
	// Kept on the heap, as 64 KiB may be too much for a small thread stack.
	auto img = std::make_unique<Image>();
	bool complete = false;
	// A partial read would put 0xFF over the pages that could not be read.
	if (!read_image(*img, &complete) || !complete)
		return -1;
	if (!change(*img))
		return -1;
	return write_image(*img);
}

int with_image(const std::function<int(const Image &)> &use)
{
	auto img = std::make_unique<Image>();
	if (!read_image(*img))
		return -1;
	return use(*img);
}

} // namespace zelt::flash

using namespace zelt;
using namespace zelt::flash;

extern "C" {

ZELT_API int get_boarddata_partition(char *out, int length)
{
	return c_boundary(0, [&] {
		char path[128] = "";
		int emmc = get_specified_partition(path, sizeof path, kPartition) == 1;
		// out receives the device path on eMMC and the partition name otherwise. A null out is
		// allowed when only the result is wanted.
		if (out && length > 0)
			bounded_copy(out, static_cast<size_t>(length), emmc ? path : kPartition);
		return emmc ? 1 : 0;
	});
}

ZELT_API int read_board_data(void *image)
{
	if (!image)
		return -1;
	return c_boundary(-1, [&] {
		auto img = std::make_unique<Image>();
		if (!read_image(*img))
			return -1;
		// The caller's buffer is touched only after a successful read.
		std::memcpy(image, img->data(), kImageSize);
		return 0;
	});
}

ZELT_API int write_board_data(const void *image)
{
	if (!image)
		return -1;
	return c_boundary(-1, [&] {
		auto img = std::make_unique<Image>();
		std::memcpy(img->data(), image, kImageSize);
		BoardLock lock;
		return write_image(*img);
	});
}

} // extern "C"
