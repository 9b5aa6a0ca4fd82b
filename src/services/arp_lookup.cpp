// A LAN host's address from its MAC address, through the kernel's ARP table.
#include "core/bounded_copy.hpp"
#include "core/c_boundary.hpp"
#include "core/command.hpp"
#include "core/list.hpp"
#include "core/run.hpp"
#include "zelt/services.h"

#include <cctype>
#include <string>
#include <string_view>

namespace zelt::services {
namespace {

constexpr size_t kLineMax = 510;
constexpr size_t kWordMax = 255;

bool same_text(std::string_view a, std::string_view b)
{
	if (a.size() != b.size())
		return false;
	for (size_t i = 0; i < a.size(); i++)
		if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
			return false;
	return true;
}

int ip_from_mac(const char *mac, char *out)
{
	// An empty text would match every line; one too long for the
	// command line is no MAC address either.
	if (!*mac)
		return 0;
	// grep matches the MAC address as fixed text (-F), never as a
	// pattern; the entry's own HW address must then equal it (any case),
	// so a part of an address, a flags text or a line end finds nothing.
	Command line("cat /proc/net/arp | grep -i -F -e ");
	line.quoted(mac).text(" | awk '{print $1, $3, $4}'");
	if (line.str().size() > kLineMax)
		return 0;
	auto res = run_capture(line.str(), 256 * 1024);
	if (!res)
		return -1;
	for (auto l : fgets_lines(res->text, 512)) {
		auto words = core::tokenize(l, " \t\n");
		if (words.size() < 3 || words[0].size() > kWordMax || words[1].size() > kWordMax ||
		    !same_text(words[2], mac))
			continue;
		if (words[1].starts_with("0x2")) {
			bounded_copy(out, 256, words[0]);
			return 1;
		}
	}
	return 0;
}

} // namespace
} // namespace zelt::services

extern "C" {

ZELT_API int GetIpAddrFromMac(const char *mac, char *out)
{
	if (!mac || !out)
		return -1;
	return c_boundary(-1, [&] { return zelt::services::ip_from_mac(mac, out); });
}

} // extern "C"
