// Status files and release notes of the firmware check.
#include "firmware/firmware.hpp"

#include "core/bounded_copy.hpp"
#include "core/c_boundary.hpp"
#include "core/read_file.hpp"
#include "zelt/firmware.h"
#include "zelt_nvram.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace zelt::firmware {

namespace {

constexpr const char *kFwStatusFiles[] = {
	"/tmp/fw_Cfg_status",     "/tmp/fw_stringtable_status", "/tmp/fw_image_status",
	"/tmp/fw_new_Cfg_status", "/tmp/fw_language_status",
};
constexpr const char *kDeviceInfoFiles[] = {
	"/tmp/device_info_Cfg_status", "/tmp/device_info_status",  "/tmp/device_info_new_Cfg_status",
	"/tmp/ua_string_table_status", "/tmp/mac_table_status", "/tmp/device_type_index_table_status",
};

int write_status(const char *path, int n)
{
	return write_file_atomic(path, std::to_string(n) + "\n") == 0 ? 0 : -1;
}

// The first line without its line end ("\n" or "\r\n").
std::optional<std::string> first_line(const char *path, size_t limit)
{
	auto line = read_first_line(path, limit);
	if (line && !line->empty() && line->back() == '\r')
		line->pop_back();
	return line;
}

} // namespace

std::optional<int> read_number(const char *path)
{
	auto line = first_line(path, 64);
	if (!line)
		return std::nullopt;
	if (line->empty())
		return -1;
	return std::atoi(line->c_str());
}

std::string_view trim_spaces(std::string_view text)
{
	size_t b = text.find_first_not_of(' ');
	if (b == std::string_view::npos)
		return {};
	size_t e = text.find_last_not_of(' ');
	return text.substr(b, e - b + 1);
}

} // namespace zelt::firmware

using namespace zelt;
using namespace zelt::firmware;

extern "C" {

ZELT_API int set_fw_check_status(const char *path, int n)
{
	if (!path)
		return -1;
	return c_boundary(-1, [&] { return write_status(path, n); });
}

ZELT_API int get_fw_check_status(const char *path)
{
	if (!path)
		return -1;
	return c_boundary(-1, [&] {
		auto n = read_number(path);
		if (n)
			return *n;
		write_status(path, 0);
		return 0;
	});
}

ZELT_API void reset_all_fw_check_status(void)
{
	c_boundary(0, [] {
		for (const char *f : kFwStatusFiles)
			write_status(f, 0);
		zeltNvramConfig_set("new_firmware_integrity", "");
		return 0;
	});
}

ZELT_API void reset_all_device_info_check_status(void)
{
	c_boundary(0, [] {
		for (const char *f : kDeviceInfoFiles)
			write_status(f, 0);
		return 0;
	});
}

ZELT_API void set_new_fw_releaseNote(const char *path, const char *text)
{
	if (!path || !text)
		return;
	c_boundary(0, [&] { return write_file_atomic(path, text); });
}

ZELT_API void get_new_fw_releaseNote(const char *path, char *buf)
{
	if (!buf)
		return;
	buf[0] = '\0';
	if (!path)
		return;
	c_boundary(0, [&] {
		auto line = first_line(path, 4096);
		if (line)
			bounded_copy(buf, 4096, *line);
		return 0;
	});
}

ZELT_API int get_new_fw_release_note(const char *path, char *buf, int size)
{
	if (!buf || size <= 0)
		return -1;
	std::memset(buf, 0, static_cast<size_t>(size));
	if (!path)
		return -1;
	return c_boundary(-1, [&] {
		auto line = first_line(path, 65536);
		if (line && size >= 2)
			bounded_copy(buf, static_cast<size_t>(size) - 1, *line);
		return 0;
	});
}

ZELT_API char *trim_(char *text)
{
	if (!text)
		return nullptr;
	std::string_view t = trim_spaces(text);
	size_t n = t.size();
	if (n && t.data() != text)
		std::memmove(text, t.data(), n);
	text[n] = '\0';
	return text;
}

ZELT_API int DL_ReadErrorCode(void)
{
	return c_boundary(-1, [] { return read_number("/tmp/wget-checkfw-response-code").value_or(-1); });
}

ZELT_API int get_check_fw_responseCode(void)
{
	return c_boundary(-1, [] { return read_number("/tmp/fw_check_base_result_callback").value_or(-1); });
}

} // extern "C"
