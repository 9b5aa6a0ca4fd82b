#include "devices/dev_util.hpp"

#include "zelt/wireless_util.h"
#include "zelt_nvram.h"
#include "zelt/platform.h"

#include <arpa/inet.h>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <cstdarg>

#include "core/fd.hpp"

namespace zelt::devices {

std::optional<Mac> scan_mac(const char *text)
{
	unsigned v[6];
	if (!text || std::sscanf(text, "%02X:%02X:%02X:%02X:%02X:%02X", &v[0], &v[1], &v[2], &v[3],
				 &v[4], &v[5]) != 6)
		return std::nullopt;
	Mac m;
	for (int i = 0; i < 6; i++)
		m[i] = static_cast<unsigned char>(v[i]);
	return m;
}

std::string mac_text(const unsigned char *mac)
{
	char buf[18];
	std::snprintf(buf, sizeof buf, "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2],
		      mac[3], mac[4], mac[5]);
	return buf;
}

bool mac_is_zero(const unsigned char *mac)
{
	for (int i = 0; i < 6; i++)
		if (mac[i])
			return false;
	return true;
}

bool is_mac_text(const char *text)
{
	if (!text)
		return false;
	size_t n = std::strlen(text);
	auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
	if (n == 12) {
		for (size_t i = 0; i < n; i++)
			if (!hex(text[i]))
				return false;
		return true;
	}
	if (n != 17)
		return false;
	for (size_t i = 0; i < n; i++)
		if (i % 3 == 2 ? text[i] != ':' : !hex(text[i]))
			return false;
	return true;
}

std::string nvram(const char *key) { return zeltNvramConfig_get(key); }

std::vector<std::string_view> split_lines(std::string_view text)
{
	std::vector<std::string_view> out;
	while (!text.empty()) {
		size_t n = text.find('\n');
		if (n == std::string_view::npos) {
			out.push_back(text);
			break;
		}
		out.push_back(text.substr(0, n));
		text.remove_prefix(n + 1);
	}
	return out;
}

std::vector<std::string_view> words(std::string_view text)
{
	std::vector<std::string_view> out;
	size_t i = 0;
	while (i < text.size()) {
		while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
			i++;
		size_t start = i;
		while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])))
			i++;
		if (i > start)
			out.push_back(text.substr(start, i - start));
	}
	return out;
}

bool is_wired_ifname(std::string_view ifname)
{
	// The LAN member text lists several interfaces on multi-port units:
	// each of its words counts.
	if (const char *members = get_platform_param(5))
		for (auto w : words(members))
			if (w == ifname)
				return true;
	if (ifname == "eth4" || ifname == "vlan2" || ifname.find("tap") != std::string_view::npos)
		return true;
	return ifname.starts_with("vlan") && nvram("enable_vlan") == "enable";
}

bool is_ifname(const char *name)
{
	if (!name)
		return false;
	size_t n = std::strlen(name);
	if (n == 0 || n > 15 || !std::strcmp(name, ".") || !std::strcmp(name, ".."))
		return false;
	for (size_t i = 0; i < n; i++)
		if (name[i] == '/' || std::isspace(static_cast<unsigned char>(name[i])))
			return false;
	return true;
}

std::string wlan_ifname(int band, int role)
{
	const char *name = get_wlan_ifname(band, role);
	return name ? name : "";
}

namespace {

void vprint_to(const char *path, const char *fmt, va_list ap)
{
	if (FilePtr f = open_file(path, "a"))
		std::vfprintf(f.get(), fmt, ap);
}

} // namespace

void echo_console_log(const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	vprint_to("/dev/console", fmt, ap);
	va_end(ap);
	va_start(ap, fmt);
	vprint_to("/tmp/dbg_log", fmt, ap);
	va_end(ap);
}

std::string ip_text(uint32_t ip)
{
	char buf[INET_ADDRSTRLEN] = "";
	in_addr a{};
	a.s_addr = ip;
	inet_ntop(AF_INET, &a, buf, sizeof buf);
	return buf;
}

} // namespace zelt::devices
