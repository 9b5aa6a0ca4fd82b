// Fixed capability answers of this platform's radios. The driver offers no
// query for them here; the grouping is kept for a radio that reports its
// channel.
#include "wireless/wlan_caps.hpp"

#include "zelt/wireless_util.h"

#include <initializer_list>


namespace zelt::wireless {

ChannelGroup group_channel(int channel, int capability)
{
	struct Range {
		int low, high, first;
	};
	auto pick = [channel](const auto &ranges, int width) {
		for (const Range &r : ranges)
			if (channel >= r.low && channel <= r.high)
				return ChannelGroup{r.first, width};
		return ChannelGroup{0, width};
	};
	if (capability == 14) {
		static constexpr Range k80[] = {{36, 48, 36}, {52, 64, 52}, {100, 112, 100},
						{116, 128, 116}, {149, 161, 149}};
		return pick(k80, 4);
	}
	if (capability == 30) {
		static constexpr Range k160[] = {{36, 64, 36}, {100, 128, 100}};
		return pick(k160, 8);
	}
	if (capability == 6)
		return {channel - 4, 2};
	return {channel, 1};
}

} // namespace zelt::wireless

using namespace zelt::wireless;

extern "C" {

ZELT_API int get_wlan_mode_param(int band, int *a, int *b, int *c, int *d, int *e, int *rx, int *tx)
{
	(void)band;
	for (int *flag : {a, b, c, d, e})
		if (flag)
			*flag = 1;
	// The radios are "2x2".
	if (rx)
		*rx = 2;
	if (tx)
		*tx = 2;
	return 0;
}

ZELT_API int get_wlan_mode_cap(int index)
{
	static constexpr unsigned char kCaps[] = {6, 2, 1, 7, 4, 15, 8, 12, 9, 14, 13, 8, 31, 29, 25, 24};
	return index >= 0 && index < static_cast<int>(sizeof kCaps) ? kCaps[index] : 0;
}

ZELT_API int get_wlan_bw_cap(int a, int b)
{
	switch (b) {
	case 0:
		return a == 1 ? 6 : 2;
	case 1:
		return 14;
	case 2:
	case 3:
		return 30;
	default:
		return 0;
	}
}

ZELT_API int get_wlan_op_channels(const char *ifname, int *channel, int *first, int *width)
{
	if (!ifname || !*ifname || !channel || !first || !width)
		return -1;
	// The radio's channel cannot be read here: 0, under an 80 MHz capability.
	constexpr int kChannel = 0;
	ChannelGroup g = group_channel(kChannel, get_wlan_bw_cap(1, 1));
	*channel = kChannel;
	*first = g.first;
	*width = g.width;
	return g.first >= 1 ? 0 : -1;
}

} // extern "C"
