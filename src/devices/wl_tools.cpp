// Answers of the Wi-Fi tools about single stations: link speed, signal,
// WDS presence, and the tool's access-control list.
#include "core/bounded_copy.hpp"
#include "core/c_boundary.hpp"
#include "core/command.hpp"
#include "core/read_file.hpp"
#include "core/run.hpp"
#include "devices/dev_util.hpp"
#include "zelt/access.h"
#include "zelt/devices.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/wait.h>

namespace zelt::devices {
namespace {

constexpr const char *kStaInfo = "/tmp/wifi_sta_info";
constexpr const char *kWdsDev = "/tmp/wdsdev";
constexpr const char *kAclTable = "/tmp/acl_table";

// Value in kbit/s after a "rate of last ... pkt:" label.
std::optional<long> rate_after(std::string_view text, std::string_view label)
{
	size_t at = text.find(label);
	if (at == std::string_view::npos)
		return std::nullopt;
	std::string rest(text.substr(at + label.size(), 32));
	char *end = nullptr;
	long v = std::strtol(rest.c_str(), &end, 10);
	if (end == rest.c_str())
		return std::nullopt;
	return v;
}

// The wl answer for one MAC counts as found when it ran, said something
// and did not report the error line.
bool wl_knows(const Command &line)
{
	int st = run_whole(line);
	if (st < 0 || (WIFEXITED(st) && WEXITSTATUS(st) >= 126))
		return false;
	auto text = read_file(kWdsDev, 1 << 16);
	if (!text || text->empty())
		return false;
	for (auto l : split_lines(*text))
		if (l.find("wl: Undefined error") != std::string_view::npos)
			return false;
	return true;
}

Command wds_line(const char *iface, const unsigned char *m)
{
	char mac[18];
	std::snprintf(mac, sizeof mac, "%02X:%02X:%02X:%02X:%02X:%02X", m[0], m[1], m[2], m[3], m[4],
		      m[5]);
	Command c("wl ");
	if (iface)
		c.text("-i ").text(iface).text(" ");
	return c.text("sta_info ").text(mac).text(" 2>").text(kWdsDev).text(" 1>").text(kWdsDev);
}

} // namespace
} // namespace zelt::devices

using namespace zelt;
using namespace zelt::devices;

extern "C" {

ZELT_API void get_sta_link_speed(const char *mac, char *out)
{
	if (!mac || !out)
		return;
	out[0] = '\0';
	c_boundary(0, [&] {
		std::string text;
		for (const char *key : {"wl0_ifname", "wl1_ifname"}) {
			run_whole(Command("wl -i ").quoted(nvram(key)).text(" sta_info ").quoted(mac).text(
				" > ").text(kStaInfo));
			text = read_file(kStaInfo, 1 << 16).value_or("");
			if (!text.empty())
				break;
		}
		auto tx = rate_after(text, "rate of last tx pkt:");
		auto rx = rate_after(text, "rate of last rx pkt:");
		if (!tx || !rx)
			return 0;
		long mbit = std::max(*tx, *rx) / 1000;
		bounded_copy(out, 12, std::to_string(mbit > 0 ? mbit : 1L));
		return 0;
	});
}

ZELT_API int get_sta_signal_strength(const char *mac, const char *ifname)
{
	if (!mac || !*mac || !ifname)
		return 0;
	return c_boundary(0, [&] {
		auto out = run_capture(Command("wlanconfig ").quoted(ifname).text(" list sta").str(), 1 << 20);
		if (!out)
			return 0;
		for (auto line : split_lines(out->text)) {
			std::string l(line);
			if (!strcasestr(l.c_str(), mac))
				continue;
			auto w = words(line);
			int v;
			if (w.size() < 6 || std::sscanf(std::string(w[5]).c_str(), "%d", &v) != 1)
				return 0;
			return v + 106;
		}
		return 0;
	});
}

ZELT_API int wds_mac_check(const attached_dev *dev)
{
	if (!dev)
		return 0;
	return c_boundary(0, [&] {
		if (wl_knows(wds_line(nullptr, dev->mac)))
			return 1;
		unsigned char prev[6];
		std::memcpy(prev, dev->mac, 6);
		prev[5] = static_cast<unsigned char>(prev[5] - 1);
		return wl_knows(wds_line("ath1", prev)) ? 2 : 0;
	});
}

ZELT_API int get_acl_table(ac_mac_entry *acl, int max)
{
	if (!acl || max <= 0)
		return 0;
	return c_boundary(0, [&] {
		run_whole(Command("get acl > ").text(kAclTable));
		auto text = read_file(kAclTable, 1 << 20);
		if (!text) {
			std::printf("Open %s failed!!\n", kAclTable);
			return 0;
		}
		auto lines = split_lines(*text);
		if (lines.size() < 2) {
			std::printf("Read %s failed!!\n", kAclTable);
			return 0;
		}
		int n = 0;
		for (size_t i = 2; i < lines.size() && n < max; i++) {
			std::string l(lines[i]);
			char word[18];
			unsigned m[6];
			if (std::sscanf(l.c_str(), "%17s", word) != 1 ||
			    std::sscanf(word, "%02x:%02x:%02x:%02x:%02x:%02x", &m[0], &m[1], &m[2], &m[3],
					&m[4], &m[5]) != 6)
				continue;
			for (int k = 0; k < 6; k++)
				acl[n].mac[k] = static_cast<unsigned char>(m[k]);
			n++;
		}
		return n;
	});
}

} // extern "C"
