// The traffic-meter entries with the unit's zone from NVRAM, and the meter's
// storage file under /tmp.
#include "sandbox.hpp"

#include "zelt/meter.h"
#include "zelt_nvram.h"

#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>

using namespace zelt::test;

namespace {

// Points the global g_tra_conf at a zeroed configuration owned by the fixture, so a test sets
// fields in conf_ and the meter functions see them.
class TrafficMeter : public SandboxTest {
protected:
	void SetUp() override
	{
		SandboxTest::SetUp();
		conf_ = {};
		g_tra_conf = &conf_;
		// With daylight saving off, the offset from UTC is the zone's own on whatever date a test
		// uses.
		zeltNvramConfig_set("schedule_daylightadjust", "0");
	}
	// conf_ ends with the fixture, so the global must not keep pointing at it.
	void TearDown() override { g_tra_conf = nullptr; }
	traffic_meter_conf conf_{};
};

// The UTC second at which a clock running offset seconds ahead of UTC shows the given date and
// time. 4 July 2025 18:05 with offset 3600 is 17:05 UTC: timegm reads the fields as UTC, then the
// offset is taken off.
int64_t utc(int y, int mon, int d, int h, int mi, int64_t offset)
{
	struct tm tm {};
	tm.tm_year = y - 1900;
	tm.tm_mon = mon - 1;
	tm.tm_mday = d;
	tm.tm_hour = h;
	tm.tm_min = mi;
	return static_cast<int64_t>(timegm(&tm)) - offset;
}

TEST_F(TrafficMeter, MonthAnchoredInTheUnitsZone)
{
	// A zone text may carry more than whole hours: "55" is 5.5 hours (19800 s), and "101" counts
	// as 10 hours (36000 s).
	struct Case {
		const char *zone;
		int64_t offset;
	} zones[] = {{"0", 0}, {"-8", -8 * 3600}, {"55", 19800}, {"101", 36000}, {"9", 9 * 3600}};
	for (const auto &z : zones) {
		SCOPED_TRACE(z.zone);
		zeltNvramConfig_set("time_zone", z.zone);
		conf_ = {};
		conf_.restart_day = 1;
		// Start and end pairs: kind k fills slots 2(k-1) and 2(k-1)+1, so kind 1 writes 0 and 1,
		// kind 4 writes 6 and 7, kind 5 writes 8 and 9.
		int64_t period[10] = {};
		calculate_couting_period(4, period, utc(2025, 3, 15, 10, 0, z.offset));
		EXPECT_EQ(period[6], utc(2025, 3, 1, 0, 0, z.offset));
		EXPECT_EQ(period[7], utc(2025, 4, 1, 0, 0, z.offset));
		// A moment exactly on the boundary already belongs to the period that starts there.
		calculate_couting_period(4, period, utc(2025, 3, 1, 0, 0, z.offset));
		EXPECT_EQ(period[6], utc(2025, 3, 1, 0, 0, z.offset));
		// Day 31 does not exist in every month. On 10 March 2024 the current period began on 29
		// February, the month's last day, so the one before it runs from 31 January to 29
		// February.
		conf_.restart_day = 31;
		calculate_couting_period(5, period, utc(2024, 3, 10, 0, 0, z.offset));
		EXPECT_EQ(period[8], utc(2024, 1, 31, 0, 0, z.offset));
		EXPECT_EQ(period[9], utc(2024, 2, 29, 0, 0, z.offset));
		// The day now turns at 08:00, so 07:00 on 1 March still counts to the day that began on 28
		// February.
		conf_.restart_hour = 8;
		calculate_couting_period(1, period, utc(2025, 3, 1, 7, 0, z.offset));
		EXPECT_EQ(period[0], utc(2025, 2, 28, 8, 0, z.offset));
		EXPECT_EQ(period[1], utc(2025, 3, 1, 8, 0, z.offset));
	}
	g_tra_conf = nullptr;
	// Without a configuration the array must stay as it was; the 7 in the first slot would reveal
	// a write.
	int64_t untouched[10] = {7};
	calculate_couting_period(4, untouched, 0);
	EXPECT_EQ(untouched[0], 7);
	calculate_couting_period(4, nullptr, 0);
}

TEST_F(TrafficMeter, WarningAndDatesThroughTheCEntries)
{
	char out[128] = "untouched";
	// The zeroed configuration has no warning state, and then the buffer is left alone, not
	// emptied.
	genWarningMsg(out);
	EXPECT_STREQ(out, "untouched");
	conf_.warning_state = 3;
	conf_.limit_kind = 1;
	conf_.time_limit = 40;
	genWarningMsg(out);
	EXPECT_STREQ(out, "[Traffic Meter] The monthly limit (40 Hours) has been reached,");

	zeltNvramConfig_set("time_zone", "1");
	// The moment is 17:05 UTC; the expected 18:05 shows that the NVRAM zone is applied.
	int64_t t = utc(2025, 7, 4, 18, 5, 3600);
	cal_time_to_string(t, out);
	EXPECT_STREQ(out, "Friday, 04 Jul 2025 18:05");
	cal_time_to_string2(t, out);
	EXPECT_STREQ(out, "[18:05, 07/04/2025]");
	// The region changes the short form from month/day/year to day.month.year.
	zeltNvramConfig_set("gui_region", "German");
	cal_time_to_string2(t, out);
	EXPECT_STREQ(out, "[18:05, 04.07.2025]");
	// Indexed from 0, so 1 is February, with the length of a common year.
	EXPECT_EQ(daysofmon[1], 28);
	EXPECT_EQ(daysofmon[11], 31);
}

TEST_F(TrafficMeter, MeterFileCreatedFilledAndBounded)
{
	const char *path = "/tmp/tm_test_file";
	unlink(path);
	// Two bytes from 0x2FFFF would end one past the file.
	EXPECT_EQ(tm_write(path, 0x2FFFF, "ab", 2), -1);
	EXPECT_FALSE(file_exists(path)) << "a refused write made the file";
	EXPECT_EQ(tm_write(path, 16, "data", 4), 0);
	std::string f = read_text(path);
	ASSERT_EQ(f.size(), 0x30000u);
	EXPECT_EQ(f.substr(0, 16), std::string(16, '\xff'));
	EXPECT_EQ(f.substr(16, 4), "data");
	EXPECT_EQ(f.substr(20), std::string(0x30000 - 20, '\xff'));
	// The same length one byte earlier fits exactly.
	EXPECT_EQ(tm_write(path, 0x2FFFE, "zz", 2), 0);
	EXPECT_EQ(read_text(path).substr(0x2FFFE), "zz");
	EXPECT_EQ(tm_write(path, -1, "zz", 2), -1);
	EXPECT_EQ(read_text(path).size(), 0x30000u);

	EXPECT_EQ(sysFlashSectorErase(path), 0);
	EXPECT_EQ(read_text(path), std::string(0x30000, '\xff'));
	// A folder that does not exist: the message's length comes back.
	EXPECT_EQ(sysFlashSectorErase("/tmp/no/such/file"),
		  static_cast<int>(std::strlen("TM: erase tm /tmp/no/such/file sector failed.\n")));
	EXPECT_EQ(tm_write(nullptr, 0, "a", 1), -1);
	// A file that exists but cannot be opened for update is not replaced.
	mkdir("/tmp/tm_dir", 0755);
	EXPECT_EQ(tm_write("/tmp/tm_dir", 0, "a", 1), -1);
	struct stat st {};
	ASSERT_EQ(stat("/tmp/tm_dir", &st), 0);
	// The folder must still be a folder, not removed to make room for a file.
	EXPECT_TRUE(S_ISDIR(st.st_mode));
}

} // namespace
