// The DHCP server's lease file and the DHCP sniffer's name table: records of
// 88 bytes (hardware address 16, address 4, expiry 4, host name 64).
#pragma once
#include "core/internal.hpp"

#include "devices/dev_util.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelt::devices {

constexpr const char *kLeaseFile = "/tmp/udhcpd.leases";
constexpr const char *kSnifferTable = "/proc/devname_dhcp";

struct Lease {
	Mac mac;
	uint32_t ip;         // network order
	uint32_t expires;
	std::string name;    // up to the first NUL of its 64 bytes, at most 63
};

// Whole records of the file (a shorter tail is ignored); empty when it
// cannot be read, with the system error after the file name.
std::vector<Lease> read_leases(const char *path);
std::vector<Lease> parse_leases(std::string_view data);

} // namespace zelt::devices
