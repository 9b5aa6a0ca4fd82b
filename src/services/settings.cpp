// NVRAM access of the service generators and the endpoint settings.
#include "services/settings.hpp"

#include "core/addr.hpp"
#include "zelt_nvram.h"

#include <arpa/inet.h>

namespace zelt::services {
namespace {

struct EndpointSetting {
	Endpoint which;
	const char *key;
	const char *fallback;
};

constexpr EndpointSetting kEndpoints[] = {
	{Endpoint::DdnsDomain, "ddns_quendal_domain", "ddns.quendal.com"},
	{Endpoint::OpenDnsServers, "opendns_servers", "208.67.222.123 208.67.220.123"},
	{Endpoint::UpnpPresentation, "upnp_presentation_url", "http://routerlogin.quendal.com/"},
	{Endpoint::UpnpManufacturer, "upnp_manufacturer_url", "https://www.quendal.com/"},
	{Endpoint::UpnpModel, "upnp_model_url", "https://www.quendal.com/kivo/"},
	{Endpoint::InternetCheckHost, "internet_check_host", "www.quendal.com"},
	{Endpoint::InternetCheckDns1, "internet_check_dns1", "8.8.8.8"},
	{Endpoint::InternetCheckDns2, "internet_check_dns2", "1.1.1.1"},
	{Endpoint::SearchHost, "internet_check_search_host", "www.google.com"},
	{Endpoint::SpeedtestHost, "speedtest_host", "www.speedtest.net"},
};

} // namespace

std::string_view first_line(std::string_view text)
{
	return text.substr(0, text.find_first_of("\r\n"));
}

std::string nv(const char *key, size_t max)
{
	return std::string(first_line(zeltNvramConfig_get(key)).substr(0, max));
}

bool nv_is(const char *key, std::string_view text)
{
	return std::string_view(zeltNvramConfig_get(key)) == text;
}

uint32_t nv_addr(const char *key)
{
	return core::ipv4_or_all_ones(zeltNvramConfig_get(key));
}

std::string dotted(uint32_t addr)
{
	char buf[INET_ADDRSTRLEN];
	return inet_ntop(AF_INET, &addr, buf, sizeof buf) ? buf : "";
}

std::string endpoint(Endpoint which)
{
	for (const auto &e : kEndpoints)
		if (e.which == which) {
			std::string v = nv(e.key);
			return v.empty() ? e.fallback : v;
		}
	return {};
}

Lines &Lines::add(std::string_view line)
{
	text_ += line.substr(0, 511);
	text_ += '\n';
	return *this;
}

} // namespace zelt::services
