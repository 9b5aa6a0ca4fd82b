// The four zone settings local time needs, read from NVRAM again only when
// the store reports a change. With an NVRAM library that has no change
// counter (the platform's), they are read at every call.
#include "time/timezone.hpp"

#include "zelt_nvram.h"

// Weak: the platform's NVRAM library may not have it.
extern "C" unsigned long zeltNvramConfig_generation(void) __attribute__((weak));

namespace zelt::time {

namespace {

struct KeptKeys {
	ZoneKeys keys;
	unsigned long generation = 0; // 0: nothing kept
};

void read_keys(ZoneKeys &k)
{
	k.zone = parse_int(zeltNvramConfig_get("time_zone"));
	k.dst = parse_int(zeltNvramConfig_get("schedule_daylightadjust"));
	k.index = parse_int(zeltNvramConfig_get("timezone_index"));
	k.dst_range.assign(std::string_view(zeltNvramConfig_get("dst_range")).substr(0, kDstRangeMax));
}

} // namespace

const ZoneKeys &zone_keys()
{
	// Per thread, as the converter's cache: nothing breaks with threads.
	thread_local KeptKeys kept;
	unsigned long now = zeltNvramConfig_generation ? zeltNvramConfig_generation() : 0;
	if (now == 0 || now != kept.generation) {
		read_keys(kept.keys);
		kept.generation = now;
	}
	return kept.keys;
}

} // namespace zelt::time
