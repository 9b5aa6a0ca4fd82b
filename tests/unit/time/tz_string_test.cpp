// TZ strings for every zone code and setting, the UI's zone list and the
// normalisation of zone texts.
#include "time/timezone.hpp"
#include "zelt/timezone.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using namespace zelt::time;

// Offsets appear with the sign reversed, because POSIX counts hours west of UTC as positive. With
// DST on, a zone that has a rule gets "DST" and its start and end; a zone without one, such as 8,
// keeps the plain string in every column.
TEST(TzString, EveryZoneCodeWithAndWithoutDst)
{
	struct Case {
		// The INT_MIN row needs 2147483648, which an int cannot hold, so the sign has to be turned
		// in a wider type.
		int zone;
		const char *off;   // DST off
		const char *on;    // DST on, index 0, time_zone_x 0
		// Index 9 drops the DST part for every code, as if DST were off.
		const char *idx9;  // DST on, index 9
		// A non-zero time_zone_x replaces both dates of the rule with ",0,0", but adds nothing to
		// zones that have no rule.
		const char *x;     // DST on, time_zone_x 1
	} cases[] = {
		{-12, "GMT12", "GMT12DST,M03.05.00,M10.05.00", "GMT12", "GMT12DST,0,0"},
		{-11, "GMT11", "GMT11DST,M03.05.00,M10.05.00", "GMT11", "GMT11DST,0,0"},
		{-10, "GMT10", "GMT10DST,M03.02.00,M11.01.00", "GMT10", "GMT10DST,0,0"},
		{-9, "GMT9", "GMT9DST,M03.02.00,M11.01.00", "GMT9", "GMT9DST,0,0"},
		{-8, "GMT8", "GMT8DST,M03.02.00,M11.01.00", "GMT8", "GMT8DST,0,0"},
		{-7, "GMT7", "GMT7DST,M03.02.00,M11.01.00", "GMT7", "GMT7DST,0,0"},
		{-6, "GMT6", "GMT6DST,M03.02.00,M11.01.00", "GMT6", "GMT6DST,0,0"},
		{-5, "GMT5", "GMT5DST,M03.02.00,M11.01.00", "GMT5", "GMT5DST,0,0"},
		{-4, "GMT4", "GMT4", "GMT4", "GMT4"},
		{-35, "GMT+3:30", "GMT+3:30DST,M03.02.00/00:01:00,M11.01.00/00:01:00", "GMT3",
		 "GMT+3:30DST,0,0"},
		{-3, "GMT3", "GMT3DST,M03.05.00,M10.05.00", "GMT3", "GMT3DST,0,0"},
		{-2, "GMT2", "GMT2DST,M03.05.00,M10.05.00", "GMT2", "GMT2DST,0,0"},
		{-1, "GMT1", "GMT1DST,M03.05.00,M10.05.00", "GMT1", "GMT1DST,0,0"},
		{0, "GMT0", "GMT0DST,M03.05.00,M10.05.00", "GMT0", "GMT0DST,0,0"},
		{1, "GMT-1", "GMT-1DST,M03.05.00,M10.05.00", "GMT-1", "GMT-1DST,0,0"},
		{2, "GMT-2", "GMT-2DST,M03.05.00,M10.05.00", "GMT-2", "GMT-2DST,0,0"},
		{3, "GMT-3", "GMT-3", "GMT-3", "GMT-3"},
		{4, "GMT-4", "GMT-4", "GMT-4", "GMT-4"},
		{5, "GMT-5", "GMT-5", "GMT-5", "GMT-5"},
		{55, "GMT-5:30", "GMT-5:30", "GMT-5:30", "GMT-5:30"},
		{6, "GMT-6", "GMT-6", "GMT-6", "GMT-6"},
		{7, "GMT-7", "GMT-7", "GMT-7", "GMT-7"},
		{8, "GMT-8", "GMT-8", "GMT-8", "GMT-8"},
		{9, "GMT-9", "GMT-9", "GMT-9", "GMT-9"},
		{95, "GMT-9:30", "GMT-9:30", "GMT-9:30", "GMT-9:30"},
		{10, "GMT-10", "GMT-10DST,M10.01.00,M04.01.00", "GMT-10", "GMT-10DST,0,0"},
		{11, "GMT-11", "GMT-11DST,M10.01.00,M04.01.00", "GMT-11", "GMT-11DST,0,0"},
		{12, "GMT-12", "GMT-12DST,M09.04.00,M04.01.00", "GMT-12", "GMT-12DST,0,0"},
		{13, "GMT-13", "GMT-13", "GMT-13", "GMT-13"},
		// 100 is +1:00 for the TZ string; 101 a +10 zone that never has DST.
		{100, "GMT-1", "GMT-1DST,M03.05.00,M10.05.00", "GMT-1", "GMT-1DST,0,0"},
		{101, "GMT-10", "GMT-10", "GMT-10", "GMT-10"},
		// Codes outside the UI's list take the default rule.
		{14, "GMT-14", "GMT-14DST,M03.05.00,M10.05.00", "GMT-14", "GMT-14DST,0,0"},
		{-13, "GMT13", "GMT13DST,M03.05.00,M10.05.00", "GMT13", "GMT13DST,0,0"},
		{45, "GMT-45", "GMT-45DST,M03.05.00,M10.05.00", "GMT-45", "GMT-45DST,0,0"},
		{INT_MIN, "GMT2147483648", "GMT2147483648DST,M03.05.00,M10.05.00", "GMT2147483648",
		 "GMT2147483648DST,0,0"},
		{INT_MAX, "GMT-2147483647", "GMT-2147483647DST,M03.05.00,M10.05.00", "GMT-2147483647",
		 "GMT-2147483647DST,0,0"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.zone);
		EXPECT_EQ(tz_string(c.zone, 0, false, 0), c.off);
		EXPECT_EQ(tz_string(c.zone, 9, false, 1), c.off) << "DST off ignores index and x";
		EXPECT_EQ(tz_string(c.zone, 0, true, 0), c.on);
		EXPECT_EQ(tz_string(c.zone, 9, true, 0), c.idx9);
		EXPECT_EQ(tz_string(c.zone, 0, true, 1), c.x);
		EXPECT_EQ(tz_string(c.zone, 0, true, -7), c.x) << "any non-zero x";
		// The longest string here is the one for -35, whose rule also carries times of day: 49
		// characters.
		EXPECT_LE(tz_string(c.zone, 0, true, 0).size(), kTzMax);
	}
}

// Checks the two tables in both directions, since a change to one alone would make a stored index
// show a different zone from the stored code.
TEST(ZoneList, TablesAgreeWithEachOther)
{
	static_assert(sizeof index_mapping_zone / sizeof index_mapping_zone[0] == 45);
	// Every code's index points at an entry with that code's offset.
	for (const auto &z : kZoneIndex) {
		SCOPED_TRACE(z.code);
		// Both bounds are fatal checks, because the index is used to read the array right after
		// them.
		ASSERT_GE(z.index, 0);
		ASSERT_LT(z.index, 45);
		// The round trip starts from the code because the way back is not unique: -8 maps to 4 and
		// -7 to 6, so entry 5 shares its offset with another entry.
		EXPECT_EQ(index_mapping_zone[z.index], static_cast<float>(z.code));
		EXPECT_TRUE(in_zone_list(static_cast<float>(z.code)));
	}
	// Every entry's offset has a code in the index table.
	for (float f : index_mapping_zone) {
		bool found = false;
		// Comparing floats with == is exact here, as the codes are small whole numbers.
		for (const auto &z : kZoneIndex)
			found |= static_cast<float>(z.code) == f;
		EXPECT_TRUE(found) << f;
	}
}

// The indexes have gaps because several places share an offset and one of them stands for the
// code. A caller cannot tell an unknown code from UTC, as both give 18.
TEST(ZoneList, IndexOfEveryCode)
{
	struct Case {
		int code, index;
	} cases[] = {
		{-12, 0}, {-11, 1}, {-10, 2}, {-9, 3},  {-8, 4},  {-7, 6},  {-6, 7},  {-5, 10},
		{-4, 12}, {-35, 13}, {-3, 14}, {-2, 15}, {-1, 16}, {0, 18},  {1, 19},  {2, 23},
		{3, 26},  {4, 28},  {5, 29},  {55, 30}, {6, 31},  {7, 32},  {8, 33},  {9, 35},
		{95, 36}, {10, 39}, {11, 40}, {12, 42}, {13, 44},
		// Everything else is index 18 (UTC), 100 and 101 included.
		{100, 18}, {101, 18}, {14, 18}, {-13, 18}, {45, 18}, {INT_MIN, 18}, {INT_MAX, 18},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.code);
		EXPECT_EQ(zone_index(c.code), c.index);
	}
}

TEST(ZoneList, MembershipIsExact)
{
	struct Case {
		float offset;
		int want;
	} cases[] = {
		{-12.0f, 1}, {13.0f, 1}, {55.0f, 1}, {95.0f, 1}, {-35.0f, 1}, {0.0f, 1}, {-0.0f, 1},
		{5.5f, 0},   {-3.5f, 0}, {100.0f, 0}, {101.0f, 0}, {14.0f, 0}, {-13.0f, 0},
		{12.999f, 0}, {__builtin_nanf(""), 0}, {__builtin_inff(), 0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.offset);
		EXPECT_EQ(is_in_timezone_list(c.offset), c.want);
	}
}

// A listed value keeps its text, even "13.0", and "abc" stays because it reads as 0. Signed half
// hours with a code of their own become that code, so "+5.5" gives "+55". Everything else is
// rounded down and held within -12 to 13: "-0.5" gives "-1" and "14" gives "+13".
TEST(ZoneText, NormalisedAsStored)
{
	struct Case {
		const char *text;
		// Only NaN and the empty text are refused; infinity is simply brought to the nearest end
		// of the range.
		const char *want; // nullptr: refused
	} cases[] = {
		{"+5.5", "+55"},  {"-3.5", "-35"},  {"+9.5", "+95"},   {"-3.5xyz", "-35"},
		{"7.5", "+7"},    {"14", "+13"},    {"-13", "-12"},    {"0.5", "-0"},
		{"-0.5", "-1"},   {"12.5", "+12"},  {"-11.5", "-12"},  {"13.5", "+13"},
		{"5", "5"},       {"+8", "+8"},     {"-5", "-5"},      {"13.0", "13.0"},
		{"55", "55"},     {"+95", "+95"},   {"-35", "-35"},    {"5.5", "+5"},
		{"inf", "+13"},   {"-inf", "-12"},  {"1e9", "+13"},    {"-1e300", "-12"},
		{"abc", "abc"},   {"0", "0"},       {"nan", nullptr},  {"", nullptr},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		auto got = normalise_zone_text(c.text);
		if (!c.want) {
			EXPECT_FALSE(got.has_value());
			continue;
		}
		ASSERT_TRUE(got.has_value());
		EXPECT_EQ(*got, c.want);
		// The limit applies to changed texts only: a sign and two digits at most. An accepted text
		// such as "13.0" is returned as it came and may be longer.
		if (std::string(c.text) != c.want) {
			EXPECT_LE(got->size(), 3u) << "a rewritten text fits 4 bytes";
		}
	}
	EXPECT_FALSE(normalise_zone_text(nullptr).has_value());
}

} // namespace
