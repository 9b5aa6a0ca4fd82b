// The cloud agent's values: NVRAM, or the configuration tool d2 on units
// that run its daemon.
#include "core/bounded_copy.hpp"
#include "core/c_boundary.hpp"
#include "core/command.hpp"
#include "core/read_file.hpp"
#include "core/run.hpp"
#include "zelt/cloud.h"
#include "zelt_nvram.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char *kD2 = "/usr/bin/d2";
constexpr const char *kD2d = "/usr/bin/d2d";
constexpr const char *kD2Scratch = "/tmp/nimbus_tmp_d2_file";
constexpr size_t kD2Value = 512;

struct Item {
	const char *key;   // NVRAM key; the d2 path is "hubagentcfg[0]." and the key
};

constexpr Item kItems[] = {
	{"hub_agent_id"},       {"hub_agent_claim_code"}, {"hub_advisor_url"},
	{"hub_agent_registered"}, {"hub_agent_claimed"},  {"vanto_remote_url"},
};
enum { kId, kClaimCode, kAdvisor, kRegistered, kClaimed, kRemoteUrl };

bool exists(const char *path)
{
	struct stat st;
	return ::stat(path, &st) == 0;
}

std::string d2_path(int item)
{
	return std::string("hubagentcfg[0].") + kItems[item].key;
}

// The getters' common path: d2 when its daemon runs here, else NVRAM.
int get_item(int item, char *out, int size)
{
	if (!out || size <= 0)
		return 0;
	if (nimbus_is_dal_supported()) {
		char value[kD2Value];
		nimbus_zeltD2Config_get(d2_path(item).c_str(), value);
		zelt::bounded_copy(out, static_cast<size_t>(size), value);
	} else {
		zelt::bounded_copy(out, static_cast<size_t>(size), zeltNvramConfig_get(kItems[item].key));
	}
	return 0;
}

} // namespace

extern "C" {

ZELT_API void getHubagentInformation(int which, char *out, int size)
{
	if (!out || size <= 0 || which < 1 || which > 5)
		return;
	int item = which - 1;
	c_boundary(0, [&] {
		if (!exists(kD2)) {
			zelt::bounded_copy(out, static_cast<size_t>(size), zeltNvramConfig_get(kItems[item].key));
			return 0;
		}
		// The path goes quoted: "[0]" would be a pattern to the shell.
		auto res = zelt::run_capture(zelt::Command("d2 -s ").quoted(d2_path(item)).str(), 64 * 1024);
		if (!res) {
			std::perror("error read");
			return 0;
		}
		auto lines = zelt::fgets_lines(res->text, 128);
		std::string_view first = lines.empty() ? std::string_view() : lines.front();
		if (!first.empty() && first.back() == '\n')
			first.remove_suffix(1);
		zelt::bounded_copy(out, static_cast<size_t>(size), first);
		return 0;
	});
}

ZELT_API int nimbus_zeltD2Config_get(const char *path, char *out)
{
	if (!out)
		return 0;
	out[0] = '\0';
	if (!path || !*path || !exists(kD2))
		return 0;
	return c_boundary(0, [&] {
		zelt::run_whole(zelt::Command("d2 -s ").quoted(path).text(" > ").text(kD2Scratch));
		auto line = zelt::read_first_line(kD2Scratch, kD2Value - 1);
		::unlink(kD2Scratch);
		if (!line)
			return 0;
		zelt::bounded_copy(out, kD2Value, *line);
		return 1;
	});
}

ZELT_API int nimbus_is_dal_supported(void)
{
	return exists(kD2d) ? 1 : 0;
}

ZELT_API int nimbus_get_hubagent_id(char *out, int size)
{
	return c_boundary(0, [&] { return get_item(kId, out, size); });
}

ZELT_API int nimbus_get_hubagent_claimed(char *out, int size)
{
	return c_boundary(0, [&] { return get_item(kClaimed, out, size); });
}

ZELT_API int nimbus_get_hubagent_claim_code(char *out, int size)
{
	return c_boundary(0, [&] { return get_item(kClaimCode, out, size); });
}

ZELT_API int nimbus_get_hubagent_registered(char *out, int size)
{
	return c_boundary(0, [&] { return get_item(kRegistered, out, size); });
}

ZELT_API int nimbus_get_vanto_remote_url(char *out, int size)
{
	return c_boundary(0, [&] { return get_item(kRemoteUrl, out, size); });
}

ZELT_API int isHubagentNotProdStage(void)
{
	return 0;
}

} // extern "C"
