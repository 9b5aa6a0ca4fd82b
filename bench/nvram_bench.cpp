// The NVRAM store against a plain in-process map: get of a present key
// among 2,000, set, and commit of 2,000 keys. The store runs in a private
// temp folder under $TMPDIR or /tmp (ZELT_NVRAM_LIVE / ZELT_NVRAM_IMAGE).
#include "zelt_nvram.h"

#include "private_nvram.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kKeys = 2000;

struct Fixture {
	std::vector<std::string> keys, values;
	std::unordered_map<std::string, std::string> map;

	Fixture()
	{
		for (int i = 0; i < kKeys; ++i) {
			// Shaped like the router's keys: a prefix, an index, a field.
			keys.push_back("wl" + std::to_string(i % 5) + "_setting_" + std::to_string(i));
			values.push_back("value-" + std::to_string(i * 7919) + "-of-some-length");
			map.emplace(keys.back(), values.back());
			zeltNvramConfig_set(keys.back().c_str(), values.back().c_str());
		}
	}
};

Fixture &fixture()
{
	static Fixture f;
	return f;
}

// Strides over the keys so that consecutive lookups touch different buckets.
size_t next_index(size_t i) { return (i + 769) % kKeys; }

void BM_MapLookup(benchmark::State &state)
{
	auto &f = fixture();
	size_t i = 0;
	for (auto _ : state) {
		auto it = f.map.find(f.keys[i]);
		benchmark::DoNotOptimize(it->second.data());
		i = next_index(i);
	}
}
BENCHMARK(BM_MapLookup);

void BM_NvramGet(benchmark::State &state)
{
	auto &f = fixture();
	size_t i = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(zeltNvramConfig_get(f.keys[i].c_str()));
		i = next_index(i);
	}
}
BENCHMARK(BM_NvramGet);

void BM_NvramSet(benchmark::State &state)
{
	auto &f = fixture();
	const std::string a = "value-a-of-some-length", b = "value-b-of-some-length";
	size_t i = 0;
	bool flip = false;
	for (auto _ : state) {
		// Each set changes the value: a journal append, now and then a compaction.
		zeltNvramConfig_set(f.keys[i].c_str(), (flip ? a : b).c_str());
		i = next_index(i);
		if (i == 0)
			flip = !flip;
	}
}
BENCHMARK(BM_NvramSet);

void BM_NvramCommit2000(benchmark::State &state)
{
	fixture();
	for (auto _ : state)
		if (zeltNvramConfig_save() != 0)
			state.SkipWithError("commit failed");
}
BENCHMARK(BM_NvramCommit2000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
	return run_benchmarks_with_private_nvram(argc, argv, "zelt_nvram_bench");
}
