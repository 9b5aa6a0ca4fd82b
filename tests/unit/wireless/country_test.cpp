// Country table lookups by region, name and code; the region predicates.
#include "zelt/wireless_util.h"
#include "zelt_nvram.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

void nv(const char *key, const char *value) { ASSERT_EQ(zeltNvramConfig_set(key, value), 0); }

struct Row {
	int region;
	int qca;
	const char *name;
	const char *code;
};

// The table as the regulatory sheet gives it (name and code disagree in 5,
// 10, 19 and 20).
const Row kRows[] = {
	{0, 840, "USA", "US"},  {1, 710, "ZAF", "ZA"},  {2, 764, "THA", "TH"},  {3, 36, "AUS", "AU"},
	{4, 124, "CAN", "CA"},  {5, 276, "GER", "GB"},  {6, 376, "ISR", "IL"},  {7, 392, "JPN", "JP"},
	{8, 410, "KOR", "KR"},  {9, 484, "MEX", "MX"},  {10, 76, "BRA", "UY"},  {11, 840, "USA", "US"},
	{12, 12, "DZA", "DZ"},  {13, 840, "USA", "US"}, {14, 643, "RUS", "RU"}, {15, 840, "USA", "US"},
	{16, 156, "CHN", "CN"}, {17, 356, "IND", "IN"}, {18, 458, "MYS", "MY"}, {19, 634, "LBN", "IR"},
	{20, 792, "EGY", "TR"}, {21, 682, "SAU", "SA"}, {22, 784, "ARE", "AE"}, {23, 702, "SGP", "SG"},
	{24, 158, "TWN", "TW"}, {25, 344, "HKG", "HK"}, {26, 704, "VNM", "VN"}, {27, 276, "APS", "AP"},
	{28, 124, "PAS", "PA"},
};

TEST(CountryTable, UnitRegionGivesCodeAndName)
{
	for (const Row &r : kRows) {
		if (r.region == 0)
			continue; // row 0 is never searched: see the defaults below
		SCOPED_TRACE(r.region);
		nv("wla_region", std::to_string(r.region).c_str());
		EXPECT_EQ(shared_get_qcawifi_countrycode(), r.qca);
		char out[8];
		std::memset(out, 'x', sizeof out);
		EXPECT_EQ(shared_get_countryname(out), out);
		EXPECT_STREQ(out, r.name);
		EXPECT_EQ(out[4], 'x') << "wrote past the name";
	}
}

TEST(CountryTable, RegionsOutsideTheTableGiveTheDefault)
{
	// "0": the search starts at row 1, so region 0 falls to the default.
	for (const char *value : {"", "0", "29", "-1", "abc", "99999999999999999999", "+", " "}) {
		SCOPED_TRACE(value);
		nv("wla_region", value);
		EXPECT_EQ(shared_get_qcawifi_countrycode(), 840);
		char out[8] = "";
		EXPECT_STREQ(shared_get_countryname(out), "USA");
	}
	// As atoi reads it: leading blanks and a sign, text after the digits ignored.
	nv("wla_region", " +5abc");
	EXPECT_EQ(shared_get_qcawifi_countrycode(), 276);
	zeltNvramConfig_unset("wla_region");
	EXPECT_EQ(shared_get_qcawifi_countrycode(), 840);
	EXPECT_EQ(shared_get_countryname(nullptr), nullptr);
}

TEST(CountryTable, NameOrCodeToRegion)
{
	const struct {
		const char *name;
		int want;
	} cases[] = {
		{"US", 11},  {"USA", 11}, // row 0 has region 0: the default
		{"GB", 5},   {"GER", 5},  {"UY", 10},  {"BRA", 10}, {"IR", 19}, {"LBN", 19},
		{"AP", 27},  {"APS", 27}, {"PA", 28},  {"PAS", 28}, {"CA", 4},  {"CAN", 4},
		{"XYZ", 11}, {"", 11},    {"us", 11},  {"GBR", 11}, // two letters only against codes
		{"G", 11},   {"USAX", 11}, {"ZA", 1},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(shared_get_qcawifi_countrycode_by_countryname(c.name), c.want);
	}
	EXPECT_EQ(shared_get_qcawifi_countrycode_by_countryname(nullptr), 11);
	std::string huge(100000, 'A');
	EXPECT_EQ(shared_get_qcawifi_countrycode_by_countryname(huge.c_str()), 11);
}

TEST(CountryTable, RegionToCodeAndName)
{
	for (const Row &r : kRows) {
		SCOPED_TRACE(r.region);
		char code[4] = "", name[4] = "";
		EXPECT_EQ(shared_get_countrynameall_by_countrycode(r.region, code, name), 0);
		EXPECT_STREQ(code, r.code);
		EXPECT_STREQ(name, std::strcmp(r.name, "PAS") == 0 ? "CAN" : r.name);
	}
	for (int region : {-1, 29, 1000}) {
		char code[4] = "k", name[4] = "n";
		EXPECT_EQ(shared_get_countrynameall_by_countrycode(region, code, name), -1);
		EXPECT_STREQ(code, "k");
		EXPECT_STREQ(name, "n");
	}
	char code[4] = "k";
	EXPECT_EQ(shared_get_countrynameall_by_countrycode(5, code, nullptr), -1);
	EXPECT_STREQ(code, "k");
	EXPECT_EQ(shared_get_countrynameall_by_countrycode(5, nullptr, code), -1);
}

TEST(RegionPredicates, OverEveryRegion)
{
	const std::set<int> band_four = {1, 5, 6, 7, 8, 12, 14, 17, 20, 22, 23, 24, 25, 26, 27};
	const std::set<int> six_g = {3, 5, 12, 19, 20, 21, 22};
	for (int region = -1; region <= 31; ++region) {
		SCOPED_TRACE(region);
		EXPECT_EQ(isNotSupportBandFourRegion(region), band_four.count(region) ? 1 : 0);
		EXPECT_EQ(isNotSupport6GBandSixRegion(region), six_g.count(region) ? 1 : 0);
	}
}

TEST(RegionPredicates, ApsRegionsBySkuModelAndRegion)
{
	const std::set<int> wide = {3, 23, 24, 25, 27}, narrow = {3, 23, 25, 27}, none;
	const struct {
		const char *sku;
		const char *model;
		const std::set<int> &regions;
	} cases[] = {
		{"AP", "KXD513", wide},   {"AP", "KXD413", wide},   {"AP", "KXD413v2", wide},
		{"AP", "KXD353", wide},   {"AP", "KXD233", narrow}, {"AP", "KXD143", narrow},
		{"AP", "KXD133", narrow}, {"AP", "KXD243", narrow}, {"AP", "KXD423", none},
		{"AP", "KXDZ13", none},   {"AP", "", none},         {"AP", "kxd513", none},
		{"WW", "KXD513", none},   {"", "KXD513", none},     {"ap", "KXD513", none},
		{"AP ", "KXD233", none},
	};
	for (const auto &c : cases) {
		nv("sku_name", c.sku);
		nv("hwver", c.model);
		for (int region = -1; region <= 31; ++region) {
			SCOPED_TRACE(std::string(c.sku) + "/" + c.model + " " + std::to_string(region));
			EXPECT_EQ(shared_check_is_APS_region(region), c.regions.count(region) ? 1 : 0);
		}
	}
	zeltNvramConfig_unset("sku_name");
	zeltNvramConfig_unset("hwver");
}

} // namespace
