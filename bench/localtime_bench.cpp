// my_localtime_r beside the plain way to its result (its four zone settings
// read from the store, then the C library's localtime_r with the equivalent
// POSIX TZ string set), over instants in time order and in random order;
// my_localtime_r must agree on every instant with the conversion computed
// afresh.
#include "time/timezone.hpp"
#include "zelt/timezone.h"
#include "zelt_nvram.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

constexpr time_t kStart = 1609459200; // 2021-01-01 00:00:00 UTC

void settings()
{
	zeltNvramConfig_set("time_zone", "-5");
	zeltNvramConfig_set("timezone_index", "10");
	zeltNvramConfig_set("schedule_daylightadjust", "1");
	zeltNvramConfig_set("dst_range", "");
	char tz[128];
	getTimeZoneString(tz, sizeof tz);
	setenv("TZDIR", "/nonexistent/zoneinfo", 1);
	setenv("TZ", tz, 1);
	tzset();
}

void BM_my_localtime_r(benchmark::State &state)
{
	settings();
	time_t t = kStart;
	struct tm out;
	for (auto _ : state) {
		my_localtime_r(&t, &out);
		benchmark::DoNotOptimize(out);
		t += state.range(0);
	}
}

void BM_libc_localtime_r(benchmark::State &state)
{
	settings();
	time_t t = kStart;
	struct tm out;
	for (auto _ : state) {
		localtime_r(&t, &out);
		benchmark::DoNotOptimize(out);
		t += state.range(0);
	}
}

// The share of the store: the four reads my_localtime_r makes.
void BM_store_reads(benchmark::State &state)
{
	settings();
	for (auto _ : state) {
		benchmark::DoNotOptimize(zeltNvramConfig_get("time_zone"));
		benchmark::DoNotOptimize(zeltNvramConfig_get("schedule_daylightadjust"));
		benchmark::DoNotOptimize(zeltNvramConfig_get("timezone_index"));
		benchmark::DoNotOptimize(zeltNvramConfig_get("dst_range"));
	}
}

// The conversion alone, settings as arguments (the store's share removed
// except for the two reads my_localtimebytz_r makes).
void BM_my_localtimebytz_r(benchmark::State &state)
{
	settings();
	time_t t = kStart;
	struct tm out;
	for (auto _ : state) {
		my_localtimebytz_r(&t, &out, -5, 1);
		benchmark::DoNotOptimize(out);
		t += state.range(0);
	}
}

// The conversion without the store: cached (as the C entries use it) and
// the plain computation.
void BM_convert_cached(benchmark::State &state)
{
	zelt::time::LocalTimeCache cache;
	time_t t = kStart;
	for (auto _ : state) {
		benchmark::DoNotOptimize(cache.convert(t, -5, 1, 10, ""));
		t += state.range(0);
	}
}

void BM_convert_uncached(benchmark::State &state)
{
	time_t t = kStart;
	for (auto _ : state) {
		benchmark::DoNotOptimize(zelt::time::local_time(t, -5, 1, 10, ""));
		t += state.range(0);
	}
}

// Instants over ten years, in time order (a step of 61 s) or shuffled.
const std::vector<time_t> &instants(bool random)
{
	static std::vector<time_t> ordered, shuffled;
	if (ordered.empty()) {
		for (int i = 0; i < 65536; i++)
			ordered.push_back(kStart + 61 * static_cast<time_t>(i) * 80);
		uint64_t x = 88172645463325252ULL;
		for (int i = 0; i < 65536; i++) {
			x ^= x << 13, x ^= x >> 7, x ^= x << 17;
			shuffled.push_back(kStart + static_cast<time_t>(x % (10 * 365 * 86400ULL)));
		}
	}
	return random ? shuffled : ordered;
}

// The plain way: the four settings my_localtime_r depends on, then the C
// library with the zone's TZ string.
struct tm plain_way(time_t t)
{
	benchmark::DoNotOptimize(zeltNvramConfig_get("time_zone"));
	benchmark::DoNotOptimize(zeltNvramConfig_get("schedule_daylightadjust"));
	benchmark::DoNotOptimize(zeltNvramConfig_get("timezone_index"));
	benchmark::DoNotOptimize(zeltNvramConfig_get("dst_range"));
	struct tm out;
	localtime_r(&t, &out);
	return out;
}

// my_localtime_r against the conversion computed afresh from the settings
// (no kept settings, no cached day). The C library is no reference for one
// hour a year: the library's DST end is in local standard time, POSIX's in
// daylight time.
bool same_results(benchmark::State &state, const std::vector<time_t> &ts)
{
	for (time_t t : ts) {
		struct tm a;
		my_localtime_r(&t, &a);
		struct tm b = zelt::time::local_time(t, -5, 1, 10, "");
		if (a.tm_year != b.tm_year || a.tm_mon != b.tm_mon || a.tm_mday != b.tm_mday ||
		    a.tm_hour != b.tm_hour || a.tm_min != b.tm_min || a.tm_sec != b.tm_sec ||
		    a.tm_wday != b.tm_wday || a.tm_yday != b.tm_yday || a.tm_isdst != b.tm_isdst) {
			state.SkipWithError("my_localtime_r and the fresh conversion disagree");
			return false;
		}
	}
	return true;
}

void BM_side_by_side_my_localtime_r(benchmark::State &state)
{
	settings();
	const auto &ts = instants(state.range(0));
	if (!same_results(state, ts))
		return;
	size_t i = 0;
	struct tm out;
	for (auto _ : state) {
		my_localtime_r(&ts[i], &out);
		benchmark::DoNotOptimize(out);
		i = (i + 1) & 65535;
	}
}

void BM_side_by_side_plain_way(benchmark::State &state)
{
	settings();
	const auto &ts = instants(state.range(0));
	size_t i = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(plain_way(ts[i]));
		i = (i + 1) & 65535;
	}
}

// Argument 0: instants in time order; 1: in random order.
BENCHMARK(BM_side_by_side_my_localtime_r)->Arg(0)->Arg(1);
BENCHMARK(BM_side_by_side_plain_way)->Arg(0)->Arg(1);
BENCHMARK(BM_store_reads);
BENCHMARK(BM_convert_cached)->Arg(1)->Arg(61);
BENCHMARK(BM_convert_uncached)->Arg(1);
BENCHMARK(BM_my_localtimebytz_r)->Arg(1);
BENCHMARK(BM_my_localtime_r)->Arg(1)->Arg(61);
BENCHMARK(BM_libc_localtime_r)->Arg(1)->Arg(61);

} // namespace

