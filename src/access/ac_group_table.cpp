// Access-control groups: the process-wide table, its setters and lookups.
#include "core/bounded_copy.hpp"

#include "zelt/acgroup.h"
#include "zelt_nvram.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <strings.h>
#include <vector>

namespace {

constexpr int kGroups = C_MAX_NUM_AC_GROUPS;
constexpr int kMembers = C_MAX_NUM_AC_GROUP_MEMBERS;
constexpr size_t kNameSet = 64;

bool in_use(const ac_group &g) { return g.id != -1; }

ac_group *find_group(int id)
{
	if (id == -1)
		return nullptr;
	for (auto &g : ac_group_list)
		if (in_use(g) && g.id == id)
			return &g;
	return nullptr;
}

bool id_taken(int id) { return find_group(id) != nullptr; }

// The id of a new group in record index: index + 1 unless a group holds it
// already (a delete moved groups), then the smallest positive free id.
int new_id(int index)
{
	if (!id_taken(index + 1))
		return index + 1;
	for (int id = 1;; id++)
		if (!id_taken(id))
			return id;
}

struct Claim {
	ac_group *group;
	int result; // on failure: 0 no record free, -1 only the tenth
};

// The group with the id, or a new one in the first free record.
Claim find_or_claim(int id)
{
	if (ac_group *g = find_group(id))
		return {g, g->id};
	for (int i = 0; i < kGroups; i++) {
		if (in_use(ac_group_list[i]))
			continue;
		if (i == kGroups - 1)
			return {nullptr, -1};
		ac_group &g = ac_group_list[i];
		g = {};
		g.id = new_id(i);
		g.status = -1;
		return {&g, g.id};
	}
	return {nullptr, 0};
}

bool is_hex12(std::string_view s)
{
	if (s.size() != 12)
		return false;
	for (char c : s)
		if (!std::isxdigit(static_cast<unsigned char>(c)))
			return false;
	return true;
}

std::string mac_text(const unsigned char *mac)
{
	char t[13];
	std::snprintf(t, sizeof t, "%02X%02X%02X%02X%02X%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
	return t;
}

bool lists(const ac_group &g, const std::string &mac, bool to_first_empty)
{
	for (auto &m : g.members) {
		if (!m[0]) {
			if (to_first_empty)
				break;
			continue;
		}
		if (!strcasecmp(m, mac.c_str()))
			return true;
	}
	return false;
}

void clear_record(ac_group &g)
{
	g = {};
	g.id = -1;
	g.status = -1;
	g.schedule = -1;
}

} // namespace

extern "C" {

// Free records from the start: a process that sets groups before any load
// creates them from index 0.
ZELT_API struct ac_group ac_group_list[C_MAX_NUM_AC_GROUPS] = {
	{-1, -1, {}, 0, {}}, {-1, -1, {}, 0, {}}, {-1, -1, {}, 0, {}}, {-1, -1, {}, 0, {}},
	{-1, -1, {}, 0, {}}, {-1, -1, {}, 0, {}}, {-1, -1, {}, 0, {}}, {-1, -1, {}, 0, {}},
	{-1, -1, {}, 0, {}}, {-1, -1, {}, 0, {}},
};
ZELT_API char a_c_group_list[C_MAX_NUM_AC_GROUPS][2048];

ZELT_API int set_group_name(int id, const char *name)
{
	if (!name || std::strchr(name, ':'))
		return -1;
	Claim c = find_or_claim(id);
	if (!c.group)
		return c.result;
	zelt::bounded_copy(c.group->name, kNameSet + 1, name);
	return c.result;
}

ZELT_API int set_group_status(int id, int status)
{
	bool existed = find_group(id) != nullptr;
	Claim c = find_or_claim(id);
	if (!c.group)
		return c.result;
	if (status == 3) {
		if (!existed)
			c.group->status = 1;
	} else {
		c.group->status = status;
	}
	return c.result;
}

ZELT_API int set_group_schedule(int id, int schedule)
{
	Claim c = find_or_claim(id);
	if (!c.group)
		return c.result;
	c.group->schedule = schedule;
	return c.result;
}

ZELT_API int set_group_mac_list(int id, const char *macs)
{
	if (!macs)
		return -1;
	std::vector<std::string_view> items;
	std::string_view rest(macs);
	for (;;) {
		size_t semi = rest.find(';');
		std::string_view item = rest.substr(0, semi);
		if (!item.empty()) {
			if (!is_hex12(item))
				return -1;
			if (items.size() < static_cast<size_t>(kMembers))
				items.push_back(item);
		}
		if (semi == std::string_view::npos)
			break;
		rest.remove_prefix(semi + 1);
	}
	Claim c = find_or_claim(id);
	if (!c.group)
		return -1;
	for (size_t i = 0; i < static_cast<size_t>(kMembers); i++) {
		if (i < items.size()) {
			if (i > 0)
				std::printf("strtok_r %.*s\n", static_cast<int>(items[i].size()), items[i].data());
			zelt::bounded_copy(c.group->members[i], sizeof c.group->members[i], items[i]);
		} else {
			c.group->members[i][0] = '\0'; // a shorter list drops the removed members
		}
	}
	return c.result;
}

ZELT_API int get_group_name(int id, char *out)
{
	const ac_group *g = find_group(id);
	if (!g || !out)
		return 0;
	zelt::bounded_copy(out, sizeof g->name, g->name);
	return 1;
}

ZELT_API int get_group_status(int id)
{
	if (const ac_group *g = find_group(id))
		return g->status;
	if (!zeltNvramConfig_match("access_control_mode", "1"))
		return 1;
	return zeltNvramConfig_match("access_all_new_devices", "0") ? 0 : 1;
}

ZELT_API int get_group_schedule(int id)
{
	const ac_group *g = find_group(id);
	return g ? g->schedule : 0;
}

ZELT_API int get_group_mac_list(int id, char *out)
{
	const ac_group *g = find_group(id);
	if (!g || !out)
		return 0;
	std::string list;
	for (auto &m : g->members) {
		if (!m[0])
			break;
		list += m;
		list += ',';
	}
	if (!list.empty())
		list.pop_back();
	std::strcat(out, list.c_str());
	return 0;
}

ZELT_API int get_group_by_mac(const unsigned char *mac)
{
	if (!mac)
		return 0;
	std::string text = mac_text(mac);
	for (auto &g : ac_group_list)
		if (in_use(g) && lists(g, text, false))
			return g.id;
	return 0;
}

ZELT_API int check_mac_by_group(int id, const unsigned char *mac)
{
	const ac_group *g = find_group(id);
	if (!g || !mac)
		return 0;
	return lists(*g, mac_text(mac), true) ? 1 : 0;
}

ZELT_API int get_group_index(int index)
{
	if (index < 0)
		return -1;
	return ac_group_list[std::min(index, kGroups - 1)].id;
}

ZELT_API int del_ac_group_entry(int id)
{
	ac_group *g = find_group(id);
	if (!g)
		return 0;
	int last = kGroups - 1;
	for (int i = 0; i < kGroups; i++) {
		if (!in_use(ac_group_list[i])) {
			last = i - 1;
			break;
		}
	}
	if (last < 0)
		return 0;
	if (&ac_group_list[last] != g)
		*g = ac_group_list[last];
	clear_record(ac_group_list[last]);
	return 0;
}

} // extern "C"
