// Saving and loading a full access-control list (256 devices with 63-character
// names): the eight MAC keys, the orders and 37 name keys. The store runs in
// a private temp folder under $TMPDIR or /tmp; no transaction is open, so
// names and orders go straight to NVRAM. The saver's per-key lines go to
// /dev/null while the loop runs.
#include "zelt/access.h"
#include "zelt_nvram.h"

#include "private_nvram.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

void fill_full_list()
{
	for (int i = 0; i < C_MAX_NUM_AC_RULES; i++) {
		unsigned char mac[6] = {0x02, 0x10, 0x20, 0x30, static_cast<unsigned char>(i >> 8),
					static_cast<unsigned char>(i)};
		set_mac_status(mac, i % 2);
		set_mac_connType(mac, i % 3 - 1);
		std::string name = "device-" + std::to_string(i) + std::string(60, 'n');
		set_mac_devName(mac, name.data());
		ac_mac_list[i].order = i * 100;
	}
}

// Standard output to /dev/null for the loop, back for the report.
class QuietStdout {
public:
	QuietStdout() : saved_(dup(1))
	{
		std::fflush(stdout);
		int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
		dup2(null, 1);
		close(null);
	}
	~QuietStdout()
	{
		std::fflush(stdout);
		dup2(saved_, 1);
		close(saved_);
	}

private:
	int saved_;
};

void BM_SaveFullList(benchmark::State &state)
{
	fill_full_list();
	QuietStdout quiet;
	for (auto _ : state)
		benchmark::DoNotOptimize(save_ac_mac_list());
}
BENCHMARK(BM_SaveFullList);

void BM_LoadFullList(benchmark::State &state)
{
	fill_full_list();
	QuietStdout quiet;
	save_ac_mac_list();
	for (auto _ : state)
		benchmark::DoNotOptimize(load_ac_mac_list());
	if (ac_mac_list[255].status == -1)
		state.SkipWithError("the list did not load whole");
}
BENCHMARK(BM_LoadFullList);

void BM_LoadAndSaveFullList(benchmark::State &state)
{
	fill_full_list();
	QuietStdout quiet;
	save_ac_mac_list();
	for (auto _ : state) {
		load_ac_mac_list();
		benchmark::DoNotOptimize(save_ac_mac_list());
	}
}
BENCHMARK(BM_LoadAndSaveFullList);

} // namespace

int main(int argc, char **argv) { return run_benchmarks_with_private_nvram(argc, argv, "zelt_acl_bench"); }
