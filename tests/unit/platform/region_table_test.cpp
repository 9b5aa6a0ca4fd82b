// The region and country tables against the regulatory sheet.
#include "zelt/region.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Expected 5 GHz channel lists are written once as lettered sets, and each RegionRow names three
// of them. expect_list lays a set out as the table does: first in slot 0, rest in the slots after
// it, then zeros up to slot 31. Set V, for example, is 44, 36, 40, 44, 48 and 27 zeros. The
// remaining tests check how the lists relate to each other, and the tables that share the region
// codes.
struct ChannelSet {
	char name;
	int count;
	int first;
	std::vector<int> rest;
};
// Sets with the same channels can still differ in their first entry: M and N list the same
// channels in rest, but M starts with 44 and N with 153. They cannot be merged.
const ChannelSet kSets[] = {
	{'A', 25, 44, {36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 116, 120, 124, 128, 132, 136, 140, 149, 153, 157, 161, 165}},
	{'B', 24, 153, {36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 116, 120, 124, 128, 136, 140, 149, 153, 157, 161, 165}},
	{'C', 23, 44, {36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 116, 120, 124, 128, 132, 136, 149, 153, 157, 161}},
	{'D', 22, 44, {36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 116, 132, 136, 140, 149, 153, 157, 161, 165}},
	{'E', 21, 44, {36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 116, 120, 124, 128, 149, 153, 157, 161}},
	{'F', 21, 153, {36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 116, 136, 140, 149, 153, 157, 161, 165}},
	{'G', 20, 44, {36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 116, 120, 124, 128, 132, 136, 140}},
	{'H', 20, 153, {36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 120, 124, 128, 149, 153, 157, 161}},
	{'I', 20, 153, {56, 60, 64, 100, 104, 108, 112, 116, 120, 124, 128, 132, 136, 140, 149, 153, 157, 161, 165}},
	{'J', 19, 44, {36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 116, 120, 124, 128, 132, 136}},
	{'K', 19, 44, {36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 132, 136, 149, 153, 157, 161}},
	{'L', 17, 44, {36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 116, 120, 124, 128}},
	{'M', 17, 44, {36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 149, 153, 157, 161}},
	{'N', 17, 153, {36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 149, 153, 157, 161}},
	{'O', 17, 153, {60, 64, 100, 104, 108, 112, 116, 120, 124, 128, 132, 136, 149, 153, 157, 161}},
	{'P', 16, 44, {36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 116, 136, 140}},
	{'Q', 14, 44, {36, 40, 44, 48, 52, 56, 60, 64, 149, 153, 157, 161, 165}},
	{'R', 13, 44, {36, 40, 44, 48, 52, 56, 60, 64, 149, 153, 157, 161}},
	{'S', 13, 153, {100, 104, 108, 112, 116, 120, 124, 128, 149, 153, 157, 161}},
	{'T', 9, 44, {36, 40, 44, 48, 52, 56, 60, 64}},
	{'U', 6, 153, {149, 153, 157, 161, 165}},
	{'V', 5, 44, {36, 40, 44, 48}},
	{'W', 5, 153, {149, 153, 157, 161}},
};

// One expected row of g_region_info. The three letters stand for list1, list2 and list3 in that
// order, and code is compared with both code and code_again.
struct RegionRow {
	int row, channels_24g, flag1, flag2;
	char lists[3]; // set names, '-' for an empty list
	const char *code, *name;
};
// Rows 0, 13 and 15 have the code "DB" and an empty name. They keep their place because a region
// code is used directly as an index into the table.
const RegionRow kRows[] = {
	{0, 11, 0, 0, {'F', 'N', 'N'}, "DB", ""},
	{1, 13, 0, 1, {'P', '-', '-'}, "ZA", "Africa"},
	{2, 13, 0, 1, {'A', 'C', 'E'}, "TH", "Asia"},
	{3, 13, 1, 1, {'D', 'K', 'M'}, "AU", "Australia"},
	{4, 11, 1, 1, {'F', 'N', 'N'}, "CA", "Canada"},
	{5, 13, 1, 1, {'G', 'J', 'L'}, "FR", "Europe"},
	{6, 13, 0, 1, {'T', '-', '-'}, "IL", "Israel"},
	{7, 14, 1, 1, {'G', 'J', 'L'}, "JP", "Japan"},
	{8, 13, 0, 1, {'E', 'E', 'E'}, "KR", "Korea"},
	{9, 11, 0, 1, {'Q', 'R', 'R'}, "MX", "Mexico"},
	{10, 13, 0, 1, {'A', 'C', 'E'}, "BR", "South America"},
	{11, 11, 1, 1, {'B', 'H', 'H'}, "US", "United States"},
	{12, 13, 0, 1, {'Q', '-', '-'}, "SA", "Middle East - Saudi Arabia"},
	{13, 13, 0, 1, {'U', 'W', 'W'}, "DB", ""},
	{14, 13, 0, 1, {'V', 'V', 'V'}, "RU", "14.Russia"},
	{15, 13, 0, 1, {'A', 'C', 'E'}, "DB", ""},
	{16, 13, 0, 1, {'F', 'N', 'N'}, "CN", "China"},
	{17, 13, 0, 1, {'Q', 'R', 'R'}, "IN", "India"},
	{18, 13, 0, 1, {'Q', 'R', 'R'}, "MY", "Malaysia"},
	{19, 13, 0, 1, {'U', 'W', 'W'}, "IR", "Middle East (Iran/Lebanon/Qatar)"},
	{20, 13, 0, 1, {'T', '-', '-'}, "TR", "Middle East (Turkey/Egypt/Tunisia/Kuwait)"},
	{21, 13, 0, 1, {'-', '-', '-'}, "DZ", "Middle East (Algeria/Syria/Yemen)"},
	{22, 13, 0, 1, {'G', 'J', 'L'}, "AE", "Middle East (United Arab Emirates)"},
	{23, 13, 0, 1, {'Q', 'R', 'R'}, "SG", "Singapore"},
	{24, 11, 0, 0, {'I', 'O', 'S'}, "TW", "Taiwan"},
	{25, 13, 1, 1, {'D', 'K', 'M'}, "HK", "Hong Kong"},
	{26, 13, 1, 1, {'D', 'K', 'M'}, "VN", "Vietnam"},
	{27, 13, 1, 1, {'G', 'J', 'L'}, "CMA", "Common Asia"},
};

// An unknown letter is a mistake in the sheet, and the exception makes the running test fail. The
// '-' of an empty list has no set, so expect_list handles it before calling this.
const ChannelSet &set_named(char name)
{
	for (const auto &s : kSets)
		if (s.name == name)
			return s;
	throw std::runtime_error("no such set");
}

void expect_list(const region_channel_list &got, char set)
{
	// An empty list needs more than a count of 0: all its slots must be zero as well.
	if (set == '-') {
		EXPECT_EQ(got.count, 0);
		for (int slot : got.channels)
			EXPECT_EQ(slot, 0);
		return;
	}
	const ChannelSet &want = set_named(set);
	// Checks the sheet against itself before the table: count includes the repeated first entry,
	// so set A needs 24 channels in rest for its count of 25.
	ASSERT_EQ(want.count, static_cast<int>(want.rest.size()) + 1) << "sheet count";
	EXPECT_EQ(got.count, want.count);
	EXPECT_EQ(got.channels[0], want.first);
	// Slot 0 is already checked, so i + 1 runs from 1 to 31. Past the end of rest the expected
	// value is 0, and the condition keeps rest[i] within its bounds.
	for (size_t i = 0; i < 31; ++i)
		EXPECT_EQ(got.channels[i + 1], i < want.rest.size() ? want.rest[i] : 0) << "slot " << i + 1;
}

TEST(RegionTable, EveryRowMatchesTheSheet)
{
	EXPECT_EQ(g_region_count, 28);
	ASSERT_EQ(std::size(kRows), 28u);
	for (const auto &r : kRows) {
		SCOPED_TRACE("row " + std::to_string(r.row));
		const region_info &g = g_region_info[r.row];
		EXPECT_EQ(g.channels_24g, r.channels_24g);
		EXPECT_EQ(g.flag1, r.flag1);
		EXPECT_EQ(g.flag2, r.flag2);
		{
			// The braces end each trace before the next list, so a failure inside expect_list is
			// reported with one list number only.
			SCOPED_TRACE("list 1");
			expect_list(g.list1, r.lists[0]);
		}
		{
			SCOPED_TRACE("list 2");
			expect_list(g.list2, r.lists[1]);
		}
		{
			SCOPED_TRACE("list 3");
			expect_list(g.list3, r.lists[2]);
		}
		EXPECT_STREQ(g.code, r.code);
		EXPECT_STREQ(g.code_again, r.code);
		EXPECT_STREQ(g.name, r.name);
		// NUL padding to the end of each text.
		for (size_t i = std::strlen(g.name); i < sizeof g.name; ++i)
			ASSERT_EQ(g.name[i], '\0');
		// Goes on past the terminator to the end of the array, so bytes left behind a short code
		// such as "ZA" would be noticed.
		for (size_t i = std::strlen(g.code_again); i < sizeof g.code_again; ++i)
			ASSERT_EQ(g.code_again[i], '\0');
	}
}

// The first entry repeats a later channel, the rest ascend, and each list is
// a subset of the one before it.
TEST(RegionTable, ListsAreOrderedNestedSets)
{
	for (int row = 0; row < g_region_count; ++row) {
		SCOPED_TRACE("row " + std::to_string(row));
		const region_info &g = g_region_info[row];
		const region_channel_list *lists[] = {&g.list1, &g.list2, &g.list3};
		for (int k = 0; k < 3; ++k) {
			const auto &l = *lists[k];
			ASSERT_GE(l.count, 0);
			// The bounds are asserted before count is used to form the end pointer; 32 is the
			// number of slots in a list.
			ASSERT_LE(l.count, 32);
			// An empty list has no first entry to look for, and its end pointer would lie before
			// begin. It also counts as a subset of any list before it.
			if (l.count == 0)
				continue;
			// Leaves out slot 0, which would break the ascending order: set V gives 36, 40, 44, 48
			// here.
			const int *begin = l.channels + 1, *end = l.channels + l.count;
			EXPECT_TRUE(std::is_sorted(begin, end));
			EXPECT_NE(std::find(begin, end, l.channels[0]), end) << "first entry repeats";
			EXPECT_TRUE(l.channels[0] == 44 || l.channels[0] == 153);
			if (k > 0) {
				const auto &outer = *lists[k - 1];
				// Each list is compared only with the one just before it, which is enough: if list
				// 3 is within list 2 and list 2 within list 1, then list 3 is within list 1.
				for (const int *c = begin; c != end; ++c)
					EXPECT_NE(std::find(outer.channels + 1, outer.channels + outer.count, *c),
						  outer.channels + outer.count)
						<< "channel " << *c << " of list " << k + 1;
			}
		}
	}
}

TEST(RegionTable, EdgeCases)
{
	// Algeria/Syria/Yemen: three empty 5 GHz lists.
	for (const auto *l : {&g_region_info[21].list1, &g_region_info[21].list2, &g_region_info[21].list3})
		EXPECT_EQ(l->count, 0);
	// Only list 1.
	for (int row : {1, 6, 12, 20}) {
		EXPECT_GT(g_region_info[row].list1.count, 0) << row;
		EXPECT_EQ(g_region_info[row].list2.count, 0) << row;
		EXPECT_EQ(g_region_info[row].list3.count, 0) << row;
	}
	EXPECT_STREQ(g_region_info[14].name, "14.Russia");
	// Code 13 has no name, but its entry must be an empty string and not a null pointer. The
	// assertion comes first so that a null stops the test here.
	ASSERT_NE(region_str_id[13], nullptr);
	EXPECT_STREQ(region_str_id[13], "");
}

TEST(RegionList, OfferingOrder)
{
	// The first entry is the number of codes that follow, 22 here; the 22 further on is a region
	// code. The rest is filled with zeros. Codes 25, 26 and 27 have named rows but are not
	// offered.
	const int want[31] = {22, 1, 2, 3, 4, 16, 5, 17, 6, 7, 8, 18, 9, 21, 19, 20, 12,
			      22, 14, 23, 10, 24, 11, 0, 0, 0, 0, 0, 0, 0, 0};
	for (int i = 0; i < 31; ++i)
		EXPECT_EQ(region_list[i], want[i]) << "entry " << i;
	// Every offered code is a named row, offered once.
	std::vector<int> offered(region_list + 1, region_list + 1 + region_list[0]);
	for (int code : offered) {
		// Has to be an assertion, because the code is used as an index into g_region_info in the
		// next check.
		ASSERT_LT(code, g_region_count);
		EXPECT_STRNE(g_region_info[code].name, "") << code;
		EXPECT_EQ(std::count(offered.begin(), offered.end(), code), 1) << code;
	}
}

TEST(RegionStrId, IdentifierOfEveryCode)
{
	// Runs to code 30, past the 28 region rows: 28 and 29 have identifiers but no row. Codes 13,
	// 15 and 30 are empty strings. "coun_sa" at 10 belongs to South America, while Saudi Arabia at
	// 12 has "coun_middle_east_sa".
	const char *want[31] = {
		"coun_select1", "coun_af", "coun_as", "coun_au", "coun_ca", "coun_eu", "coun_is",
		"coun_jp", "coun_ko", "coun_mx", "coun_sa", "coun_us", "coun_middle_east_sa", "",
		"coun_ru", "", "coun_ch", "coun_in", "coun_ma", "coun_middle_east_ilq",
		"coun_middle_east_tetk", "coun_middle_east_asy", "coun_middle_east_uae", "coun_si",
		"coun_tw", "coun_hk", "coun_vn", "coun_cma", "coun_pas", "coun_nz", "",
	};
	for (int i = 0; i < 31; ++i) {
		ASSERT_NE(region_str_id[i], nullptr) << i;
		EXPECT_STREQ(region_str_id[i], want[i]) << "code " << i;
	}
}

TEST(Country, EveryEntry)
{
	const struct {
		int id;
		const char *code, *code3;
	} want[24] = {
		{1, "ZA", "ZAF"},  {2, "SG", "THA"},  {3, "AU", "AUS"},  {4, "CA", "CAN"},
		{5, "GB", "GER"},  {6, "IL", "ISR"},  {7, "JP", "JPN"},  {8, "KR2", "KOR"},
		{9, "MX", "MEX"},  {10, "UY", "BRA"}, {11, "US", "USA"}, {12, "DZ", "DZA"},
		{14, "RU", "RUS"}, {16, "CN", "CHN"}, {17, "IN", "IND"}, {18, "MY", "MYS"},
		{19, "IR", "LBN"}, {20, "TR", "TUR"}, {21, "SA", "SAU"}, {22, "AE", "ARE"},
		{23, "SG", "SGP"}, {24, "TW", "TWN"}, {25, "HK", "HKG"}, {26, "VN", "VNM"},
	};
	for (int i = 0; i < 24; ++i) {
		SCOPED_TRACE(i);
		EXPECT_EQ(s_Country[i].id, want[i].id);
		EXPECT_STREQ(s_Country[i].code, want[i].code);
		EXPECT_STREQ(s_Country[i].code3, want[i].code3);
	}
}

} // namespace
