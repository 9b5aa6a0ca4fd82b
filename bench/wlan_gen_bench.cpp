// The mesh access-point generation (convert_wlan_params) on a 6 GHz board,
// inside the router sandbox only (it imports into /etc/config, copies board
// data under /lib/firmware and runs the firmware's commands): the first
// generation after boot and a repeated one, the mesh tool a no-op. Counters:
// shell lines and programs started per generation, the children's CPU time,
// the number of saved UCI changes of the band sections. Parts: the four band
// functions alone, the mesh packages and the commit alone, and the same
// number of one-shot zeltUciConfig_set calls for comparison.
#include "zelt_nvram.h"
#include "zelt_shared.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr const char *kCommandLog = "/sandbox/log/commands.log";
constexpr const char *kFakeLog = "/sandbox/log/fakes.log";

void put(const std::string &path, const std::string &text)
{
	fs::create_directories(fs::path(path).parent_path());
	std::ofstream(path, std::ios::trunc) << text;
}

size_t lines_of(const char *path)
{
	std::ifstream f(path);
	std::string l;
	size_t n = 0;
	while (std::getline(f, l))
		++n;
	return n;
}

void truncate_logs()
{
	std::ofstream(kCommandLog, std::ios::trunc);
	std::ofstream(kFakeLog, std::ios::trunc);
}

double children_cpu_ms()
{
	rusage ru{};
	getrusage(RUSAGE_CHILDREN, &ru);
	return (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
}

const char *kSonSections[][2] = {
	{"ezmesh", "config MultiAP hy Monitor MAPConfigSettings MAPSPSettings"},
	{"repacd", "repacd WiFiLink MAPConfig"},
	{"hyd", "config Topology hy PathChWlan"},
	{"wsplcd", "config"},
	{"lbd", "config"},
	{"ezlbd", "config config_Adv StaDB APSteer Offload IAS SteerExec Estimator_Adv SteerExec_Adv Persist"},
	{"mcsd", "config"},
};

std::string base_package()
{
	std::string out = "package wireless\n";
	for (int i = 0; i < 4; ++i)
		out += "config wifi-device 'wifi" + std::to_string(i) + "'\n\toption type 'qcawificfg80211'\n";
	return out + "config qcawifi 'qcawifi'\n";
}

// A fresh router after boot: no package, no saved changes, no flag.
void fresh_boot()
{
	std::error_code ec;
	fs::remove("/tmp/.wireless.created", ec);
	fs::remove_all("/tmp/.uci", ec);
	fs::remove("/etc/config/wireless", ec);
	for (const auto &s : kSonSections) {
		std::string text;
		std::istringstream names(s[1]);
		for (std::string n; names >> n;)
			text += "config " + n + " '" + n + "'\n";
		put(std::string("/etc/config/") + s[0], text);
	}
}

void set_up_router()
{
	put("/etc/kivo/wireless.kivo_base.uci", base_package());
	put("/lib/firmware/IPQ9574/ETSI/bdwlan.bin", std::string(64 * 1024, 'b'));
	put("/lib/firmware/qcn9224/ETSI/regdb.bin", std::string(16 * 1024, 'r'));
	std::error_code ec;
	fs::create_directories("/usr/sbin");
	fs::remove("/usr/sbin/wifimeshconfig", ec);
	fs::create_symlink("/usr/bin/true", "/usr/sbin/wifimeshconfig", ec);
	auto nv = [](const char *k, const char *v) { zeltNvramConfig_set(k, v); };
	nv("board_id", "Q77M758T00_QUENDAL");
	nv("hwver", "KXD513");
	nv("wla_region", "5");
	nv("wla_channel", "0");
	nv("wlh_channel", "36");
	nv("wlg_channel", "104");
	nv("wli_channel", "37");
	nv("wla_ssid", "Home network");
	nv("wla_secu_type", "WPA2-PSK");
	nv("wla_passphrase", "a-long-enough-passphrase");
	nv("wlh_secu_type", "WPA2-WPA3-MIXED");
	nv("wlh_passphrase", "a-long-enough-passphrase");
	nv("wlh_ssid_2", "Guest");
	nv("wlh_secu_type_2", "WPA2-PSK");
	nv("wlh_passphrase_2", "guest-passphrase");
	nv("wlg_ssid", "backhaul-1234");
	nv("wlg_secu_type", "WPA3-Personal");
	nv("wlg_passphrase", "backhaul-passphrase");
	nv("wli_ssid", "Home network");
	nv("wli_passphrase_independent", "six-passphrase");
}

void report(benchmark::State &state, size_t shell_lines, double child_ms)
{
	const double n = static_cast<double>(state.iterations());
	state.counters["shell_lines"] = static_cast<double>(shell_lines) / n;
	state.counters["programs"] = static_cast<double>(shell_lines + lines_of(kFakeLog)) / n + 1; // + mesh tool
	state.counters["child_cpu_ms"] = child_ms / n;
}

void BM_FirstAfterBoot(benchmark::State &state)
{
	set_up_router();
	size_t lines = 0;
	double child = 0;
	for (auto _ : state) {
		state.PauseTiming();
		fresh_boot();
		truncate_logs();
		const double c0 = children_cpu_ms();
		state.ResumeTiming();
		convert_wlan_params();
		state.PauseTiming();
		child += children_cpu_ms() - c0;
		lines += lines_of(kCommandLog);
		state.ResumeTiming();
	}
	report(state, lines, child);
}
BENCHMARK(BM_FirstAfterBoot)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Repeated(benchmark::State &state)
{
	set_up_router();
	fresh_boot();
	convert_wlan_params();
	size_t lines = 0;
	double child = 0;
	for (auto _ : state) {
		state.PauseTiming();
		truncate_logs();
		const double c0 = children_cpu_ms();
		state.ResumeTiming();
		convert_wlan_params();
		state.PauseTiming();
		child += children_cpu_ms() - c0;
		lines += lines_of(kCommandLog);
		state.ResumeTiming();
	}
	report(state, lines, child);
}
BENCHMARK(BM_Repeated)->Unit(benchmark::kMillisecond)->UseRealTime();

// The band sections alone on the freshly seeded package (every write a
// change): the 2.4 GHz band (arg 1) or all four (arg 4), with the count of
// saved changes they make.
void BM_BandSections(benchmark::State &state)
{
	set_up_router();
	const std::string base = base_package();
	const std::string seeded = base.substr(base.find('\n') + 1);
	size_t changes = 0;
	for (auto _ : state) {
		state.PauseTiming();
		std::error_code ec;
		fs::remove_all("/tmp/.uci", ec);
		put("/etc/config/wireless", seeded);
		state.ResumeTiming();
		int next = config_wlan_param_ezmesh_2g_ap(0, 0);
		if (state.range(0) == 4) {
			next = config_wlan_param_ezmesh_5gl_ap(1, next);
			next = config_wlan_param_ezmesh_5gh_ap(2, next);
			config_wlan_param_ezmesh_6g_ap(3, next);
		}
		state.PauseTiming();
		changes = lines_of("/tmp/.uci/wireless");
		state.ResumeTiming();
	}
	state.counters["uci_changes"] = static_cast<double>(changes);
}
BENCHMARK(BM_BandSections)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The mesh packages and the commit of every package.
void BM_MeshPackagesAndCommit(benchmark::State &state)
{
	set_up_router();
	fresh_boot();
	convert_wlan_params();
	for (auto _ : state)
		config_ezmesh_params();
}
BENCHMARK(BM_MeshPackagesAndCommit)->Unit(benchmark::kMillisecond)->UseRealTime();

// The commit alone, of a first generation's band changes.
void BM_CommitBandChanges(benchmark::State &state)
{
	set_up_router();
	fresh_boot();
	convert_wlan_params();
	const std::string base = base_package();
	const std::string seeded = base.substr(base.find('\n') + 1);
	for (auto _ : state) {
		state.PauseTiming();
		put("/etc/config/wireless", seeded);
		int next = config_wlan_param_ezmesh_2g_ap(0, 0);
		next = config_wlan_param_ezmesh_5gl_ap(1, next);
		next = config_wlan_param_ezmesh_5gh_ap(2, next);
		config_wlan_param_ezmesh_6g_ap(3, next);
		state.ResumeTiming();
		zeltUciConfig_commit();
	}
}
BENCHMARK(BM_CommitBandChanges)->Unit(benchmark::kMillisecond)->UseRealTime();

// For comparison: N one-shot writes into the same package (each loads the
// package and every saved change before it).
void BM_OneShotWrites(benchmark::State &state)
{
	set_up_router();
	fresh_boot();
	convert_wlan_params();
	const int n = static_cast<int>(state.range(0));
	for (auto _ : state) {
		for (int i = 0; i < n; ++i)
			zeltUciConfig_set(("wireless.@wifi-iface[" + std::to_string(i % 11) + "].o" + std::to_string(i)).c_str(),
					  "value");
		state.PauseTiming();
		std::error_code ec;
		fs::remove_all("/tmp/.uci", ec);
		state.ResumeTiming();
	}
}
BENCHMARK(BM_OneShotWrites)->Arg(110)->Arg(330)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
	const char *s = std::getenv("ZELT_SANDBOX");
	if (!s || std::strcmp(s, "1") != 0 || access("/sandbox/log", F_OK) != 0) {
		std::fprintf(stderr, "wlan_gen_bench runs only inside zelt-sandbox (it writes /etc/config)\n");
		return 1;
	}
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
