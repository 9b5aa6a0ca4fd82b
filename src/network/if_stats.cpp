// Interface counters from /proc/net/dev.
#include "core/read_file.hpp"

#include "zelt/netif.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

constexpr size_t kLineMax = 511;
constexpr int kStatsRecords = 60;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// One counter line "  name: n1 n2 ... n16" into a record.
bool parse_line(std::string_view line, if_counters &rec)
{
	size_t colon = line.find(':');
	if (colon == std::string_view::npos)
		return false;
	std::string_view name = line.substr(0, colon);
	while (!name.empty() && is_blank(name.front()))
		name.remove_prefix(1);
	while (!name.empty() && is_blank(name.back()))
		name.remove_suffix(1);
	rec = {};
	std::memcpy(rec.name, name.data(), std::min(name.size(), sizeof rec.name - 1));
	// The sixteen columns; a missing one reads 0.
	char nums[kLineMax + 1];
	std::string_view rest = line.substr(colon + 1);
	std::memcpy(nums, rest.data(), rest.size());
	nums[rest.size()] = '\0';
	unsigned long col[17] = {};
	char *p = nums;
	for (int i = 1; i <= 16; i++) {
		char *end = nullptr;
		unsigned long v = std::strtoul(p, &end, 10);
		if (end == p)
			break;
		col[i] = v;
		p = end;
	}
	rec.rx_bytes = static_cast<uint32_t>(col[1]);
	rec.rx_packets = static_cast<uint32_t>(col[2]);
	rec.rx_frame_errors = static_cast<uint32_t>(col[6]);
	rec.rx_multicast = static_cast<uint32_t>(col[8]);
	rec.tx_bytes = static_cast<uint32_t>(col[9]);
	rec.tx_packets = static_cast<uint32_t>(col[10]);
	rec.collisions = static_cast<uint32_t>(col[14]);
	return true;
}

} // namespace

extern "C" {

ZELT_API void getStatsFromFile(struct if_counters *records, int max)
{
	if (!records || max <= 0)
		return;
	std::memset(records, 0, sizeof *records * static_cast<size_t>(max));
	auto text = zelt::read_file("/proc/net/dev");
	if (!text)
		return;
	std::string_view all(*text);
	int n = 0, line_no = 0;
	while (!all.empty() && n < max) {
		size_t end = all.find('\n');
		std::string_view line = all.substr(0, end);
		all.remove_prefix(end == std::string_view::npos ? all.size() : end + 1);
		if (line_no++ < 2)
			continue; // the two header lines
		// A line is read as fgets(512) would keep it; the rest is dropped.
		if (parse_line(line.substr(0, kLineMax), records[n]))
			n++;
	}
}

ZELT_API int get_if_stats(const char *name, struct if_counters *record)
{
	if (!name || !record)
		return -1;
	if_counters all[kStatsRecords];
	getStatsFromFile(all, kStatsRecords);
	for (auto &r : all) {
		if (r.name[0] && !std::strcmp(r.name, name)) {
			*record = r;
			return 0;
		}
	}
	return -1;
}

} // extern "C"
