// The first-boot network generation on the five-port row: LAN, guest and
// DHCP sections, the WAN section, the switch learning sections (which commit
// network), then the commit of every package. Each round starts from the
// shipped package files. The packages have fixed paths (/etc/config,
// /tmp/.uci), so this program runs only inside the router sandbox:
// build/bin/zelt-sandbox -- /zelt/build/bin/netuci_bench
#include "zelt_shared.h"
#include "zelt_nvram.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

void put(const char *path, const std::string &text)
{
	if (FILE *f = std::fopen(path, "w")) {
		std::fwrite(text.data(), 1, text.size(), f);
		std::fclose(f);
	}
}

void shipped_packages()
{
	std::error_code ec;
	std::filesystem::remove_all("/tmp/.uci", ec);
	std::filesystem::create_directories("/etc/config", ec);
	std::string network = "config device 'br_lan'\n\toption name 'br-lan'\n\toption type 'bridge'\n"
			      "config device 'br_guest'\n\toption name 'br-guest'\n\toption type 'bridge'\n";
	for (int i = 0; i <= 5; i++)
		network += "config device 'eth" + std::to_string(i) + "'\n";
	network += "config interface 'lan'\n\toption proto 'dhcp'\nconfig interface 'guest'\n"
		   "config interface 'wan'\n\toption proto 'dhcp'\nconfig interface 'wan6'\n";
	put("/etc/config/network", network);
	put("/etc/config/dhcp", "config dhcp 'lan'\nconfig dhcp 'guest'\n");
	put("/etc/config/hyd", "config config 'config'\n");
	put("/etc/config/repacd", "config repacd 'repacd'\nconfig MAPConfig 'MAPConfig'\n");
}

void first_boot_nvram()
{
	const std::pair<const char *, const char *> keys[] = {
		{"board_id", "Q77M758T00_QUENDAL"}, {"hwver", "KXDZ13"}, {"guest_traffic_separation", "1"},
		{"lan_hwaddr", "02:00:00:00:00:01"}, {"lan_ipaddr", "192.168.1.1"}, {"lan_netmask", "255.255.255.0"},
		{"lan_ipaddr2", "192.168.2.1"}, {"lan_netmask2", "255.255.255.0"}, {"dhcp_start", "192.168.1.2"},
		{"dhcp_end", "192.168.1.254"}, {"lanport1_macaddr", "02:00:00:00:01:01"},
		{"lanport2_macaddr", "02:00:00:00:01:02"}, {"lanport3_macaddr", "02:00:00:00:01:03"},
		{"lanport4_macaddr", "02:00:00:00:01:04"}, {"lanport5_macaddr", "02:00:00:00:01:05"},
		{"act_as_base", "1"}, {"wan_hwaddr_sel", "0"}, {"wan_hwaddr", "02:00:00:00:02:01"},
	};
	for (const auto &[k, v] : keys)
		zeltNvramConfig_set(k, v);
}

void BM_FirstBootNetwork(benchmark::State &state)
{
	first_boot_nvram();
	for (auto _ : state) {
		state.PauseTiming();
		shipped_packages();
		state.ResumeTiming();
		config_lan_param2uci();
		config_wan_param2uci();
		config_nss_uci();
		if (zeltUciConfig_commit() != 0)
			state.SkipWithError("commit");
	}
}
BENCHMARK(BM_FirstBootNetwork)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
	const char *s = std::getenv("ZELT_SANDBOX");
	if (!s || std::strcmp(s, "1") != 0 || access("/sandbox/log", F_OK) != 0) {
		std::fprintf(stderr, "%s: writes /etc/config: run it inside zelt-sandbox\n", argv[0]);
		return 1;
	}
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
