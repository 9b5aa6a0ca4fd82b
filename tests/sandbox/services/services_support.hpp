// Helpers of the service-configuration sandbox tests.
#pragma once

#include "sandbox.hpp"
#include "zelt_nvram.h"

#include <cstdlib>
#include <initializer_list>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace zelt::test {

inline void nv_set(std::initializer_list<std::pair<const char *, std::string>> values)
{
	for (const auto &[k, v] : values)
		zeltNvramConfig_set(k, v.c_str());
}

inline std::string nv_get(const char *key) { return zeltNvramConfig_get(key); }

inline std::vector<std::string> lines(const std::string &text)
{
	std::vector<std::string> out;
	std::istringstream in(text);
	std::string l;
	while (std::getline(in, l))
		out.push_back(l);
	return out;
}

inline std::vector<std::string> file_lines(const std::string &path) { return lines(read_text(path)); }

inline bool has_line(const std::vector<std::string> &ls, const std::string &line)
{
	for (const auto &l : ls)
		if (l == line)
			return true;
	return false;
}

// Permission bits of a path (-1 when it does not exist), without following
// a link.
inline int mode_of(const std::string &path)
{
	struct stat st;
	return lstat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

inline bool is_regular(const std::string &path)
{
	struct stat st;
	return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace zelt::test

namespace zelt::test {

// The committed NVRAM image as bytes (values are stored as they are).
inline std::string committed_image()
{
	const char *p = std::getenv("ZELT_NVRAM_IMAGE");
	return read_text(p && *p ? p : "/overlay/nvram/zelt_nvram.img");
}

// The committed image holds key=value.
inline bool committed(const std::string &key, const std::string &value)
{
	std::string img = committed_image();
	return img.find(key) != std::string::npos && img.find(value) != std::string::npos;
}

} // namespace zelt::test
