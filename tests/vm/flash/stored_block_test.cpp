// The stored-block checksum over a prepared block, and the region
// predicates over NVRAM.
#include "vm.hpp"

#include "zelt/boarddata.h"
#include "zelt/checksum.h"
#include "zelt_nvram.h"

#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

namespace zelt::vm {
namespace {

// Truncating makes each call replace the whole file, and the temporary stream is closed before put
// returns, so the next library call sees the new content.
void put(const std::string &path, const std::string &text)
{
	std::ofstream(path, std::ios::trunc) << text;
}

class StoredBlock : public VmTest {};

TEST_F(StoredBlock, ChecksumOfAPreparedBlock)
{
	// The test puts a plain file at this path and unlinks it at the end. On a real node, the same
	// steps would write to the flash and delete the node.
	ASSERT_NE(access("/dev/mtdblock23", F_OK), 0) << "a real mtdblock23 exists";
	// Layout used here: length in bytes 0-3, checksum in bytes 4-7, payload from byte 16.
	std::string block(131072, '\0');
	uint32_t len = 1000;
	std::memcpy(block.data(), &len, 4);
	for (size_t i = 0; i < len; i++)
		block[16 + i] = static_cast<char>(i * 7);
	// The calls go in the order 0, 1, 2, and only the return of the last one is the sum stored in
	// the header.
	calculate_checksum(0, nullptr, 0);
	calculate_checksum(1, block.data() + 16, static_cast<int>(len));
	uint32_t sum = calculate_checksum(2, nullptr, 0);
	std::memcpy(block.data() + 4, &sum, 4);
	put("/dev/mtdblock23", block);

	uint32_t out = 0;
	EXPECT_EQ(cal_st_chksum(0, &out), 0);
	EXPECT_EQ(out, sum);
	EXPECT_EQ(cal_st_chksum(6, &out), 0);
	// Entries 7-12 have no device; out of range and NULL are refused.
	EXPECT_EQ(cal_st_chksum(7, &out), -1);
	EXPECT_EQ(cal_st_chksum(13, &out), -1);
	EXPECT_EQ(cal_st_chksum(-1, &out), -1);
	EXPECT_EQ(cal_st_chksum(0, nullptr), -1);
	// A damaged byte, a zero length and a length past the block.
	block[100] ^= 1;
	// Byte 100 is payload byte 84, so the data no longer matches the unchanged sum in the header.
	put("/dev/mtdblock23", block);
	EXPECT_EQ(cal_st_chksum(0, &out), -1);
	EXPECT_NE(out, sum);
	// 131072 - 15 is the smallest length that is too long: 16 + 131057 = 131073, one byte past the
	// block. Adding 16 to 0xFFFFFFFF in 32 bits would wrap to 15 and look short.
	for (uint32_t l : {0u, 131072u - 15u, 0xFFFFFFFFu}) {
		std::memcpy(block.data(), &l, 4);
		put("/dev/mtdblock23", block);
		EXPECT_EQ(cal_st_chksum(0, &out), -1) << l;
	}
	put("/dev/mtdblock23", "short");
	EXPECT_EQ(cal_st_chksum(0, &out), -1);
	unlink("/dev/mtdblock23");
	EXPECT_STREQ(ml_mtd_rd_mapping[0], "/dev/mtdblock23");
	EXPECT_STREQ(ml_mtd_rd_mapping[12], "");
}

TEST_F(StoredBlock, RegionPredicates)
{
	struct Case {
		const char *sku, *gui;
		int ru, cn, in;
	} cases[] = {
		{"RU", "", 1, 0, 0},        {"WW", "Russian", 1, 0, 0}, {"PR", "", 0, 1, 0},
		{"WW", "Chinese", 0, 1, 0}, {"IN", "English", 0, 0, 1}, {"WW", "Indic", 0, 0, 1},
		{"NA", "Russian", 0, 0, 0}, {"", "", 0, 0, 0},          {"RUS", "", 0, 0, 0},
	};
	// The rows show that gui_region decides for "WW" but not for "NA", and that the SKU must match
	// whole, since "RUS" is not "RU".
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.sku) + "/" + c.gui);
		zeltNvramConfig_set("sku_name", c.sku);
		zeltNvramConfig_set("gui_region", c.gui);
		EXPECT_EQ(is_ru_region(), c.ru);
		EXPECT_EQ(is_china_specific_support(), c.cn);
		EXPECT_EQ(is_india_specific_support(), c.in);
		EXPECT_EQ(is_russia_specific_support(), 0);
	}
}

} // namespace
} // namespace zelt::vm
