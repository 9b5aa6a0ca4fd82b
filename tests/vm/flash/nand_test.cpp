// NAND and MTD access against the kernel's nandsim and mtdram.
#include "vm.hpp"

#include "zelt/flash.h"

#include <cerrno>
#include <fcntl.h>
#include <mtd/mtd-user.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace zelt::vm {
namespace {

// Checks the library's MTD calls on a simulated NAND chip with bad blocks and on a RAM-backed
// device without any. The fixture loads the chip, cuts it into partitions and names them. Tests
// then write through the library and compare raw blocks, to see where data landed, or a library
// read, to see that it comes back whole. Raw offsets count bad blocks while the library skips
// them, so the two views drift apart after a bad block.
constexpr size_t kPage = 2048;
constexpr size_t kBlock = 128 * 1024;

// Chip blocks: p0 0-7, p1 8-11 (8 bad: its first block), p2 12-16 (14 bad:
// its middle block), p3 17-20, p4 21-22, p5..p11 one block each, p12 30-255
// (200 bad).
const char *kParts = "8,4,5,4,2,1,1,1,1,1,1,1";
// These count from the start of the chip. Block 14 is block 2 of p2 (12 + 2), which is the index
// the tests use.
const char *kBad = "8,14,200";
// Position is the MTD index. There are thirteen names for twelve sizes because the last partition
// takes the rest of the chip.
const std::vector<std::string> kNames = {
	"0:SBL1", "board_data", "0:APPSBLENV", "0:ART", "small", "tiny", "p6", "p7", "p8",
	"p9",     "p10",        "p11",         "rootfs",
};

// i * 31 repeats every 256 bytes and would make all pages alike, so the page number is added: with
// seed 0, byte 0 is 0 and byte 2048 is 1. That term wraps after 256 pages, so blocks differ from
// one another only within a run of four.
std::string pattern(size_t n, unsigned seed)
{
	std::string s(n, '\0');
	for (size_t i = 0; i < n; i++)
		s[i] = static_cast<char>((i * 31 + seed * 7 + i / kPage) & 0xff);
	return s;
}

class NandFlash : public VmTest {
protected:
	void SetUp() override
	{
		VmTest::SetUp();
		if (IsSkipped())
			return;
		ASSERT_TRUE(load_nandsim(kParts, kBad));
		name_mtd(kNames);
	}
	void TearDown() override
	{
		if (in_vm())
			unname_mtd();
	}
	static int index(const char *name) { return shared_get_mtd_index(name); }
	// Reads at the plain partition offset without skipping bad blocks, so it shows the physical
	// place of the data.
	static std::string raw(const char *name, size_t block, size_t len = kBlock)
	{
		return raw_mtd(index(name), block * kBlock, len);
	}
	// MEMGETBADBLOCK takes a byte offset, not a block number, and returns 1 for a bad block. Any
	// other result, an error included, counts as not bad.
	static bool bad(const char *name, size_t block)
	{
		int fd = open(("/dev/mtd" + std::to_string(index(name))).c_str(), O_RDONLY);
		loff_t off = static_cast<loff_t>(block * kBlock);
		bool b = ioctl(fd, MEMGETBADBLOCK, &off) == 1;
		close(fd);
		return b;
	}
	static std::string nand_read(const char *name, size_t len)
	{
		// The filler is neither 0x00 nor 0xff, so bytes the library left alone do not pass for
		// zeroed or erased ones.
		std::string out(len, 'G');
		EXPECT_EQ(nand_mtd_read(name, out.data(), static_cast<int>(len)), 0) << name;
		return out;
	}
};

// shared_get_mtd_index wants the whole name, while mtd_open also takes a part of one: "board"
// finds nothing in the first and opens board_data in the second.
TEST_F(NandFlash, PartitionLookupByExactAndContainedName)
{
	EXPECT_EQ(shared_get_mtd_index("board_data"), 1);
	EXPECT_EQ(shared_get_mtd_index("board"), -1);
	EXPECT_EQ(shared_get_mtd_index("APPSBLENV"), -1);
	EXPECT_EQ(shared_get_mtd_index("0:APPSBLENV"), 2);
	EXPECT_EQ(shared_get_mtd_index(""), -1);
	EXPECT_EQ(shared_get_mtd_index(nullptr), -1);
	EXPECT_LT(shared_mtd_open("board", O_RDONLY), 0);

	int fd = mtd_open("board", O_RDONLY);
	ASSERT_GE(fd, 0);
	mtd_info_t info{};
	ASSERT_EQ(ioctl(fd, MEMGETINFO, &info), 0);
	// The size identifies board_data and includes its bad block: four blocks, of which three can
	// hold data.
	EXPECT_EQ(info.size, 4 * kBlock);
	close(fd);
	// No line holds the name: it is opened as a path.
	fd = mtd_open("/dev/null", O_RDONLY);
	EXPECT_GE(fd, 0);
	close(fd);
	EXPECT_LT(mtd_open("", O_RDONLY), 0);
	EXPECT_LT(mtd_open("no_such_partition", O_RDONLY), 0);
}

TEST_F(NandFlash, BadBlocksAreSkippedOnWriteAndRead)
{
	struct Case {
		const char *name;
		size_t blocks;                 // of data
		std::vector<size_t> lands_in;  // partition blocks holding them
	} cases[] = {
		{"board_data", 2, {1, 2}},        // first block bad
		{"0:APPSBLENV", 4, {0, 1, 3, 4}}, // middle block bad
		{"0:ART", 3, {0, 1, 2}},          // no bad block
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		std::string data = pattern(c.blocks * kBlock, static_cast<unsigned>(c.blocks));
		ASSERT_EQ(nand_mtd_write(c.name, data.data(), static_cast<int>(data.size())), 0);
		// For 0:APPSBLENV, data block 2 is looked for in partition block 3, because partition
		// block 2 is bad.
		for (size_t i = 0; i < c.lands_in.size(); i++)
			EXPECT_TRUE(raw(c.name, c.lands_in[i]) == data.substr(i * kBlock, kBlock))
				<< "data block " << i;
		EXPECT_TRUE(nand_read(c.name, data.size()) == data);
	}
}

TEST_F(NandFlash, BlockMarkedBadIsSkippedAndDataReadsBackWhole)
{
	// Marking a block bad needs a descriptor open for writing.
	int fd = open(("/dev/mtd" + std::to_string(index("0:ART"))).c_str(), O_RDWR);
	ASSERT_GE(fd, 0);
	loff_t off = kBlock;
	ASSERT_EQ(ioctl(fd, MEMSETBADBLOCK, &off), 0);
	close(fd);
	ASSERT_TRUE(bad("0:ART", 1));

	// Two blocks and four pages: with block 1 now bad they land in blocks 0 and 2 and at the start
	// of block 3, the last of the partition.
	std::string data = pattern(2 * kBlock + 4 * kPage, 5);
	ASSERT_EQ(nand_mtd_write("0:ART", data.data(), static_cast<int>(data.size())), 0);
	EXPECT_TRUE(raw("0:ART", 0) == data.substr(0, kBlock));
	EXPECT_TRUE(raw("0:ART", 2) == data.substr(kBlock, kBlock));
	EXPECT_TRUE(raw("0:ART", 3, 4 * kPage) == data.substr(2 * kBlock));
	EXPECT_TRUE(nand_read("0:ART", data.size()) == data);
}

TEST_F(NandFlash, PartialPageWriteRefusedWithNothingErased)
{
	std::string before = pattern(kBlock, 9);
	ASSERT_EQ(nand_mtd_write("0:ART", before.data(), static_cast<int>(before.size())), 0);
	// 3072 bytes are one and a half pages, and NAND is written in whole pages. The length has to
	// be refused before the first erase, or the old content would be gone although nothing new was
	// stored.
	std::string data = pattern(kPage + kPage / 2, 3);
	EXPECT_EQ(nand_mtd_write("0:ART", data.data(), static_cast<int>(data.size())), -1);
	EXPECT_EQ(mtd_write(("/dev/mtd" + std::to_string(index("0:ART"))).c_str(), data.data(),
			    static_cast<int>(data.size())),
		  -1);
	EXPECT_TRUE(raw("0:ART", 0) == before);
}

TEST_F(NandFlash, PartitionTooSmallForTheDataFails)
{
	// "tiny" is one block; "board_data" has three good blocks of four.
	std::string two = pattern(2 * kBlock, 1);
	EXPECT_EQ(nand_mtd_write("tiny", two.data(), static_cast<int>(two.size())), -1);
	// As long as the whole partition, so it is the bad block that leaves no room for the fourth
	// block of data.
	std::string four = pattern(4 * kBlock, 2);
	EXPECT_EQ(nand_mtd_write("board_data", four.data(), static_cast<int>(four.size())), -1);
	std::string back(2 * kBlock, 'G');
	EXPECT_EQ(nand_mtd_read("tiny", back.data(), static_cast<int>(back.size())), -1);
	EXPECT_EQ(nand_mtd_write("no_such_partition", two.data(), static_cast<int>(kPage)), -1);
	EXPECT_EQ(nand_mtd_read("no_such_partition", back.data(), static_cast<int>(kPage)), -1);
}

TEST_F(NandFlash, ReadsOfAnyLengthStayInsideTheBuffer)
{
	std::string data = pattern(2 * kBlock, 4);
	ASSERT_EQ(nand_mtd_write("0:APPSBLENV", data.data(), static_cast<int>(data.size())), 0);
	// Lengths on either side of page and block borders, plus zero. The device may be read in whole
	// pages, but only len bytes may reach the caller.
	for (size_t len : {size_t(1), kPage - 1, kPage + 1, kPage + kPage / 2, kBlock + 5,
			   2 * kBlock - 3, size_t(0)}) {
		SCOPED_TRACE(len);
		// 64 guard bytes behind the requested length show a write past it.
		std::string buf(len + 64, 'G');
		ASSERT_EQ(nand_mtd_read("0:APPSBLENV", buf.data(), static_cast<int>(len)), 0);
		EXPECT_TRUE(buf.substr(0, len) == data.substr(0, len));
		EXPECT_EQ(buf.substr(len), std::string(64, 'G')) << "written past the length";
	}
	// Nothing was written to "small", so it must read as erased flash.
	std::string erased(kPage, 'G');
	ASSERT_EQ(nand_mtd_read("small", erased.data(), static_cast<int>(kPage)), 0);
	EXPECT_EQ(erased, std::string(kPage, '\xff'));
}

TEST_F(NandFlash, MtdWriteUnlocksThroughTheSimulatorsRefusal)
{
	// nandsim answers MEMUNLOCK with errno 524: no lock to remove.
	std::string dev = "/dev/mtd" + std::to_string(index("0:APPSBLENV"));
	int fd = open(dev.c_str(), O_RDWR);
	erase_info_t ei{0, static_cast<uint32_t>(kBlock)};
	EXPECT_NE(ioctl(fd, MEMUNLOCK, &ei), 0);
	EXPECT_EQ(errno, 524);
	close(fd);
	// Three blocks and a page: data block 2 moves to partition block 3 and the last page to block
	// 4. The write has to carry on although unlocking was refused.
	std::string data = pattern(3 * kBlock + kPage, 6);
	ASSERT_EQ(mtd_write(dev.c_str(), data.data(), static_cast<int>(data.size())), 0);
	EXPECT_TRUE(raw("0:APPSBLENV", 0) == data.substr(0, kBlock));
	EXPECT_TRUE(raw("0:APPSBLENV", 3) == data.substr(2 * kBlock, kBlock));
	EXPECT_TRUE(nand_read("0:APPSBLENV", data.size()) == data);
	// Five blocks of data for a five-block partition with four good ones.
	std::string big = pattern(5 * kBlock, 7);
	EXPECT_EQ(mtd_write(dev.c_str(), big.data(), static_cast<int>(big.size())), -1);
}

TEST_F(NandFlash, EraseSkipsBadBlocksAndLeavesErasedPages)
{
	std::string data = pattern(4 * kBlock, 8);
	ASSERT_EQ(nand_mtd_write("0:APPSBLENV", data.data(), static_cast<int>(data.size())), 0);
	EXPECT_EQ(mtd_erase("0:APPSBLENV"), 0);
	// Block 2 is left out because it is bad and the erase has to pass over it.
	for (size_t b : {0, 1, 3, 4})
		EXPECT_EQ(raw("0:APPSBLENV", b), std::string(kBlock, '\xff')) << b;
	// Erasing a bad block could wipe its mark, so the mark has to be there still.
	EXPECT_TRUE(bad("0:APPSBLENV", 2));
	EXPECT_EQ(mtd_erase("no_such_partition"), -1);
}

TEST_F(NandFlash, MappedReadsThroughMtdblock)
{
	// The mapped reads skip no bad blocks. The only one in rootfs is its block 170 (200 - 30), far
	// behind these two, so plain offsets match the data.
	std::string data = pattern(2 * kBlock, 11);
	ASSERT_EQ(nand_mtd_write("rootfs", data.data(), static_cast<int>(data.size())), 0);
	std::string blk = "/dev/mtdblock" + std::to_string(index("rootfs"));
	// read_mtd_data takes no length: it copies one 128 KiB block, so the buffer must hold at least
	// that. The 16 guard bytes check that it stops there.
	std::string out(kBlock + 16, 'G');
	ASSERT_EQ(read_mtd_data(out.data(), blk.c_str()), 0);
	EXPECT_TRUE(out.substr(0, kBlock) == data.substr(0, kBlock));
	EXPECT_EQ(out.substr(kBlock), std::string(16, 'G'));
	// 4999 is no multiple of the page size; the last byte of the buffer is the guard.
	std::string part(5000, 'G');
	ASSERT_EQ(read_mtd(part.data(), blk.c_str(), 4999), 0);
	EXPECT_TRUE(part.substr(0, 4999) == data.substr(0, 4999));
	EXPECT_EQ(part[4999], 'G');
	// Shorter than the read: refused instead of a fault on the mapping.
	std::string tiny = "/dev/mtdblock" + std::to_string(index("tiny"));
	std::string big(2 * kBlock, 'G');
	EXPECT_EQ(read_mtd(big.data(), tiny.c_str(), static_cast<int>(big.size())), -1);
	EXPECT_EQ(read_mtd_data(big.data(), "/nonexistent"), -1);
}

class MtdRam : public VmTest {};

TEST_F(MtdRam, WriteAndEraseWithoutLocksOrBadBlocks)
{
	ASSERT_TRUE(load_mtdram());
	// The device is found by the driver's own name. name_mtd_at then puts the name the library
	// will look up at that index.
	int idx = mtd_index_of("mtdram test device");
	ASSERT_GE(idx, 0);
	name_mtd_at({{idx, "cfg_ram"}});
	std::string dev = "/dev/mtd" + std::to_string(idx);
	std::string data = pattern(100001, 12); // write size 1: any length
	ASSERT_EQ(mtd_write(dev.c_str(), data.data(), static_cast<int>(data.size())), 0);
	EXPECT_TRUE(raw_mtd(idx, 0, data.size()) == data);
	// The bytes right behind the data still read as erased, so the odd length was not padded with
	// anything else.
	EXPECT_EQ(raw_mtd(idx, data.size(), 10), std::string(10, '\xff'));
	EXPECT_EQ(mtd_erase("cfg_ram"), 0);
	EXPECT_EQ(raw_mtd(idx, 0, 4096), std::string(4096, '\xff'));
	unname_mtd();
}

} // namespace
} // namespace zelt::vm
