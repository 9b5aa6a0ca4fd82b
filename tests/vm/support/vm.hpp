// Router-VM test helpers. VM tests run inside the guest of tests/vm/run-vm
// (Debian's kernel with the flash simulators); VmTest skips, saying so, when
// the test program runs anywhere else.
//
//   modprobe / rmmod     the guest kernel's modules (nandsim, mtdram, ...)
//   load_nandsim(params) nandsim with the test's geometry and bad blocks
//   name_mtd(names)      /proc/mtd as the firmware names its partitions, in
//                        this process's own mount namespace
//   start_cuse(dev)      the recording CUSE server for /dev/<dev>
//   cuse_records(dev)    what the library sent to it since the last clear
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zelt::vm {

bool in_vm();

// Runs a shell line inside the guest; returns its exit status.
int run(const std::string &line);
// modprobe from the guest kernel's module tree; false when it fails.
bool modprobe(const std::string &module, const std::string &params = "");
void rmmod(const std::string &module);

// nandsim (2 KiB pages, 128 KiB erase blocks, 256 blocks) loaded with
// "parts=" and "badblocks=" as given; mtdblock above it. Reloads only when
// the parameters differ from the loaded ones. Unmarked blocks are erased.
bool load_nandsim(const std::string &parts, const std::string &badblocks);
// mtdram (1 MiB, 64 KiB erase blocks, write size 1).
bool load_mtdram();

struct MtdLine {
	int index;
	uint64_t size;
	uint32_t erasesize;
	std::string name;
};
// The kernel's own /proc/mtd (not the renamed copy).
std::vector<MtdLine> kernel_mtd();
// Index of the first kernel partition whose name is `kernel_name`, or -1.
int mtd_index_of(const std::string &kernel_name);
// Binds a copy of the kernel's /proc/mtd over /proc/mtd in this process's
// mount namespace (made private on first use) where line i carries names[i]
// (an empty name keeps the kernel's). Numbers, sizes and nodes stay real.
void name_mtd(const std::vector<std::string> &names);
// Same, by mtd number.
void name_mtd_at(const std::vector<std::pair<int, std::string>> &names);
// Back to the kernel's /proc/mtd.
void unname_mtd();

// Gives this process a private mount namespace (once), for mounts that must
// not reach the rest of the guest (tmpfs over /sys/class/block, ...).
void isolate_mounts();

// Starts the CUSE server for /dev/<dev> once per guest and waits for the node.
bool start_cuse(const std::string &dev);
struct CuseRecord {
	std::string kind;       // "open", "write", "ioctl"
	uint32_t request = 0;   // ioctl request number
	uint64_t arg = 0;       // ioctl argument as passed (a user address for _IOW)
	uint32_t flags = 0;     // open flags
	std::string data;       // bytes written, or copied in by the ioctl
};
std::vector<CuseRecord> cuse_records(const std::string &dev);
void clear_cuse_records(const std::string &dev);

// Reads or writes raw bytes of an MTD device (test-side, plain syscalls).
std::string raw_mtd(int index, uint64_t offset, size_t length);

class VmTest : public ::testing::Test {
protected:
	void SetUp() override;
};

} // namespace zelt::vm
