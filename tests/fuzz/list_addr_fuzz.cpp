// libFuzzer target for the list-field and address parsers: every input goes
// through every parser of both families; a crash, a sanitizer report or a
// broken bound (a trap below) is a finding. Built and run by build-fuzz.
#include "core/record_list.hpp"
#include "zelt/addr.h"
#include "zelt/list.h"
#include "zelt_nvram.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// A map instead of the NVRAM store: the fuzzer needs no files and no state
// from one input to the next that it does not set itself.
namespace {
std::map<std::string, std::string> g_nvram;
char g_empty[1];

void check(bool ok)
{
	if (!ok)
		__builtin_trap();
}
} // namespace

extern "C" {
char *zeltNvramConfig_get(const char *key)
{
	auto it = key ? g_nvram.find(key) : g_nvram.end();
	return it == g_nvram.end() ? (g_empty[0] = 0, g_empty) : it->second.data();
}
int zeltNvramConfig_set(const char *key, const char *value)
{
	if (!key || !*key || !value)
		return -1;
	g_nvram[key] = value;
	return 0;
}
int zeltNvramConfig_match(const char *key, const char *text)
{
	return text && std::strcmp(zeltNvramConfig_get(key), text) == 0;
}
int zeltNvramConfig_exist(const char *key) { return key && g_nvram.count(key); }
int zeltNvramConfig_unset(const char *key) { return key ? (g_nvram.erase(key), 0) : -1; }
}

namespace {

void lists(const std::string &text, uint8_t k)
{
	int n = k % 12 - 2;
	std::vector<char> copy(text.begin(), text.end());
	copy.push_back('\0');
	getNthValue(n, copy.data());
	check(std::strlen(setNthValue(n, text.c_str(), text.c_str())) <= 2047);
	getValueCount(text.c_str());
	checkSemicolon(text.c_str());

	char buf[40];
	std::memset(buf, 'G', sizeof buf);
	int size = k % 33;
	getNthValueSafe(n, text.c_str(), static_cast<char>(k % 3 ? ';' : ','), buf, size);
	check(buf[size] == 'G');

	int idx[3] = {k % 4, k % 4 + 1 + k % 3, 9};
	std::vector<char> del(text.begin(), text.end());
	del.push_back('\0');
	deleteNthValueMulti(idx, k % 4, del.data(), ';');
	check(std::strlen(del.data()) <= text.size());

	char slots[5][128];
	slots[4][0] = 'G';
	int got = getTokens(text.c_str(), k % 2 ? " " : " ;@|", slots, 4);
	check(got >= 0 && got <= 4 && slots[4][0] == 'G');
	for (int i = 0; i < 4; i++)
		check(strnlen(slots[i], 128) < 128);
	std::vector<char> sp(text.begin(), text.end());
	sp.push_back('\0');
	std::vector<char *> ptrs(text.size() / 2 + 2);
	int count = 0;
	split_str(sp.data(), " ;", ptrs.data(), &count);
	check(std::strlen(racat(text.c_str(), n)) <= 63);

	// The token list: the text as the stored value, its middle as the item.
	g_nvram.clear();
	g_nvram["fuzz_list"] = text;
	std::string item = text.substr(text.size() / 2, 8);
	if (config_nvram_list("fuzz_list", item.c_str(), " ", k % 2, k % 9))
		check(g_nvram["fuzz_list"].size() <= 255);

	using namespace zelt::core;
	static constexpr Field layout[] = {{FieldKind::Int}, {FieldKind::Text, 15}, {FieldKind::Int},
					   {FieldKind::Text, 31}};
	RecordWriter w(256);
	for (auto rec : split_records(text)) {
		auto r = scan_record(rec, layout);
		check(r.size() <= 4);
		if (r.size() > 1)
			check(r[1].text.size() <= 15);
		w.add_joined(rec);
	}
	check(w.value().size() < 256);
}

void addresses(const std::string &text, uint8_t k)
{
	const char *t = text.c_str();
	isValidIpAddr(t);
	isValidNetworkAddr(t);
	isValidNetmask(t);
	isLoopBack(t);
	is_valid_ip(t);
	vali_check_IP(t);
	vali_domain_name(t);
	check(convertSubnetMaskToNetworkBit(t) <= 32);
	g_nvram.clear();
	for (const char *key : {"lan_ipaddr", "lan_netmask", "wan_ipaddr", "pppoe_user_ip"})
		g_nvram[key] = text;
	g_nvram["wan_proto"] = k % 2 ? "pppoe" : "dhcp";
	isLanSubnet(t);
	isLanAndGuestSubnet(t);
	isWanSubnet(t);
	isSecWanSubnet(t);

	isValidMacAddr(t);
	unsigned char mac[7];
	mac[6] = 'G';
	ether_atoe(t, mac);
	macStrToNum(mac, t);
	check(mac[6] == 'G');
	std::vector<char> m(text.begin(), text.end());
	m.resize(std::max<size_t>(text.size() + 1, 19), '\0');
	trimMacAddr(m.data());
	std::vector<char> f(text.begin(), text.end());
	f.resize(std::max<size_t>(text.size() + 1, 19), '\0');
	formatMacAddr(f.data());
	check(strnlen(f.data(), f.size()) < f.size());

	char shell[48];
	std::memset(shell, 'G', sizeof shell);
	int size = k % 41;
	input_vali_getstrtosys(t, shell, size);
	check(shell[size] == 'G');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size == 0 || size > 20000)
		return 0;
	// The first byte steers indexes and sizes; the rest is the text, cut at
	// its first NUL as a C caller would pass it.
	uint8_t k = data[0];
	std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
	text.resize(std::strlen(text.c_str()));
	lists(text, k);
	addresses(text, k);
	return 0;
}
