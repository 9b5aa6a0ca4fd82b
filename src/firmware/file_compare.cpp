// Byte-by-byte comparison of two files (the bcmp tool), reported on the
// console and in the debug log.
#include "core/c_boundary.hpp"
#include "core/diag.hpp"
#include "core/fd.hpp"
#include "zelt/firmware.h"

#include <cstdarg>
#include <cstdio>
#include <sys/stat.h>

namespace {

constexpr const char *kDbgLog = "/tmp/dbg_log";

// One message to the console and the debug log.
void report(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void report(const char *fmt, ...)
{
	char msg[1024];
	va_list ap;
	va_start(ap, fmt);
	std::vsnprintf(msg, sizeof msg, fmt, ap);
	va_end(ap);
	zelt::console_printf("%s", msg);
	if (zelt::FilePtr log = zelt::open_file(kDbgLog, "a"))
		std::fputs(msg, log.get());
}

int compare(const char *a, const char *b)
{
	report("\n%s: %s vs %s\r\n", "compare_two_binary_files", a, b);
	struct stat sa, sb;
	if (::stat(a, &sa) != 0 || ::stat(b, &sb) != 0) {
		report("Stat file error in file %s, %s\r\n", a, b);
		return 1;
	}
	if (sa.st_size != sb.st_size) {
		report("\nFile Compare Result: file size different %d/%d\n\n", static_cast<int>(sa.st_size),
		       static_cast<int>(sb.st_size));
		return 1;
	}
	zelt::FilePtr fa = zelt::open_file(a, "rb");
	if (!fa) {
		report("\nError in opening file %s\r\n", a);
		return 1;
	}
	zelt::FilePtr fb = zelt::open_file(b, "rb");
	if (!fb) {
		report("\nError in opening file %s\r\n", b);
		return 1;
	}
	report("File size = %d\n", static_cast<int>(sa.st_size));
	zelt::FilePtr log = zelt::open_file(kDbgLog, "a");
	int diffs = 0;
	long offset = 0;
	for (;; offset++) {
		int ca = std::getc(fa.get()), cb = std::getc(fb.get());
		if (ca == EOF || cb == EOF)
			break;
		if (ca == cb)
			continue;
		diffs++;
		if (log) {
			std::fprintf(log.get(), "Difference at 0x%04lX.\n", offset);
			std::fprintf(log.get(), "\t%s:\t0x%02X\t%c\n", a, ca, ca);
			std::fprintf(log.get(), "\t%s:\t0x%02X\t%c\n", b, cb, cb);
		}
	}
	log.reset();
	report("\nCount of diff= %d\n\n", diffs);
	return diffs;
}

} // namespace

extern "C" {

ZELT_API int compare_two_binary_files(const char *a, const char *b)
{
	if (!a || !b)
		return 1;
	return c_boundary(1, [&] { return compare(a, b); });
}

ZELT_API void usage(void)
{
	zelt::console_printf("(%d)Usage: bcmp file1 file2\n", __LINE__);
}

} // extern "C"
