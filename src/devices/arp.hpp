// ARP probes: the 60-byte request frame and one probing pass.
#pragma once
#include "core/internal.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace zelt::devices {

using ArpFrame = std::array<unsigned char, 60>;

// Broadcast ARP request from (own_mac, sender) for target; addresses in
// network order.
ArpFrame arp_request_frame(const unsigned char *own_mac, uint32_t sender, uint32_t target);

// One pass: a request for each target that is non-zero, not own_ip and in
// own_ip's subnet, out of ifname; a send error ends the pass. Waits 0.5 s
// after a pass that could open its socket.
void probe_pass(const char *ifname, const unsigned char *own_mac, uint32_t own_ip, uint32_t mask,
		const std::vector<uint32_t> &targets);

} // namespace zelt::devices
