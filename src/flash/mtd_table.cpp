/*
 * Turns partition names into MTD numbers or eMMC slots and opens or names the matching device. The
 * exported functions load /proc/mtd or /tmp/mmc_parts and pass the text to matchers that touch no
 * files and return nullopt when nothing fits. MTD lookups stop at the first match, by substring or
 * by exact quoted name, while the eMMC lookup keeps the last. The eMMC list has to exist before it
 * can be searched, so shared_get_mmc_index generates it when reading fails.
 */
#include "flash/mtd_table.hpp"

#include "core/bounded_copy.hpp"
#include "core/c_boundary.hpp"
#include "core/diag.hpp"
#include "core/read_file.hpp"
#include "flash/shell.hpp"
#include "zelt/flash.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <vector>

namespace zelt::flash {
namespace {

// "mtdN:" at the start of a line: N, else nullopt.
std::optional<int> leading_mtd_number(std::string_view line)
{
	if (line.substr(0, 3) != "mtd")
		return std::nullopt;
	size_t i = 3;
	long n = 0;
	// Stopping at index 12 allows nine digits at most, so n cannot overflow even a 32-bit long. A
	// tenth digit then stands where the colon is required, and the line is refused.
	while (i < line.size() && i < 12 && line[i] >= '0' && line[i] <= '9')
		n = n * 10 + (line[i++] - '0');
	if (i == 3 || i >= line.size() || line[i] != ':' || n > 1 << 20)
		return std::nullopt;
	return static_cast<int>(n);
}

// fn returns false to stop the walk. Text beyond max_line is dropped; the next call starts after
// the newline, not at the cut.
template <typename F>
void for_each_line(std::string_view text, size_t max_line, F &&fn)
{
	while (!text.empty()) {
		size_t end = text.find('\n');
		std::string_view line = text.substr(0, end);
		if (!fn(line.substr(0, max_line)))
			return;
		// Needed for a last line without a newline: npos + 1 wraps to 0, so remove_prefix would
		// remove nothing and the loop would never end.
		if (end == std::string_view::npos)
			return;
		text.remove_prefix(end + 1);
	}
}

} // namespace

std::optional<int> mtd_index_containing(std::string_view table, std::string_view name, size_t max_line)
{
	std::optional<int> found;
	// find matches an empty name in every line, which would return the first partition in the
	// table.
	if (name.empty())
		return found;
	for_each_line(table, max_line, [&](std::string_view line) {
		auto n = leading_mtd_number(line);
		if (n && line.find(name) != std::string_view::npos) {
			found = n;
			return false;
		}
		return true;
	});
	return found;
}

std::optional<int> mtd_index_named(std::string_view table, std::string_view name)
{
	std::optional<int> found;
	for_each_line(table, 4095, [&](std::string_view line) {
		auto n = leading_mtd_number(line);
		size_t q1 = line.find('"');
		if (!n || q1 == std::string_view::npos)
			return true;
		size_t q2 = line.find('"', q1 + 1);
		// Without a closing quote the piece runs to the end of the line. As the whole piece is
		// compared, a line holding "rootfs_data" does not answer to rootfs.
		std::string_view piece = line.substr(q1 + 1, q2 == std::string_view::npos ? q2 : q2 - q1 - 1);
		if (piece == name) {
			found = n;
			return false;
		}
		return true;
	});
	return found;
}

std::optional<int> mmc_index_containing(std::string_view parts, std::string_view name)
{
	std::optional<int> found;
	if (name.empty())
		return found;
	for_each_line(parts, 4095, [&](std::string_view line) {
		if (line.find(name) == std::string_view::npos)
			return true;
		size_t p = line.find("mmcblk0p");
		if (p == std::string_view::npos)
			return true;
		// The prefix is 8 characters long. "mmcblk0p7:" yields the two characters "7:", and the
		// loop below stops at the colon with n = 7.
		std::string_view digits = line.substr(p + 8, 2);
		int n = 0, count = 0;
		for (char c : digits) {
			if (c < '0' || c > '9')
				break;
			n = n * 10 + (c - '0');
			count++;
		}
		if (count > 0)
			found = n;
		return true;
	});
	return found;
}

std::string mmc_index_command()
{
	// printf, not echo -n: each slot gets its own line even when it has no
	// partition, and a name is never read as escapes.
	return "for NUM in $(seq 1 1 31); do printf 'mmcblk0p%s:%s\\n' \"$NUM\" "
	       "\"$(grep -m 1 PARTNAME /sys/class/block/mmcblk0p$NUM/uevent 2>/dev/null)\"; "
	       "done > /tmp/mmc_parts";
}

std::string mtd_device(int index)
{
	return "/dev/mtd" + std::to_string(index);
}

} // namespace zelt::flash

using namespace zelt;
using namespace zelt::flash;

extern "C" {

// name may be a partition name or a path: when no table line contains it, or the table cannot be
// read, it is opened as it stands.
ZELT_API int mtd_open(const char *name, int flags)
{
	if (!name)
		return -1;
	return c_boundary(-1, [&] {
		auto table = read_file(kProcMtd);
		auto n = table ? mtd_index_containing(*table, name) : std::nullopt;
		if (n)
			return ::open(mtd_device(*n).c_str(), flags | O_CLOEXEC);
		return ::open(name, flags | O_CLOEXEC);
	});
}

// Null, an unreadable table and an unknown name all give -1, which shared_mtd_open relies on.
ZELT_API int shared_get_mtd_index(const char *name)
{
	if (!name)
		return -1;
	return c_boundary(-1, [&] {
		auto table = read_file(kProcMtd);
		auto n = table ? mtd_index_named(*table, name) : std::nullopt;
		return n ? *n : -1;
	});
}

ZELT_API int shared_mtd_open(const char *name, int flags)
{
	// A missing partition opens "/dev/mtd-1", which fails with ENOENT.
	int n = shared_get_mtd_index(name);
	return c_boundary(-1, [&] { return ::open(mtd_device(n).c_str(), flags | O_CLOEXEC); });
}

ZELT_API int GetBrcmnamdFsPath(char *buffer, int length)
{
	const char *fn = __func__;
	return c_boundary(-1, [&] {
		auto table = read_file(kProcMtd);
		if (!table) {
			diag(stdout, fn, __LINE__, "cannot open %s: %s\n", kProcMtd, std::strerror(errno));
			return -1;
		}
		// The limit of 63 means the name counts only if it lies wholly within the first 63
		// characters of a line.
		auto n = mtd_index_containing(*table, "brcmnand", 63);
		if (!n) {
			diag(stdout, fn, __LINE__, "cannot find any mtd named %s\n", "brcmnand");
			return -1;
		}
		std::string path = "/dev/mtdblock" + std::to_string(*n);
		// A path that does not fit is refused rather than cut, because a cut path can name another
		// device: /dev/mtdblock12 less one character is /dev/mtdblock1.
		if (!buffer || length <= 0 || !fits(static_cast<size_t>(length), path)) {
			diag(stdout, fn, __LINE__, "path string length too long: %s\n", path.c_str());
			return -1;
		}
		bounded_copy(buffer, static_cast<size_t>(length), path);
		return 0;
	});
}

ZELT_API int shared_gen_mmc_index(void)
{
	// The result of the shell loop is not passed on, so callers learn whether the list was made by
	// reading it.
	return c_boundary(0, [&] {
		run_shell(mmc_index_command());
		return 0;
	});
}

ZELT_API int shared_get_mmc_index(const char *name)
{
	if (!name || !*name)
		return -1;
	return c_boundary(-1, [&] {
		std::optional<std::string> parts;
		// Up to four reads with a generation after each of the first three failures; one after the
		// last would have no reader. A list that already exists is used as it is, not rebuilt.
		for (int attempt = 0; attempt < 4; attempt++) {
			parts = read_file(kMmcParts);
			if (parts)
				break;
			if (attempt < 3)
				shared_gen_mmc_index();
		}
		if (!parts)
			return -1;
		auto n = mmc_index_containing(*parts, name);
		return n ? *n : -1;
	});
}

} // extern "C"
