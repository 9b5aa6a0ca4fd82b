// Interface counters: get_if_stats (one read of /proc/net/dev) beside the
// plain stdio loop a caller would write (fgets and sscanf per line).
#include "zelt_shared.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace {

void BM_GetIfStats(benchmark::State &state)
{
	if_counters rec;
	for (auto _ : state)
		benchmark::DoNotOptimize(get_if_stats("lo", &rec));
}
BENCHMARK(BM_GetIfStats);

void BM_StdioScan(benchmark::State &state)
{
	for (auto _ : state) {
		FILE *f = std::fopen("/proc/net/dev", "r");
		char line[512];
		unsigned long v[16] = {};
		while (f && std::fgets(line, sizeof line, f)) {
			char name[32];
			if (std::sscanf(line, " %31[^:]: %lu %lu %lu %lu %lu %lu %lu %lu %lu %lu %lu %lu %lu %lu %lu %lu", name,
					&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10],
					&v[11], &v[12], &v[13], &v[14], &v[15]) == 17 &&
			    !std::strcmp(name, "lo"))
				break;
		}
		if (f)
			std::fclose(f);
		benchmark::DoNotOptimize(v);
	}
}
BENCHMARK(BM_StdioScan);

} // namespace
