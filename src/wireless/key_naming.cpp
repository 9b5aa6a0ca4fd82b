#include "wireless/key_naming.hpp"

#include "zelt_nvram.h"

#include <cstdio>

namespace zelt::wireless {
namespace {

// Step 1: the texts of the two bands from the mode texts.
struct BandTexts {
	const char *suffix_a = "", *prefix_a = "", *suffix_b = "", *prefix_b = "";
};

} // namespace

NamingResult name_keys(int band, int role, const ModeTexts &t)
{
	NamingResult r;
	BandTexts b;
	if (role != 3) {
		if (t.mode == "2") {
			if (t.sta == "both")
				b = {"_2", "wla_", "", "wlh_"};
			else if (t.sta == "2.4G")
				b = {"_2", "wla_", "", ""};
			else if (t.sta == "5G")
				b = {"", "", "_2", "wlg_"};
			else {
				r.warning = "WARNING!!Invalid sta_band(" + std::string(t.sta) + ")!\n";
				return r;
			}
		} else if (t.mode == "1") {
			if (t.sta == "2.4G" && t.ap == "5G")
				b = {"_2", "wla_", "", ""};
			else if (t.sta == "5G" && t.ap == "2.4G")
				b = {"", "", "_2", "wlg_"};
			else {
				r.warning = "WARNING!!Invalid sta_band(" + std::string(t.sta) + ")/ap_band(" +
					    std::string(t.ap) + ")!\n";
				return r;
			}
		} else {
			r.warning = "WARNING!!Invalid mode(" + std::string(t.mode) + ")!\n";
		}
	}
	// Step 2: band and role pick from those texts.
	bool five = band == 2;
	if (role == 2)
		r.naming = KeyNaming{five ? b.prefix_b : b.prefix_a, ""};
	else
		r.naming = KeyNaming{five ? "wlg_" : "wla_", five ? b.suffix_b : b.suffix_a};
	return r;
}

ModeTexts current_mode_texts()
{
	return {zeltNvramConfig_get("ap_mode_cur"), zeltNvramConfig_get("sta_band_cur"),
		zeltNvramConfig_get("ap_band_cur")};
}

ModeTexts pending_mode_texts()
{
	return {zeltNvramConfig_get("ap_support_mode"), zeltNvramConfig_get("sta_band"),
		zeltNvramConfig_get("ap_band")};
}

std::optional<KeyNaming> unit_naming(int band, int role, bool pending)
{
	NamingResult r = name_keys(band, role, pending ? pending_mode_texts() : current_mode_texts());
	if (!r.warning.empty())
		std::fputs(r.warning.c_str(), stderr);
	if (r.naming && pending && !r.naming->prefix.empty())
		r.naming->prefix += "temp_";
	return r.naming;
}

} // namespace zelt::wireless
