// The access-control table: setters, lookups, deletion, recency stamps and
// eviction.
#include "access/acl.hpp"

#include "zelt/access.h"
#include "zelt_nvram.h"

#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>

extern "C" {

struct ac_mac_entry ac_mac_list[C_MAX_NUM_AC_RULES];
int acl_rule_curr_order;
int acl_rule_curr_schedule;
char access_control_list[8][512];
char access_control_order[8][512];
char access_control_devName[10][512];
char access_control_schedule[8][512];

} // extern "C"

// The layouts the kernel module reads.
static_assert(sizeof(ac_mac_entry) == 92 && offsetof(ac_mac_entry, status) == 8 &&
	      offsetof(ac_mac_entry, devName) == 12 && offsetof(ac_mac_entry, connType) == 80 &&
	      offsetof(ac_mac_entry, order) == 84 && offsetof(ac_mac_entry, schedule) == 88);
static_assert(sizeof(ac_satelite_mac) == 76 && offsetof(ac_satelite_mac, flag) == 8 &&
	      offsetof(ac_satelite_mac, name) == 12);

namespace zelt::access {

namespace {

// The record with the MAC, or the first free one, claimed with status -1
// until its status is set. nullptr (with the message) when all are taken.
ac_mac_entry *record_for(const char *op, const unsigned char *mac)
{
	for (int i = 0; i < kMaxRules; i++) {
		ac_mac_entry &e = ac_mac_list[i];
		if (is_zero_mac(e.mac)) {
			std::memcpy(e.mac, mac, 6);
			return &e;
		}
		if (same_mac(e.mac, mac))
			return &e;
	}
	std::printf("%s(%d) excessed C_MAX_NUM_AC_RULES %d\n", op, __LINE__, kMaxRules);
	return nullptr;
}

template <typename F> int set_field(const char *op, const unsigned char *mac, F &&apply)
{
	if (!mac || is_zero_mac(mac))
		return -1;
	ac_mac_entry *e = record_for(op, mac);
	if (!e)
		return -1;
	apply(*e);
	return 0;
}

// A listed record, or nullptr; records claimed but not decided are listed.
ac_mac_entry *listed(const unsigned char *mac)
{
	if (!mac)
		return nullptr;
	int i = find_in_use(mac);
	return i < 0 ? nullptr : &ac_mac_list[i];
}

const char *mac_text(const unsigned char *m, bool upper)
{
	static char buf[18];
	std::snprintf(buf, sizeof buf,
		      upper ? "%02X:%02X:%02X:%02X:%02X:%02X" : "%02x:%02x:%02x:%02x:%02x:%02x", m[0],
		      m[1], m[2], m[3], m[4], m[5]);
	return buf;
}

// Rescales every record's stamp and returns the largest result (0 if none).
int rescale(int ac_mac_entry::*field, int divisor)
{
	int top = 0;
	for (auto &e : ac_mac_list) {
		e.*field /= divisor;
		if (e.*field > top)
			top = e.*field;
	}
	return top;
}

int update_stamp(const char *op, const unsigned char *mac, int ac_mac_entry::*field, int counter,
		 const char *what)
{
	if (!mac)
		return -1;
	if (!is_zero_mac(mac))
		for (auto &e : ac_mac_list)
			if (same_mac(e.mac, mac)) {
				e.*field = counter + 1;
				std::printf("update mac %s %s->%d\n", mac_text(mac, false), what, e.*field);
				return 0;
			}
	std::printf("%s:%d >> mac [%s] not found!\n", op, __LINE__, mac_text(mac, false));
	return -1;
}

// The record in use with the smallest stamp below limit; the first on ties,
// record 0 when none qualifies.
int least_recent(int ac_mac_entry::*field, int limit)
{
	int best = 0, best_value = INT_MAX;
	int n = in_use();
	for (int i = 0; i < n; i++) {
		int v = ac_mac_list[i].*field;
		if (v < limit && v < best_value) {
			best = i;
			best_value = v;
		}
	}
	return best;
}

} // namespace

} // namespace zelt::access

using namespace zelt::access;

extern "C" {

ZELT_API int set_mac_status(unsigned char *mac, int status)
{
	return set_field(__func__, mac, [&](ac_mac_entry &e) { e.status = status; });
}

ZELT_API int set_mac_status_2(unsigned char *mac, int status)
{
	return set_field(__func__, mac, [&](ac_mac_entry &e) { e.status = status; });
}

ZELT_API int set_mac_connType(unsigned char *mac, int type)
{
	return set_field(__func__, mac, [&](ac_mac_entry &e) { e.connType = type; });
}

ZELT_API int set_mac_schedule(unsigned char *mac, int schedule)
{
	return set_field(__func__, mac, [&](ac_mac_entry &e) { e.schedule = schedule; });
}

ZELT_API int set_mac_devName(unsigned char *mac, char *name)
{
	return set_field(__func__, mac, [&](ac_mac_entry &e) {
		std::memset(e.devName, 0, sizeof e.devName);
		const char *src = name ? name : "--";
		std::memcpy(e.devName, src, ::strnlen(src, sizeof e.devName - 1));
	});
}

ZELT_API int get_mac_status(unsigned char *mac)
{
	if (!mac)
		return -1;
	ac_mac_entry *e = listed(mac);
	if (e && e->status != -1)
		return e->status;
	if (!zeltNvramConfig_match("access_control_mode", "1"))
		return 1;
	if (!zeltNvramConfig_match("access_all_new_devices", "0"))
		return 1;
	init_ac_satelite_mac_list();
	return check_is_ac_satelite_mac(mac) == 1 ? 1 : 0;
}

ZELT_API char *get_mac_devName(unsigned char *mac)
{
	static char unknown[] = "--";
	ac_mac_entry *e = listed(mac);
	return e ? e->devName : unknown;
}

ZELT_API int get_mac_connType(unsigned char *mac)
{
	ac_mac_entry *e = listed(mac);
	return e ? e->connType : -1;
}

ZELT_API int get_mac_schedule(unsigned char *mac)
{
	ac_mac_entry *e = listed(mac);
	return e ? e->schedule : 0;
}

ZELT_API int check_duplicate_mac(unsigned char *mac)
{
	if (!mac || is_zero_mac(mac))
		return 0;
	for (auto &e : ac_mac_list)
		if (same_mac(e.mac, mac))
			return 1;
	return 0;
}

ZELT_API int del_ac_mac_entry(unsigned char *mac)
{
	if (!mac)
		return -1;
	int n = in_use();
	int at = -1;
	if (!is_zero_mac(mac))
		for (int i = 0; i < n; i++)
			if (same_mac(ac_mac_list[i].mac, mac))
				at = i;
	if (at < 0)
		return 0;
	std::memmove(&ac_mac_list[at], &ac_mac_list[at + 1],
		     static_cast<size_t>(n - at - 1) * sizeof ac_mac_list[0]);
	ac_mac_entry &freed = ac_mac_list[n - 1];
	int order = freed.order;
	std::memset(&freed, 0, sizeof freed);
	freed.status = -1;
	freed.connType = -1;
	freed.schedule = -1;
	freed.order = order;
	return 0;
}

ZELT_API int is_acl_list_full(void)
{
	if (in_use() < kFullAt)
		return 0;
	std::printf("%s:%d >> mac list full!\n", __func__, __LINE__);
	return 1;
}

ZELT_API int inc_acl_mac_curr_order(void)
{
	if (++acl_rule_curr_order >= kOrderLimit)
		acl_rule_curr_order = rescale(&ac_mac_entry::order, 256);
	return 0;
}

ZELT_API int acl_update_mac_order(unsigned char *mac)
{
	return update_stamp(__func__, mac, &ac_mac_entry::order, acl_rule_curr_order, "order");
}

ZELT_API int inc_acl_mac_curr_schedule(void)
{
	if (++acl_rule_curr_schedule >= kScheduleLimit)
		acl_rule_curr_schedule = rescale(&ac_mac_entry::schedule, 123187);
	return 0;
}

ZELT_API int acl_update_mac_schedule(unsigned char *mac)
{
	return update_stamp(__func__, mac, &ac_mac_entry::schedule, acl_rule_curr_schedule, "schedule");
}

ZELT_API int del_acl_smallest_order_mac(unsigned char *out)
{
	if (!out)
		return -1;
	ac_mac_entry &e = ac_mac_list[least_recent(&ac_mac_entry::order, kOrderLimit)];
	const unsigned char *m = e.mac;
	std::printf("%s:%d >> remove mac[%02x:%02x:%02x:%02x:%02x:%02x] order %d\n", __func__, __LINE__,
		    m[0], m[1], m[2], m[3], m[4], m[5], e.order);
	std::memcpy(out, e.mac, 6);
	unsigned char mac[6];
	std::memcpy(mac, e.mac, 6);
	return del_ac_mac_entry(mac);
}

ZELT_API int del_acl_smallest_schedule_mac(void)
{
	ac_mac_entry &e = ac_mac_list[least_recent(&ac_mac_entry::schedule, kScheduleLimit)];
	const unsigned char *m = e.mac;
	std::printf("%s:%d >> remove mac[%02x:%02x:%02x:%02x:%02x:%02x] schedule %d\n", __func__,
		    __LINE__, m[0], m[1], m[2], m[3], m[4], m[5], e.schedule);
	unsigned char mac[6];
	std::memcpy(mac, e.mac, 6);
	return del_ac_mac_entry(mac);
}

} // extern "C"
