// WAN link aggregation state from the kernel's bonding files.
#include "core/c_boundary.hpp"
#include "core/read_file.hpp"
#include "core/run.hpp"

#include "zelt/link.h"
#include "zelt/platform.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace zelt::network {
namespace {

constexpr const char *kBond0 = "/proc/net/bonding/bond0";
constexpr const char *kBond1 = "/proc/net/bonding/bond1";
constexpr const char *kSlaves = "/sys/class/net/bond0/bonding/slaves";
constexpr size_t kLine = 256; // lines read in pieces of 255 characters
constexpr size_t kFileLimit = 256 * 1024;

bool has(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }
bool starts(std::string_view text, std::string_view word) { return text.substr(0, word.size()) == word; }

// The file's lines as fgets reads them; nullopt (reported) when it cannot be read.
std::optional<std::string> read_bonding_file(const char *path)
{
	auto text = read_file(path, kFileLimit);
	if (!text)
		std::printf("can not open %s\n", path);
	return text;
}

// The second word of a "Speed: 1000 Mbps" line, as a decimal number.
int speed_of(std::string_view line)
{
	size_t colon = line.find(':');
	std::string rest(line.substr(colon == std::string_view::npos ? line.size() : colon + 1));
	long v = std::strtol(rest.c_str(), nullptr, 10);
	return v > 0 && v < 1000000 ? static_cast<int>(v) : 0;
}

} // namespace
} // namespace zelt::network

using namespace zelt;
using namespace zelt::network;

extern "C" {

ZELT_API int qzGetLacpLinkSpeed(int *speed1, int *speed2, int *full_duplex)
{
	if (!speed1 || !speed2 || !full_duplex || access(kBond0, F_OK) != 0)
		return -1;
	return c_boundary(-1, [&] {
		auto text = read_bonding_file(kBond0);
		if (!text)
			return -1;
		int section = 0;
		for (auto line : fgets_lines(*text, kLine)) {
			if (starts(line, "Slave Interface")) {
				if (++section > 2)
					break;
			} else if (section && starts(line, "Speed:")) {
				*(section == 1 ? speed1 : speed2) = speed_of(line);
			} else if (section == 1 && starts(line, "Duplex:") && has(line, "full")) {
				*full_duplex = 1;
			}
		}
		return -1;
	});
}

ZELT_API int qzGetLacpStatus(int bond)
{
	return c_boundary(-1, [&] {
		auto text = read_bonding_file(bond == 0 ? kBond1 : kBond0);
		if (!text)
			return -1;
		bool counting = false;
		int up = 0, other = 0;
		for (auto line : fgets_lines(*text, kLine)) {
			if (!counting && !starts(line, "Active Aggregator Info:"))
				continue;
			counting = true;
			if (has(line, "Number of ports: 0"))
				return 0;
			if (starts(line, "MII Status: up") || has(line, "Number of ports: 1"))
				up++;
			else
				other++;
		}
		return up == 2 && other >= 2 ? 1 : 0;
	});
}

ZELT_API int qzGetLacpSlaves(void)
{
	return c_boundary(-1, [] {
		auto text = read_bonding_file(kSlaves);
		if (!text)
			return -1;
		const char *wan = get_platform_param(19);
		std::string wan_if = wan ? wan : "";
		const char *lan1 = get_platform_param(20);
		std::string lan_if = lan1 ? lan1 : "";
		for (auto line : fgets_lines(*text, kLine))
			if (has(line, wan_if) && has(line, lan_if))
				return 1;
		return 0;
	});
}

} // extern "C"
