// Moving every firewall table into a new LAN subnet with the tables full:
// the three 8 KiB tables, the 2 KiB and 512-byte ones, and 32 port-forwarding
// keys of each kind. The LAN alternates between 192.168.1.0/24 and
// 192.168.2.0/24, so every run rewrites tables of the same size. The store
// runs in a private temp folder.
#include "zelt_shared.h"
#include "zelt_nvram.h"

#include "private_nvram.hpp"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// Records of the form make(i) appended while the table stays below size.
template <typename F>
std::string fill(size_t size, F make)
{
	std::string v;
	for (int i = 0;; i++) {
		std::string r = make(i) + "@";
		if (v.size() + r.size() >= size)
			return v;
		v += r;
	}
}

std::string host(int i) { return "192.168.1." + std::to_string(i % 250 + 2); }

void fill_tables()
{
	auto set = [](const char *k, const std::string &v) { zeltNvramConfig_set(k, v.c_str()); };
	set("pf_services_tbl", fill(8192, [](int i) {
		    return "service" + std::to_string(i) + ";6;8000-8100;9000-9100;" + host(i);
	    }));
	set("inbound_policy_tbl", fill(8192, [](int i) {
		    return "1;" + std::to_string(i) + ";0;8000;8100;" + host(i) + ";9000;9100";
	    }));
	set("filter_rule_tbl", fill(8192, [](int i) {
		    return "1;0;" + host(i) + ";" + host(i + 1) + ";6;0;0;any;any;2;0;0;0;0;0;0;1";
	    }));
	set("port_tr_conf", fill(2048, [](int i) { return "game" + std::to_string(i) + ";" + host(i) + ";6;27000-27100"; }));
	set("blk_srv_tbl", fill(512, [](int i) { return std::to_string(i) + ";1;" + host(i) + ";" + host(i + 3); }));
	char hex[16];
	for (int i = 0; i < 32; i++) {
		std::snprintf(hex, sizeof hex, "%08lx", static_cast<unsigned long>(inet_addr(host(i).c_str())));
		set(("fwpt_df" + std::to_string(i)).c_str(), "1:rule" + std::to_string(i) + ":80:" + hex);
		set(("fwpt" + std::to_string(i)).c_str(), "1:rule" + std::to_string(i) + ":80:" + hex + ":1:2:tcp 80 8080");
	}
	set("fwpt_df_count", "32");
	set("fwpt_count", "32");
}

void BM_UpdateFwRulesByLanSubnet(benchmark::State &state)
{
	fill_tables();
	size_t bytes = 0;
	for (const char *k : {"pf_services_tbl", "inbound_policy_tbl", "filter_rule_tbl", "port_tr_conf", "blk_srv_tbl"})
		bytes += std::string(zeltNvramConfig_get(k)).size();
	const uint32_t mask = inet_addr("255.255.255.0");
	bool second = true;
	for (auto _ : state) {
		if (updateFwRulesByLanSubnet(second ? "192.168.2.1" : "192.168.1.1", "255.255.255.0", mask) != 0)
			state.SkipWithError("update failed");
		second = !second;
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
	state.counters["table_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_UpdateFwRulesByLanSubnet)->Unit(benchmark::kMicrosecond);

// For comparison: only storing the same values again (69 sets), the part of
// an update that the NVRAM store costs.
void BM_StoreTablesOnly(benchmark::State &state)
{
	fill_tables();
	std::vector<std::pair<std::string, std::string>> values;
	for (const char *k : {"pf_services_tbl", "inbound_policy_tbl", "filter_rule_tbl", "port_tr_conf", "blk_srv_tbl"})
		values.emplace_back(k, zeltNvramConfig_get(k));
	for (int i = 0; i < 32; i++)
		for (std::string k : {"fwpt_df" + std::to_string(i), "fwpt" + std::to_string(i)})
			values.emplace_back(k, zeltNvramConfig_get(k.c_str()));
	for (auto _ : state)
		for (auto &[k, v] : values)
			zeltNvramConfig_set(k.c_str(), v.c_str());
}
BENCHMARK(BM_StoreTablesOnly)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
	return run_benchmarks_with_private_nvram(argc, argv, "zelt_firewall_bench");
}
