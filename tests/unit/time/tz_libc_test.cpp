// Independent check: the C library, given a POSIX TZ string (no zone
// database: TZDIR points nowhere), computes local time; it must agree with
// the library wherever the two are meant to agree.
#include "time/timezone.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace zelt::time;

constexpr int64_t k1970 = 86400;          // one day in, so no offset goes negative
constexpr int64_t k2100 = 4102444800 - 2 * 86400;
// A stride of two to three days through the calendar: every transition is
// seen (the shortest DST period here is a month), then found to the second.
constexpr int64_t kStride = 172801, kJitter = 86400;

std::string show(const struct tm &t)
{
	char buf[96];
	std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d w%d y%d", t.tm_year + 1900,
		      t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_wday, t.tm_yday);
	return buf;
}

bool same(const struct tm &a, const struct tm &b)
{
	return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday &&
	       a.tm_hour == b.tm_hour && a.tm_min == b.tm_min && a.tm_sec == b.tm_sec &&
	       a.tm_wday == b.tm_wday && a.tm_yday == b.tm_yday;
}

// Sets TZ (and TZDIR, pointing nowhere, so no zone file can be used) for
// the C library and puts the previous values back afterwards. In-process
// rather than in a forked child: forked children stall under qemu-user,
// where the aarch64 tier runs this test.
class ScopedTz {
public:
	explicit ScopedTz(const std::string &tz)
	{
		save("TZ", tz_);
		save("TZDIR", tzdir_);
		setenv("TZDIR", "/nonexistent/zoneinfo", 1);
		set(tz);
	}
	~ScopedTz()
	{
		restore("TZ", tz_);
		restore("TZDIR", tzdir_);
		tzset();
	}
	void set(const std::string &tz)
	{
		setenv("TZ", tz.c_str(), 1);
		tzset();
	}

private:
	static void save(const char *name, std::optional<std::string> &slot)
	{
		if (const char *v = getenv(name))
			slot = v;
	}
	static void restore(const char *name, const std::optional<std::string> &slot)
	{
		if (slot)
			setenv(name, slot->c_str(), 1);
		else
			unsetenv(name);
	}
	std::optional<std::string> tz_, tzdir_;
};

// How the library's transitions relate to the C library's reading of tz.
enum class Ends {
	same,      // both leave DST at the same instant
	hour_late, // the library leaves DST one hour after the C library
};

struct Config {
	const char *what;
	int zone, dst, index;
	const char *range; // "dst_range"
	std::string tz;    // POSIX TZ for the C library
	Ends ends = Ends::hour_late;
};

// Compares over the whole calendar (a stride through 1970-2099) and, around
// every transition the C library sees, second by second. Allowed
// disagreements: at the very start instant the library is still on standard
// time; with Ends::hour_late the library keeps DST for the hour after the C
// library's end.
std::string compare_with_libc(const Config &c)
{
	ScopedTz tz(c.tz);
	std::string report;
	int bad = 0;
	auto libc = [](int64_t t, struct tm &out) {
		time_t tt = static_cast<time_t>(t);
		localtime_r(&tt, &out);
		return out.tm_isdst > 0;
	};
	// Near transitions: the exact expectation. Elsewhere a sample only asks
	// the C library again when the two disagree.
	auto check = [&](int64_t t, bool near_transition = true) {
		struct tm ref, prev, hour_ago;
		bool dst = libc(t, ref);
		struct tm got = local_time(static_cast<time_t>(t), c.zone, c.dst, c.index, c.range);
		if (!near_transition && same(got, ref))
			return;
		bool dst_prev = libc(t - 1, prev);
		bool dst_hour_ago = libc(t - 3600, hour_ago);
		int64_t shift = 0;
		if (dst && !dst_prev)
			shift = -3600; // the start instant itself is standard time here
		else if (c.ends == Ends::hour_late && !dst && dst_hour_ago)
			shift = 3600; // the library's end is an hour later
		// The wall clock moved by the shift (timegm/gmtime_r: no zone involved).
		time_t wall = timegm(&ref) + static_cast<time_t>(shift);
		struct tm want;
		gmtime_r(&wall, &want);
		if (show(got) != show(want) && ++bad <= 5)
			report += "t=" + std::to_string(t) + " got " + show(got) + " want " + show(want) +
				  "\n";
	};
	std::mt19937_64 rng(static_cast<uint64_t>(c.zone) * 31 + c.index);
	std::uniform_int_distribution<int64_t> jitter(0, kJitter);
	std::vector<int64_t> transitions;
	struct tm tmp;
	bool last = libc(k1970, tmp);
	for (int64_t t = k1970; t < k2100; t += kStride + jitter(rng)) {
		check(t, false);
		bool now = libc(t, tmp);
		if (now != last) {
			// Narrow down to the first second of the new state.
			int64_t lo = t - kStride - kJitter - 1, hi = t;
			while (hi - lo > 1) {
				int64_t mid = lo + (hi - lo) / 2;
				(libc(mid, tmp) == now ? hi : lo) = mid;
			}
			transitions.push_back(hi);
			last = now;
		}
	}
	for (int64_t tr : transitions)
		for (int64_t d : {-3601, -3600, -3599, -2, -1, 0, 1, 2, 1800, 3599, 3600, 3601, 7200})
			check(tr + d);
	if (c.dst == 1 && c.range[0] == 0 && transitions.empty() && c.tz.find("DST") != std::string::npos)
		report += "no transitions seen\n";
	if (bad)
		report += std::to_string(bad) + " disagreements\n";
	return report;
}

std::vector<Config> configs()
{
	std::vector<Config> out;
	// DST off: every code of the UI's list plus the special ones (100 is
	// the exception: its TZ string is +1:00, local time +10:00).
	for (const auto &z : kZoneIndex)
		out.push_back({"dst off", z.code, 0, 0, "", tz_string(z.code, 0, false, 0)});
	out.push_back({"dst off", 101, 0, 0, "", tz_string(101, 0, false, 0)});
	// DST on with the built-in rules where the TZ string has the same rule
	// (the library's end is an hour later) or no DST at all.
	for (int code : {-10, -9, -8, -7, -6, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 55, 6, 7, 8, 9, 95, 13})
		out.push_back({"dst on", code, 1, 0, "", tz_string(code, 0, true, 0)});
	out.push_back({"dst on, index 9", -5, 1, 9, "", tz_string(-5, 9, true, 0)});
	// User ranges with POSIX equivalents (months 1-based there, the end in
	// daylight time, so the ends agree exactly).
	out.push_back({"weekday range", 8, 1, 0, "M3.5.0/03:00:00,M9.5.0/04:00:00",
		       "GMT-8DST,M4.5.0/3,M10.5.0/5", Ends::same});
	out.push_back({"southern range", 10, 1, 0, "M9.1.0/02:00:00,M3.1.0/03:00:00",
		       "GMT-10DST,M10.1.0/2,M4.1.0/4", Ends::same});
	out.push_back({"date range", 0, 1, 0, "M5.1/00:00:00,M5.30/12:30:00",
		       "GMT0DST,J152/0,J181/13:30", Ends::same});
	out.push_back({"range at -3:30", -35, 1, 0, "M2.2.0/02:00:00,M10.1.0/02:00:00",
		       "GMT+3:30DST,M3.2.0/2,M11.1.0/3", Ends::same});
	return out;
}

TEST(TzAgainstLibc, LocalTimeAgreesWithTheCLibrarysReadingOfTheTzString)
{
	for (const auto &c : configs()) {
		SCOPED_TRACE(std::string(c.what) + ": zone " + std::to_string(c.zone) + " index " +
			     std::to_string(c.index) + " TZ " + c.tz);
		EXPECT_EQ(compare_with_libc(c), "");
	}
}

} // namespace
