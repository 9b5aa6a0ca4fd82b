// The device-location service's answers: the pretty-printed syncTime and
// resolve texts, read line by line at fixed offsets as the service lays
// them out, and the resolve answer as JSON.
#include "core/bounded_copy.hpp"
#include "core/c_boundary.hpp"
#include "core/read_file.hpp"
#include "core/run.hpp"
#include "zelt/cloud.h"

#include <cjson/cJSON.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace zelt::cloud {

namespace {

constexpr const char *kWanIpFile = "/tmp/nimbus_wanip_file";
constexpr size_t kAnswerLimit = 64 * 1024;

// The value of a line holding key: from skip characters after the key's
// start, without the last drop characters ("" when the line is too short).
std::string_view value_at(std::string_view line, size_t key_at, size_t skip, size_t drop)
{
	size_t from = key_at + skip;
	if (from >= line.size())
		return {};
	std::string_view v = line.substr(from);
	return v.size() > drop ? v.substr(0, v.size() - drop) : std::string_view();
}

int32_t number(std::string_view v)
{
	std::string s(v);
	return static_cast<int32_t>(std::strtol(s.c_str(), nullptr, 10));
}

template <size_t N> void put_text(char (&field)[N], std::string_view v)
{
	bounded_copy(field, N, v);
}

int parse_sync(nimbus_sync_info &info, std::string_view answer)
{
	int found = 0;
	for (std::string_view line : fgets_lines(answer, 64)) {
		size_t at;
		if ((at = line.find("_type")) != std::string_view::npos) {
			put_text(info.type, value_at(line, at, 9, 3));
		} else if ((at = line.find("timestamp")) != std::string_view::npos) {
			info.timestamp = number(value_at(line, at, 11, 2));
		} else if ((at = line.find("zoneOffset")) != std::string_view::npos) {
			info.zoneOffset = number(value_at(line, at, 12, 1));
		} else {
			continue;
		}
		found++;
	}
	return found >= 3 ? 1 : 0;
}

void parse_wan_lines(nimbus_wan_info &info, std::string_view answer)
{
	struct Text {
		const char *key;
		size_t skip;
		size_t drop;
		char *field;
	};
	const Text texts[] = {
		{"timeZone", 12, 3, info.timeZone}, {"country", 11, 3, info.country},
		{"region", 10, 3, info.region},     {"city", 8, 3, info.city},
		{"zip", 7, 3, info.zip},            {"ip", 6, 3, info.ip},
		{"isp", 7, 2, info.isp},
	};
	for (std::string_view line : fgets_lines(answer, 256)) {
		size_t at;
		if ((at = line.find("_type")) != std::string_view::npos) {
			put_text(info.type, value_at(line, at, 9, 3));
			continue;
		}
		if ((at = line.find("zoneOffset")) != std::string_view::npos) {
			info.zoneOffset = number(value_at(line, at, 12, 2));
			continue;
		}
		for (const Text &t : texts) {
			if ((at = line.find(t.key)) == std::string_view::npos)
				continue;
			bounded_copy(t.field, 32, value_at(line, at, t.skip, t.drop));
			break;
		}
	}
}

void parse_json(const char *text, nimbus_wan_info &info)
{
	cJSON *root = cJSON_Parse(text);
	if (!root) {
		::unlink(kWanIpFile);
		return;
	}
	struct Member {
		const char *name;
		char *field;
	};
	const Member members[] = {
		{"_type", info.type}, {"country", info.country}, {"timeZone", info.timeZone},
		{"region", info.region}, {"city", info.city}, {"zip", info.zip},
		{"ip", info.ip}, {"isp", info.isp},
	};
	for (const Member &m : members) {
		cJSON *v = cJSON_GetObjectItem(root, m.name);
		if (v && cJSON_IsString(v) && v->valuestring && *v->valuestring)
			bounded_copy(m.field, 32, v->valuestring);
	}
	cJSON *off = cJSON_GetObjectItem(root, "zoneOffset");
	if (off && cJSON_IsNumber(off))
		info.zoneOffset = off->valueint;
	cJSON_Delete(root);
}

} // namespace

} // namespace zelt::cloud

using namespace zelt;
using namespace zelt::cloud;

extern "C" {

ZELT_API int nimbus_parsesyncTimeInformation(struct nimbus_sync_info *info, const char *file)
{
	if (!info || !file)
		return 0;
	return c_boundary(0, [&] {
		auto text = read_file(file, kAnswerLimit);
		if (!text || text->empty())
			return 0;
		return parse_sync(*info, *text);
	});
}

ZELT_API int nimbus_parseWANInformation(struct nimbus_wan_info *info, const char *file)
{
	if (!info || !file)
		return 0;
	return c_boundary(0, [&] {
		auto text = read_file(file, kAnswerLimit);
		if (!text || text->empty())
			return 0;
		parse_wan_lines(*info, *text);
		return 1;
	});
}

ZELT_API int nimbus_get_content(char *out)
{
	if (!out)
		return -1;
	return c_boundary(-1, [&] {
		auto text = read_file(kWanIpFile, 1023);
		if (!text)
			return -1;
		bounded_copy(out, 1024, *text);
		return 0;
	});
}

ZELT_API void nimbus_parse_content(const char *text, struct nimbus_wan_info *info)
{
	if (!text || !info)
		return;
	c_boundary(0, [&] {
		parse_json(text, *info);
		return 0;
	});
}

ZELT_API void nimbus_get_wan_info_from_file(struct nimbus_wan_info *info)
{
	if (!info)
		return;
	std::memset(info, 0, sizeof *info);
	char content[1024];
	if (nimbus_get_content(content) == 0)
		nimbus_parse_content(content, info);
}

ZELT_API int nimbus_check_file_exists_or_not(void)
{
	struct stat st;
	return ::stat(kWanIpFile, &st) == 0 ? 1 : 0;
}

ZELT_API void nimbus_get_wan_ip_info(int refresh, struct nimbus_wan_info *info)
{
	if (!nimbus_check_file_exists_or_not() || refresh == 1)
		nimbus_get_wan_info_from_nimbus();
	nimbus_get_wan_info_from_file(info);
}

ZELT_API void nimbus_create_sync_file(const char *path)
{
	if (!path)
		return;
	c_boundary(0, [&] { return write_file_atomic(path, "1\n"); });
}

ZELT_API int nimbus_check_sync_once_file(void)
{
	struct stat st;
	return ::stat("/tmp/nimbus_sync_once_file", &st) == 0 ? 1 : 0;
}

} // extern "C"
