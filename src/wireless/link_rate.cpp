// Nominal link rate of a band's current mode, from a constant table of
// rates per model group and mode code.
#include "wireless/wlan_status.hpp"

#include "core/bounded_copy.hpp"
#include "core/c_boundary.hpp"
#include "zelt/platform.h"
#include "zelt/wireless_restart.h"
#include "zelt_nvram.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace zelt::wireless {
namespace {

struct Rate {
	int code;
	double mbps;
};

struct RateRow {
	const char *models; // comma list of whole model names
	Rate rates[40];     // increasing codes, ended by code -1
};

constexpr int kEnd = -1;

// clang-format off
constexpr RateRow kRates[] = {
	{"KXD513,KXDZ13", {
		{0, 400}, {1, 800}, {2, 481.1}, {3, 1000}, {4, 2167}, {5, 286.8}, {6, 573.5}, {7, 1201},
		{8, 573.5}, {9, 1147}, {12, 573.5}, {13, 1147}, {14, 2402}, {15, 573.5}, {16, 1147}, {17, 2402},
		{18, 600}, {19, 1201}, {20, 2402}, {21, 4804}, {22, 600}, {23, 1201}, {24, 2402}, {25, 4804},
		{28, 2882.5}, {29, 5765}, {30, 7141}, {31, 8647}, {32, 2882.5}, {33, 5765}, {34, 7141},
		{35, 8647.5}, {36, 2882.5}, {37, 5765}, {38, 8647.5}, {39, 11530}, {kEnd, 0}}},
	{"KXD413,KXD233,KXD413v2,KXD243,KXD133,KXD143", {
		{0, 200}, {1, 400}, {2, 240.5}, {3, 500}, {4, 1083.5}, {5, 143.4}, {6, 286.8}, {7, 600},
		{8, 286.8}, {9, 573.5}, {12, 286.8}, {13, 573.5}, {14, 1201}, {15, 286.8}, {16, 573.5}, {17, 1201},
		{18, 300}, {19, 600}, {20, 1201}, {21, 2402}, {22, 300}, {23, 600}, {24, 1201}, {25, 2402},
		{26, 344.1}, {27, 688.2}, {28, 1441.3}, {29, 2882.5}, {30, 3602}, {31, 4322.5}, {32, 1441.3},
		{33, 2882.5}, {34, 3602}, {35, 4322.5}, {36, 1441.3}, {37, 2882.5}, {38, 4323.8}, {39, 5765},
		{kEnd, 0}}},
	{"KXF624", {
		{0, 400}, {1, 800}, {2, 481.1}, {3, 1000}, {4, 2167}, {5, 286.8}, {6, 573.5}, {7, 1201},
		{8, 573.5}, {9, 1147}, {12, 573.5}, {13, 1147}, {14, 2402}, {15, 573.5}, {16, 1147}, {17, 2402},
		{18, 600}, {19, 1201}, {20, 2402}, {21, 4804}, {22, 600}, {23, 1201}, {24, 2402}, {25, 4804},
		{kEnd, 0}}},
	{"KXF634", {
		{0, 400}, {1, 800}, {2, 481.1}, {3, 1000}, {4, 2167}, {5, 286.8}, {6, 573.5}, {7, 1201},
		{8, 458.8}, {9, 917.6}, {12, 573.5}, {13, 1147}, {14, 2402}, {15, 573.5}, {16, 1147}, {17, 2402},
		{18, 600}, {19, 1201}, {20, 2402}, {21, 4804}, {22, 600}, {23, 1201}, {24, 2402}, {25, 4804},
		{kEnd, 0}}},
	{"KXA526,KXA516", {
		{0, 400}, {1, 800}, {2, 481.1}, {3, 1000}, {4, 2167}, {5, 286.8}, {6, 573.5}, {7, 1201},
		{8, 573.5}, {9, 1147}, {12, 573.5}, {13, 1147}, {14, 2402}, {15, 573.5}, {16, 1147}, {17, 2402},
		{kEnd, 0}}},
	{"KXA536", {
		{0, 400}, {1, 800}, {2, 481.1}, {3, 1000}, {4, 2167}, {5, 286.8}, {6, 573.5}, {7, 1201},
		{8, 458.8}, {9, 917.6}, {12, 573.5}, {13, 1147}, {14, 2402}, {15, 573.5}, {16, 1147}, {17, 2402},
		{kEnd, 0}}},
	{"KXA326", {
		{0, 200}, {1, 400}, {2, 240.5}, {3, 500}, {4, 1083}, {5, 481.1}, {6, 1000}, {7, 2167},
		{8, 286.6}, {9, 573.5}, {12, 286.8}, {13, 573.5}, {14, 1201}, {15, 573.5}, {16, 1147}, {17, 2402},
		{kEnd, 0}}},
};
// clang-format on

bool has(const char *key, const char *text) { return zeltNvramConfig_match(key, text) != 0; }
bool contains(const std::string &s, const char *part) { return s.find(part) != std::string::npos; }

// Whole-name membership in a comma list; the empty name is in none.
bool in_list(std::string_view list, std::string_view name)
{
	if (name.empty())
		return false;
	while (!list.empty()) {
		size_t comma = list.find(',');
		if (list.substr(0, comma) == name)
			return true;
		if (comma == std::string_view::npos)
			break;
		list.remove_prefix(comma + 1);
	}
	return false;
}

int puncture_code(const char *key)
{
	if (has(key, "0xF000"))
		return 35;
	if (has(key, "0xFC00"))
		return 34;
	return -1;
}

int code_24g()
{
	if (!has("wla_hwmode", "11beg") && !has("wla_hwmode", "11axg") && !has("wla_hwmode", "11ng"))
		return -1;
	std::string rt = runtime_mode(platform_text(33).c_str());
	if (has("wla_hwmode", "11beg"))
		return contains(rt, "EHT20") ? 26 : 27;
	if (has("wla_hwmode", "11axg"))
		return contains(rt, "HE20") ? 8 : 9;
	if (has("wla_hwmode", "11ng"))
		return contains(rt, "HT20") ? 0 : 1;
	return -1;
}

int code_5g()
{
	const bool full = is5GFullBand() != 0;
	const char *hw = full ? "wlg_hwmode" : "wlh_hwmode";
	const char *punct = full ? "wlg_puncture" : "wlh_puncture";
	const bool known = has(hw, "11axa") || has(hw, "11ac") || has(hw, "11bea");
	if (!known)
		return -1;
	std::string ifname = platform_text(34);
	std::string rt = runtime_mode(ifname.c_str());
	if (has(hw, "11axa"))
		return rt == "11AHE80" ? 14 : -1;
	if (has(hw, "11ac")) {
		if (rt == "11ACVHT20")
			return 2;
		if (contains(rt, "11ACVHT40"))
			return 3;
		return rt == "11ACVHT80" ? 4 : -1;
	}
	if (rt == "11AEHT80")
		return 28;
	if (rt == "11AEHT160")
		return 29;
	if (rt != "11AEHT320")
		return -1;
	int code = puncture_code(punct);
	if (code < 0 || !full)
		return code;
	// The full band's 320 MHz only in the channels 100-144; elsewhere 160 MHz.
	int channel = 0, second = 0;
	get_wlan_channel(ifname.c_str(), &channel, &second);
	return channel >= 100 && channel <= 144 ? code : 29;
}

int code_5gh()
{
	std::string mode = zeltNvramConfig_get("wlg_mode");
	if (has("wlg_hwmode", "11axa") || has("wlg_hwmode", "11ac")) {
		const int base = has("wlg_hwmode", "11axa") ? 15 : 5;
		if (mode == "145Mbps" || mode == "130Mbps")
			return base;
		if (mode == "300Mbps")
			return base + 1;
		return mode == "HT80" ? base + 2 : -1;
	}
	if (!has("wlg_hwmode", "11bea"))
		return -1;
	const char *region = zeltNvramConfig_get("wla_region");
	if (mode == "EHT160" && (!std::strcmp(region, "28") || !std::strcmp(region, "4") || !std::strcmp(region, "3")))
		mode = "EHT80";
	if (mode == "EHT80")
		return 32;
	if (mode == "EHT160")
		return 33;
	return mode == "EHT320" ? puncture_code("wlg_puncture") : -1;
}

int code_6g(const char *hw, const char *mode_key)
{
	std::string mode = zeltNvramConfig_get(mode_key);
	static constexpr const char *kHt[] = {"HT20", "HT40", "HT80", "HT160"};
	static constexpr const char *kEht[] = {"HT80", "EHT160", "EHT240", "EHT320"};
	const char *const *modes = nullptr;
	int base = 0;
	if (has(hw, "11axa"))
		modes = kHt, base = 22;
	else if (has(hw, "11ac"))
		modes = kHt, base = 18;
	else if (has(hw, "11bea"))
		modes = kEht, base = 36;
	else
		return -1;
	for (int i = 0; i < 4; ++i)
		if (mode == modes[i])
			return base + i;
	return -1;
}

int mode_code(int band)
{
	switch (band) {
	case 1: return code_24g();
	case 2: return code_5g();
	case 4: return code_5gh();
	case 8: return code_6g("wli_hwmode", "wli_mode");
	case 16: return code_6g("wlj_hwmode", "wlj_mode");
	default: return -1;
	}
}

// The rate of code for the model of "hwver"; 0 when none applies.
double rate_of(int code)
{
	if (code < 0)
		return 0;
	const RateRow *row = nullptr;
	std::string_view model = zeltNvramConfig_get("hwver");
	for (const RateRow &r : kRates)
		if (in_list(r.models, model))
			row = &r;
	if (!row)
		return 0;
	for (const Rate &r : row->rates) {
		if (r.code == kEnd)
			break;
		if (r.code == code)
			return r.mbps;
	}
	return 0;
}

std::string g10(double v)
{
	char buf[64];
	std::snprintf(buf, sizeof buf, "%.10g", v);
	return buf;
}

} // namespace
} // namespace zelt::wireless

using namespace zelt;
using namespace zelt::wireless;

extern "C" {

ZELT_API char *sharedGetLinkRateWithMbps(int band, char *out)
{
	if (!out)
		return nullptr;
	return c_boundary(out, [&] {
		double rate = rate_of(mode_code(band));
		if (rate > 0) {
			std::string text = g10(rate);
			std::memcpy(out, text.c_str(), text.size() + 1);
		}
		return out;
	});
}

ZELT_API char *sharedGetLinkRateStringTag(int band, char *out, int size)
{
	if (!out || size <= 0)
		return out;
	return c_boundary(out, [&] {
		int code = mode_code(band);
		if (code == 8)
			code = 9;
		else if (code == 0)
			code = 1;
		double rate = rate_of(code);
		if (rate <= 0)
			return out;
		std::string text = g10(rate);
		size_t dot = text.find('.');
		std::string tag = dot == std::string::npos
					  ? "wlan_mode_" + text
					  : "wlan_mode_" + text.substr(0, dot) + "_" + text.substr(dot + 1);
		bounded_copy(out, static_cast<size_t>(size), tag);
		return out;
	});
}

} // extern "C"
