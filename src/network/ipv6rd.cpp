// 6rd rules in NVRAM, the automatic rule from the DHCP 6rd option, the
// IPv6 connection type.
#include "core/bounded_copy.hpp"
#include "core/fd.hpp"
#include "core/record_list.hpp"

#include "zelt/ipv6.h"
#include "zelt_nvram.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

using zelt::core::split_fields;
using zelt::core::split_records;

constexpr size_t kMaxRules = 10;

std::optional<unsigned long> number(std::string_view s, unsigned long max)
{
	if (s.empty() || s.size() > 10)
		return std::nullopt;
	unsigned long v = 0;
	for (char c : s) {
		if (c < '0' || c > '9')
			return std::nullopt;
		v = v * 10 + static_cast<unsigned long>(c - '0');
	}
	return v <= max ? std::optional(v) : std::nullopt;
}

// A text field that fits its array whole; a longer one fails the record.
bool take_text(std::string_view s, char *dst, size_t size)
{
	if (!zelt::fits(size, s))
		return false;
	zelt::bounded_copy(dst, size, s);
	return true;
}

bool parse_rule(std::string_view rec, ipv6rd_rule &r)
{
	auto f = split_fields(rec);
	if (f.size() < 5)
		return false;
	ipv6rd_rule out{};
	auto enable = number(f[1], 255);
	auto mask = number(f[2], 0xffffffffUL);
	if (!enable || !mask || !take_text(f[0], out.name, sizeof out.name) ||
	    !take_text(f[3], out.prefix, sizeof out.prefix) || !take_text(f[4], out.relay, sizeof out.relay))
		return false;
	out.enable = static_cast<uint8_t>(*enable);
	out.mask_len = static_cast<uint32_t>(*mask);
	r = out;
	return true;
}

// A field of a caller's record: its text up to the array's end, refused
// when it holds a separator of the table.
std::optional<std::string_view> rule_text(const char *field, size_t size)
{
	std::string_view s(field, strnlen(field, size));
	if (s.size() == size || s.find_first_of(";@") != std::string_view::npos)
		return std::nullopt;
	return s;
}

std::optional<std::string> format_rule(const ipv6rd_rule &r)
{
	auto name = rule_text(r.name, sizeof r.name);
	auto prefix = rule_text(r.prefix, sizeof r.prefix);
	auto relay = rule_text(r.relay, sizeof r.relay);
	if (!name || !prefix || !relay)
		return std::nullopt;
	return std::string(*name) + ";" + std::to_string(r.enable) + ";" + std::to_string(r.mask_len) + ";" +
	       std::string(*prefix) + ";" + std::string(*relay) + ";@";
}

std::vector<std::string_view> rules_of(const char *value)
{
	auto recs = split_records(value);
	if (recs.size() > kMaxRules)
		recs.resize(kMaxRules);
	return recs;
}

} // namespace

extern "C" {

ZELT_API int getinst_ipv6rd_rules_shared(struct ipv6rd_rule *rule, int n)
{
	auto recs = rules_of(zeltNvramConfig_get("ipv6rd_rule"));
	if (!rule)
		return static_cast<int>(recs.size());
	if (n < 1 || static_cast<size_t>(n) > recs.size())
		return -1;
	return parse_rule(recs[static_cast<size_t>(n) - 1], *rule) ? 0 : -1;
}

ZELT_API int insert_ipv6rd_rules_shared(const struct ipv6rd_rule *rule, int n)
{
	if (!rule)
		return -1;
	std::string stored = zeltNvramConfig_get("ipv6rd_rule");
	auto recs = split_records(stored);
	if (n < 1 || static_cast<size_t>(n) > std::min(recs.size(), kMaxRules))
		return -1;
	auto text = format_rule(*rule);
	if (!text)
		return -1;
	std::string value;
	for (size_t i = 0; i < recs.size(); i++) {
		if (i + 1 == static_cast<size_t>(n)) {
			value += *text;
		} else {
			value += recs[i];
			// Every record is written with the ';' before '@'.
			if (recs[i].empty() || recs[i].back() != ';')
				value += ';';
			value += '@';
		}
	}
	return zeltNvramConfig_set("ipv6rd_rule", value.c_str()) == 0 ? 0 : -1;
}

ZELT_API int get_6rd_auto_params(struct ipv6rd_rule *rule)
{
	if (!rule)
		return 1;
	const char *path = zeltNvramConfig_match("debug_6rd", "1") ? "/etc/6rd.bin" : "/tmp/udhcpc.ipv6rd";
	zelt::UniqueFd fd(open(path, O_RDONLY | O_CLOEXEC));
	if (!fd)
		return 1;
	*rule = {};
	unsigned char opt[128];
	size_t len = 0;
	while (len < sizeof opt) {
		ssize_t got = read(fd.get(), opt + len, sizeof opt - len);
		if (got < 0 && errno == EINTR)
			continue;
		if (got <= 0)
			break;
		len += static_cast<size_t>(got);
	}
	if (len < 22) {
		std::printf("6rd option is too short! (len=%d)\n", static_cast<int>(len));
		return 1;
	}
	unsigned mask_len = opt[0];
	int prefix_len = opt[1];
	if (32 - static_cast<int>(mask_len) + prefix_len > 128)
		std::printf("Invalid 6RD option! IPv4Mask=%u, 6rd prefix len=%d\n", mask_len, prefix_len);
	const unsigned char *p = opt + 2, *relay = opt + 18;
	std::snprintf(rule->name, sizeof rule->name, "wan");
	rule->enable = 1;
	rule->mask_len = mask_len;
	std::snprintf(rule->prefix, sizeof rule->prefix, "%02x%02x:%02x%02x:%02x%02x:%02x%02x::/%d", p[0], p[1],
		      p[2], p[3], p[4], p[5], p[6], p[7], prefix_len);
	std::snprintf(rule->relay, sizeof rule->relay, "%d.%d.%d.%d", relay[0], relay[1], relay[2], relay[3]);
	std::printf("6rd prefix info:\n");
	std::printf(" IPv4 mask len : %u\n", rule->mask_len);
	std::printf(" IPv6 prefix   : %s\n", rule->prefix);
	std::printf(" Border relay  : %s\n", rule->relay);
	auto text = format_rule(*rule);
	zeltNvramConfig_set("ipv6rd_rule_auto", text ? text->c_str() : "");
	return 0;
}

ZELT_API void assign_ipv6_proto(int code)
{
	static const char *const kProto[] = {"dhcp", "autoconfig", "6to4", "passthrough", "6rd", "orange_france"};
	zeltNvramConfig_set("ipv6_proto", code >= 1 && code <= 5 ? kProto[code] : kProto[0]);
}

} // extern "C"
