// Access-control groups in NVRAM: one "id:name:schedule:members:status"
// record per key, read through the staging-aware reader.
#include "core/bounded_copy.hpp"

#include "zelt/acgroup.h"
#include "zelt/soapconf.h"
#include "zelt_nvram.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kGroups = C_MAX_NUM_AC_GROUPS;
constexpr size_t kNameKept = 64;

std::string key_of(int i) { return "ac_group_list" + std::to_string(i); }

std::optional<int> parse_int(std::string_view s)
{
	std::string t(s);
	if (t.empty())
		return std::nullopt;
	char *end = nullptr;
	errno = 0;
	long v = std::strtol(t.c_str(), &end, 10);
	if (*end || errno || v < INT32_MIN || v > INT32_MAX)
		return std::nullopt;
	return static_cast<int>(v);
}

std::vector<std::string_view> split(std::string_view s, char sep)
{
	std::vector<std::string_view> out;
	for (;;) {
		size_t at = s.find(sep);
		out.push_back(s.substr(0, at));
		if (at == std::string_view::npos)
			return out;
		s.remove_prefix(at + 1);
	}
}

// One stored record into a group; false when it does not parse.
bool parse_group(std::string_view text, ac_group &g)
{
	auto f = split(text, ':');
	if (f.size() != 5)
		return false;
	auto id = parse_int(f[0]), schedule = parse_int(f[2]), status = parse_int(f[4]);
	if (!id || *id == -1 || !schedule || !status)
		return false;
	g.id = *id;
	g.schedule = *schedule;
	g.status = *status;
	zelt::bounded_copy(g.name, kNameKept + 1, f[1]);
	int slot = 0;
	for (auto m : split(f[3], ',')) {
		if (m.empty())
			continue;
		if (slot == C_MAX_NUM_AC_GROUP_MEMBERS)
			break;
		std::printf("strtok_r %.*s\n", static_cast<int>(m.size()), m.data());
		// Stored members stay as they are, bounded to their slot.
		zelt::bounded_copy(g.members[slot++], sizeof g.members[0], m);
	}
	return true;
}

std::string record_of(int index, ac_group &g)
{
	std::string members;
	for (auto &m : g.members) {
		if (!m[0])
			continue;
		if (!members.empty())
			members += ',';
		members += m;
	}
	if (!g.name[0])
		std::snprintf(g.name, sizeof g.name, "Group%d", index);
	if (g.status > 1)
		g.status = 1;
	if (g.schedule == -1)
		g.schedule = 0;
	return std::to_string(g.id) + ":" + g.name + ":" + std::to_string(g.schedule) + ":" + members + ":" +
	       std::to_string(g.status);
}

} // namespace

extern "C" {

ZELT_API int load_ac_group_list(void)
{
	for (auto &g : ac_group_list) {
		g = {};
		g.id = -1;
		g.status = -1;
	}
	std::memset(a_c_group_list, 0, sizeof a_c_group_list);
	std::vector<std::string> values(kGroups);
	bool any = false;
	for (int i = 0; i < kGroups; i++) {
		values[i] = get_nvram_val(key_of(i).c_str());
		zelt::bounded_copy(a_c_group_list[i], sizeof a_c_group_list[i], values[i]);
		any = any || !values[i].empty();
	}
	if (!any)
		return 0;
	// The values as read are parsed, not the images: a record may be longer.
	for (int i = 0; i < kGroups; i++) {
		if (values[i].empty() || !parse_group(values[i], ac_group_list[i])) {
			ac_group_list[i] = {};
			ac_group_list[i].id = -1;
			ac_group_list[i].status = -1;
			return i;
		}
	}
	return kGroups - 1;
}

ZELT_API int save_ac_group_list(void)
{
	std::memset(a_c_group_list, 0, sizeof a_c_group_list);
	std::vector<std::string> records(kGroups);
	for (int i = 0; i < kGroups && ac_group_list[i].id != -1; i++) {
		records[i] = record_of(i, ac_group_list[i]);
		zelt::bounded_copy(a_c_group_list[i], sizeof a_c_group_list[i], records[i]);
	}
	for (int i = 0; i < kGroups; i++)
		zeltNvramConfig_set(key_of(i).c_str(), records[i].c_str());
	return 0;
}

ZELT_API int get_group_count(void)
{
	int n = 0;
	for (int i = 0; i < kGroups; i++)
		n += *get_nvram_val(key_of(i).c_str()) != '\0';
	return n;
}

} // extern "C"
