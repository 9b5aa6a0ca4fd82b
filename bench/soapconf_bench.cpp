// Staged reads: get_nvram_val over a 500-line staging file, for a key on the
// first line, the last line and one not staged (the NVRAM value). The staging
// file has a fixed path in /tmp, so this program runs only inside the router
// sandbox: build/bin/zelt-sandbox -- /zelt/build/bin/soapconf_bench
#include "zelt/soapconf.h"
#include "zelt_nvram.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

void stage_500_lines()
{
	static bool done = false;
	if (done)
		return;
	start_SOAP_Config();
	for (int i = 0; i < 500; i++) {
		std::string key = "wl" + std::to_string(i % 5) + "_staged_setting_" + std::to_string(i);
		std::string value = "value-" + std::to_string(i * 7919) + std::string(40, 'v');
		set_nvram_val(key.c_str(), value.c_str());
	}
	zeltNvramConfig_set("not_staged", "plain");
	done = true;
}

void BM_StagedFirstLine(benchmark::State &state)
{
	stage_500_lines();
	for (auto _ : state)
		benchmark::DoNotOptimize(get_nvram_val("wl0_staged_setting_0"));
}
BENCHMARK(BM_StagedFirstLine);

void BM_StagedLastLine(benchmark::State &state)
{
	stage_500_lines();
	for (auto _ : state)
		benchmark::DoNotOptimize(get_nvram_val("wl4_staged_setting_499"));
}
BENCHMARK(BM_StagedLastLine);

void BM_NotStaged(benchmark::State &state)
{
	stage_500_lines();
	for (auto _ : state)
		benchmark::DoNotOptimize(get_nvram_val("not_staged"));
}
BENCHMARK(BM_NotStaged);

} // namespace

int main(int argc, char **argv)
{
	const char *s = std::getenv("ZELT_SANDBOX");
	if (!s || std::strcmp(s, "1") != 0 || access("/sandbox/log", F_OK) != 0) {
		std::fprintf(stderr, "%s: writes /tmp/soap_nvram_temp_save.txt: run it inside zelt-sandbox\n", argv[0]);
		return 1;
	}
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
