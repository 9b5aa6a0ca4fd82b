// Radio capabilities and the channel grouping of a bandwidth capability.
#pragma once
#include "core/internal.hpp"

namespace zelt::wireless {

struct ChannelGroup {
	int first = 0; // first channel of the group; 0 outside every group
	int width = 1; // channels in the group
};

// Capability 14: groups of four 20 MHz channels from 36, 52, 100, 116, 149;
// 30: groups of eight from 36 and 100; 6: a pair, starting 4 below; other:
// the channel alone.
ChannelGroup group_channel(int channel, int capability);

} // namespace zelt::wireless
