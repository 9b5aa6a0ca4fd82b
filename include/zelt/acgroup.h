/*
 * Access-control groups: up to ten named groups of client MACs, allowed or
 * blocked together, with a schedule. A process-wide table loaded from and
 * saved to NVRAM "ac_group_list0".."ac_group_list9", one group each, as
 * "id:name:schedule:members:status" (members joined by ","). Keys are read
 * through get_nvram_val (a staged value wins) and written directly; nothing
 * is committed.
 *
 * Records in use are contiguous from index 0; a free record has id -1. The
 * setters create at most nine groups (the tenth record is for loading). A
 * new group takes id index + 1, or the smallest positive id no group has
 * when a group already holds that one. Records have no escape: names must
 * not hold ':' and members are twelve hexadecimal digits.
 */
#ifndef ZELT_ACGROUP_H
#define ZELT_ACGROUP_H

#include "zelt/api.h"

ZELT_BEGIN_DECLS

#define C_MAX_NUM_AC_GROUPS 10
#define C_MAX_NUM_AC_GROUP_MEMBERS 256

/* One group (3,408 bytes). */
struct ac_group {
	int id;          /* group number, -1 = record free */
	int status;      /* 1 allowed, 0 blocked */
	char name[68];   /* at most 64 characters set through set_group_name */
	int schedule;    /* schedule number, 0 = none */
	char members[C_MAX_NUM_AC_GROUP_MEMBERS][13]; /* from slot 0, "" after the last */
};

ZELT_API extern struct ac_group ac_group_list[C_MAX_NUM_AC_GROUPS];
/* Images of the ten keys: the first 2,047 characters of each record text
 * (a group of 256 members needs about 3,400; the key holds it whole). */
ZELT_API extern char a_c_group_list[C_MAX_NUM_AC_GROUPS][2048];

/* Rebuilds the table from the keys: 0 when none is set, else the index of
 * the first empty (or malformed) key, 9 when all ten parse. */
ZELT_API int load_ac_group_list(void);
/* Writes every group in use to its key and empties the others. An unnamed
 * group is saved as "Group<index>", a status above 1 as 1, a schedule of -1
 * as 0 (also written back into the record). 0. */
ZELT_API int save_ac_group_list(void);
/* Number of non-empty keys among the ten. */
ZELT_API int get_group_count(void);

/* Set a field of the group, creating it when the id is unknown (under the
 * new id, whatever id was given). The group's id; 0 when no record is free;
 * -1 when only the tenth is free, and from set_group_name for a NULL name or
 * one holding ':' (nothing changed). Names keep 64 characters. Status 3
 * keeps an existing group's status and gives a new group 1. */
ZELT_API int set_group_name(int id, const char *name);
ZELT_API int set_group_status(int id, int status);
ZELT_API int set_group_schedule(int id, int schedule);
/* Members separated by ";" (empty items skipped, the first 256 kept), each
 * twelve hexadecimal digits, replace the group's members. The id, or -1
 * when no record can be claimed or an item is malformed (nothing changed). */
ZELT_API int set_group_mac_list(int id, const char *macs);

/* 1 with the name in out (68 bytes), or 0 for an unknown group. */
ZELT_API int get_group_name(int id, char *out);
/* The status; for an unknown group 1, or 0 when access control is on and
 * new devices are blocked. */
ZELT_API int get_group_status(int id);
/* The schedule, 0 for an unknown group. */
ZELT_API int get_group_schedule(int id);
/* Appends the members joined by "," to out: room for 256 x 13 characters
 * beyond the caller's text. 0. */
ZELT_API int get_group_mac_list(int id, char *out);
/* The id of the first group listing the MAC (case ignored), or 0. */
ZELT_API int get_group_by_mac(const unsigned char *mac);
/* 1 when the group lists the MAC, else 0. */
ZELT_API int check_mac_by_group(int id, const unsigned char *mac);
/* The id stored in record min(index, 9); -1 for a negative index. */
ZELT_API int get_group_index(int index);
/* Removes the group: the last group moves into its place. 0. */
ZELT_API int del_ac_group_entry(int id);

ZELT_END_DECLS

#endif
