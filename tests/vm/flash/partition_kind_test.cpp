// The flash-kind cache in real POSIX shared memory, the eMMC partition list
// from placed uevent files, and the df figures.
#include "vm.hpp"

#include "zelt/flash.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zelt::vm {
namespace {

// Checks how the flash kind is detected and shared between processes, how eMMC partitions are
// found by name, and what the flash size calls report. The fixture removes the stored kind, the
// partition list and /dev/mmcblk0 and covers /sys/class/block with an empty tmpfs. A test then
// places its partitions and, for an eMMC unit, creates /dev/mmcblk0 before detection. That order
// matters: detection keeps its first answer, and a list in /tmp is reused once it exists.
std::string slurp(const std::string &path)
{
	std::ifstream in(path);
	std::stringstream ss;
	ss << in.rdbuf();
	return ss.str();
}

void put(const std::string &path, const std::string &text)
{
	std::ofstream(path, std::ios::trunc) << text;
}

// Each test starts with no kind stored. Without /dev/mmcblk0 detection gives NAND;
// make_emmc_unit() turns the unit into eMMC.
class FlashKind : public VmTest {
protected:
	void SetUp() override
	{
		VmTest::SetUp();
		if (IsSkipped())
			return;
		shm_unlink("/partition_check_shm");
		unlink("/dev/mmcblk0");
		unlink("/tmp/mmc_parts");
		// Has to come before the tmpfs mount, so that only this process sees the real folder
		// covered.
		isolate_mounts();
		// The unit's eMMC partitions: plain uevent files under a tmpfs that
		// only this test process sees.
		umount2("/sys/class/block", MNT_DETACH);
		ASSERT_EQ(mount("tmpfs", "/sys/class/block", "tmpfs", 0, nullptr), 0) << strerror(errno);
	}
	void TearDown() override
	{
		if (!in_vm())
			return;
		umount2("/sys/class/block", MNT_DETACH);
		shm_unlink("/partition_check_shm");
		unlink("/dev/mmcblk0");
		unlink("/tmp/mmc_parts");
	}
	// Fakes the partition in one slot: a uevent file, of which only the PARTNAME line ends up in
	// the library's list, and 4096 zero bytes as the device itself.
	static void place_partition(int slot, const std::string &name)
	{
		std::string dir = "/sys/class/block/mmcblk0p" + std::to_string(slot);
		mkdir(dir.c_str(), 0755);
		put(dir + "/uevent", "MAJOR=179\nMINOR=" + std::to_string(slot) +
					     "\nDEVNAME=mmcblk0p" + std::to_string(slot) +
					     "\nDEVTYPE=partition\nPARTN=" + std::to_string(slot) +
					     "\nPARTNAME=" + name + "\n");
		put("/dev/mmcblk0p" + std::to_string(slot), std::string(4096, '\0'));
	}
	// Creates the device before detecting, as the answer is stored at once. A failed ASSERT_EQ
	// here leaves only this helper; the calling test goes on.
	static void make_emmc_unit()
	{
		put("/dev/mmcblk0", "");
		ASSERT_EQ(detect_partition_type(), 0);
	}
};

TEST_F(FlashKind, CacheAbsentUntilDetected)
{
	// -1 means not detected yet, which callers must tell apart from 0 for NAND.
	EXPECT_EQ(get_partition_type(), -1);
	char out[64] = "untouched";
	EXPECT_EQ(get_specified_partition(out, sizeof out, "board_data"), -1);
	EXPECT_STREQ(out, "untouched");
}

TEST_F(FlashKind, NandUnitAndSecondDetectRefused)
{
	ASSERT_EQ(detect_partition_type(), 0);
	EXPECT_EQ(get_partition_type(), 0);
	// A second detection does not replace the stored kind, it fails and leaves it.
	EXPECT_EQ(detect_partition_type(), -1);
	EXPECT_EQ(get_partition_type(), 0);
	// On NAND the lookup returns 0 and leaves the buffer alone, even for an empty or null name.
	char out[64] = "untouched";
	EXPECT_EQ(get_specified_partition(out, sizeof out, "board_data"), 0);
	EXPECT_STREQ(out, "untouched");
	EXPECT_EQ(get_specified_partition(out, sizeof out, ""), 0);
	EXPECT_EQ(get_specified_partition(out, sizeof out, nullptr), 0);
	// The object is the 4-byte, owner-only value other processes read.
	int fd = shm_open("/partition_check_shm", O_RDONLY, 0);
	ASSERT_GE(fd, 0);
	struct stat st {};
	fstat(fd, &st);
	EXPECT_EQ(st.st_size, 4);
	EXPECT_EQ(st.st_mode & 0777, 0600u);
	close(fd);
}

TEST_F(FlashKind, EmmcUnitSeenByEveryProcess)
{
	make_emmc_unit();
	EXPECT_EQ(get_partition_type(), 1);
	pid_t pid = fork();
	ASSERT_GE(pid, 0);
	// _exit ends the child here, so it does not run the remaining tests a second time.
	if (pid == 0)
		_exit(get_partition_type() == 1 ? 0 : 1);
	int st = 0;
	waitpid(pid, &st, 0);
	EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
}

TEST_F(FlashKind, EmmcPartitionListOneLinePerSlot)
{
	place_partition(3, "board_data");
	place_partition(12, "0:APPSBLENV");
	place_partition(17, "0:board_data_bak");
	EXPECT_EQ(shared_gen_mmc_index(), 0);
	std::string parts = slurp("/tmp/mmc_parts");
	std::string want;
	// All 31 slots get a line, empty ones just "mmcblk0p1:" and so on, so line N belongs to slot
	// N.
	for (int i = 1; i <= 31; i++) {
		want += "mmcblk0p" + std::to_string(i) + ":";
		if (i == 3)
			want += "PARTNAME=board_data";
		if (i == 12)
			want += "PARTNAME=0:APPSBLENV";
		if (i == 17)
			want += "PARTNAME=0:board_data_bak";
		want += "\n";
	}
	EXPECT_EQ(parts, want);
}

TEST_F(FlashKind, EmmcIndexAndPathByName)
{
	// The longer name shows that the eMMC lookup accepts a part of a name: APPSBLENV finds slot 3.
	place_partition(3, "APPSBLENV_x");
	place_partition(12, "board_data");
	place_partition(5, "rootfs");
	make_emmc_unit();
	// No list yet: it is generated on first need.
	EXPECT_EQ(shared_get_mmc_index("board_data"), 12);
	EXPECT_EQ(shared_get_mmc_index("rootfs"), 5);
	EXPECT_EQ(shared_get_mmc_index("APPSBLENV"), 3);
	EXPECT_EQ(shared_get_mmc_index("missing"), -1);
	EXPECT_EQ(shared_get_mmc_index(""), -1);
	char out[64];
	EXPECT_EQ(get_specified_partition(out, sizeof out, "board_data"), 1);
	EXPECT_STREQ(out, "/dev/mmcblk0p12");
	// A short buffer gets the path cut to 7 characters and a NUL, and the result is still 1.
	char small[8];
	EXPECT_EQ(get_specified_partition(small, sizeof small, "board_data"), 1);
	EXPECT_STREQ(small, "/dev/mm");
	// A list already there is used as it is.
	put("/tmp/mmc_parts", "mmcblk0p9:PARTNAME=board_data\n");
	// board_data was placed in slot 12, so 9 can only come from the list just written.
	EXPECT_EQ(shared_get_mmc_index("board_data"), 9);
}

TEST_F(FlashKind, EmmcListThatCannotBeWrittenGivesMinusOne)
{
	// /tmp/mmc_parts as a folder: the list can be neither read nor made.
	mkdir("/tmp/mmc_parts", 0755);
	EXPECT_EQ(shared_get_mmc_index("board_data"), -1);
	// TearDown uses unlink, which cannot remove a folder.
	rmdir("/tmp/mmc_parts");
}

TEST_F(FlashKind, MtdWriteToAnEmmcPartitionZeroesThenWrites)
{
	place_partition(7, "cfg");
	std::string dev = "/dev/mmcblk0p7";
	// Filled with x and longer than the data, so old bytes left behind would show. 12 bytes are
	// written, the other 8180 must be zero, and the size stays 8192.
	put(dev, std::string(8192, 'x'));
	std::string data = "new contents";
	EXPECT_EQ(mtd_write(dev.c_str(), data.data(), static_cast<int>(data.size())), 0);
	std::string back = slurp(dev);
	EXPECT_EQ(back.size(), 8192u);
	EXPECT_EQ(back.substr(0, data.size()), data);
	EXPECT_EQ(back.substr(data.size()), std::string(8192 - data.size(), '\0'));
	// No device file exists for slot 30, so the write fails.
	EXPECT_EQ(mtd_write("/dev/mmcblk0p30", data.data(), 4), -1);
}

class FlashUsage : public VmTest {};

TEST_F(FlashUsage, DfFiguresOfDevAndMissingMounts)
{
	struct statvfs vfs {};
	ASSERT_EQ(statvfs("/dev", &vfs), 0);
	// The total in KiB: 1000 blocks of 4096 bytes would give 4000.
	float want = static_cast<float>(vfs.f_blocks * vfs.f_frsize / 1024);
	EXPECT_FLOAT_EQ(GetNandFlashSize(), want);
	EXPECT_NE(access("/tmp/df_devfs_file", F_OK), 0) << "scratch file left behind";
	// No /overlay in the guest: out stays as it was.
	float out[2] = {-5, -6};
	EXPECT_EQ(GetNandFlashSize2(out), -1);
	EXPECT_EQ(out[0], -5);
	EXPECT_EQ(out[1], -6);
	EXPECT_EQ(GetNandFlashSize2(nullptr), -1);
	// Without a partition named brcmnand the size is 0, not a negative error value.
	EXPECT_EQ(GetBrcmnandAvaliableMemorySize(), 0.0f);
}

TEST_F(FlashUsage, BrcmnandBlockDevicePath)
{
	ASSERT_TRUE(load_nandsim("8,4", ""));
	// The first partition gets an empty name, so brcmnand has index 1 and the path ends in
	// mtdblock1.
	name_mtd({"", "brcmnand"});
	char buf[32] = "untouched";
	EXPECT_EQ(GetBrcmnamdFsPath(buf, sizeof buf), 0);
	EXPECT_STREQ(buf, "/dev/mtdblock1");
	// The path has 14 characters and needs 15 bytes with its NUL. One byte short, the call fails
	// and leaves the buffer untouched instead of cutting the path.
	char tight[14] = "untouched";
	EXPECT_EQ(GetBrcmnamdFsPath(tight, sizeof tight), -1);
	EXPECT_STREQ(tight, "untouched");
	EXPECT_GT(GetBrcmnandAvaliableMemorySize(), 0.0f);
	unname_mtd();
	// The name is looked up on each call, so the path is gone once the partitions are unnamed.
	EXPECT_EQ(GetBrcmnamdFsPath(buf, sizeof buf), -1);
}

} // namespace
} // namespace zelt::vm
