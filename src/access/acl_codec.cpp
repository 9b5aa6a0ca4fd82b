// NVRAM text of the access-control table: 15-character MAC entries with a
// state digit, "%05d:" orders and length-prefixed names.
#include "access/acl.hpp"

#include "core/fd.hpp"
#include "core/hex.hpp"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace zelt::access {

bool is_zero_mac(const unsigned char *mac)
{
	static const unsigned char zero[6] = {};
	return std::memcmp(mac, zero, 6) == 0;
}

bool same_mac(const unsigned char *a, const unsigned char *b) { return std::memcmp(a, b, 6) == 0; }

int in_use()
{
	int n = 0;
	while (n < kMaxRules && !is_zero_mac(ac_mac_list[n].mac))
		n++;
	return n;
}

int find_in_use(const unsigned char *mac)
{
	if (is_zero_mac(mac))
		return -1;
	for (int i = 0; i < kMaxRules && !is_zero_mac(ac_mac_list[i].mac); i++)
		if (same_mac(ac_mac_list[i].mac, mac))
			return i;
	return -1;
}

void clear_record(ac_mac_entry &e)
{
	std::memset(&e, 0, sizeof e);
	e.status = -1;
	e.connType = -1;
}

// Digits stay 0-9 so every entry keeps its 15 characters: a status or type
// other than 0/1 counts as set.
int state_digit(int status, int conn_type)
{
	int s = status > 0 ? 1 : 0;
	if (status < 0)
		return 4;
	if (conn_type < 0)
		return s + 8;
	return s + 2 * (conn_type > 0 ? 1 : 0);
}

void digit_state(int digit, int &status, int &conn_type)
{
	if (digit & 8) {
		status = digit & 1;
		conn_type = -1;
	} else if (digit & 4) {
		status = -1;
		conn_type = -1;
	} else {
		status = digit & 1;
		conn_type = (digit >> 1) & 1;
	}
}

std::optional<ParsedEntry> parse_entry(std::string_view text)
{
	if (text.size() < kEntryLen)
		return std::nullopt;
	ParsedEntry e{};
	for (int i = 0; i < 6; i++) {
		int hi = hex_value(text[2 * i]), lo = hex_value(text[2 * i + 1]);
		if (hi < 0 || lo < 0)
			return std::nullopt;
		e.mac[i] = static_cast<unsigned char>(hi << 4 | lo);
	}
	if (text[12] != ':' || text[13] < '0' || text[13] > '9')
		return std::nullopt;
	e.digit = text[13] - '0';
	if (text[14] != ':' && text[14] != '.')
		return std::nullopt;
	e.last = text[14] == '.';
	return e;
}

std::string format_entry(const unsigned char *mac, int digit, bool last)
{
	char buf[32];
	std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X%02X%02X:%d%c", mac[0], mac[1], mac[2], mac[3],
		      mac[4], mac[5], digit, last ? '.' : ':');
	return buf;
}

std::string format_name(std::string_view name)
{
	std::string text(name.substr(0, 63));
	// A line end would make the staged writer refuse the whole key.
	for (char &c : text)
		if (c == '\n' || c == '\r')
			c = ' ';
	return std::to_string(text.size()) + ":" + text;
}

std::optional<ParsedName> parse_name(std::string_view key, size_t pos)
{
	size_t at = pos;
	size_t len = 0;
	while (at < key.size() && key[at] >= '0' && key[at] <= '9' && at - pos < 4)
		len = len * 10 + static_cast<size_t>(key[at++] - '0');
	if (at == pos || at >= key.size() || key[at] != ':')
		return std::nullopt;
	at++;
	if (len > key.size() - at)
		return std::nullopt;
	ParsedName out;
	out.name = std::string(key.substr(at, len < 63 ? len : 63));
	out.next = at + len;
	return out;
}

std::string format_order(int order)
{
	if (order < 0 || order > 99999)
		order = 0;
	char buf[16];
	std::snprintf(buf, sizeof buf, "%05d:", order);
	return buf;
}

std::optional<int> parse_order(std::string_view text)
{
	if (text.size() < 5)
		return std::nullopt;
	int v = 0;
	for (size_t i = 0; i < 5; i++) {
		if (text[i] < '0' || text[i] > '9')
			return std::nullopt;
		v = v * 10 + (text[i] - '0');
	}
	return v;
}

void dbg_log(const char *fmt, ...)
{
	FilePtr f = open_file("/tmp/dbg_log", "a");
	if (!f)
		return;
	va_list ap;
	va_start(ap, fmt);
	std::vfprintf(f.get(), fmt, ap);
	va_end(ap);
}

} // namespace zelt::access
