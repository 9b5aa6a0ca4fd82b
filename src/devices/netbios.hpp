// The NetBIOS node-status request and the reading of its reply.
#pragma once
#include "core/internal.hpp"

#include <array>
#include <cstddef>

namespace zelt::devices {

using NbQuery = std::array<unsigned char, 50>;
NbQuery netbios_query();

// The first unique name with suffix 0x00 of a node-status reply into the
// 64-byte slot (cut at its first space); false when there is none.
bool netbios_name(const unsigned char *reply, size_t len, char (&slot)[64]);

} // namespace zelt::devices
