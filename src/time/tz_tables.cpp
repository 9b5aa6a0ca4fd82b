// Tables of the time subsystem, one row per line.
#include "time/tz_tables.hpp"

#include "zelt/timezone.h"

extern "C" {

// Offset of each entry of the UI's zone list, in zone-code units.
const float index_mapping_zone[45] = {
	-12, // 0
	-11, // 1
	-10, // 2
	-9,  // 3
	-8,  // 4
	-7,  // 5
	-7,  // 6
	-6,  // 7
	-6,  // 8
	-5,  // 9
	-5,  // 10
	-5,  // 11
	-4,  // 12
	-35, // 13
	-3,  // 14
	-2,  // 15
	-1,  // 16
	0,   // 17
	0,   // 18
	1,   // 19
	1,   // 20
	1,   // 21
	1,   // 22
	2,   // 23
	2,   // 24
	2,   // 25
	3,   // 26
	4,   // 27
	4,   // 28
	5,   // 29
	55,  // 30
	6,   // 31
	7,   // 32
	8,   // 33
	8,   // 34
	9,   // 35
	95,  // 36
	10,  // 37
	10,  // 38
	10,  // 39
	11,  // 40
	11,  // 41
	12,  // 42
	12,  // 43
	13,  // 44
};

} // extern "C"

namespace zelt::time {

const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Zone code -> index into the UI's zone list; other codes give kZoneIndexOther.
const ZoneIndex kZoneIndex[29] = {
	{-12, 0},
	{-11, 1},
	{-10, 2},
	{-9, 3},
	{-8, 4},
	{-7, 6},
	{-6, 7},
	{-5, 10},
	{-4, 12},
	{-35, 13},
	{-3, 14},
	{-2, 15},
	{-1, 16},
	{0, 18},
	{1, 19},
	{2, 23},
	{3, 26},
	{4, 28},
	{5, 29},
	{55, 30},
	{6, 31},
	{7, 32},
	{8, 33},
	{9, 35},
	{95, 36},
	{10, 39},
	{11, 40},
	{12, 42},
	{13, 44},
};

// Built-in DST rules by zone offset in seconds, first match wins; both points
// at 02:00:00 local standard time, Sunday.
const BuiltinRule kBuiltinRules[4] = {
	{36000, 43200, {9, 5, 0, 2, 0, 0}, {2, 5, 0, 2, 0, 0}, false},   // Oct last .. Mar last
	{-36000, -14401, {2, 2, 0, 2, 0, 0}, {10, 1, 0, 2, 0, 0}, true}, // Mar 2nd .. Nov 1st
	{-12600, -12600, {2, 2, 0, 2, 0, 0}, {10, 1, 0, 2, 0, 0}, true}, // the same for -3:30
	{-10800, 7200, {2, 5, 0, 2, 0, 0}, {9, 5, 0, 2, 0, 0}, false},   // Mar last .. Oct last
};

} // namespace zelt::time
