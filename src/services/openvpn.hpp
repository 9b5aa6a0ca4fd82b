// Shared parts of the VPN server configuration and the tunnel address choice.
#pragma once
#include "core/internal.hpp"

#include <cstdint>
#include <string>

namespace zelt::services {

// The tunnel mask: "openvpn_tun_netmask" when it is a dotted address other
// than 0.0.0.0, else 255.255.255.0 (an empty or broken mask would read as
// all ones, a /32 network without room for one client).
struct TunMask {
	uint32_t mask;     // network order
	std::string text;  // as written into the server's "server" line
};
TunMask tun_mask();

} // namespace zelt::services
