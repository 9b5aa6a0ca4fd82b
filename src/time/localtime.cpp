// Local time without a zone database: the library's calendar (every fourth
// year leap, 1970-2099), the zone offsets and the daylight-saving rules.
#include "time/timezone.hpp"

#include <climits>

namespace zelt::time {

namespace {

// The rule without century exceptions makes any four consecutive years equally long, so breakdown
// can divide by this.
constexpr uint32_t kHoursPer4Years = 35064; // 3 * 8760 + 8784

int clamp_int(int64_t v)
{
	return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

// In C++ the remainder takes the sign of the dividend: -3 % 7 is -3, which becomes 4 here.
// week_rule_day needs a result from 0 to 6.
int mod7(int64_t v)
{
	int r = static_cast<int>(v % 7);
	return r < 0 ? r + 7 : r;
}

// Reads 1-2 digits at text[pos]; advances pos.
bool read_field(std::string_view text, size_t &pos, int &out)
{
	size_t n = 0;
	int v = 0;
	// A third digit is left unread, so the separator expected next does not match and the parse
	// fails.
	while (n < 2 && pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
		v = v * 10 + (text[pos] - '0');
		++pos;
		++n;
	}
	out = v;
	return n > 0;
}

// On a mismatch pos stays where it is.
bool expect(std::string_view text, size_t &pos, char c)
{
	if (pos < text.size() && text[pos] == c) {
		++pos;
		return true;
	}
	return false;
}

// "Mm.w.d/hh:mm:ss" (weekday form) or "Mm.d/hh:mm:ss" (date form).
bool read_point(std::string_view text, size_t &pos, bool weekday_form, DstPoint &p)
{
	// In the date form the second number is the day of the month, yet it still lands in p.week;
	// transition sorts out which meaning applies.
	if (!expect(text, pos, 'M') || !read_field(text, pos, p.mon) || !expect(text, pos, '.') ||
	    !read_field(text, pos, p.week))
		return false;
	if (weekday_form && (!expect(text, pos, '.') || !read_field(text, pos, p.wday)))
		return false;
	return expect(text, pos, '/') && read_field(text, pos, p.hour) && expect(text, pos, ':') &&
	       read_field(text, pos, p.min) && expect(text, pos, ':') && read_field(text, pos, p.sec);
}

// Parsing ends after the second point, and whatever follows it is not looked at.
std::optional<DstRange> parse_form(std::string_view text, bool weekday_form)
{
	DstRange r;
	r.weekday_form = weekday_form;
	size_t pos = 0;
	if (read_point(text, pos, weekday_form, r.start) && expect(text, pos, ',') &&
	    read_point(text, pos, weekday_form, r.end))
		return r;
	return std::nullopt;
}

// Only the fields that compare_tm reads are filled in; weekday and day of year stay 0. Without
// resolve_week, or with a week outside 1 to 5, p.week is used as the day of the month.
struct tm transition(const DstPoint &p, const struct tm &now, bool resolve_week)
{
	struct tm t = {};
	t.tm_year = now.tm_year;
	t.tm_mon = p.mon;
	t.tm_mday = resolve_week && p.week >= 1 && p.week <= 5
			    ? week_rule_day(p.mon, p.week, p.wday, now)
			    : p.week;
	t.tm_hour = p.hour;
	t.tm_min = p.min;
	t.tm_sec = p.sec;
	return t;
}

struct tm transition(const RulePoint &p, const struct tm &now)
{
	DstPoint d{p.mon, p.week, p.wday, p.hour, p.min, p.sec};
	return transition(d, now, true);
}

} // namespace

int parse_int(const char *text)
{
	if (!text)
		return 0;
	while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
		++text;
	bool neg = false;
	if (*text == '+' || *text == '-')
		neg = *text++ == '-';
	int64_t v = 0;
	for (; *text >= '0' && *text <= '9'; ++text) {
		v = v * 10 + (*text - '0');
		// Holding the value at 2^31 prevents overflow on long digit strings and still lets
		// -2147483648 through exactly; the positive case is cut to INT_MAX by clamp_int.
		if (v > static_cast<int64_t>(INT_MAX) + 1)
			v = static_cast<int64_t>(INT_MAX) + 1;
	}
	return clamp_int(neg ? -v : v);
}

// Codes from -19 to 19 are whole hours and others are tenths of an hour: 55 gives 55 * 360 = 19800
// s, or 5 h 30 min. 101 is an exception, yielding the same 10 hours as code 10 instead of 10 h 6
// min.
int64_t zone_offset(int code)
{
	if (code == 101)
		return 36000;
	if (code >= -19 && code <= 19)
		return static_cast<int64_t>(code) * 3600;
	return static_cast<int64_t>(code) * 360;
}

int month_days(int mon, int64_t year)
{
	if (mon < 0 || mon > 11)
		return 31;
	return mon == 1 && leap_year(year) ? 29 : kMonthDays[mon];
}

uint32_t mktime32(const struct tm &tm)
{
	// Signed 64-bit day count (truncating division as in C), then everything
	// modulo 2^32 as the stored stamps expect.
	int64_t y = tm.tm_year;
	// The second term counts the leap days of finished years. For 1973, y is 73: 3 * 365 + 4 / 4 =
	// 1096 days, which includes 29 February 1972.
	int64_t days = 365 * (y - 70) + (y - 69) / 4;
	for (int m = 0; m < tm.tm_mon && m < 12; ++m)
		days += month_days(m, y);
	// Going through int64_t keeps the sign, so negative fields wrap correctly in the unsigned sum.
	// Fields need not be normalized: day 31 of a 30-day month comes out as the first of the next.
	uint64_t s = static_cast<uint64_t>(static_cast<int64_t>(tm.tm_sec)) +
		     60 * static_cast<uint64_t>(static_cast<int64_t>(tm.tm_min)) +
		     3600 * static_cast<uint64_t>(static_cast<int64_t>(tm.tm_hour)) +
		     86400 * static_cast<uint64_t>(static_cast<int64_t>(tm.tm_mday) - 1 + days);
	return static_cast<uint32_t>(s);
}

// Only the sign matters to the callers here. Weekday and day of year take no part.
int compare_tm(const struct tm &a, const struct tm &b)
{
	const int fa[] = {a.tm_year, a.tm_mon, a.tm_mday, a.tm_hour, a.tm_min, a.tm_sec};
	const int fb[] = {b.tm_year, b.tm_mon, b.tm_mday, b.tm_hour, b.tm_min, b.tm_sec};
	for (int i = 0; i < 6; ++i)
		if (fa[i] != fb[i])
			return clamp_int(static_cast<int64_t>(fa[i]) - fb[i]);
	return 0;
}

struct tm breakdown(uint32_t u)
{
	struct tm out = {};
	out.tm_sec = static_cast<int>(u % 60);
	out.tm_min = static_cast<int>((u / 60) % 60);
	// Day 0, 1 January 1970, was a Thursday, hence the 4.
	out.tm_wday = static_cast<int>((u / 86400 + 4) % 7);
	uint32_t h = u / 3600;
	int year = 70 + 4 * static_cast<int>(h / kHoursPer4Years);
	uint32_t r = h % kHoursPer4Years;
	for (;;) {
		uint32_t in_year = leap_year(year) ? 8784 : 8760;
		if (r < in_year)
			break;
		r -= in_year;
		++year;
	}
	out.tm_year = year;
	out.tm_yday = static_cast<int>(r / 24);
	out.tm_hour = static_cast<int>(r % 24);
	int days = out.tm_yday, mon = 0;
	// Takes off whole months until the rest fits. Day of year 59 in a common year goes 59 - 31 =
	// 28, then 28 - 28 = 0, which is 1 March.
	while (mon < 11 && month_days(mon, year) <= days)
		days -= month_days(mon++, year);
	out.tm_mon = mon;
	out.tm_mday = days + 1;
	return out;
}

std::optional<DstRange> parse_dst_range(std::string_view text)
{
	text = text.substr(0, kDstRangeMax);
	// No text fits both forms: after the second number one needs a dot and the other a slash.
	if (auto r = parse_form(text, true))
		return r;
	return parse_form(text, false);
}

int week_rule_day(int mon, int week, int x, const struct tm &today)
{
	// Finds the first day numbered 1 to 7 with weekday x by counting from today. If today is
	// Wednesday the 15th and x is 0, mod7(0 - 3 + 14) is 4, so the first Sunday is the 5th. The
	// month given by mon only supplies the length limit below.
	int first = 1 + mod7(static_cast<int64_t>(x) - today.tm_wday + today.tm_mday - 1);
	int day = first + 7 * (week - 1);
	// Week 5 means the last such weekday. With first = 5 it gives 33, which drops to 26; one step
	// is enough, since 35 is the highest value possible.
	if (day > month_days(mon, today.tm_year))
		day -= 7;
	return day;
}

// A range that parses wins over the built-in rules, including their exception for index 9.
// Otherwise the first rule whose offset range matches decides, and later ones are not tried.
std::optional<DstPoints> dst_points(const struct tm &now, int64_t offset, int index,
				   std::string_view dst_range)
{
	if (auto r = parse_dst_range(dst_range))
		return DstPoints{transition(r->start, now, r->weekday_form),
				 transition(r->end, now, r->weekday_form)};
	for (const auto &b : kBuiltinRules)
		if (offset >= b.lo && offset <= b.hi) {
			if (b.off_for_index9 && index == 9)
				return std::nullopt;
			return DstPoints{transition(b.start, now), transition(b.end, now)};
		}
	return std::nullopt;
}

bool between(const DstPoints &p, const struct tm &now)
{
	// Exactly at either point is standard time.
	if (compare_tm(p.start, p.end) <= 0)
		return compare_tm(p.start, now) < 0 && compare_tm(now, p.end) < 0;
	// The start lies after the end, so daylight time runs across New Year and covers both ends of
	// the year.
	return compare_tm(now, p.start) > 0 || compare_tm(now, p.end) < 0;
}

bool in_dst(const struct tm &now, int64_t offset, int index, std::string_view dst_range)
{
	auto p = dst_points(now, offset, index, dst_range);
	return p && between(*p, now);
}

struct tm local_time(time_t t, int zone, int dst, int index, std::string_view dst_range)
{
	int64_t offset = zone_offset(zone);
	// Unsigned addition modulo 2^32 makes a negative offset act as a subtraction.
	uint32_t u = static_cast<uint32_t>(static_cast<uint64_t>(t)) +
		     static_cast<uint32_t>(static_cast<uint64_t>(offset));
	struct tm out = breakdown(u);
	// The rule is tested against standard time, so the end point is compared in standard time too;
	// the hour is added only afterwards.
	if (dst == 1 && in_dst(out, offset, index, dst_range))
		out = breakdown(u + 3600);
	return out;
}

} // namespace zelt::time

namespace zelt::time {

namespace {

// The fields compare_tm compares, as one ordered number; nullopt when a
// field does not fit its bits (then the points are compared as records).
std::optional<uint64_t> order_key(const struct tm &t)
{
	const int f[] = {t.tm_year, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
	const int bits[] = {12, 8, 8, 8, 8, 8};
	uint64_t k = 0;
	for (int i = 0; i < 6; ++i) {
		if (f[i] < 0 || f[i] >= (1 << bits[i]))
			return std::nullopt;
		k = k << bits[i] | static_cast<uint64_t>(f[i]);
	}
	return k;
}

} // namespace

bool LocalTimeCache::in_dst_now(const struct tm &now, int64_t offset)
{
	int32_t month = now.tm_year * 12 + now.tm_mon;
	MonthRule &m = months_[static_cast<uint32_t>(month) % kMonths];
	if (m.month != month) {
		auto points = dst_points(now, offset, index_, range_);
		m = MonthRule{};
		m.month = month;
		m.any = points.has_value();
		if (points) {
			auto s = order_key(points->start), e = order_key(points->end);
			m.packed = s && e;
			m.start = s.value_or(0);
			m.end = e.value_or(0);
		}
	}
	if (!m.any)
		return false;
	auto k = order_key(now);
	if (!m.packed || !k) {
		auto points = dst_points(now, offset, index_, range_);
		return points && between(*points, now);
	}
	// As between(): exactly at either point is standard time.
	if (m.start <= m.end)
		return m.start < *k && *k < m.end;
	return *k > m.start || *k < m.end;
}

struct tm LocalTimeCache::convert(time_t t, int zone, int dst, int index, std::string_view dst_range)
{
	if (!key_valid_ || zone != zone_ || dst != dst_ || index != index_ || dst_range != range_) {
		zone_ = zone;
		dst_ = dst;
		index_ = index;
		range_.assign(dst_range);
		key_valid_ = true;
		months_.fill(MonthRule{});
	}
	int64_t offset = zone_offset(zone);
	uint32_t u = static_cast<uint32_t>(static_cast<uint64_t>(t)) +
		     static_cast<uint32_t>(static_cast<uint64_t>(offset));
	struct tm now = day_breakdown(u);
	if (dst != 1 || !in_dst_now(now, offset))
		return now;
	return day_breakdown(u + 3600);
}

struct tm LocalTimeCache::day_breakdown(uint32_t u)
{
	uint32_t day = u / 86400;
	if (!bd_valid_ || day != bd_day_) {
		bd_ = breakdown(u);
		bd_day_ = day;
		bd_valid_ = true;
		return bd_;
	}
	// Within one day only the clock fields change, so the month walk in breakdown is skipped.
	struct tm out = bd_;
	uint32_t s = u % 86400;
	out.tm_hour = static_cast<int>(s / 3600);
	out.tm_min = static_cast<int>(s / 60 % 60);
	out.tm_sec = static_cast<int>(s % 60);
	return out;
}

} // namespace zelt::time
