// Decisions of the clock utilities: kernel offset under DST, the stamp and
// the fall-back date line. Nothing here touches the clock.
#include "time/timezone.hpp"

#include <gtest/gtest.h>

namespace {

using namespace zelt::time;

// The offset is in minutes west of UTC, so local time in step with it is now - west * 60. A gap of
// exactly one hour moves the offset by 60 the other way: an hour ahead at 300 gives 240. No value
// means the offset stays.
TEST(KernelOffset, FollowsTheLocalTimeByWholeHours)
{
	const int64_t now = 1626350400;
	struct Case {
		const char *what;
		int west;
		int64_t local;
		std::optional<int> want;
	} cases[] = {
		{"in step", 300, now - 18000, std::nullopt},
		{"DST began", 300, now - 18000 + 3600, 240},
		{"DST ended", 240, now - 14400 - 3600, 300},
		{"two hours off: left alone", 300, now - 18000 + 7200, std::nullopt},
		{"east of UTC, DST began", -60, now + 3600 + 3600, -120},
		{"UTC, DST began", 0, now + 3600, -60},
		{"half an hour off: left alone", 0, now + 1800, std::nullopt},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(kernel_minuteswest(now, c.west, c.local), c.want);
	}
}

// When local time equals UTC or runs one hour ahead, these rows expect plain UTC seconds; other
// zones get UTC plus their offset. So zone 1 without DST gives july itself, not july + 3600.
TEST(Stamp, LocalSecondsOrUtcWhereTheProbesMatch)
{
	const time_t july = 1626350400, jan = 1642212000;
	struct Case {
		const char *what;
		time_t now;
		int zone, dst;
		int64_t want;
	} cases[] = {
		{"utc", july, 0, 0, july},
		{"utc in DST: the hour-earlier probe matches", july, 0, 1, july},
		{"+1 without DST: the hour-earlier probe matches", july, 1, 0, july},
		{"+8: local seconds", july, 8, 0, july + 8 * 3600},
		{"-5 in DST: local seconds", july, -5, 1, july - 4 * 3600},
		{"-5 in winter", jan, -5, 1, jan - 5 * 3600},
		{"+5:30", july, 55, 0, july + 19800},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		// The fields not set below keep their defaults, so no user range plays a part.
		ZoneSettings s;
		s.zone = c.zone;
		s.dst = c.dst;
		EXPECT_EQ(current_stamp(c.now, s), c.want);
	}
}

// Rearranges the compiler's date and time into month, day, hour, minute, year and seconds. The
// month search runs backwards, so "J" finds July before June and January, and "Ma" finds May
// before March. Text after the year or the seconds is refused, so it cannot end up in the command.
TEST(BuildDate, DateLineFromTheBuildStamp)
{
	struct Case {
		const char *date, *time;
		const char *want; // nullptr: not recognised
	} cases[] = {
		{"Dec 22 2026", "20:15:21", "date 122220152026.21"},
		{"Jan  2 2025", "01:02:03", "date 010201022025.03"},
		{"Feb 29 2024", "23:59:59", "date 022923592024.59"},
		{"Sep 9 2030", "00:00:00", "date 090900002030.00"},
		{"J 1 2025", "01:02:03", "date 070101022025.03"},  // a prefix, from December back
		{"Ma 1 2025", "01:02:03", "date 050101022025.03"},
		{"Xyz 1 2025", "01:02:03", nullptr},
		{"January 1 2025", "01:02:03", nullptr},
		{"Dec 22", "20:15:21", nullptr},
		{"Dec 22 2026", "20:15", nullptr},
		{"Dec 22 2026;reboot", "20:15:21", nullptr},
		{"Dec 22 2026", "20:15:21 `x`", nullptr},
		{"", "", nullptr},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.date) + " " + c.time);
		auto got = build_date_command(c.date, c.time);
		if (!c.want) {
			// The message is evaluated only when the check fails, and then there is a value to
			// print.
			EXPECT_FALSE(got.has_value()) << *got;
			continue;
		}
		ASSERT_TRUE(got.has_value());
		EXPECT_EQ(*got, c.want);
	}
	EXPECT_FALSE(build_date_command(nullptr, "01:02:03").has_value());
	EXPECT_FALSE(build_date_command("Dec 22 2026", nullptr).has_value());
	// The library's own build stamp is always recognised.
	auto own = build_date_command(__DATE__, __TIME__);
	ASSERT_TRUE(own.has_value());
	// The letters merely stand in for digits to give the fixed length, 20 characters.
	EXPECT_EQ(own->size(), std::string("date MMDDhhmmYYYY.ss").size());
}

} // namespace
