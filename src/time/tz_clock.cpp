// Decisions behind the clock utilities: the kernel's time-zone offset under
// DST, the firmware-check stamp and the fall-back clock setting.
#include "time/timezone.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace zelt::time {

namespace {

std::vector<std::string> split(const char *text, char sep)
{
	std::vector<std::string> out;
	std::string cur;
	for (const char *p = text; *p; ++p) {
		if (*p == sep) {
			if (!cur.empty())
				out.push_back(cur);
			cur.clear();
		} else {
			cur += *p;
		}
	}
	if (!cur.empty())
		out.push_back(cur);
	return out;
}

} // namespace

std::optional<int> kernel_minuteswest(int64_t now, int minuteswest, int64_t local)
{
	int64_t base = now - 60 * static_cast<int64_t>(minuteswest);
	if (local == base + 3600)
		return minuteswest - 60;
	if (local == base - 3600)
		return minuteswest + 60;
	return std::nullopt;
}

int64_t current_stamp(time_t now, const ZoneSettings &s)
{
	struct tm l = local_time(now, s);
	l.tm_isdst = -1;
	int64_t v = mktime32(l);
	if (compare_tm(local_time(static_cast<time_t>(v), s), l) == 0)
		return v;
	if (compare_tm(local_time(static_cast<time_t>(v - 3600), s), l) == 0)
		return v - 3600;
	return v;
}

std::optional<std::string> build_date_command(const char *date, const char *time)
{
	static const char *const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
						"Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
	if (!date || !time)
		return std::nullopt;
	auto d = split(date, ' ');
	auto t = split(time, ':');
	if (d.size() < 3 || t.size() < 3)
		return std::nullopt;
	// From December backwards, the token as a prefix of the month's name.
	int month = 0;
	for (int m = 11; m >= 0; --m)
		if (std::strncmp(kMonths[m], d[0].c_str(), d[0].size()) == 0) {
			month = m + 1;
			break;
		}
	if (month == 0)
		return std::nullopt;
	// The fields go into a shell line: digits only.
	for (const auto *f : {&d[1], &d[2], &t[0], &t[1], &t[2]})
		if (f->size() > 4 || f->find_first_not_of("0123456789") != std::string::npos)
			return std::nullopt;
	char line[64];
	std::snprintf(line, sizeof line, "date %02d%02d%s%s%s.%s", month, parse_int(d[1].c_str()),
		      t[0].c_str(), t[1].c_str(), d[2].c_str(), t[2].c_str());
	return std::string(line);
}

} // namespace zelt::time
