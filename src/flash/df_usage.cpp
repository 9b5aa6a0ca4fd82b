// Flash usage figures from df's 1K-block columns.
#include "core/c_boundary.hpp"
#include "core/diag.hpp"
#include "core/fd.hpp"
#include "core/shell_quote.hpp"
#include "flash/shell.hpp"
#include "zelt/flash.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace zelt::flash {
namespace {

// Both figures stay in df's own units; no conversion to bytes takes place.
struct DfFigures {
	float total;
	float available;
};

// Runs df for target into file, reads its second line, removes the file.
std::optional<DfFigures> df_figures(const char *fn, const std::string &target, const char *file)
{
	// The target is quoted because it passes through a shell. The file name is not, so callers
	// must pass a plain path, as the literals below are.
	run_shell("df " + shell_quote(target) + " > " + file);
	FilePtr f = open_file(file, "r");
	if (!f) {
		diag(stdout, fn, __LINE__, "cannot open %s: %s\n", file, std::strerror(errno));
		return std::nullopt;
	}
	char line[512] = "";
	// The first fgets takes the heading and the second overwrites it with the figures, so output
	// of a single line leaves have false.
	bool have = std::fgets(line, sizeof line, f.get()) && std::fgets(line, sizeof line, f.get());
	f.reset();
	// Removing the file before its content is judged means none of the returns below leaves it
	// behind.
	run_shell(std::string("rm ") + file);
	if (!have)
		return std::nullopt;
	if (std::strstr(line, "can't find mount point")) {
		diag(stdout, fn, __LINE__, "cannot find %s in df\n", target.c_str());
		return std::nullopt;
	}
	char fs[32], blocks[32], used[32], avail[32], pct[32], mnt[32];
	// 31 characters plus the terminator fill each array. A row with fewer than six fields is
	// refused, so a later column is never taken for an earlier one.
	if (std::sscanf(line, "%31s %31s %31s %31s %31s %31s", fs, blocks, used, avail, pct, mnt) != 6)
		return std::nullopt;
	// A row "/dev/x 1000 400 600 40% /mnt" gives total 1000 and available 600.
	return DfFigures{static_cast<float>(std::atof(blocks)), static_cast<float>(std::atof(avail))};
}

} // namespace
} // namespace zelt::flash

using namespace zelt;
using namespace zelt::flash;

extern "C" {

// 0 stands for a full file system as well as for a failed lookup.
ZELT_API float GetBrcmnandAvaliableMemorySize(void)
{
	const char *fn = __func__;
	return c_boundary(0.0f, [&] {
		char dev[128];
		if (GetBrcmnamdFsPath(dev, sizeof dev) != 0)
			return 0.0f;
		auto fig = df_figures(fn, dev, "/tmp/df_brcmnand_file");
		return fig ? fig->available : 0.0f;
	});
}

ZELT_API float GetNandFlashSize(void)
{
	const char *fn = __func__;
	return c_boundary(0.0f, [&] {
		auto fig = df_figures(fn, "/dev", "/tmp/df_devfs_file");
		return fig ? fig->total : 0.0f;
	});
}

// out must have room for two floats, the total and then the available figure. On failure neither
// is written.
ZELT_API int GetNandFlashSize2(float *out)
{
	if (!out)
		return -1;
	const char *fn = __func__;
	return c_boundary(-1, [&] {
		auto fig = df_figures(fn, "/overlay", "/tmp/df_overlay_file");
		if (!fig)
			return -1;
		out[0] = fig->total;
		out[1] = fig->available;
		return 0;
	});
}

} // extern "C"
