// NVRAM values as the service generators use them, and the settings that
// carry outside endpoints (with their defaults).
#pragma once
#include "core/internal.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zelt::services {

// The text up to its first CR or LF: a setting never adds a line to a
// configuration file.
std::string_view first_line(std::string_view text);

// The NVRAM value up to its first line end, cut to max characters.
std::string nv(const char *key, size_t max = std::string::npos);

// The NVRAM value equals text exactly.
bool nv_is(const char *key, std::string_view text);

// inet_addr of the value (all ones when it does not parse).
uint32_t nv_addr(const char *key);
// A network-order address in dotted form.
std::string dotted(uint32_t addr);

// Outside endpoints: NVRAM keys whose absent or empty value means the
// default of the table.
enum class Endpoint {
	DdnsDomain,      // the maker's dynamic-DNS domain
	OpenDnsServers,  // two resolvers, space-separated
	UpnpPresentation,
	UpnpManufacturer,
	UpnpModel,
	InternetCheckHost,   // connectivity check: ping and look up
	InternetCheckDns1,   // public resolvers pinged
	InternetCheckDns2,
	SearchHost,          // a public search engine, looked up
	SpeedtestHost,       // the speed-test service, resolved
};
std::string endpoint(Endpoint which);

// Configuration lines, each cut to 511 characters and ended with '\n' (the
// lines of a 512-byte buffer).
class Lines {
public:
	Lines &add(std::string_view line);
	Lines &raw(std::string_view text)
	{
		text_ += text;
		return *this;
	}
	const std::string &str() const { return text_; }

private:
	std::string text_;
};

} // namespace zelt::services
