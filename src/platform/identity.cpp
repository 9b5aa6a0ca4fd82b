// Identity texts, calibration-data folders and the default mesh-unit name.
#include "core/bounded_copy.hpp"
#include "core/c_boundary.hpp"
#include "core/fd.hpp"
#include "platform/platform_table.hpp"
#include "zelt_nvram.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace zelt::platform {
namespace {

constexpr size_t kPathSize = 256; // the callers' buffers
constexpr const char *kStringTable = "/www/string_table";
constexpr const char *kNoVersion = "0.0.0.0_0.0.0.0";

char s_board_id[32];
char s_hw_version[32];
char s_product[64];
char s_str_version[32];

// The version in the first line of the language table that mentions one:
// the text between its first two double quotes.
std::string find_string_table_version()
{
	FilePtr f = open_file(kStringTable, "r");
	if (!f)
		return {};
	char line[256];
	while (std::fgets(line, sizeof line, f.get())) {
		if (!std::strstr(line, "version"))
			continue;
		const char *open = std::strchr(line, '"');
		if (!open)
			return {};
		++open;
		return std::string(open, std::strcspn(open, "\"\r\n"));
	}
	return {};
}

char *folder_path(char *buffer, const char *dir, const char *name)
{
	if (!buffer)
		return nullptr;
	if (name)
		std::snprintf(buffer, kPathSize, "/lib/firmware/%s/%s", dir, name);
	else
		std::snprintf(buffer, kPathSize, "/lib/firmware/%s", dir);
	return buffer;
}

} // namespace
} // namespace zelt::platform

using namespace zelt::platform;
using zelt::bounded_copy;

extern "C" {

char *get_board_bdf_path(char *buffer)
{
	return folder_path(buffer, current_platform().board_chip, nullptr);
}

// A NULL file name gives the folder alone rather than "(null)" in the path.
char *get_board_regulatory_bdf_path(const char *name, char *buffer)
{
	return folder_path(buffer, current_platform().board_chip, name ? name : "");
}

char *get_wifi_bdf_path(int, char *buffer)
{
	return folder_path(buffer, current_platform().radio_chip, nullptr);
}

char *get_wifi_regulatory_bdf_path(int, const char *name, char *buffer)
{
	return folder_path(buffer, current_platform().radio_chip, name ? name : "");
}

// An emptied "board_id" gives "", not the ID the buffer held before.
char *getBoardID(void)
{
	std::string_view id = zeltNvramConfig_get("board_id");
	bounded_copy(s_board_id, sizeof s_board_id, id.substr(0, id.find('_')));
	return s_board_id;
}

char *getHWVersion(void)
{
	bounded_copy(s_hw_version, sizeof s_hw_version, zeltNvramConfig_get("hwver"));
	return s_hw_version;
}

char *getProducDescript(void)
{
	std::snprintf(s_product, sizeof s_product, "%s %s ", "Kivo 11BE Router",
		      zeltNvramConfig_get("hwver"));
	return s_product;
}

char *getStrVersion(void)
{
	// A version found once stays when the table later goes missing.
	std::string found = c_boundary(std::string(), find_string_table_version);
	if (!found.empty())
		bounded_copy(s_str_version, sizeof s_str_version, found);
	else if (!s_str_version[0])
		bounded_copy(s_str_version, sizeof s_str_version, kNoVersion);
	zeltNvramConfig_set("str_tbl_en_ver", s_str_version);
	zeltNvramConfig_set("str_tbl_non_en_ver", s_str_version);
	return s_str_version;
}

int getSatDefaultName(const char *model, const char *product, char *out)
{
	if (!out)
		return -1;
	const char *name = model ? model : product;
	int kind = 2;
	const char *text = "Kivo Satellite";
	if (name && std::strncmp(name, "KXA", 3) == 0) {
		kind = 1;
		text = "Kivo Router";
	} else if (product && std::strcmp(product, "Kivo Pro") == 0) {
		kind = 3;
		text = "Kivo Pro Satellite";
	}
	// Before set-up every unit shows the plain satellite name.
	if (!name || !*name || !zeltNvramConfig_match("blank_state", "0")) {
		kind = 2;
		text = "Kivo Satellite";
	}
	bounded_copy(out, 65, text);
	return kind;
}

} // extern "C"
