// The root-file-system record and the board's geo flag on nandsim, and the
// cloud time sync against the guest's own clock (settable there).
#include "vm.hpp"

#include "zelt/boarddata.h"
#include "zelt/cloud.h"
#include "zelt/firmware.h"
#include "zelt/flash.h"
#include "zelt_nvram.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace zelt::vm {
namespace {

// 128 KiB, one erase block: the record test uses it both as the offset that steps over the bad
// first block and as the length read.
constexpr size_t kBlock = 131072;

// A file that is missing reads as an empty string, the same as an empty file.
std::string slurp(const std::string &path)
{
	std::ifstream in(path);
	std::stringstream ss;
	ss << in.rdbuf();
	return ss.str();
}

// The temporary stream is closed at the end of its statement, so the text is on file before the
// mode changes. The explicit chmod makes the mode independent of the umask.
void put(const std::string &path, const std::string &text, mode_t mode = 0644)
{
	std::ofstream(path, std::ios::trunc) << text;
	chmod(path.c_str(), mode);
}

class FirmwareVm : public VmTest {
protected:
	void SetUp() override
	{
		VmTest::SetUp();
		// A skip in the base SetUp returns only from that call, so it has to be checked again
		// before touching the flash.
		if (IsSkipped())
			return;
		// latest_rootfs: chip blocks 12-15, its first block bad.
		ASSERT_TRUE(load_nandsim("8,4,4", "12"));
		name_mtd({"0:SBL1", "board_data", "latest_rootfs"});
		shm_unlink("/partition_check_shm");
		ASSERT_EQ(detect_partition_type(), 0);
		// The simulator counts its partitions from 0, so 2 is the third one, named latest_rootfs
		// above.
		rootfs_ = mtd_index_of("NAND simulator partition 2");
		ASSERT_GE(rootfs_, 0);
	}
	void TearDown() override
	{
		// The framework runs TearDown even after a skipped SetUp.
		if (!in_vm())
			return;
		unname_mtd();
		shm_unlink("/partition_check_shm");
		zeltNvramConfig_unset("sku_name");
	}
	int rootfs_ = -1;
};

TEST_F(FirmwareVm, RootfsRecordWrittenAndRead)
{
	ASSERT_EQ(mtd_erase("latest_rootfs"), 0);
	EXPECT_EQ(get_current_load_firmware(), 0) << "an erased partition holds no record";
	ASSERT_EQ(set_current_load_firmware(1), 0);
	// The bad first block is skipped: the record is in the second.
	std::string raw = raw_mtd(rootfs_, kBlock, kBlock);
	// Checked first because a short read would let the search for non-0xff bytes below pass
	// without proof.
	ASSERT_EQ(raw.size(), kBlock);
	// The explicit length keeps the NUL bytes; without it the expected string would end after
	// five.
	EXPECT_EQ(raw.substr(0, 8), std::string("RTFS\x01\0\0\0", 8));
	EXPECT_EQ(raw.find_first_not_of('\xff', 8), std::string::npos);
	EXPECT_EQ(get_current_load_firmware(), 1);

	// The index is stored as four little-endian bytes: 0x101 becomes 01 01 00 00. It must load as
	// 0, which a reader looking at the low byte alone would get wrong.
	struct Case {
		int index, loaded;
		const char *bytes;
	} cases[] = {{0, 0, "\0\0\0\0"}, {2, 0, "\2\0\0\0"}, {0x101, 0, "\1\1\0\0"}, {-1, 0, "\xff\xff\xff\xff"},
		     {1, 1, "\1\0\0\0"}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.index);
		// No erase between cases: going from 0 to 2 must set bits again, which NAND allows only
		// through an erase, so the setter has to do it.
		ASSERT_EQ(set_current_load_firmware(c.index), 0);
		EXPECT_EQ(raw_mtd(rootfs_, kBlock, 8), std::string("RTFS", 4) + std::string(c.bytes, 4));
		EXPECT_EQ(get_current_load_firmware(), c.loaded);
	}
}

TEST_F(FirmwareVm, GeoFlagOfTheBoardDecides)
{
	// The expected result follows the flag in each row, whatever the SKU, including an empty one.
	struct Case {
		const char *flag, *sku;
		int want;
	} cases[] = {{"0", "US", 0}, {"1", "WW", 1}, {"0", "PA", 0}, {"1", "", 1}};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.flag) + "/" + c.sku);
		ASSERT_EQ(bd_write_geo(c.flag), 0);
		zeltNvramConfig_set("sku_name", c.sku);
		EXPECT_EQ(nimbus_support_geo_location(), c.want);
	}
}

// The guest's clock is its own: the library sets it for real.
class ClockVm : public VmTest {
protected:
	void SetUp() override
	{
		VmTest::SetUp();
		if (IsSkipped())
			return;
		mkdir("/tmp/vmshim", 0755);
		// Stands in for curl: it walks its arguments and copies the canned answer to the file
		// named after -o, so no network is used.
		put("/tmp/vmshim/curl", "#!/bin/sh\nwhile [ $# -gt 0 ]; do [ \"$1\" = -o ] && cp /tmp/vm_answer \"$2\"; shift; done\n",
		    0755);
		// The offset is in seconds: -18000 / 3600 gives the zone "-5" expected later.
		put("/tmp/vm_answer",
		    "{\n  \"_type\": \"SyncTime\",\n  \"timestamp\": 1709622249,\n  \"zoneOffset\": -18000\n}\n");
		const char *p = std::getenv("PATH");
		path_ = p ? p : "";
		setenv("PATH", ("/tmp/vmshim:" + path_).c_str(), 1);
		for (const char *k : {"time_state", "time_zone", "time_zone_state", "schedule_daylightadjust",
				      "firmwareLastUpdat", "aws_fw_last_upgrade_time"})
			zeltNvramConfig_unset(k);
		zeltNvramConfig_set("RA_enable", "1");
		unlink("/tmp/timesync");
	}
	void TearDown() override
	{
		// path_ is filled only once SetUp gets past its skip check; restoring it otherwise would
		// empty PATH.
		if (in_vm())
			setenv("PATH", path_.c_str(), 1);
	}
	// A failed assertion here ends only this helper, and the calling test goes on.
	static void set_clock(time_t t)
	{
		struct timeval tv {t, 0};
		ASSERT_EQ(settimeofday(&tv, nullptr), 0);
	}
	std::string path_;
};

TEST_F(ClockVm, CloudAnswerSetsTheClockAndZone)
{
	// Starts in 2020, years before the answer's timestamp, so the later check can pass only if the
	// clock was set.
	set_clock(1600000000);
	put("/tmp/timesync", "OLD");
	EXPECT_EQ(start_active_autoTimeZone_detect(0), 3);
	time_t now = time(nullptr);
	EXPECT_GE(now, 1709622249);
	EXPECT_LT(now, 1709622249 + 60);
	EXPECT_STREQ(zeltNvramConfig_get("time_state"), "Cloud");
	EXPECT_EQ(slurp("/tmp/timesync"), "OK");
	EXPECT_STREQ(zeltNvramConfig_get("time_zone"), "-5");

	// Clock already from the cloud and the WAN coming up: the clock is set again.
	set_clock(1600000000);
	EXPECT_EQ(start_active_autoTimeZone_detect(1), 3);
	EXPECT_GE(time(nullptr), 1709622249);
	// Set by the user and the WAN down: untouched.
	zeltNvramConfig_set("time_state", "Yes");
	set_clock(1600000000);
	EXPECT_EQ(start_active_autoTimeZone_detect(0), 1);
	EXPECT_LT(time(nullptr), 1600000000 + 60);
}

TEST_F(ClockVm, RebootRecordAndUpgradeTimeInLocalTime)
{
	const std::string store = "/tmp/media/persistent/router-analytics";
	ASSERT_EQ(std::system(("mkdir -p " + store + " && rm -f " + store + "/*").c_str()), 0);
	// Zone 0 makes local time equal UTC, so the expected texts follow directly from the timestamp.
	zeltNvramConfig_set("time_zone", "0");
	set_clock(1709622249); // 2024-03-05 07:04:09 UTC
	EXPECT_EQ(RA_reboot_reason(3), 0);
	std::string line = slurp(store + "/latest_reboot_data.txt");
	// Seconds 09 to 19 are accepted because the clock keeps running. Month and day are unpadded
	// here, unlike in the stamp below.
	EXPECT_TRUE(std::regex_match(line, std::regex(R"(2024/3/5 07:04:(09|1\d), reason: 3\n)"))) << line;

	set_firmwareLastUpdatTime();
	std::string stamp = zeltNvramConfig_get("firmwareLastUpdat");
	EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(2024_03\.05_07:04:(09|1\d))"))) << stamp;
	EXPECT_EQ(stamp, zeltNvramConfig_get("aws_fw_last_upgrade_time"));

	// Before 2006 the clock is taken for unset: the stamp is emptied, the other kept.
	set_clock(1000000000); // 2001
	set_firmwareLastUpdatTime();
	EXPECT_STREQ(zeltNvramConfig_get("firmwareLastUpdat"), "");
	EXPECT_EQ(stamp, zeltNvramConfig_get("aws_fw_last_upgrade_time"));
}

} // namespace
} // namespace zelt::vm
