// DHCP reservations: reading them, moving their addresses, /etc/ethers.
#include "network/dhcp_resrv.hpp"
#include "core/bounded_copy.hpp"
#include "core/c_boundary.hpp"
#include "core/list.hpp"
#include "core/read_file.hpp"
#include "network/fw_fields.hpp"

#include "zelt/firewall.h"
#include "zelt_nvram.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace zelt::network {
namespace {

constexpr size_t kSlots = 253;
constexpr size_t kSlot = 128;
constexpr const char *kEthers = "/etc/ethers";

std::vector<std::string> entries(const char *key, size_t limit)
{
	std::vector<std::string> out;
	for (auto t : core::tokenize(zeltNvramConfig_get(key), " ")) {
		if (out.size() == limit)
			break;
		out.emplace_back(t);
	}
	return out;
}

// One line per reservation: an entry with a line break or another control
// character would split it or smuggle in a line of its own.
bool one_line(const std::string &s)
{
	return std::none_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

} // namespace

Reservations read_reservations(size_t limit)
{
	Reservations r{entries("dhcp_resrv_mac", limit), entries("dhcp_resrv_ip", limit)};
	if (r.macs.size() != r.ips.size())
		std::printf("getReservedAddr: reserved mac and ip not match\n");
	return r;
}

} // namespace zelt::network

using namespace zelt::network;

extern "C" {

ZELT_API int getReservedAddr(char (*macs)[128], char (*ips)[128])
{
	if (!macs || !ips)
		return -1;
	return c_boundary(-1, [&] {
		auto r = read_reservations(kSlots);
		for (size_t i = 0; i < r.macs.size(); i++)
			zelt::bounded_copy(macs[i], kSlot, r.macs[i]);
		for (size_t i = 0; i < r.ips.size(); i++)
			zelt::bounded_copy(ips[i], kSlot, r.ips[i]);
		return static_cast<int>(r.pairs());
	});
}

ZELT_API void lanCgiChangeReserveIp(unsigned int lan_ip, unsigned int, unsigned int old_mask)
{
	c_boundary(0, [&] {
		auto r = read_reservations();
		std::string value;
		for (size_t i = 0; i < r.pairs(); i++) {
			if (i)
				value += ' ';
			// An address that does not parse is kept as written.
			auto a = parse_addr(r.ips[i]);
			value += a ? dotted(move_host_all(*a, lan_ip, old_mask)) : r.ips[i];
		}
		zeltNvramConfig_set("dhcp_resrv_ip", value.c_str());
		return 0;
	});
}

ZELT_API int init_ip_resrv(void)
{
	return c_boundary(-1, [&] {
		auto r = read_reservations();
		std::string text;
		int lines = 0;
		for (size_t i = 0; i < r.pairs(); i++) {
			if (!one_line(r.macs[i]) || !one_line(r.ips[i]))
				continue;
			text += r.macs[i] + "    " + r.ips[i] + "\n";
			lines++;
		}
		int rc = zelt::write_file_atomic(kEthers, text);
		if (rc < 0) {
			errno = -rc;
			std::perror(kEthers);
			return -rc;
		}
		return lines ? 1 : 0;
	});
}

} // extern "C"
