// Regulatory board data for the radios and the NVRAM defaults of the MLO
// backhaul, both chosen by the region number in "wla_region".
#include "core/c_boundary.hpp"
#include "core/command.hpp"
#include "core/diag.hpp"
#include "zelt/platform.h"
#include "zelt/wireless_gen.h"
#include "zelt/wireless_util.h"
#include "zelt_nvram.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

namespace zelt::wireless {
namespace {

// The region as a decimal number, read the way atoi reads it but without
// its overflow; text without digits is 0.
int region()
{
	const char *text = zeltNvramConfig_get("wla_region");
	errno = 0;
	long v = std::strtol(text, nullptr, 10);
	return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

// Region to regulatory folder; "FCC_QORVO" and "IC_QORVO" exist on the
// boards but no region selects them.
const char *regulatory_folder(int region)
{
	switch (region) {
	case 1: case 5: case 6: case 12: case 19: case 20: case 21: case 22:
		return "ETSI";
	case 3:
		return "CTICK";
	case 4: case 28:
		return "IC";
	case 7:
		return "MKK";
	case 8:
		return "KOR";
	case 16:
		return "SRRC";
	case 17:
		return "IND";
	case 23:
		return "SGP";
	case 24:
		return "TWN";
	case 25:
		return "HKG";
	case 26:
		return "VNM";
	case 27:
		return "APS";
	default:
		return "FCC";
	}
}

// "cp -f <from>/* <to>": both are folders of the platform table and the
// regulatory table, program text (the "*" is meant for the shell).
int copy_folder(const char *from, const char *to)
{
	int status = run_whole(Command("cp -f ").text(from).text("/* ").text(to));
	if (status != 0)
		ZELT_DIAG(stderr, "copying the board data of %s failed (status %d)\n", from, status);
	return status;
}

int board_data()
{
	const char *name = regulatory_folder(region());
	char from[256], to[256];
	get_board_regulatory_bdf_path(name, from);
	get_board_bdf_path(to);
	copy_folder(from, to);
	get_wifi_regulatory_bdf_path(0, name, from);
	get_wifi_bdf_path(0, to);
	return copy_folder(from, to);
}

void nv(const char *key, const char *value) { zeltNvramConfig_set(key, value); }
bool is(const char *key, const char *text) { return zeltNvramConfig_match(key, text); }

struct Defaults {
	const char *channel, *mode, *puncture; // puncture nullptr: unchanged
};

Defaults full_band(int r)
{
	if (r == 11 && is("enable_mlo_backhaul_240MHz", "1"))
		return {"104", "EHT320", "0xF000"};
	if (r == 5 && is("enable_mlo_backhaul_200MHz", "1"))
		return {"104", "EHT320", "0xFC00"};
	if (r == 27)
		return {"40", "EHT40", ""};
	return {"40", "EHT160", ""};
}

Defaults split_band(int r)
{
	if (r == 3 || r == 4 || r == 28)
		return {"157", "EHT80", ""};
	if (r == 11)
		return is("enable_mlo_backhaul_240MHz", "1") ? Defaults{"104", "EHT320", "0xF000"}
							     : Defaults{"157", "EHT160", ""};
	if (r == 5)
		return is("enable_mlo_backhaul_200MHz", "1") ? Defaults{"104", "EHT320", "0xFC00"}
							     : Defaults{"104", "EHT160", ""};
	if (isNotSupportBandFourRegion(r))
		return r == 27 ? Defaults{"104", "EHT80", nullptr} : Defaults{"104", "EHT160", nullptr};
	return {"157", "EHT80", nullptr};
}

void mlo_defaults()
{
	if (is("wlg_mode_skipped", "1"))
		return;
	const int r = region();
	const bool full = is5GFullBand();
	const Defaults d = full ? full_band(r) : split_band(r);
	const char *channel_key = full ? "wlh_channel" : "wlg_channel";
	const char *temp_key = full ? "wlh_temp_channel" : "wlg_temp_channel";
	nv(channel_key, d.channel);
	nv(temp_key, d.channel);
	nv("wlg_mode", d.mode);
	if (d.puncture)
		nv("wlg_puncture", d.puncture);
	if (full) {
		if (is("sku_name", "NA"))
			nv("wlh_channel", "0");
	} else {
		nv("wlh_channel", "40");
	}
	nv("wli_channel", "69");
}

} // namespace
} // namespace zelt::wireless

using namespace zelt::wireless;

extern "C" {

ZELT_API int load_qcawifi_boardData(void)
{
	return c_boundary(-1, [] { return board_data(); });
}

ZELT_API int setDefaultMLOBHChannelAndMode(void)
{
	return c_boundary(0, [] {
		mlo_defaults();
		return 0;
	});
}

} // extern "C"
