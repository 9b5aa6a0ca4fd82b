// Version texts, region folder, product name and the telnet decision.
#include "firmware/firmware.hpp"

#include "core/bounded_copy.hpp"
#include "core/c_boundary.hpp"
#include "core/read_file.hpp"
#include "zelt/firmware.h"
#include "zelt/platform.h"
#include "zelt_nvram.h"

#include <cstring>
#include <string>

namespace zelt::firmware {

namespace {

struct Folder {
	const char *sku;
	const char *folder;
};

constexpr Folder kFolders[] = {
	{"NA", "us"}, {"US", "us"}, {"CA", "ca"}, {"PA", "pa"}, {"GR", "de"}, {"PR", "cn"},
	{"RU", "ru"}, {"BZ", "br"}, {"IN", "in"}, {"KO", "kr"}, {"JP", "jp"}, {"AP", "ap"},
};

// The trimmed first line of a version file, at most max characters of it.
std::optional<std::string> version_text(const char *path, size_t max)
{
	auto line = read_first_line(path, 4096);
	if (!line)
		return std::nullopt;
	std::string_view v = *line;
	if (!v.empty() && v.back() == '\r')
		v.remove_suffix(1);
	return std::string(trim_spaces(v.substr(0, max)));
}

} // namespace

const char *update_folder(std::string_view sku, std::string_view gui_region)
{
	if (sku == "AU")
		return gui_region == "SimplifiedChinese" ? "cn" : "au";
	for (const Folder &f : kFolders)
		if (sku == f.sku)
			return f.folder;
	return "ww";
}

} // namespace zelt::firmware

using namespace zelt;
using namespace zelt::firmware;

extern "C" {

ZELT_API char *getSWVersion(void)
{
	static char buf[32];
	c_boundary(0, [] {
		// "V" and at most 30 characters: the text and its terminator fit.
		auto v = version_text("/etc/version", 31);
		std::string text = v ? "V" + v->substr(0, 30) : "V0.0.0.0";
		bounded_copy(buf, sizeof buf, text);
		return 0;
	});
	return buf;
}

ZELT_API char *getODMVersion(void)
{
	static char buf[32];
	c_boundary(0, [] {
		auto v = version_text("/etc/odm_version", 31);
		bounded_copy(buf, sizeof buf, v ? *v : "0.0.0");
		return 0;
	});
	return buf;
}

ZELT_API char *get_firmware_update_folder(int flag)
{
	static char buf[8];
	const char *f = flag ? "ww" : update_folder(zeltNvramConfig_get("sku_name"), zeltNvramConfig_get("gui_region"));
	bounded_copy(buf, sizeof buf, f);
	return buf;
}

ZELT_API void get_country_code(char *a, char *b)
{
	if (a)
		std::memcpy(a, "ww", 3);
	if (b)
		b[0] = '\0';
}

ZELT_API char *gen_product_name(void)
{
	static char buf[64];
	const char *name = zeltNvramConfig_get("product_name");
	if (!name || !*name)
		name = getHWVersion();
	bounded_copy(buf, sizeof buf, name ? name : "");
	return buf;
}

ZELT_API int isTriBand(void)
{
	const char *hw = getHWVersion();
	return hw && std::strcmp(zeltNvramConfig_get("hwver"), hw) == 0 ? 1 : 0;
}

ZELT_API int need_to_run_telnetenabled(void)
{
	if (zeltNvramConfig_match("te_test_mode", "1"))
		return 1;
	if (zeltNvramConfig_match("sku_name", "PR"))
		return 0;
	if (zeltNvramConfig_match("sku_name", "WW") &&
	    (zeltNvramConfig_match("gui_region", "SimplifiedChinese") ||
	     zeltNvramConfig_match("wla_region", "16")))
		return 0;
	return 1;
}

} // extern "C"
