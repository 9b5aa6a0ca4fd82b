// The unit's region: the region table of the board data's region code, the
// boot-loader environment's region, the region predicates, and the check of
// stored blocks.
#include "flash/boarddata_io.hpp"

#include "core/bounded_copy.hpp"
#include "core/c_boundary.hpp"
#include "core/command.hpp"
#include "core/run.hpp"
#include "zelt/boarddata.h"
#include "zelt/checksum.h"
#include "zelt/exec.h"
#include "zelt/flash.h"
#include "zelt_nvram.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace zelt::flash {
namespace {

// Only code is ever compared; the other fields are strings so that bd_read_sku_info can copy them
// out unchanged, gmt and wireless_region included.
struct RegionRow {
	uint16_t code;
	const char *sku;
	const char *language;
	const char *wireless_region;
	const char *gmt;
};

// Row 0 doubles as the default: bd_read_sku_info copies it first and then searches rows 1 to 15,
// so a stored code of 99 leaves an empty sku, English, wireless region 5 and gmt 0. The sku is not
// a key, since codes 1 and 12 both give NA.
const RegionRow kRegions[16] = {
	{0, "", "English", "5", "0"},        {1, "NA", "English", "11", "-8"},
	{2, "WW", "English", "5", "0"},      {3, "GR", "German", "5", "1"},
	{4, "PR", "Chinese", "16", "8"},     {5, "RU", "Russian", "14", "3"},
	{6, "BZ", "Portuguese", "10", "-3"}, {7, "IN", "Indic", "17", "55"},
	{8, "KO", "Korean", "8", "9"},       {9, "JP", "Japanese", "7", "9"},
	{10, "AU", "English", "3", "10"},    {11, "CA", "English", "4", "-5"},
	{12, "NA", "English", "11", "-8"},   {13, "MX", "English", "5", "-5"},
	{14, "AP", "English", "27", "8"},    {15, "PA", "English", "28", "-8"},
};

void sku_fail(const char *op, int code)
{
	std::printf("sku_info %s fail, err_code %d\n", op, code);
}

// The sku decides alone unless it is WW, where the language chosen in gui_region decides instead.
// With sku WW and gui_region Russian, is_ru_region gives 1; with sku GR and the same gui_region it
// gives 0.
bool region_is(const char *sku, const char *language)
{
	const char *s = zeltNvramConfig_get("sku_name");
	const char *g = zeltNvramConfig_get("gui_region");
	// An unset value counts as empty, because strcmp must not be given a null pointer.
	s = s ? s : "";
	g = g ? g : "";
	return std::strcmp(s, sku) == 0 || (std::strcmp(s, "WW") == 0 && std::strcmp(g, language) == 0);
}

// The environment's "region=XXXX" line: four hex digits and the line end.
int region_from_env(const std::string &text)
{
	for (auto line : fgets_lines(text, 256)) {
		// 12 is 7 for "region=", 4 for the digits and 1 for the newline. "region=0005" with its
		// newline passes, while "region=5" is skipped, and so is a last line without a newline.
		if (line.substr(0, 7) != "region=" || line.size() != 12 || line.back() != '\n')
			continue;
		std::string hex(line.substr(7, 4));
		// The first line of the right shape ends the search. strtoul stops at the first character
		// that is not a hex digit, so "000C" gives 12 and "zzzz" gives 0, the same answer as
		// having no region line.
		return static_cast<int>(std::strtoul(hex.c_str(), nullptr, 16) & 0xFFFF);
	}
	return 0;
}

std::string env_region_command()
{
	// 1 means eMMC. Both other answers, 0 and the failure value -1, fall through to the /proc/mtd
	// lookup at the end.
	if (get_partition_type() == 1) {
		// The index is checked first because get_specified_partition formats whatever index it
		// gets: a missing name would turn into /dev/mmcblk0p-1.
		if (shared_get_mmc_index("0:APPSBLENV") < 0)
			return Command("cat /dev/").quoted("mmcblk0p17").text(" | grep region").str();
		char path[128] = "";
		get_specified_partition(path, sizeof path, "0:APPSBLENV");
		return Command("cat ").quoted(path).text(" | grep region").str();
	}
	// awk keeps what stands before the first colon, so a table line starting "mtd9:" makes the
	// shell read /dev/mtd9.
	return "cat /dev/$(cat /proc/mtd | grep APPSBLENV |awk -F':' '{print $1}') | grep region";
}

// Must not be smaller than the 128 * 1024 bytes that read_mtd_data copies on each call, since it
// is given no buffer size.
constexpr size_t kStoredBlock = 131072;

} // namespace
} // namespace zelt::flash

using namespace zelt;
using namespace zelt::flash;

extern "C" {

const char ml_mtd_rd_mapping[13][256] = {
	"/dev/mtdblock23", "/dev/mtdblock23", "/dev/mtdblock23", "/dev/mtdblock23",
	"/dev/mtdblock23", "/dev/mtdblock23", "/dev/mtdblock23",
};

ZELT_API int bd_read_sku_info(uint16_t *code, char *sku, int sku_size, char *language,
			      int language_size, char *wireless_region, int region_size, char *gmt,
			      int gmt_size)
{
	// The minimum sizes leave room for the longest table strings with their terminator, such as
	// the 11 bytes of "Portuguese". A refused call writes to none of the buffers.
	if (!code || !sku || !language || !wireless_region || !gmt || sku_size < 8 ||
	    language_size < 32 || region_size < 4 || gmt_size < 8) {
		sku_fail("read", 1);
		return -1;
	}
	auto fill = [&](const RegionRow &r) {
		bounded_copy(sku, static_cast<size_t>(sku_size), r.sku);
		bounded_copy(language, static_cast<size_t>(language_size), r.language);
		bounded_copy(wireless_region, static_cast<size_t>(region_size), r.wireless_region);
		bounded_copy(gmt, static_cast<size_t>(gmt_size), r.gmt);
	};
	return c_boundary(-1, [&] {
		// Filling in row 0 before the read gives the caller valid strings even when the image
		// cannot be read or its code matches no row.
		fill(kRegions[0]);
		int rc = with_image([&](const Image &img) {
			*code = get_u16(img, kRegionOff);
			for (int i = 1; i < 16; i++)
				if (kRegions[i].code == *code)
					fill(kRegions[i]);
			return 0;
		});
		if (rc != 0)
			sku_fail("read", 2);
		return rc;
	});
}

ZELT_API int bd_write_sku_info(uint16_t code)
{
	return c_boundary(-1, [&] {
		// Tells whether update_image got as far as the callback. The message is printed only when
		// it did not; a later failure shows in rc alone.
		bool read = false;
		int rc = update_image([&](Image &img) {
			read = true;
			put_u16(img, kRegionOff, code);
			// %04X yields the four digits region_from_env insists on: code 10 is stored as 000A.
			SYSTEM("fw_setenv region %04X", static_cast<unsigned>(code));
			return true;
		});
		if (!read)
			sku_fail("write", 2);
		return rc;
	});
}

ZELT_API int get_env_region(void)
{
	return c_boundary(0, [&] {
		auto out = run_capture(env_region_command(), 64 * 1024);
		// A command that could not be run gives 0 as well, so callers cannot tell it from an
		// environment without a region.
		return out ? region_from_env(out->text) : 0;
	});
}

ZELT_API int is_ru_region(void) { return c_boundary(0, [] { return region_is("RU", "Russian") ? 1 : 0; }); }
ZELT_API int is_china_specific_support(void)
{
	return c_boundary(0, [] { return region_is("PR", "Chinese") ? 1 : 0; });
}
ZELT_API int is_india_specific_support(void)
{
	return c_boundary(0, [] { return region_is("IN", "Indic") ? 1 : 0; });
}
ZELT_API int is_russia_specific_support(void) { return 0; }

ZELT_API int cal_st_chksum(int index, uint32_t *out)
{
	// A negative index would read before the table.
	if (index < 0 || index > 12 || !out)
		return -1;
	return c_boundary(-1, [&] {
		std::vector<unsigned char> block(kStoredBlock);
		if (read_mtd_data(block.data(), ml_mtd_rd_mapping[index]) != 0)
			return -1;
		// The block starts with the data length at byte 0 and the expected checksum at byte 4; the
		// data itself begins at byte 16.
		uint32_t length = get_u32(block.data());
		uint32_t stored = get_u32(block.data() + 4);
		// The length comes from flash and is bounded before use: at most 131072 - 16 = 131056
		// bytes, so the checksum cannot run past the block.
		if (length == 0 || length > kStoredBlock - 16)
			return -1;
		// These three calls belong together and in this order: the first argument steps through 0,
		// 1, 2, only the middle call passes data, and only the last result is used.
		calculate_checksum(0, nullptr, 0);
		calculate_checksum(1, block.data() + 16, static_cast<int>(length));
		*out = calculate_checksum(2, nullptr, 0);
		// On a mismatch the computed checksum is still left in *out, whereas the earlier failures
		// return -1 without touching it.
		return *out == stored ? 0 : -1;
	});
}

} // extern "C"
