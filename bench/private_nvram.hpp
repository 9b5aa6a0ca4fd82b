// main() of a benchmark over the NVRAM store: the store lives in a private
// temp folder under $TMPDIR or /tmp (ZELT_NVRAM_LIVE / ZELT_NVRAM_IMAGE),
// removed at the end. TMPDIR=/dev/shm measures it on tmpfs, as on the router.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

inline int run_benchmarks_with_private_nvram(int argc, char **argv, const char *name)
{
	const char *tmp = std::getenv("TMPDIR");
	std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name + ".XXXXXX";
	if (!mkdtemp(dir.data())) {
		std::perror("mkdtemp");
		return 1;
	}
	setenv("ZELT_NVRAM_LIVE", (dir + "/live").c_str(), 1);
	setenv("ZELT_NVRAM_IMAGE", (dir + "/flash/nvram.img").c_str(), 1);
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	std::error_code ec;
	std::filesystem::remove_all(dir, ec);
	return 0;
}
