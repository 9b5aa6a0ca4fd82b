// The runners against what they stand on: doSystem beside libc system(),
// _eval beside posix_spawn. Each iteration starts `true` and waits for it.
#include "zelt_shared.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace {

void BM_LibcSystem(benchmark::State &state)
{
	for (auto _ : state)
		benchmark::DoNotOptimize(std::system("true"));
}
BENCHMARK(BM_LibcSystem)->UseRealTime();

void BM_DoSystem(benchmark::State &state)
{
	for (auto _ : state)
		benchmark::DoNotOptimize(doSystem("true"));
}
BENCHMARK(BM_DoSystem)->UseRealTime();

void BM_PosixSpawnp(benchmark::State &state)
{
	char *argv[] = {const_cast<char *>("true"), nullptr};
	for (auto _ : state) {
		pid_t pid;
		if (posix_spawnp(&pid, "true", nullptr, nullptr, argv, environ) == 0) {
			int st;
			waitpid(pid, &st, 0);
		}
	}
}
BENCHMARK(BM_PosixSpawnp)->UseRealTime();

void BM_Eval(benchmark::State &state)
{
	char *argv[] = {const_cast<char *>("true"), nullptr};
	for (auto _ : state)
		benchmark::DoNotOptimize(_eval(argv, nullptr, 0, nullptr));
}
BENCHMARK(BM_Eval)->UseRealTime();

// The same with the program's path given: no search on either side.
void BM_PosixSpawnPath(benchmark::State &state)
{
	char *argv[] = {const_cast<char *>("/bin/true"), nullptr};
	for (auto _ : state) {
		pid_t pid;
		if (posix_spawn(&pid, "/bin/true", nullptr, nullptr, argv, environ) == 0) {
			int st;
			waitpid(pid, &st, 0);
		}
	}
}
BENCHMARK(BM_PosixSpawnPath)->UseRealTime();

void BM_EvalPath(benchmark::State &state)
{
	char *argv[] = {const_cast<char *>("/bin/true"), nullptr};
	for (auto _ : state)
		benchmark::DoNotOptimize(_eval(argv, nullptr, 0, nullptr));
}
BENCHMARK(BM_EvalPath)->UseRealTime();

} // namespace
