// The exported tables' layout as a C program sees it (layout_c.c is compiled
// as C against the public headers) agrees with the library's, field by field.
#include "zelt/platform.h"
#include "zelt/region.h"

#include "layout_fields.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>

extern "C" {
// Compares the table layout computed by the C++ compiler with the one layout_c.c reports from C.
// Both sides expand the same list from layout_fields.h, so row i describes the same field in both
// arrays. The declarations here are written out by hand, and with C linkage the linker does not
// notice when their types drift from the C file. After the layout, sample values are read through
// the C accessors.
struct zelt_c_field {
	const char *name;
	size_t offset;
	size_t size;
};
const zelt_c_field *zelt_c_layout(size_t *count);
size_t zelt_c_sizeof(const char *type);
const char *zelt_c_region_name(int row);
int zelt_c_region_channel(int row, int list, int slot);
const char *zelt_c_country_code3(int entry);
const char *zelt_c_platform_text(int row, size_t offset);
}

namespace {

TEST(TableLayout, EveryFieldAsCSeesIt)
{
#define ZELT_CXX_FIELD(type, field) {#type "." #field, offsetof(type, field), sizeof(type::field)},
	const zelt_c_field cxx[] = {ZELT_LAYOUT_FIELDS(ZELT_CXX_FIELD)};
#undef ZELT_CXX_FIELD
	size_t n = 0;
	const zelt_c_field *c = zelt_c_layout(&n);
	// Fatal on purpose: the loop indexes both arrays up to n and would run past a shorter cxx.
	ASSERT_EQ(n, std::size(cxx));
	for (size_t i = 0; i < n; ++i) {
		SCOPED_TRACE(c[i].name);
		EXPECT_STREQ(c[i].name, cxx[i].name);
		EXPECT_EQ(c[i].offset, cxx[i].offset);
		EXPECT_EQ(c[i].size, cxx[i].size);
	}
	const struct {
		const char *type;
		size_t size;
	} sizes[] = {
		{"platform_info", sizeof(platform_info)},
		{"platform_upnp", sizeof(platform_upnp)},
		{"region_channel_list", sizeof(region_channel_list)},
		{"region_info", sizeof(region_info)},
		{"country_info", sizeof(country_info)},
	};
	for (const auto &s : sizes)
		EXPECT_EQ(zelt_c_sizeof(s.type), s.size) << s.type;
}

// The records hold their fields back to back (the integer-only and text-only
// records leave no padding between fields).
TEST(TableLayout, NoPaddingInsideTheRecords)
{
	size_t n = 0;
	const zelt_c_field *c = zelt_c_layout(&n);
	for (size_t i = 1; i < n; ++i) {
		// Takes the part before the dot, so "region_info.name" gives "region_info".
		std::string type(c[i].name, std::strcspn(c[i].name, "."));
		// The first field of a record is skipped too, because its predecessor belongs to another
		// record. This relies on the list keeping each record's fields together and in declaration
		// order.
		if (type == "country_info" || type.compare(0, type.size(), c[i - 1].name, type.size()))
			continue;
		EXPECT_EQ(c[i].offset, c[i - 1].offset + c[i - 1].size) << c[i].name;
	}
	// The loop only sees gaps between neighbours, so padding after the last field has to show up
	// in these totals.
	EXPECT_EQ(zelt_c_sizeof("platform_info"), 2104u);
	EXPECT_EQ(zelt_c_sizeof("platform_upnp"), 768u);
	EXPECT_EQ(zelt_c_sizeof("region_info"), 496u);
}

TEST(TableLayout, ValuesReadThroughTheCDeclarations)
{
	// The offset comes from the C++ side and is applied by the C side, so the text is right only
	// if both agree.
	EXPECT_STREQ(zelt_c_platform_text(4, offsetof(platform_info, guest_wan_vlan)), "eth5.3890");
	EXPECT_STREQ(zelt_c_platform_text(0, offsetof(platform_info, bh_vap2)), "ath2");
	EXPECT_STREQ(zelt_c_platform_text(0, offsetof(platform_info, fh_vap3)), "ath3");
	EXPECT_STREQ(zelt_c_region_name(14), "14.Russia");
	EXPECT_STREQ(zelt_c_region_name(13), "");
	// Slot -1 asks for the count: 24 channels, so slots run from 0 to 23, and the checks below
	// read both ends.
	EXPECT_EQ(zelt_c_region_channel(11, 1, -1), 24);
	EXPECT_EQ(zelt_c_region_channel(11, 1, 0), 153);
	EXPECT_EQ(zelt_c_region_channel(11, 1, 23), 165);
	EXPECT_EQ(zelt_c_region_channel(24, 3, 1), 100);
	EXPECT_EQ(zelt_c_region_channel(21, 2, -1), 0);
	EXPECT_STREQ(zelt_c_country_code3(4), "GER");
	EXPECT_STREQ(zelt_c_country_code3(23), "VNM");
}

} // namespace
