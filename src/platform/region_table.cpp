// Region, channel and country tables, read directly by the firmware's web
// interface and wireless set-up; the library itself only exports them.
#include "zelt/region.h"

#include <cstddef>

namespace zelt::platform {
namespace {

// These checks make a moved or resized field fail the build, because anything that relies on the
// fixed layout would otherwise pick up the wrong bytes. 132 is a 4-byte count plus 32 slots of 4
// bytes.
static_assert(sizeof(region_channel_list) == 132);
// With name at offset 432, 64 bytes remain to the end of a row, and a region name must fit there
// with its terminator.
static_assert(sizeof(region_info) == 496);
static_assert(offsetof(region_info, list1) == 12);
// 276 is 12 + 2 * 132, which also pins list2: it has to sit at 144, directly between its
// neighbours.
static_assert(offsetof(region_info, list3) == 276);
static_assert(offsetof(region_info, code) == 408);
// The distance from code to code_again is 12 bytes, so a code can have at most 11 characters and
// its terminator.
static_assert(offsetof(region_info, code_again) == 420);
static_assert(offsetof(region_info, name) == 432);

// A 5 GHz list: Count entries, the first one a repeat of a later channel.
// The count is written out as the channel sheet gives it and checked here.
template <int Count, size_t N>
constexpr region_channel_list channels(int first, const int (&rest)[N])
{
	// N is deduced from the braces, so adding or dropping a channel without changing Count stops
	// the build. For kA, 24 listed channels plus the leading entry give 25.
	static_assert(Count == static_cast<int>(N) + 1, "count must include the first entry");
	// The leading entry takes slot 0, so at most 31 listed channels fit behind it.
	static_assert(N < 32, "a list holds 32 slots");
	// The braces zero all the slots, and those past count stay 0. With kV, count is 5 and slots 5
	// to 31 hold 0.
	region_channel_list l{};
	l.count = Count;
	// The listed channels move up by one to make room. kV becomes 44, 36, 40, 44, 48, so code that
	// walks all count entries meets 44 twice.
	l.channels[0] = first;
	for (size_t i = 0; i < N; ++i)
		l.channels[i + 1] = rest[i];
	return l;
}

// Its count is 0, so a loop bounded by count never looks at a slot. Row 21 uses it for its three
// lists, and rows 1, 6, 12 and 20 use it for list2 and list3.
constexpr region_channel_list kEmpty{};
// In each row of g_region_info, list2 holds no channel that list1 lacks, and list3 none that list2
// lacks. kA, kC and kE form such a chain, so a channel taken out of kA must also leave the other
// two if the nesting is to hold.
constexpr auto kA = channels<25>(44, {36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 116, 120, 124, 128, 132, 136, 140, 149, 153, 157, 161, 165});
// Same channels as kA except 132, and led by 153 instead of 44.
constexpr auto kB = channels<24>(153, {36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 116, 120, 124, 128, 136, 140, 149, 153, 157, 161, 165});
// This is kA without 140 and 165: 24 - 2 = 22 channels, and 23 with the leading entry.
constexpr auto kC = channels<23>(44, {36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 116, 120, 124, 128, 132, 136, 149, 153, 157, 161});
constexpr auto kD = channels<22>(44, {36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 116, 132, 136, 140, 149, 153, 157, 161, 165});
// This is kC without 132 and 136. Row 8 uses it for its three lists while rows 2, 10 and 15 use it
// as list3, so an edit here reaches all four rows.
constexpr auto kE = channels<21>(44, {36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 116, 120, 124, 128, 149, 153, 157, 161});
// The channels jump from 116 to 136, unlike kD, which resumes at 132.
constexpr auto kF = channels<21>(153, {36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 116, 136, 140, 149, 153, 157, 161, 165});
// Nothing from 149 up is listed. kJ ends at 136 and kL at 128, which gives the chain used by rows
// 5, 7, 22 and 27.
constexpr auto kG = channels<20>(44, {36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 116, 120, 124, 128, 132, 136, 140});
// Besides 136, 140 and 165, this drops 116 from the middle of kB but keeps 120, 124 and 128, so it
// is not just kB with a shorter end.
constexpr auto kH = channels<20>(153, {36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 120, 124, 128, 149, 153, 157, 161});
// Starts at 56; kO starts at 60 and kS at 100. The three lists serve row 24 alone.
constexpr auto kI = channels<20>(153, {56, 60, 64, 100, 104, 108, 112, 116, 120, 124, 128, 132, 136, 140, 149, 153, 157, 161, 165});
constexpr auto kJ = channels<19>(44, {36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 116, 120, 124, 128, 132, 136});
constexpr auto kK = channels<19>(44, {36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 132, 136, 149, 153, 157, 161});
constexpr auto kL = channels<17>(44, {36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 116, 120, 124, 128});
// kM and kN hold the same 16 channels and differ only in the leading entry, 44 against 153. Having
// both lets the non-empty lists of a row lead with the same channel: kM goes with kD and kK, kN
// with kF.
constexpr auto kM = channels<17>(44, {36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 149, 153, 157, 161});
constexpr auto kN = channels<17>(153, {36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 149, 153, 157, 161});
constexpr auto kO = channels<17>(153, {60, 64, 100, 104, 108, 112, 116, 120, 124, 128, 132, 136, 149, 153, 157, 161});
constexpr auto kP = channels<16>(44, {36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 116, 136, 140});
// These are the channels of kT followed by those of kU, 8 + 5 = 13, and kR is kT followed by kW.
constexpr auto kQ = channels<14>(44, {36, 40, 44, 48, 52, 56, 60, 64, 149, 153, 157, 161, 165});
constexpr auto kR = channels<13>(44, {36, 40, 44, 48, 52, 56, 60, 64, 149, 153, 157, 161});
constexpr auto kS = channels<13>(153, {100, 104, 108, 112, 116, 120, 124, 128, 149, 153, 157, 161});
constexpr auto kT = channels<9>(44, {36, 40, 44, 48, 52, 56, 60, 64});
constexpr auto kU = channels<6>(153, {149, 153, 157, 161, 165});
constexpr auto kV = channels<5>(44, {36, 40, 44, 48});
constexpr auto kW = channels<5>(153, {149, 153, 157, 161});

} // namespace
} // namespace zelt::platform

using namespace zelt::platform;

extern "C" {

// Written by hand, so it has to change together with the array bound and the rows below. A
// namespace-scope const has internal linkage in C++, even inside these braces, unless an earlier
// declaration makes it extern.
const int g_region_count = 28;

// Row r is region code r; rows 0, 13 and 15 are placeholders.
const struct region_info g_region_info[28] = {
	/*  0 */ {.channels_24g = 11, .flag1 = 0, .flag2 = 0, .list1 = kF, .list2 = kN, .list3 = kN, .code = "DB", .code_again = "DB", .name = ""},
	/*  1 */ {.channels_24g = 13, .flag1 = 0, .flag2 = 1, .list1 = kP, .list2 = kEmpty, .list3 = kEmpty, .code = "ZA", .code_again = "ZA", .name = "Africa"},
	/*  2 */ {.channels_24g = 13, .flag1 = 0, .flag2 = 1, .list1 = kA, .list2 = kC, .list3 = kE, .code = "TH", .code_again = "TH", .name = "Asia"},
	/*  3 */ {.channels_24g = 13, .flag1 = 1, .flag2 = 1, .list1 = kD, .list2 = kK, .list3 = kM, .code = "AU", .code_again = "AU", .name = "Australia"},
	/*  4 */ {.channels_24g = 11, .flag1 = 1, .flag2 = 1, .list1 = kF, .list2 = kN, .list3 = kN, .code = "CA", .code_again = "CA", .name = "Canada"},
	/*  5 */ {.channels_24g = 13, .flag1 = 1, .flag2 = 1, .list1 = kG, .list2 = kJ, .list3 = kL, .code = "FR", .code_again = "FR", .name = "Europe"},
	/*  6 */ {.channels_24g = 13, .flag1 = 0, .flag2 = 1, .list1 = kT, .list2 = kEmpty, .list3 = kEmpty, .code = "IL", .code_again = "IL", .name = "Israel"},
	/*  7 */ {.channels_24g = 14, .flag1 = 1, .flag2 = 1, .list1 = kG, .list2 = kJ, .list3 = kL, .code = "JP", .code_again = "JP", .name = "Japan"},
	/*  8 */ {.channels_24g = 13, .flag1 = 0, .flag2 = 1, .list1 = kE, .list2 = kE, .list3 = kE, .code = "KR", .code_again = "KR", .name = "Korea"},
	/*  9 */ {.channels_24g = 11, .flag1 = 0, .flag2 = 1, .list1 = kQ, .list2 = kR, .list3 = kR, .code = "MX", .code_again = "MX", .name = "Mexico"},
	/* 10 */ {.channels_24g = 13, .flag1 = 0, .flag2 = 1, .list1 = kA, .list2 = kC, .list3 = kE, .code = "BR", .code_again = "BR", .name = "South America"},
	/* 11 */ {.channels_24g = 11, .flag1 = 1, .flag2 = 1, .list1 = kB, .list2 = kH, .list3 = kH, .code = "US", .code_again = "US", .name = "United States"},
	/* 12 */ {.channels_24g = 13, .flag1 = 0, .flag2 = 1, .list1 = kQ, .list2 = kEmpty, .list3 = kEmpty, .code = "SA", .code_again = "SA", .name = "Middle East - Saudi Arabia"},
	/* 13 */ {.channels_24g = 13, .flag1 = 0, .flag2 = 1, .list1 = kU, .list2 = kW, .list3 = kW, .code = "DB", .code_again = "DB", .name = ""},
	/* 14 */ {.channels_24g = 13, .flag1 = 0, .flag2 = 1, .list1 = kV, .list2 = kV, .list3 = kV, .code = "RU", .code_again = "RU", .name = "14.Russia"},
	/* 15 */ {.channels_24g = 13, .flag1 = 0, .flag2 = 1, .list1 = kA, .list2 = kC, .list3 = kE, .code = "DB", .code_again = "DB", .name = ""},
	/* 16 */ {.channels_24g = 13, .flag1 = 0, .flag2 = 1, .list1 = kF, .list2 = kN, .list3 = kN, .code = "CN", .code_again = "CN", .name = "China"},
	/* 17 */ {.channels_24g = 13, .flag1 = 0, .flag2 = 1, .list1 = kQ, .list2 = kR, .list3 = kR, .code = "IN", .code_again = "IN", .name = "India"},
	/* 18 */ {.channels_24g = 13, .flag1 = 0, .flag2 = 1, .list1 = kQ, .list2 = kR, .list3 = kR, .code = "MY", .code_again = "MY", .name = "Malaysia"},
	/* 19 */ {.channels_24g = 13, .flag1 = 0, .flag2 = 1, .list1 = kU, .list2 = kW, .list3 = kW, .code = "IR", .code_again = "IR", .name = "Middle East (Iran/Lebanon/Qatar)"},
	/* 20 */ {.channels_24g = 13, .flag1 = 0, .flag2 = 1, .list1 = kT, .list2 = kEmpty, .list3 = kEmpty, .code = "TR", .code_again = "TR", .name = "Middle East (Turkey/Egypt/Tunisia/Kuwait)"},
	/* 21 */ {.channels_24g = 13, .flag1 = 0, .flag2 = 1, .list1 = kEmpty, .list2 = kEmpty, .list3 = kEmpty, .code = "DZ", .code_again = "DZ", .name = "Middle East (Algeria/Syria/Yemen)"},
	/* 22 */ {.channels_24g = 13, .flag1 = 0, .flag2 = 1, .list1 = kG, .list2 = kJ, .list3 = kL, .code = "AE", .code_again = "AE", .name = "Middle East (United Arab Emirates)"},
	/* 23 */ {.channels_24g = 13, .flag1 = 0, .flag2 = 1, .list1 = kQ, .list2 = kR, .list3 = kR, .code = "SG", .code_again = "SG", .name = "Singapore"},
	/* 24 */ {.channels_24g = 11, .flag1 = 0, .flag2 = 0, .list1 = kI, .list2 = kO, .list3 = kS, .code = "TW", .code_again = "TW", .name = "Taiwan"},
	/* 25 */ {.channels_24g = 13, .flag1 = 1, .flag2 = 1, .list1 = kD, .list2 = kK, .list3 = kM, .code = "HK", .code_again = "HK", .name = "Hong Kong"},
	/* 26 */ {.channels_24g = 13, .flag1 = 1, .flag2 = 1, .list1 = kD, .list2 = kK, .list3 = kM, .code = "VN", .code_again = "VN", .name = "Vietnam"},
	/* 27 */ {.channels_24g = 13, .flag1 = 1, .flag2 = 1, .list1 = kG, .list2 = kJ, .list3 = kL, .code = "CMA", .code_again = "CMA", .name = "Common Asia"},
};

// Element 0 is the number of codes that follow, and the zeros after them are filler, so a reader
// must stop after 22 codes. Element 5 is 16, which leads to g_region_info[16], China. Codes 25, 26
// and 27 have rows there but are not offered here. A newly offered code replaces a zero and raises
// element 0.
const int region_list[31] = {
	22, // regions offered, then their codes in the order offered
	1, 2, 3, 4, 16, 5, 17, 6, 7, 8, 18, 9, 21, 19, 20, 12, 22, 14, 23, 10, 24, 11,
	0, 0, 0, 0, 0, 0, 0, 0,
};

// The index is the region code itself, not a position in region_list, so the empty entries must
// stay to keep later ones in place. Entries 28 and 29 have no row in g_region_info, which ends at
// 27.
const char *const region_str_id[31] = {
	"coun_select1",          // 0
	"coun_af",               // 1
	"coun_as",               // 2
	"coun_au",               // 3
	"coun_ca",               // 4
	"coun_eu",               // 5
	"coun_is",               // 6
	"coun_jp",               // 7
	"coun_ko",               // 8
	"coun_mx",               // 9
	"coun_sa",               // 10
	"coun_us",               // 11
	"coun_middle_east_sa",   // 12
	"",                      // 13
	"coun_ru",               // 14
	"",                      // 15
	"coun_ch",               // 16
	"coun_in",               // 17
	"coun_ma",               // 18
	"coun_middle_east_ilq",  // 19
	"coun_middle_east_tetk", // 20
	"coun_middle_east_asy",  // 21
	"coun_middle_east_uae",  // 22
	"coun_si",               // 23
	"coun_tw",               // 24
	"coun_hk",               // 25
	"coun_vn",               // 26
	"coun_cma",              // 27
	"coun_pas",              // 28
	"coun_nz",               // 29
	"",                      // 30
};

// The pairs are this table's own; several differ from g_region_info's codes.
const struct country_info s_Country[24] = {
	{.id = 1, .code = "ZA", .code3 = "ZAF"},
	{.id = 2, .code = "SG", .code3 = "THA"},
	{.id = 3, .code = "AU", .code3 = "AUS"},
	{.id = 4, .code = "CA", .code3 = "CAN"},
	{.id = 5, .code = "GB", .code3 = "GER"},
	{.id = 6, .code = "IL", .code3 = "ISR"},
	{.id = 7, .code = "JP", .code3 = "JPN"},
	{.id = 8, .code = "KR2", .code3 = "KOR"},
	{.id = 9, .code = "MX", .code3 = "MEX"},
	{.id = 10, .code = "UY", .code3 = "BRA"},
	{.id = 11, .code = "US", .code3 = "USA"},
	{.id = 12, .code = "DZ", .code3 = "DZA"},
	{.id = 14, .code = "RU", .code3 = "RUS"},
	{.id = 16, .code = "CN", .code3 = "CHN"},
	{.id = 17, .code = "IN", .code3 = "IND"},
	{.id = 18, .code = "MY", .code3 = "MYS"},
	{.id = 19, .code = "IR", .code3 = "LBN"},
	{.id = 20, .code = "TR", .code3 = "TUR"},
	{.id = 21, .code = "SA", .code3 = "SAU"},
	{.id = 22, .code = "AE", .code3 = "ARE"},
	{.id = 23, .code = "SG", .code3 = "SGP"},
	{.id = 24, .code = "TW", .code3 = "TWN"},
	{.id = 25, .code = "HK", .code3 = "HKG"},
	{.id = 26, .code = "VN", .code3 = "VNM"},
};

} // extern "C"
