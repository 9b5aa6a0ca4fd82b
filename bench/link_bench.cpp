// The polled WAN operstate: check_wan_up_status (one pread on a kept
// descriptor) beside opening, reading and closing the file on every poll.
// Inside the router sandbox a veth "eth0" (the default board's WAN) is made
// in the sandbox's own network namespace; elsewhere an existing eth0 is only
// read.
#include "private_nvram.hpp"

#include "zelt_shared.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

constexpr const char *kOperstate = "/sys/class/net/eth0/operstate";

void ip(std::initializer_list<const char *> args)
{
	std::vector<char *> argv{const_cast<char *>("ip")};
	for (const char *a : args)
		argv.push_back(const_cast<char *>(a));
	argv.push_back(nullptr);
	pid_t pid;
	if (posix_spawn(&pid, "/usr/bin/ip", nullptr, nullptr, argv.data(), environ) == 0)
		waitpid(pid, nullptr, 0);
}

bool prepare_wan()
{
	const char *sandbox = std::getenv("ZELT_SANDBOX");
	if (sandbox && std::strcmp(sandbox, "1") == 0 && access("/sandbox/log", F_OK) == 0 &&
	    access(kOperstate, F_OK) != 0) {
		ip({"link", "add", "eth0", "type", "veth", "peer", "name", "eth0p"});
		ip({"link", "set", "eth0", "up"});
		ip({"link", "set", "eth0p", "up"});
	}
	return access(kOperstate, R_OK) == 0;
}

void BM_CheckWanUpStatus(benchmark::State &state)
{
	if (!prepare_wan()) {
		state.SkipWithError("no eth0 here");
		return;
	}
	for (auto _ : state)
		benchmark::DoNotOptimize(check_wan_up_status(0));
	check_wan_up_status(1);
}
BENCHMARK(BM_CheckWanUpStatus);

void BM_OpenReadClose(benchmark::State &state)
{
	if (!prepare_wan()) {
		state.SkipWithError("no eth0 here");
		return;
	}
	for (auto _ : state) {
		char c = 0;
		int fd = open(kOperstate, O_RDONLY | O_CLOEXEC);
		if (fd >= 0) {
			benchmark::DoNotOptimize(read(fd, &c, 1));
			close(fd);
		}
		benchmark::DoNotOptimize(c);
	}
}
BENCHMARK(BM_OpenReadClose);

} // namespace

int main(int argc, char **argv) { return run_benchmarks_with_private_nvram(argc, argv, "zelt_link_bench"); }
