/* Region, channel and country tables. */
#ifndef ZELT_REGION_H
#define ZELT_REGION_H

#include "zelt/api.h"

ZELT_BEGIN_DECLS

/* A 5 GHz channel list: count entries in channels[]; entry 0 repeats a
 * channel found further on (44 or 153), then the channels in ascending
 * order; unused slots are 0. A count of 0 is an empty list. */
struct region_channel_list {
	int count;
	int channels[32];
};

/* One regulatory region; the row index is the region code. Texts are
 * NUL-padded. */
struct region_info {
	int channels_24g;                  /* 2.4 GHz channels 1..channels_24g */
	int flag1;
	int flag2;
	struct region_channel_list list1;  /* each list a subset of the one before */
	struct region_channel_list list2;
	struct region_channel_list list3;
	char code[12];                     /* region code text */
	char code_again[12];               /* the same code */
	char name[64];                     /* display name ("" for placeholders) */
};

/* A country entry: region code, country code and three-letter code. */
struct country_info {
	int id;
	const char *code;
	const char *code3;
};

/* The number of rows of g_region_info: 28. */
ZELT_API extern const int g_region_count;
ZELT_API extern const struct region_info g_region_info[28];
/* Entry 0: the number of regions offered (22); then their codes in offering
 * order; the rest 0. */
ZELT_API extern const int region_list[31];
/* The language-table identifier of each region code's name ("" for none). */
ZELT_API extern const char *const region_str_id[31];
ZELT_API extern const struct country_info s_Country[24];

ZELT_END_DECLS

#endif
