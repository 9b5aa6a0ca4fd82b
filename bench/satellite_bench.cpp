// The topology scan of an eight-satellite log: reading /tmp/net_scan.log,
// the backhaul check and the NVRAM mirror, as get_satellite_mac runs them
// after the first scan (every MAC known, nothing pushed). The log has a
// fixed path in /tmp and the backhaul interfaces are made here, so this
// program runs only inside the router sandbox:
// build/bin/zelt-sandbox -- /zelt/build/bin/satellite_bench
#include "zelt/satellite.h"
#include "zelt_nvram.h"

#include <benchmark/benchmark.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <linux/wireless.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

// The backhaul stations answer with a BSSID; every other request goes on.
extern "C" __attribute__((visibility("default"))) int ioctl(int fd, unsigned long request, ...) __THROW
{
	va_list ap;
	va_start(ap, request);
	void *arg = va_arg(ap, void *);
	va_end(ap);
	if (request == SIOCGIWAP && arg) {
		auto *req = static_cast<iwreq *>(arg);
		const unsigned char bssid[6] = {0x02, 0, 0, 0, 0, 0x01};
		std::memcpy(req->u.ap_addr.sa_data, bssid, sizeof bssid);
		return 0;
	}
	using Fn = int (*)(int, unsigned long, ...);
	static Fn next = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "ioctl"));
	return next ? next(fd, request, arg) : -1;
}

namespace {

void write_log()
{
	std::ofstream log("/tmp/net_scan.log", std::ios::trunc);
	log << "-- DB (8 entries):\n";
	for (int i = 1; i <= 8; ++i) {
		log << "#" << i << " IEEE 1905.1 device: 11:22:33:44:55:0" << i << ", IPv4 address: 192.168.1."
		    << 10 + i << " (message ID " << i << ")\n"
		    << "  Number of hops to the device: " << (i % 2 ? 1 : 2) << "\n";
		// Parents: a BSSID one hop away, an MLD address further out.
		if (i % 2)
			log << "  BSSID: 02:00:00:00:00:0" << i << "\n";
		else
			log << "  MLD: 06:00:00:00:00:0" << i << "\n";
	}
	log << "Remote connections (Not directly connected to self):\n";
}

void BM_ScanEightSatellites(benchmark::State &state)
{
	write_log();
	if (get_satellite_mac() != 8) { // the first scan stores the MACs
		state.SkipWithError("the scan did not find eight satellites");
		return;
	}
	for (auto _ : state)
		benchmark::DoNotOptimize(get_satellite_mac());
}
BENCHMARK(BM_ScanEightSatellites);

// The scan's backhaul check alone (two interface lookups and requests).
void BM_BackhaulAlive(benchmark::State &state)
{
	for (auto _ : state)
		benchmark::DoNotOptimize(backhaul_alive());
}
BENCHMARK(BM_BackhaulAlive);

} // namespace

int main(int argc, char **argv)
{
	const char *s = std::getenv("ZELT_SANDBOX");
	if (!s || std::strcmp(s, "1") != 0 || access("/sandbox/log", F_OK) != 0) {
		std::fprintf(stderr, "%s: writes /tmp/net_scan.log and makes interfaces: run it inside zelt-sandbox\n",
			     argv[0]);
		return 1;
	}
	if (std::system("ip link add ath02 type bridge 2>/dev/null; ip link add ath12 type bridge 2>/dev/null") != 0)
		return 1;
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
