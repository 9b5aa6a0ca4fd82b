// DHCP reservations: "dhcp_resrv_mac" and "dhcp_resrv_ip", entries separated
// by spaces, paired by position.
#pragma once
#include "core/internal.hpp"

#include <string>
#include <vector>

namespace zelt::network {

struct Reservations {
	std::vector<std::string> macs, ips; // every entry, whole
	size_t pairs() const { return macs.size() < ips.size() ? macs.size() : ips.size(); }
};

// Both lists; prints "getReservedAddr: reserved mac and ip not match" when
// their counts (of the first limit entries) differ.
Reservations read_reservations(size_t limit = static_cast<size_t>(-1));

} // namespace zelt::network
