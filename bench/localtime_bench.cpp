// my_localtime_r (zone settings read from the store on every call) beside
// the C library's localtime_r with the equivalent POSIX TZ string, on
// time-ordered instants.
#include "time/timezone.hpp"
#include "zelt/timezone.h"
#include "zelt_nvram.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>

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

BENCHMARK(BM_store_reads);
BENCHMARK(BM_convert_cached)->Arg(1)->Arg(61);
BENCHMARK(BM_convert_uncached)->Arg(1);
BENCHMARK(BM_my_localtimebytz_r)->Arg(1);
BENCHMARK(BM_my_localtime_r)->Arg(1)->Arg(61);
BENCHMARK(BM_libc_localtime_r)->Arg(1)->Arg(61);

} // namespace

