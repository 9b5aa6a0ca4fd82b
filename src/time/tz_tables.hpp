// Fixed data of the time subsystem: month lengths, the zone-code to UI
// index table and the built-in daylight-saving rules.
#pragma once
#include "core/internal.hpp"

#include <cstddef>
#include <cstdint>

namespace zelt::time {

extern const int kMonthDays[12];

struct ZoneIndex {
	int code;
	int index;
};
extern const ZoneIndex kZoneIndex[29];
constexpr int kZoneIndexOther = 18;

// A transition point: month 0-11, week 1-5 (5 = last), weekday, time.
struct RulePoint {
	int mon, week, wday, hour, min, sec;
};

// A built-in DST rule for offsets lo..hi seconds (inclusive).
struct BuiltinRule {
	int32_t lo, hi;
	RulePoint start, end;
	bool off_for_index9; // no DST when "timezone_index" is 9
};
extern const BuiltinRule kBuiltinRules[4];

} // namespace zelt::time
