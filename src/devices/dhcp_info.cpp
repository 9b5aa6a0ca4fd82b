// Per-device details files of the device-identification service:
// "/tmp/dhcp_info_for_fing/<MAC text>", first line "ip <address>", then
// "<key> <value>" lines.
#include "core/bounded_copy.hpp"
#include "core/c_boundary.hpp"
#include "core/fd.hpp"
#include "devices/dev_util.hpp"
#include "zelt/devices.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace zelt::devices {
namespace {

constexpr const char *kDetailsDir = "/tmp/dhcp_info_for_fing";
constexpr int kLineSize = 100; // lines of at most 99 characters

// Opens the device's file; when it is not there yet, once more after 2 s.
FilePtr open_details(const char *mac)
{
	std::string path = std::string(kDetailsDir) + "/" + mac;
	FilePtr f = open_file(path.c_str(), "r");
	if (!f) {
		sleep(2);
		f = open_file(path.c_str(), "r");
	}
	if (!f)
		std::printf("File open fail! ");
	return f;
}

// One line as fgets gives it into a 100-byte buffer; the rest of a longer
// line is passed over, never read as a line of its own.
bool next_line(FILE *f, char (&buf)[kLineSize])
{
	if (!std::fgets(buf, sizeof buf, f))
		return false;
	size_t n = std::strlen(buf);
	if (n == sizeof buf - 1 && buf[n - 1] != '\n') {
		int c;
		while ((c = std::fgetc(f)) != EOF && c != '\n') {
		}
	}
	return true;
}

} // namespace
} // namespace zelt::devices

using namespace zelt;
using namespace zelt::devices;

extern "C" {

ZELT_API int getDhcpInfoByMac(const char *mac, dhcp_info *info)
{
	if (!info || !is_mac_text(mac))
		return -1;
	return c_boundary(-1, [&] {
		FilePtr f = open_details(mac);
		if (!f)
			return -1;
		char line[kLineSize];
		if (!next_line(f.get(), line))
			return 0;
		while (next_line(f.get(), line)) {
			size_t klen = std::strcspn(line, " \t\n");
			std::string_view key(line, klen);
			std::string_view value;
			if (line[klen])
				value = std::string_view(line + klen + 1);
			if (!value.empty() && value.back() == '\n')
				value.remove_suffix(1);
			if (key == "vendor")
				bounded_copy(info->vendor, sizeof info->vendor, value);
			else if (key == "hostname")
				bounded_copy(info->host, sizeof info->host, value);
			else if (key == "params")
				bounded_copy(info->params, sizeof info->params, value);
		}
		return 0;
	});
}

ZELT_API int getDHCPIPByMac(const char *mac, char *out)
{
	if (!out || !is_mac_text(mac))
		return -1;
	return c_boundary(-1, [&] {
		FilePtr f = open_details(mac);
		if (!f)
			return -1;
		char line[kLineSize];
		if (!next_line(f.get(), line))
			return 0;
		const char *at = std::strstr(line, "ip");
		char ip[16];
		if (at && std::sscanf(at, "ip %15s", ip) == 1)
			bounded_copy(out, 16, ip);
		return 0;
	});
}

} // extern "C"
