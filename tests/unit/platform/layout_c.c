/* The exported tables as a C program sees them: sizes and offsets from the C
 * compiler, and a few values read through the C declarations. */
#include "zelt/platform.h"
#include "zelt/region.h"

#include "layout_fields.h"

#include <stddef.h>
#include <string.h>

/* Reports the layout and a few values of the exported tables as the C compiler sees them, through
   functions that a C++ test can call. The static assertions stop the build when a size, offset or
   table length changes, and the fields table records each listed field for comparison at run time.
   The accessors index the tables without range checks, so the caller must pass a valid row, slot
   or offset. layout_test.cpp declares this struct and these functions again, and both declarations
   have to stay the same. */
struct zelt_c_field {
	const char *name;
	size_t offset;
	size_t size;
};

const struct zelt_c_field *zelt_c_layout(size_t *count);
size_t zelt_c_sizeof(const char *type);
const char *zelt_c_region_name(int row);
int zelt_c_region_channel(int row, int list, int slot);
const char *zelt_c_country_code3(int entry);
const char *zelt_c_platform_text(int row, size_t offset);

/* The figures callers were built with. */
_Static_assert(sizeof(int) == 4, "32-bit int");
_Static_assert(sizeof(struct platform_info) == 2104, "platform_info size");
_Static_assert(offsetof(struct platform_info, unused_8) == 1472, "first integer field");
_Static_assert(offsetof(struct platform_info, fh_vap1) == 1748, "fronthaul before backhaul");
_Static_assert(offsetof(struct platform_info, bh_vap1) == 1772, "backhaul after fronthaul");
_Static_assert(offsetof(struct platform_info, is_i2c_led) == 2020, "flags");
_Static_assert(offsetof(struct platform_info, radio_chip) == 2072, "radio chip");
_Static_assert(sizeof(struct platform_upnp) == 768, "platform_upnp size");
_Static_assert(sizeof(struct region_info) == 496, "region_info size");
_Static_assert(offsetof(struct region_info, list2) == 144, "list 2");
_Static_assert(offsetof(struct region_info, name) == 432, "name");
/* This offset follows the pointer size, 8 on a 64-bit target and 4 on a 32-bit one, so it is not a
   fixed number. */
_Static_assert(offsetof(struct country_info, code) == sizeof(void *), "code pointer");
/* These counts compile only while the headers declare the arrays with their lengths. */
_Static_assert(sizeof(g_region_info) / sizeof(g_region_info[0]) == 28, "28 regions");
_Static_assert(sizeof(region_list) / sizeof(region_list[0]) == 31, "31 list entries");
_Static_assert(sizeof(region_str_id) / sizeof(region_str_id[0]) == 31, "31 identifiers");
_Static_assert(sizeof(s_Country) / sizeof(s_Country[0]) == 24, "24 countries");
_Static_assert(sizeof(str_buf) == 256, "str_buf");

/* Each row ends in a comma so that the list macro can place rows side by side. The null pointer is
   never followed, because sizeof does not evaluate its operand. */
#define ZELT_C_FIELD(type, field) \
	{#type "." #field, offsetof(struct type, field), sizeof(((struct type *)0)->field)},
static const struct zelt_c_field fields[] = {ZELT_LAYOUT_FIELDS(ZELT_C_FIELD)};

const struct zelt_c_field *zelt_c_layout(size_t *count)
{
	*count = sizeof fields / sizeof fields[0];
	return fields;
}

/* Takes the name without "struct". An unknown name gives 0, which matches no real size. */
size_t zelt_c_sizeof(const char *type)
{
	if (!strcmp(type, "platform_info"))
		return sizeof(struct platform_info);
	if (!strcmp(type, "platform_upnp"))
		return sizeof(struct platform_upnp);
	if (!strcmp(type, "region_channel_list"))
		return sizeof(struct region_channel_list);
	if (!strcmp(type, "region_info"))
		return sizeof(struct region_info);
	if (!strcmp(type, "country_info"))
		return sizeof(struct country_info);
	return 0;
}

const char *zelt_c_region_name(int row) { return g_region_info[row].name; }

/* Any list other than 1 or 2 means list3, and a negative slot asks for the channel count instead
   of a channel. */
int zelt_c_region_channel(int row, int list, int slot)
{
	const struct region_channel_list *l = list == 1 ? &g_region_info[row].list1
					    : list == 2 ? &g_region_info[row].list2
							: &g_region_info[row].list3;
	return slot < 0 ? l->count : l->channels[slot];
}

const char *zelt_c_country_code3(int entry) { return s_Country[entry].code3; }

/* The offset counts bytes from the start of the row, hence the cast before the addition. It must
   be that of a text field, as the caller reads the result as a string. */
const char *zelt_c_platform_text(int row, size_t offset)
{
	return (const char *)&g_platform_info[row] + offset;
}
