// The radio and interface sections of one band of the mesh access-point
// configuration, written into one UCI batch of the wireless package.
#pragma once
#include "core/internal.hpp"

namespace zelt::uci {
class Batch;
}

namespace zelt::wireless {

enum class Band { two_g, five_low, five_high, six_g };

// The band's radio section "wifi<radio>".
void write_radio(uci::Batch &b, Band band, int radio);

// The band's interfaces from index first; the next free index. func names
// the band function in the console lines.
int write_interfaces(uci::Batch &b, const char *func, Band band, int radio, int first);

} // namespace zelt::wireless
