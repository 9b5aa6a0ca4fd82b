// Wi-Fi station lists: from the tracking module's table (per access-point
// and backhaul interface) and from the Wi-Fi tool's station listing.
#include "core/bounded_copy.hpp"
#include "core/c_boundary.hpp"
#include "core/command.hpp"
#include "core/read_file.hpp"
#include "core/run.hpp"
#include "devices/dev_util.hpp"
#include "zelt/devices.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace zelt::devices {
namespace {

constexpr const char *kAttadev = "/proc/net/attadev";
constexpr const char *kStaInfo = "/tmp/sta_info";
constexpr const char *kStaCliInfo = "/tmp/sta_cli_info";
constexpr size_t kTableLimit = 1 << 20;

// The tracking table's lines that name the interface (a substring match, as
// grep does), written to the scratch file. An empty name selects nothing.
void filter_attadev(const char *scratch, const std::string &ifname)
{
	::unlink(scratch);
	std::string kept;
	if (!ifname.empty())
		if (auto table = read_file(kAttadev, kTableLimit))
			for (auto line : split_lines(*table))
				if (line.find(ifname) != std::string_view::npos)
					kept.append(line).push_back('\n');
	write_file_atomic(scratch, kept);
}

// Reads "%08X %31s" lines of a scratch file into stations of one band.
int read_sta_file(const char *scratch, sta_dev *sta, int max, const char *band, bool network_order,
		  bool trace)
{
	auto text = read_file(scratch, kTableLimit);
	if (!text)
		return 0;
	int n = 0;
	for (auto line : split_lines(*text)) {
		if (n >= max)
			break;
		std::string l(line);
		unsigned ip = 0;
		char mac[32];
		if (std::sscanf(l.c_str(), "%08X %31s", &ip, mac) != 2)
			continue;
		auto m = scan_mac(mac);
		if (!m)
			continue;
		sta_dev &s = sta[n++];
		s.ip = network_order ? htonl(ip) : ip;
		std::memcpy(s.mac, m->data(), 6);
		bounded_copy(s.band, sizeof s.band, band);
		if (trace)
			std::printf("sta_dev band=%s, mac = %02x:%02x:%02x:%02x:%02x:%02x\n", s.band,
				    s.mac[0], s.mac[1], s.mac[2], s.mac[3], s.mac[4], s.mac[5]);
	}
	return n;
}

int two_bands(sta_dev *sta, int max, int role, const char *scratch, bool cli)
{
	int n = 0;
	const struct {
		int band;
		const char *text;
	} bands[] = {{1, "2g"}, {2, "5g"}};
	for (auto &b : bands) {
		filter_attadev(scratch, wlan_ifname(b.band, role));
		n += cli ? get_sta_cli_dev_by_band(sta + n, max - n, b.text)
			 : get_sta_dev_by_band(sta + n, max - n, b.text);
	}
	return n;
}

// Lines of the station listing that are headers or capability reports.
constexpr const char *kSkipped[] = {
	"ADDR", "Minimum Tx Power", "aximum Tx Power", "HT Capability", "VHT Capability",
	"MU capable", "SNR", "Operating band", "Current Operating class",
	"Supported Operating classes", "Supported Rates", "Channels supported", "Max STA phymode",
};

bool skipped_line(std::string_view line)
{
	for (const char *p : kSkipped)
		if (line.find(p) != std::string_view::npos)
			return true;
	return false;
}

} // namespace
} // namespace zelt::devices

using namespace zelt;
using namespace zelt::devices;

extern "C" {

ZELT_API int get_sta_dev_by_band(sta_dev *sta, int max, const char *band)
{
	if (!sta || !band || max <= 0)
		return 0;
	return c_boundary(0, [&] { return read_sta_file(kStaInfo, sta, max, band, false, true); });
}

ZELT_API int get_sta_dev(sta_dev *sta, int max)
{
	if (!sta || max <= 0)
		return 0;
	return c_boundary(0, [&] { return two_bands(sta, max, 4, kStaInfo, false); });
}

ZELT_API int get_sta_cli_dev_by_band(sta_dev *sta, int max, const char *band)
{
	if (!sta || !band || max <= 0)
		return 0;
	return c_boundary(0, [&] { return read_sta_file(kStaCliInfo, sta, max, band, true, false); });
}

ZELT_API int get_sta_cli_dev(sta_dev *sta, int max)
{
	if (!sta || max <= 0)
		return 0;
	return c_boundary(0, [&] { return two_bands(sta, max, 16, kStaCliInfo, true); });
}

ZELT_API int get_wlanconfig_dev_by_band(sta_dev *sta, int max, const char *band, const char *ifname)
{
	if (!sta || !band || !ifname || !*ifname || max <= 0)
		return 0;
	return c_boundary(0, [&] {
		auto out = run_capture(Command("wlanconfig ").quoted(ifname).text(" list sta").str(),
				       kTableLimit);
		if (!out)
			return 0;
		int n = 0;
		for (auto line : split_lines(out->text)) {
			if (n >= max)
				break;
			if (skipped_line(line))
				continue;
			std::string l(line);
			unsigned m[6];
			int aid, chan, tx, rx, sig;
			if (std::sscanf(l.c_str(), "%02x:%02x:%02x:%02x:%02x:%02x %d %d %dM %dM %d", &m[0],
					&m[1], &m[2], &m[3], &m[4], &m[5], &aid, &chan, &tx, &rx, &sig) != 11)
				continue;
			sta_dev &s = sta[n++];
			for (int i = 0; i < 6; i++)
				s.mac[i] = static_cast<unsigned char>(m[i]);
			std::snprintf(s.rate, sizeof s.rate, "%d", tx);
			s.signal = sig;
			bounded_copy(s.band, sizeof s.band, band);
			bounded_copy(s.ifname, sizeof s.ifname, ifname);
			std::printf("sta_dev band=%s, indev=%s, mac = %02x:%02x:%02x:%02x:%02x:%02x\n",
				    s.band, s.ifname, s.mac[0], s.mac[1], s.mac[2], s.mac[3], s.mac[4],
				    s.mac[5]);
		}
		return n;
	});
}

ZELT_API int get_wlanconfig_dev(sta_dev *sta, int max)
{
	if (!sta || max <= 0)
		return 0;
	return c_boundary(0, [&] {
		struct Row {
			int band, role;
			const char *text;
		};
		std::vector<Row> rows = {{1, 4, "2g"}, {2, 4, "5g"}};
		if (nvram("wlh_sec_profile_enable_2") == "1")
			rows.insert(rows.end(), {{8, 1, "2g"}, {16, 1, "5g"}});
		int n = 0;
		for (auto &r : rows) {
			std::string ifname = wlan_ifname(r.band, r.role);
			n += get_wlanconfig_dev_by_band(sta + n, max - n, r.text, ifname.c_str());
		}
		return n;
	});
}

} // extern "C"
