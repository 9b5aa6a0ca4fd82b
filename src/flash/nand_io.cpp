/*
 * Reads, writes and erases MTD partitions one erase block at a time around bad blocks, and
 * overwrites other block devices from the start. The MTD paths get their sizes from mtd_geometry
 * and step through the partition by erase block. The flash offset and the count of bytes placed
 * advance separately: a bad block moves only the offset, so the data stays in order, and nand_read
 * finds what nand_write stored by skipping the same blocks. Each block is erased before it is
 * written, so its old content is gone even if the write then fails.
 */
#include "flash/nand_io.hpp"

#include "core/c_boundary.hpp"
#include "core/diag.hpp"
#include "core/shell_quote.hpp"
#include "flash/shell.hpp"
#include "zelt/flash.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <string>
#include <strings.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <vector>

namespace zelt::flash {

bool unlock_unsupported(int err)
{
	return err == kKernelEnotsupp || err == EOPNOTSUPP;
}

PageWriteFailure on_page_write_error(int err)
{
	return err == EIO ? PageWriteFailure::MarkBadAndMoveOn : PageWriteFailure::Abort;
}

std::optional<mtd_info_t> mtd_geometry(int fd)
{
	mtd_info_t info{};
	if (::ioctl(fd, MEMGETINFO, &info) != 0)
		return std::nullopt;
	// A geometry we cannot walk (no pages, pages larger than blocks) is
	// treated as no MTD device at all.
	if (info.erasesize == 0 || info.writesize == 0 || info.writesize > info.erasesize) {
		// The ioctl succeeded, so errno is set by hand; callers print it and would otherwise
		// report an unrelated error.
		errno = EINVAL;
		return std::nullopt;
	}
	return info;
}

bool block_is_bad(int fd, uint64_t offset)
{
	loff_t off = static_cast<loff_t>(offset);
	return ::ioctl(fd, MEMGETBADBLOCK, &off) > 0;
}

bool unlock_and_erase(int fd, uint64_t offset, uint32_t erasesize)
{
	// erase_info_t has 32-bit fields, so offset must lie below 4 GiB.
	erase_info_t range{static_cast<uint32_t>(offset), erasesize};
	// A chip without locks fails here with one of the accepted codes and goes on to the erase.
	// Other failures return at once, keeping errno for the caller's message.
	if (::ioctl(fd, MEMUNLOCK, &range) != 0 && !unlock_unsupported(errno))
		return false;
	range = {static_cast<uint32_t>(offset), erasesize};
	return ::ioctl(fd, MEMERASE, &range) == 0;
}

namespace {

void perror_errno(const char *what, int err)
{
	std::fprintf(stderr, "%s: %s (errno %d)\n", what, std::strerror(err), err);
}

// "/dev/console" lines of mtd_write, opened per message.
void console_line(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// When the console cannot be opened the message is dropped and the write carries on.
void console_line(const char *fmt, ...)
{
	FilePtr con = open_file("/dev/console", "w");
	if (!con)
		return;
	va_list ap;
	va_start(ap, fmt);
	std::vfprintf(con.get(), fmt, ap);
	va_end(ap);
}

// A short read counts as a failure, so the caller never uses a partly filled page.
bool full_pread(int fd, void *buf, size_t n, uint64_t off)
{
	return ::pread(fd, buf, n, static_cast<off_t>(off)) == static_cast<ssize_t>(n);
}

int nand_read(const char *name, unsigned char *out, size_t length)
{
	UniqueFd fd(shared_mtd_open(name, O_RDONLY));
	if (!fd) {
		std::perror(name);
		return -1;
	}
	auto info = mtd_geometry(fd.get());
	if (!info) {
		std::perror(name);
		return -1;
	}
	// Pages are read whole into this buffer; only what fits reaches the
	// caller's buffer.
	std::vector<unsigned char> page(info->writesize);
	int result = 0;
	size_t placed = 0;
	// With 131072-byte blocks, a length of 204800 and the second block bad, the first block
	// supplies 131072 bytes and the third the remaining 73728.
	for (uint64_t off = 0; placed < length && off < info->size; off += info->erasesize) {
		if (block_is_bad(fd.get(), off))
			continue;
		size_t want = std::min<size_t>(length - placed, info->erasesize);
		// want can end inside a page. With 2048-byte pages and want = 3000, two whole pages are
		// read, but only 2048 and then 952 bytes are copied.
		for (size_t p = 0; p < want; p += info->writesize) {
			if (!full_pread(fd.get(), page.data(), page.size(), off + p)) {
				std::printf("Failed to read data from %s offset 0x%08x\n", name,
					    static_cast<unsigned>(off + p));
				// Ends this block only. placed still grows by want below, so later blocks land at
				// their proper place in the buffer, while the unread part keeps its old content
				// and the call returns -1.
				result = -1;
				break;
			}
			std::memcpy(out + placed + p, page.data(), std::min<size_t>(page.size(), want - p));
		}
		placed += want;
	}
	// The partition ended before all data was read: the caller's buffer is
	// not the stored data.
	if (placed < length) {
		std::printf("Failed to read data from %s: partition ends before 0x%08zx bytes\n", name,
			    length);
		result = -1;
	}
	return result;
}

int nand_write(const char *name, const unsigned char *data, size_t length)
{
	const char *fn = "nand_mtd_write";
	UniqueFd fd(shared_mtd_open(name, O_RDWR));
	if (!fd) {
		std::perror(name);
		return -1;
	}
	auto info = mtd_geometry(fd.get());
	if (!info) {
		std::perror(name);
		return -1;
	}
	// Checked before the first erase, so an unsuitable length leaves the partition unchanged. A
	// length of 0 passes and writes nothing.
	if (length % info->writesize) {
		std::printf("We don't support partial page write!\n");
		return -1;
	}
	size_t placed = 0;
	for (uint64_t off = 0; placed < length && off < info->size; off += info->erasesize) {
		if (block_is_bad(fd.get(), off))
			continue;
		// NAND pages can be programmed only after their block has been erased, so this must come
		// before the page loop.
		if (!unlock_and_erase(fd.get(), off, info->erasesize)) {
			std::printf("Failed to erase %s, offset 0x%08x\n", name, static_cast<unsigned>(off));
			return -1;
		}
		size_t chunk = std::min<size_t>(length - placed, info->erasesize);
		bool moved_on = false;
		for (size_t p = 0; p < chunk; p += info->writesize) {
			ssize_t n = ::pwrite(fd.get(), data + placed + p, info->writesize,
					     static_cast<off_t>(off + p));
			if (n == static_cast<ssize_t>(info->writesize))
				continue;
			// A short write does not set errno. It is recorded as 0, which on_page_write_error
			// answers with Abort.
			int err = n < 0 ? errno : 0;
			std::printf("Failed to write data to %s offset 0x%08x: errno=%d, EIO=%d\n", name,
				    static_cast<unsigned>(off + p), err, EIO);
			if (on_page_write_error(err) == PageWriteFailure::Abort) {
				std::printf("%s: io error\n", fn);
				return -1;
			}
			// The mark applies to the whole erase block, hence its start offset and not that of
			// the failed page.
			loff_t bad = static_cast<loff_t>(off);
			if (::ioctl(fd.get(), MEMSETBADBLOCK, &bad) != 0) {
				std::printf("%s: Fail to mark bad block at offset 0x%08llx\n", fn,
					    static_cast<unsigned long long>(off));
				return -1;
			}
			moved_on = true;
			break;
		}
		// After a bad block placed stays where it was, so the next good block receives the same
		// chunk again from its first page, including pages the bad block had already taken.
		if (!moved_on)
			placed += chunk;
	}
	// Blocks that are or turn bad use up space, so data can fail to fit even when length is below
	// the partition size. What was written up to then stays on flash.
	if (placed < length) {
		std::printf("%s: %s has no room for 0x%08zx bytes\n", fn, name, length);
		return -1;
	}
	return 0;
}

// Unlike nand_write, this writes each block's data with a single pwrite and gives up at the first
// failure, without marking the block bad or trying the next one.
int mtd_mode_write(const char *device, const unsigned char *data, size_t length)
{
	const char *fn = "mtd_write";
	UniqueFd fd(::open(device, O_RDWR | O_CLOEXEC));
	if (!fd) {
		console_line("%s:%d\n", fn, __LINE__);
		std::perror(device);
		return -1;
	}
	auto info = mtd_geometry(fd.get());
	if (!info) {
		console_line("%s:%d\n", fn, __LINE__);
		std::perror(device);
		return -1;
	}
	if (length % info->writesize) {
		console_line("We don't support partial page write!\n");
		return -1;
	}
	size_t placed = 0;
	for (uint64_t off = 0; placed < length && off < info->size; off += info->erasesize) {
		if (block_is_bad(fd.get(), off))
			continue;
		console_line("%s:%d\n", fn, __LINE__);
		if (!unlock_and_erase(fd.get(), off, info->erasesize)) {
			console_line("%s:%d\n", fn, __LINE__);
			std::perror(device);
			return -1;
		}
		// The last chunk may be shorter than a block; the rest of that block stays erased.
		size_t chunk = std::min<size_t>(length - placed, info->erasesize);
		if (::pwrite(fd.get(), data + placed, chunk, static_cast<off_t>(off)) !=
		    static_cast<ssize_t>(chunk)) {
			console_line("%s:%d\n", fn, __LINE__);
			return -1;
		}
		placed += chunk;
	}
	if (placed < length) {
		console_line("%s:%d\n", fn, __LINE__);
		return -1;
	}
	return 0;
}

// Size of a block device or plain file, 0 when unknown.
uint64_t device_size(int fd)
{
	struct stat st {};
	if (::fstat(fd, &st) != 0)
		return 0;
	// st_size is 0 for a block device, so its size has to be asked from the driver.
	if (S_ISBLK(st.st_mode)) {
		uint64_t bytes = 0;
		return ::ioctl(fd, BLKGETSIZE64, &bytes) == 0 ? bytes : 0;
	}
	return static_cast<uint64_t>(st.st_size);
}

// Zeroes the whole target before writing, so everything past length reads as zero afterwards. A
// length of 0 therefore still clears the device.
int block_mode_write(const char *device, const unsigned char *data, size_t length)
{
	const char *fn = "mtd_write";
	UniqueFd fd(::open(device, O_RDWR | O_CLOEXEC));
	if (!fd) {
		console_line("%s:%d\n", fn, __LINE__);
		std::perror(device);
		return -1;
	}
	console_line("%s:%d Writing block 0x%x, count=0x%x\n", fn, __LINE__, 0u,
		     static_cast<unsigned>(length));
	// dd stops at the end of a block device by itself; the count keeps a
	// device path that is a plain file from growing without end.
	uint64_t blocks = (device_size(fd.get()) + 511) / 512;
	// The count is rounded up to whole 512-byte units: a 1000-byte file gives (1000 + 511) / 512 =
	// 2. The path is quoted because a shell runs the command.
	std::string cmd = "dd if=/dev/zero of=" + shell_quote(device) + " bs=512 count=" +
			  std::to_string(blocks) + " 2> /dev/null";
	run_shell(cmd);
	// Must follow the dd run, which would otherwise wipe the new data.
	if (::pwrite(fd.get(), data, length, 0) != static_cast<ssize_t>(length)) {
		console_line("%s:%d\n", fn, __LINE__);
		return -1;
	}
	::fsync(fd.get());
	return 0;
}

int erase_partition(const char *name)
{
	// mtd_open accepts part of a partition name or a device path, whereas nand_read and nand_write
	// go through shared_mtd_open and need the exact name.
	UniqueFd fd(mtd_open(name, O_RDWR));
	if (!fd) {
		perror_errno(name, errno);
		return -1;
	}
	auto info = mtd_geometry(fd.get());
	if (!info) {
		perror_errno(name, errno);
		return -1;
	}
	// Factory-bad blocks cannot be erased and hold nothing: skip them
	// rather than leave the rest of the partition unerased.
	for (uint64_t off = 0; off < info->size; off += info->erasesize) {
		if (block_is_bad(fd.get(), off))
			continue;
		// Stops at the first block that fails; the good blocks before it are already erased.
		if (!unlock_and_erase(fd.get(), off, info->erasesize)) {
			perror_errno(name, errno);
			return -1;
		}
	}
	return 0;
}

} // namespace
} // namespace zelt::flash

using namespace zelt;
using namespace zelt::flash;

extern "C" {

ZELT_API int nand_mtd_read(const char *name, void *buffer, int length)
{
	// A negative length has to be refused before the cast to size_t, which would turn it into a
	// huge count.
	if (!name || !buffer || length < 0)
		return -1;
	return c_boundary(-1, [&] {
		return nand_read(name, static_cast<unsigned char *>(buffer), static_cast<size_t>(length));
	});
}

ZELT_API int nand_mtd_write(const char *name, const void *buffer, int length)
{
	if (!name || !buffer || length < 0)
		return -1;
	return c_boundary(-1, [&] {
		return nand_write(name, static_cast<const unsigned char *>(buffer),
				  static_cast<size_t>(length));
	});
}

ZELT_API int mtd_write(const char *device, const void *buffer, int length)
{
	if (!device || !buffer || length < 0)
		return -1;
	return c_boundary(-1, [&] {
		auto data = static_cast<const unsigned char *>(buffer);
		// The path text alone picks the method, ignoring case: /dev/mtd5 is erased and written by
		// block, /dev/mmcblk0p3 is zeroed and overwritten.
		if (strcasestr(device, "mtd"))
			return mtd_mode_write(device, data, static_cast<size_t>(length));
		return block_mode_write(device, data, static_cast<size_t>(length));
	});
}

ZELT_API int mtd_erase(const char *name)
{
	if (!name)
		return -1;
	return c_boundary(-1, [&] { return erase_partition(name); });
}

} // extern "C"
