// Security-type names between the settings, the web pages and the SOAP
// interface. Every result is cut to 31 characters: the callers' buffers
// hold 32 bytes, and the longest mapped name has 27.
#include "core/bounded_copy.hpp"
#include "zelt/wireless_util.h"

#include <cstring>
#include <string_view>

namespace zelt::wireless {
namespace {

constexpr size_t kNameBuffer = 32;

struct Pair {
	const char *from, *to;
};

constexpr Pair kFullNames[] = {
	{"WPA2-PSK", "WPA2-PSK[AES]"},
	{"WPA-AUTO-PSK", "WPA-PSK[TKIP]+WPA2-PSK[AES]"},
	{"WPA3-Personal", "WPA3-Personal[SAE]"},
};

constexpr Pair kSoapNames[] = {
	{"WPA-AUTO-PSK", "WPA/WPA2-Personal"},
	{"WPA2-PSK", "WPA2-Personal"},
	{"WPA3-Personal", "WPA3-Personal"},
	{"WPA2-WPA3-MIXED", "WPA2/WPA3-Personal"},
};

template <size_t N>
char *convert(const Pair (&table)[N], bool reverse, const char *type, char *out)
{
	if (!out)
		return nullptr;
	std::string_view name = type ? type : "";
	for (const Pair &p : table)
		if (name == (reverse ? p.to : p.from)) {
			name = reverse ? p.from : p.to;
			break;
		}
	bounded_copy(out, kNameBuffer, name);
	return out;
}

} // namespace
} // namespace zelt::wireless

using namespace zelt::wireless;

extern "C" {

ZELT_API char *convertSecuTypeFullName(const char *type, char *out)
{
	return convert(kFullNames, false, type, out);
}

ZELT_API void convertNvramSecuTypeToSoapSecuType(const char *type, char *out)
{
	convert(kSoapNames, false, type, out);
}

ZELT_API char *convertSoapSecuTypeToNvramSecuType(const char *type, char *out)
{
	return convert(kSoapNames, true, type, out);
}

} // extern "C"
