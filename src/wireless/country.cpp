// The driver's country table: region number (NVRAM "wla_region") to the QCA
// country code and the country's names, and the region predicates. Table
// lookups only: no system call beyond the store's reads.
#include "zelt/platform.h"
#include "zelt/wireless_util.h"
#include "zelt_nvram.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <iterator>

namespace zelt::wireless {
namespace {

struct Country {
	int region;
	int qca_code;
	const char *name; // three letters
	const char *code; // two letters
};

// As the regulatory sheet gives it; name and code disagree in regions 5, 10,
// 19 and 20, and callers expect exactly these texts.
constexpr Country kCountries[] = {
	{0, 840, "USA", "US"},  {1, 710, "ZAF", "ZA"},  {2, 764, "THA", "TH"},  {3, 36, "AUS", "AU"},
	{4, 124, "CAN", "CA"},  {5, 276, "GER", "GB"},  {6, 376, "ISR", "IL"},  {7, 392, "JPN", "JP"},
	{8, 410, "KOR", "KR"},  {9, 484, "MEX", "MX"},  {10, 76, "BRA", "UY"},  {11, 840, "USA", "US"},
	{12, 12, "DZA", "DZ"},  {13, 840, "USA", "US"}, {14, 643, "RUS", "RU"}, {15, 840, "USA", "US"},
	{16, 156, "CHN", "CN"}, {17, 356, "IND", "IN"}, {18, 458, "MYS", "MY"}, {19, 634, "LBN", "IR"},
	{20, 792, "EGY", "TR"}, {21, 682, "SAU", "SA"}, {22, 784, "ARE", "AE"}, {23, 702, "SGP", "SG"},
	{24, 158, "TWN", "TW"}, {25, 344, "HKG", "HK"}, {26, 704, "VNM", "VN"}, {27, 276, "APS", "AP"},
	{28, 124, "PAS", "PA"},
};
static_assert(std::size(kCountries) == 29);

constexpr int kDefaultQcaCode = 840;
constexpr const char *kDefaultName = "USA";
constexpr int kUnknownRegion = 11;

// The decimal value of a text as atoi reads it (blanks, sign, digits),
// without its overflow: values beyond int saturate.
int decimal_value(const char *text)
{
	const char *p = text;
	while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
		++p;
	bool negative = *p == '-';
	if (*p == '-' || *p == '+')
		++p;
	long long v = 0;
	for (; std::isdigit(static_cast<unsigned char>(*p)); ++p)
		if (v <= INT_MAX)
			v = v * 10 + (*p - '0');
	if (negative)
		v = -v;
	return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

// The row of the unit's region, searched from row 1 (row 0 shares its codes
// with region 11, which callers reach through the default).
const Country *current_country()
{
	int region = decimal_value(zeltNvramConfig_get("wla_region"));
	for (size_t i = 1; i < std::size(kCountries); ++i)
		if (kCountries[i].region == region)
			return &kCountries[i];
	return nullptr;
}

template <size_t N>
bool listed(const int (&regions)[N], int region)
{
	for (int r : regions)
		if (r == region)
			return true;
	return false;
}

} // namespace
} // namespace zelt::wireless

using namespace zelt::wireless;

extern "C" {

ZELT_API int shared_get_qcawifi_countrycode(void)
{
	const Country *c = current_country();
	return c ? c->qca_code : kDefaultQcaCode;
}

ZELT_API char *shared_get_countryname(char *out)
{
	if (!out)
		return nullptr;
	const Country *c = current_country();
	std::strcpy(out, c ? c->name : kDefaultName);
	return out;
}

ZELT_API int shared_get_qcawifi_countrycode_by_countryname(const char *name)
{
	if (!name)
		return kUnknownRegion;
	bool two_letters = std::strlen(name) == 2;
	for (const Country &c : kCountries)
		if (std::strcmp(two_letters ? c.code : c.name, name) == 0)
			return c.region == 0 ? kUnknownRegion : c.region;
	return kUnknownRegion;
}

ZELT_API int shared_get_countrynameall_by_countrycode(int region, char *code, char *name)
{
	if (!code || !name)
		return -1;
	for (const Country &c : kCountries) {
		if (c.region != region)
			continue;
		std::strcpy(code, c.code);
		std::strcpy(name, std::strcmp(c.name, "PAS") == 0 ? "CAN" : c.name);
		return 0;
	}
	return -1;
}

ZELT_API int isNotSupportBandFourRegion(int region)
{
	static constexpr int kRegions[] = {1, 5, 6, 7, 8, 12, 14, 17, 20, 22, 23, 24, 25, 26, 27};
	return listed(kRegions, region) ? 1 : 0;
}

ZELT_API int isNotSupport6GBandSixRegion(int region)
{
	static constexpr int kRegions[] = {3, 5, 12, 19, 20, 21, 22};
	return listed(kRegions, region) ? 1 : 0;
}

ZELT_API int shared_check_is_APS_region(int region)
{
	static constexpr int kWide[] = {3, 23, 24, 25, 27};
	static constexpr int kNarrow[] = {3, 23, 25, 27};
	if (!zeltNvramConfig_match("sku_name", "AP"))
		return 0;
	if (zeltNvramConfig_match("hwver", "KXD413") || zeltNvramConfig_match("hwver", "KXD513") ||
	    is_413v2_Series())
		return listed(kWide, region) ? 1 : 0;
	if (is_233_Series())
		return listed(kNarrow, region) ? 1 : 0;
	return 0;
}

} // extern "C"
