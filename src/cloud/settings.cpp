#include "cloud/settings.hpp"

#include "zelt_nvram.h"

namespace zelt::cloud {

namespace {

struct Entry {
	Setting which;
	const char *key;
	const char *fallback;
};

constexpr Entry kSettings[] = {
	{Setting::PingHost, "fw_ping_host", "www.google.com"},
	{Setting::PingLimitHost, "fw_ping_limit_host", "dns.google"},
	{Setting::LocationProd, "nimbus_location_url", "https://geo.nimbus-cloud.example/device-location"},
	{Setting::LocationDev, "nimbus_location_url_dev",
	 "https://geo.dev.nimbus-cloud.example/device-location"},
	{Setting::LocationQa, "nimbus_location_url_qa", "https://geo.qa.nimbus-cloud.example/device-location"},
	{Setting::ClaimProd, "nimbus_claim_url", "https://claim.nimbus-cloud.example/vanto-remote/claimDevice"},
	{Setting::ClaimDev, "nimbus_claim_url_dev",
	 "https://claim.dev.nimbus-cloud.example/vanto-remote/claimDevice"},
	{Setting::ClaimQa, "nimbus_claim_url_qa",
	 "https://claim.qa.nimbus-cloud.example/vanto-remote/claimDevice"},
};

} // namespace

std::string setting(Setting which)
{
	for (const Entry &e : kSettings) {
		if (e.which != which)
			continue;
		const char *v = zeltNvramConfig_get(e.key);
		return v && *v ? v : e.fallback;
	}
	return {};
}

} // namespace zelt::cloud
