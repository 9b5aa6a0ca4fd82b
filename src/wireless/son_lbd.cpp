// Band-steering settings kept in NVRAM under UCI tuple names, copied into
// the lbd, hyd and repacd packages.
#include "wireless/son_lbd.hpp"

#include "core/c_boundary.hpp"
#include "core/run.hpp"
#include "zelt/uciwrap.h"
#include "zelt/wireless_son.h"
#include "zelt_nvram.h"

#include <cstdio>

namespace zelt::wireless {
namespace {

constexpr const char *kListing = "fnvram show | grep lbd";
constexpr size_t kListingLimit = 4 << 20;

constexpr const char *kSteeringKeys[] = {"hyd.conf.DisableSteering", "repacd.repacd.EnableSteering",
					 "repacd.WiFiLink.RSSIThresholdPrefer2GBackhaul"};

void apply(const LbdSetting &s, std::string_view line)
{
	std::printf("buf: %.*s\n", static_cast<int>(line.size()), line.data());
	std::printf("nvram_name: %s\n", s.name.c_str());
	std::printf("nvram_value: %s\n", s.value.c_str());
	std::fflush(stdout);
	zeltUciConfig_set(s.name.c_str(), s.value.c_str());
}

// The listing prints values as they are, so a value holding a line end
// continues on lines of its own, which could read as "lbd...=..." settings:
// a line counts only when it is a stored key's whole value.
bool listed_as_stored(const LbdSetting &s)
{
	return zeltNvramConfig_exist(s.name.c_str()) && s.listed == zeltNvramConfig_get(s.name.c_str());
}

int copy_lbd_settings()
{
	std::printf("%s %d\n", "convert_wlan_lbd_params", __LINE__);
	auto out = run_capture(kListing, kListingLimit);
	if (!out)
		return -1;
	std::printf("%s %d\n", "convert_wlan_lbd_params", __LINE__);
	std::string_view text = out->text;
	// A listing cut at the limit ends in a partial line: never take it.
	if (text.size() >= kListingLimit)
		text = text.substr(0, text.rfind('\n') + 1);
	while (!text.empty()) {
		size_t end = text.find('\n');
		std::string_view line = text.substr(0, end);
		text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
		if (!line.empty() && line.back() == '\r')
			line.remove_suffix(1);
		LbdLine l = parse_lbd_line(line);
		if (l.setting && !listed_as_stored(*l.setting))
			l = {std::nullopt, "skipped " + l.setting->name + ": not a setting's own line"};
		if (l.setting)
			apply(*l.setting, line);
		else if (!l.skipped.empty())
			std::fprintf(stderr, "%s(%d): %s\n", "convert_wlan_lbd_params", __LINE__, l.skipped.c_str());
	}
	for (const char *key : kSteeringKeys) {
		std::string value = zeltNvramConfig_get(key);
		if (!value.empty())
			zeltUciConfig_set(key, value.c_str());
	}
	for (const char *package : {"lbd", "hyd", "repacd"})
		zeltUciConfig_commitbytuple(package);
	std::fflush(stdout);
	return 0;
}

} // namespace

LbdLine parse_lbd_line(std::string_view line)
{
	LbdLine r;
	size_t eq = line.find('=');
	if (eq == std::string_view::npos)
		return r;
	std::string_view name = line.substr(0, eq), listed = line.substr(eq + 1), value = listed;
	if (name.find("lbd") == std::string_view::npos)
		return r;
	if (name.size() > kLbdFieldMax) {
		r.skipped = "skipped a name over 255 characters";
		return r;
	}
	if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
		value = value.substr(1, value.size() - 2);
	if (value.size() > kLbdFieldMax) {
		r.skipped = "skipped " + std::string(name) + ": value over 255 characters";
		return r;
	}
	if (value.empty()) {
		r.skipped = "skipped " + std::string(name) + ": no value";
		return r;
	}
	r.setting = LbdSetting{std::string(name), std::string(value), std::string(listed)};
	return r;
}

} // namespace zelt::wireless

extern "C" ZELT_API int convert_wlan_lbd_params(void)
{
	return c_boundary(-1, [] { return zelt::wireless::copy_lbd_settings(); });
}
