// The record in "latest_rootfs" that names the root file system to boot.
#include "core/c_boundary.hpp"
#include "zelt/firmware.h"
#include "zelt/flash.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr const char *kPartition = "latest_rootfs";
constexpr int kBlockSize = 0x20000;

} // namespace

extern "C" {

ZELT_API int get_current_load_firmware(void)
{
	return c_boundary(0, [] {
		std::vector<unsigned char> block(kBlockSize, 0xFF);
		if (nand_mtd_read(kPartition, block.data(), kBlockSize) != 0)
			return 0;
		if (std::memcmp(block.data(), "RTFS", 4) != 0)
			return 0;
		uint32_t index = block[4] | block[5] << 8 | block[6] << 16 | static_cast<uint32_t>(block[7]) << 24;
		return index == 1 ? 1 : 0;
	});
}

ZELT_API int set_current_load_firmware(int index)
{
	return c_boundary(-1, [&] {
		std::vector<unsigned char> block(kBlockSize, 0xFF);
		std::memcpy(block.data(), "RTFS", 4);
		uint32_t v = static_cast<uint32_t>(index);
		for (int i = 0; i < 4; i++)
			block[4 + i] = static_cast<unsigned char>(v >> (8 * i));
		return nand_mtd_write(kPartition, block.data(), kBlockSize);
	});
}

} // extern "C"
