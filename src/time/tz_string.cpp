// The POSIX TZ string the rest of the system exports, and the mapping of
// zone codes to the UI's zone list.
#include "time/timezone.hpp"

#include "zelt/timezone.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace zelt::time {

namespace {

// "GMT%d" of -h without overflow for any int.
std::string gmt(int h)
{
	// TZ strings count west as positive, the reverse of the zone codes: 8 gives "GMT-8" and -5
	// gives "GMT5". Negating in 64 bits also covers INT_MIN.
	return "GMT" + std::to_string(-static_cast<int64_t>(h));
}

} // namespace

std::string tz_string(int zone, int index, bool dst, int zone_x)
{
	// Without DST only the codes that are not plain hours need their own text; the rest go through
	// gmt.
	if (!dst) {
		switch (zone) {
		case 100: return "GMT-1";
		case 55: return "GMT-5:30";
		case -35: return "GMT+3:30";
		case 101: return "GMT-10";
		case 95: return "GMT-9:30";
		default: return gmt(zone);
		}
	}

	// Hours and kind: the tenth-hour codes keep their kind for the overrides.
	int h = zone, kind = 0;
	switch (zone) {
	case 100: h = 1; break;
	case 55: h = 5; kind = 55; break;
	case -35: h = -3; kind = -35; break;
	case 101: h = 10; kind = 101; break;
	case 95: h = 9; kind = 95; break;
	default: break;
	}

	std::string s = "0", e = "0";
	// A nonzero zone_x skips the rules and leaves both points as "0".
	if (zone_x == 0) {
		if (h == 12) {
			s = "M09.04.00";
			e = "M04.01.00";
		} else if (h == 10 || h == 11) {
			s = "M10.01.00";
			e = "M04.01.00";
		} else if (index == 9) {
			// a -5 zone without DST
		} else if (h >= -10 && h <= -5) {
			s = "M03.02.00";
			e = "M11.01.00";
		} else if (h == 13 || (h >= 3 && h <= 9)) {
			// zones without DST
		} else if (kind == -35) {
			s = "M03.02.00/00:01:00";
			e = "M11.01.00/00:01:00";
		} else {
			s = "M03.05.00";
			e = "M10.05.00";
		}
	}

	// For example, zone -5 with index 10 and zone_x 0 gives "GMT5DST,M03.02.00,M11.01.00". Code 10
	// keeps its DST rule, while 101, the same offset, ends as plain "GMT-10".
	std::string r;
	if (kind == -35) {
		r = "GMT+3:30DST," + s + "," + e;
		if (index == 9)
			r = "GMT3";
	} else if (index == 9 || (h >= 3 && h <= 9)) {
		r = kind == 55 ? "GMT-5:30" : kind == 95 ? "GMT-9:30" : gmt(h);
	} else if (h == 10 && kind == 101) {
		r = "GMT-10";
	} else if (h == 13) {
		r = "GMT-13";
	} else if (h == -4) {
		r = "GMT4";
	} else {
		r = gmt(h) + "DST," + s + "," + e;
	}
	if (r.size() > kTzMax)
		r.resize(kTzMax);
	return r;
}

int zone_index(int code)
{
	// Several list entries can share an offset, and the table names one of them: code 1 gives 19,
	// though entries 19 to 22 all have offset 1.
	for (const auto &z : kZoneIndex)
		if (z.code == code)
			return z.index;
	return kZoneIndexOther;
}

bool in_zone_list(float offset)
{
	for (float z : index_mapping_zone)
		if (z == offset)
			return true;
	return false;
}

std::optional<std::string> normalise_zone_text(const char *text)
{
	if (!text || !*text)
		return std::nullopt;
	// The half-hour texts must be caught before the rounding below, which would turn -3.5 into -4.
	if (std::strncmp(text, "-3.5", 4) == 0)
		return std::string("-35");
	if (std::strncmp(text, "+5.5", 4) == 0)
		return std::string("+55");
	if (std::strncmp(text, "+9.5", 4) == 0)
		return std::string("+95");

	double v = std::atof(text);
	if (std::isnan(v))
		return std::nullopt;
	// This must precede the range limits: "55" is a listed code, yet as a number above 13 it would
	// become "+13".
	if (in_zone_list(static_cast<float>(v)))
		return std::string(text);
	if (v > 13.0)
		return std::string("+13");
	if (v < -12.0)
		return std::string("-12");
	// Rounding goes down, so 5.7 gives "+5" and -4.5 gives "-5". The limits above keep the result
	// within three characters, which fits the four-byte buffer of set_timezone_to_nvram.
	int n = static_cast<int>(std::floor(v));
	return n > 0 ? "+" + std::to_string(n) : "-" + std::to_string(-n);
}

} // namespace zelt::time
