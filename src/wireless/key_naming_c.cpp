// Exported entries of the extender-mode key naming.
#include "core/c_boundary.hpp"
#include "wireless/key_naming.hpp"
#include "zelt/wireless_util.h"
#include "zelt_nvram.h"

#include <cstring>
#include <string>

namespace zelt::wireless {
namespace {

// The store's key limit: a longer name is never a key.
constexpr size_t kKeyMax = 255;

char s_empty[1];

int fill_prefix_suffix(int band, int role, bool pending, char *prefix, char *suffix)
{
	if (!prefix || !suffix)
		return -1;
	auto n = unit_naming(band, role, pending);
	if (!n)
		return -1;
	std::memcpy(prefix, n->prefix.c_str(), n->prefix.size() + 1);
	std::memcpy(suffix, n->suffix.c_str(), n->suffix.size() + 1);
	return 0;
}

// The key of field for band and role; nullopt when it cannot be named.
std::optional<std::string> setting_key(int band, int role, const char *field, bool pending)
{
	auto n = unit_naming(band, role, pending);
	if (!n || n->prefix.empty())
		return std::nullopt;
	std::string key = n->prefix + field + n->suffix;
	if (key.size() > kKeyMax)
		return std::nullopt;
	return key;
}

void copy_name(char *out, const std::string &key)
{
	if (out)
		std::memcpy(out, key.c_str(), key.size() + 1);
}

// Copies the ten fields of one (band, role) between two namings.
int copy_fields(int band, int role, const ModeTexts &from, const ModeTexts &to)
{
	NamingResult a = name_keys(band, role, from);
	if (!a.warning.empty())
		std::fputs(a.warning.c_str(), stderr);
	if (!a.naming)
		return -1;
	NamingResult b = name_keys(band, role, to);
	if (!b.warning.empty())
		std::fputs(b.warning.c_str(), stderr);
	if (!b.naming)
		return -1;
	const KeyNaming &x = *a.naming, &y = *b.naming;
	if (x.prefix.empty() || y.prefix.empty() || (x.prefix == y.prefix && x.suffix == y.suffix))
		return 0;
	for (const char *field : kModeFields) {
		std::string value = zeltNvramConfig_get((x.prefix + field + x.suffix).c_str());
		zeltNvramConfig_set((y.prefix + field + y.suffix).c_str(), value.c_str());
	}
	return 0;
}

} // namespace
} // namespace zelt::wireless

using namespace zelt::wireless;

extern "C" {

ZELT_API int get_cur_prefix_suffix(int band, int role, char *prefix, char *suffix)
{
	return c_boundary(-1, [&] { return fill_prefix_suffix(band, role, false, prefix, suffix); });
}

ZELT_API int get_tmp_prefix_suffix(int band, int role, char *prefix, char *suffix)
{
	return c_boundary(-1, [&] { return fill_prefix_suffix(band, role, true, prefix, suffix); });
}

ZELT_API char *set_nvram_name(const char *prefix, const char *suffix, const char *field, char *out)
{
	if (!out)
		return nullptr;
	// Parts may point into out itself: join first, then copy.
	return c_boundary(out, [&] {
		std::string name = std::string(prefix ? prefix : "") + (field ? field : "") +
				   (suffix ? suffix : "");
		std::memcpy(out, name.c_str(), name.size() + 1);
		return out;
	});
}

ZELT_API int set_wlan_setting(int band, int role, const char *field, const char *value, int pending, char *name)
{
	if (!field || !value)
		return -1;
	return c_boundary(-1, [&] {
		auto key = setting_key(band, role, field, pending != 0);
		if (!key)
			return -1;
		copy_name(name, *key);
		return zeltNvramConfig_set(key->c_str(), value) == 0 ? 0 : -1;
	});
}

ZELT_API char *get_wlan_setting(int band, int role, const char *field, int pending, char *name)
{
	s_empty[0] = '\0';
	if (!field)
		return s_empty;
	return c_boundary(s_empty, [&] {
		auto key = setting_key(band, role, field, pending != 0);
		if (!key)
			return s_empty;
		copy_name(name, *key);
		return zeltNvramConfig_get(key->c_str());
	});
}

ZELT_API int convert_mode_params(const char *mode1, const char *sta1, const char *ap1, const char *mode2, const char *sta2, const char *ap2)
{
	if (!mode1 || !sta1 || !ap1 || !mode2 || !sta2 || !ap2)
		return -1;
	return c_boundary(-1, [&] {
		// Copies of the texts: they may be the store's own values,
		// which the copies below could replace.
		std::string m1 = mode1, s1 = sta1, a1 = ap1, m2 = mode2, s2 = sta2, a2 = ap2;
		if (m1 == m2 && s1 == s2 && a1 == a2)
			return 0;
		const ModeTexts from{m1, s1, a1}, to{m2, s2, a2};
		static constexpr int kPairs[][2] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}};
		for (const auto &p : kPairs)
			if (int rc = copy_fields(p[0], p[1], from, to); rc < 0)
				return rc;
		return 0;
	});
}

ZELT_API int idxStrToLen(const char *index)
{
	if (!index)
		return 0;
	if (std::strcmp(index, "1") == 0)
		return 5;
	if (std::strcmp(index, "2") == 0)
		return 13;
	if (std::strcmp(index, "3") == 0)
		return 16;
	return 0;
}

} // extern "C"
