// The router VM itself: the kernel's simulators answer as the library
// expects, renamed partitions read as on the router, and the CUSE recorder
// sees each request.
#include "vm.hpp"

#include <fcntl.h>
#include <fstream>
#include <mtd/mtd-user.h>
#include <sstream>
#include <sys/ioctl.h>
#include <unistd.h>

namespace zelt::vm {
namespace {

std::string slurp(const char *path)
{
	// Streams to the end of the file instead of asking for its size, because proc files report a
	// size of zero. A file that can't be opened gives an empty string.
	std::ifstream in(path);
	std::stringstream ss;
	ss << in.rdbuf();
	return ss.str();
}

class VmFrame : public VmTest {};

TEST_F(VmFrame, NandsimBadBlocksAndNamedPartitions)
{
	// The partitions take 8, 4 and 5 erase blocks, so partition 1 covers chip blocks 8-11. Bad
	// block 14 falls in partition 2, which starts at block 12.
	ASSERT_TRUE(load_nandsim("8,4,5", "8,14"));
	int first = mtd_index_of("NAND simulator partition 1");
	ASSERT_GE(first, 0);
	int fd = open(("/dev/mtd" + std::to_string(first)).c_str(), O_RDWR);
	ASSERT_GE(fd, 0);
	mtd_info_t info{};
	ASSERT_EQ(ioctl(fd, MEMGETINFO, &info), 0);
	EXPECT_EQ(info.erasesize, 128u * 1024);
	EXPECT_EQ(info.writesize, 2048u);
	EXPECT_EQ(info.size, 4u * 128 * 1024);
	// Chip block 8 is the first block of partition 1.
	loff_t off = 0;
	EXPECT_EQ(ioctl(fd, MEMGETBADBLOCK, &off), 1);
	// One erase block further is chip block 9, which was not marked bad.
	off = 128 * 1024;
	EXPECT_EQ(ioctl(fd, MEMGETBADBLOCK, &off), 0);
	close(fd);

	// Names go by line position, so "board_data" lands on the second line, partition 1. Its size
	// of 4 * 128 KiB is the 00080000 expected below.
	name_mtd({"0:SBL1", "board_data", "APPSBLENV"});
	std::string shown = slurp("/proc/mtd");
	EXPECT_NE(shown.find("mtd" + std::to_string(first) + ": 00080000 00020000 \"board_data\""),
		  std::string::npos) << shown;
	EXPECT_EQ(shown.find("NAND simulator partition 1"), std::string::npos);
	// kernel_mtd reads a separate proc mount, so it still gives the simulator's name while
	// /proc/mtd shows the new one.
	EXPECT_NE(kernel_mtd().at(1).name.find("NAND simulator"), std::string::npos);
	unname_mtd();
	EXPECT_NE(slurp("/proc/mtd").find("NAND simulator partition 1"), std::string::npos);
}

TEST_F(VmFrame, CuseDeviceRecordsWritesAndIoctls)
{
	ASSERT_TRUE(start_cuse("aglog"));
	// The server and its log can outlast a test, and older records would shift the indexes checked
	// below.
	clear_cuse_records("aglog");
	int fd = open("/dev/aglog", O_RDWR);
	ASSERT_GE(fd, 0);
	ASSERT_EQ(write(fd, "hello", 5), 5);
	int value = 0x1234;
	ASSERT_EQ(ioctl(fd, 0x40047B0C, &value), 0);
	close(fd);
	auto recs = cuse_records("aglog");
	ASSERT_EQ(recs.size(), 3u);
	EXPECT_EQ(recs[0].kind, "open");
	EXPECT_EQ(recs[0].flags & O_ACCMODE, static_cast<uint32_t>(O_RDWR));
	EXPECT_EQ(recs[1].kind, "write");
	EXPECT_EQ(recs[1].data, "hello");
	EXPECT_EQ(recs[2].kind, "ioctl");
	EXPECT_EQ(recs[2].request, 0x40047B0Cu);
	// 0x1234 is stored low byte first. The explicit length of 4 keeps the two zero bytes, which
	// would otherwise end the string early.
	EXPECT_EQ(recs[2].data, std::string("\x34\x12\0\0", 4));
}

TEST_F(VmFrame, MtdramAcceptsUnalignedWrites)
{
	ASSERT_TRUE(load_mtdram());
	int idx = mtd_index_of("mtdram test device");
	ASSERT_GE(idx, 0);
	int fd = open(("/dev/mtd" + std::to_string(idx)).c_str(), O_RDWR);
	ASSERT_GE(fd, 0);
	// Erasing sets the bytes to 0xFF, so the neighbours of the write have a known value.
	erase_info_t ei{0, 64 * 1024};
	ASSERT_EQ(ioctl(fd, MEMERASE, &ei), 0);
	ASSERT_EQ(pwrite(fd, "abc", 3, 1), 3);
	close(fd);
	// The literal is split because "\xffabc" would be read as one long hex escape.
	EXPECT_EQ(raw_mtd(idx, 0, 5), "\xff" "abc" "\xff");
}

} // namespace
} // namespace zelt::vm
