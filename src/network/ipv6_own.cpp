// The kernel-filter code's own address parsers and formatter: strict, with
// no locale or resolver behind them.
#include "zelt/ipv6.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

namespace {

int hex_value(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	return -1;
}

bool parse_v4(std::string_view s, uint8_t out[4])
{
	uint8_t b[4];
	for (int i = 0; i < 4; i++) {
		size_t n = 0;
		unsigned v = 0;
		while (n < s.size() && s[n] >= '0' && s[n] <= '9' && n < 3)
			v = v * 10 + static_cast<unsigned>(s[n++] - '0');
		if (n == 0 || v > 255)
			return false;
		b[i] = static_cast<uint8_t>(v);
		s.remove_prefix(n);
		if (i < 3) {
			if (s.empty() || s[0] != '.')
				return false;
			s.remove_prefix(1);
		}
	}
	if (!s.empty())
		return false;
	std::memcpy(out, b, 4);
	return true;
}

// Groups of one side of "::": hex groups separated by single ':', the last
// may be a dotted quad (two groups) when tail_ok.
std::optional<int> parse_groups(std::string_view s, uint16_t *g, int max, bool tail_ok)
{
	int n = 0;
	if (s.empty())
		return 0;
	for (;;) {
		size_t colon = s.find(':');
		std::string_view part = s.substr(0, colon);
		if (colon == std::string_view::npos && tail_ok && part.find('.') != std::string_view::npos) {
			uint8_t q[4];
			if (n + 2 > max || !parse_v4(part, q))
				return std::nullopt;
			g[n++] = static_cast<uint16_t>(q[0] << 8 | q[1]);
			g[n++] = static_cast<uint16_t>(q[2] << 8 | q[3]);
			return n;
		}
		if (part.empty() || part.size() > 4 || n == max)
			return std::nullopt;
		unsigned v = 0;
		for (char c : part) {
			int h = hex_value(c);
			if (h < 0)
				return std::nullopt;
			v = v << 4 | static_cast<unsigned>(h);
		}
		g[n++] = static_cast<uint16_t>(v);
		if (colon == std::string_view::npos)
			return n;
		s.remove_prefix(colon + 1);
	}
}

bool parse_v6(std::string_view s, uint8_t out[16])
{
	uint16_t head[8] = {}, tail[8] = {};
	int nh = 0, nt = 0;
	size_t dbl = s.find("::");
	if (dbl == std::string_view::npos) {
		auto n = parse_groups(s, head, 8, true);
		if (!n || *n != 8)
			return false;
		nh = 8;
	} else {
		if (s.find("::", dbl + 1) != std::string_view::npos)
			return false;
		auto h = parse_groups(s.substr(0, dbl), head, 7, false);
		auto t = parse_groups(s.substr(dbl + 2), tail, 7, true);
		if (!h || !t || *h + *t > 7)
			return false;
		nh = *h;
		nt = *t;
	}
	uint16_t g[8] = {};
	for (int i = 0; i < nh; i++)
		g[i] = head[i];
	for (int i = 0; i < nt; i++)
		g[8 - nt + i] = tail[i];
	for (int i = 0; i < 8; i++) {
		out[2 * i] = static_cast<uint8_t>(g[i] >> 8);
		out[2 * i + 1] = static_cast<uint8_t>(g[i]);
	}
	return true;
}

void format_v6(const uint8_t *a, char *out)
{
	std::snprintf(out, 40, "%x:%x:%x:%x:%x:%x:%x:%x", a[0] << 8 | a[1], a[2] << 8 | a[3], a[4] << 8 | a[5],
		      a[6] << 8 | a[7], a[8] << 8 | a[9], a[10] << 8 | a[11], a[12] << 8 | a[13], a[14] << 8 | a[15]);
}

} // namespace

extern "C" {

ZELT_API int shared_StringToV4Addr(const char *text, uint8_t *out)
{
	if (!text || !out)
		return 1;
	return parse_v4(text, out) ? 0 : 1;
}

ZELT_API int shared_StringToV6Addr(const char *text, uint8_t *out)
{
	if (!out)
		return 1;
	uint8_t a[16];
	if (!text || !parse_v6(text, a)) {
		std::memset(out, 0, 16);
		return 1;
	}
	std::memcpy(out, a, 16);
	return 0;
}

ZELT_API int shared_V6AddrToString(const uint8_t *addr, char *out)
{
	if (!addr || !out)
		return -1;
	format_v6(addr, out);
	return 0;
}

ZELT_API uint8_t *shared_ipv6_and(uint8_t *out, const uint8_t *a, const uint8_t *b)
{
	if (!out || !a || !b)
		return out;
	char ta[40], tb[40], tr[40];
	format_v6(a, ta);
	format_v6(b, tb);
	std::printf("-----------------%s,%d, first %s, second %s\n", __func__, __LINE__, ta, tb);
	uint8_t r[16];
	for (int i = 0; i < 16; i++)
		r[i] = a[i] & b[i];
	std::memcpy(out, r, 16);
	format_v6(out, tr);
	std::printf("-----------------%s,%d, toReturn %s\n", __func__, __LINE__, tr);
	return out;
}

ZELT_API int shared_ipv6_match(const uint8_t *a, const uint8_t *b)
{
	if (!a || !b)
		return 0;
	char ta[40], tb[40];
	format_v6(a, ta);
	format_v6(b, tb);
	std::printf("-----------------%s,%d, first1 %s, second1 %s\n", __func__, __LINE__, ta, tb);
	int count = 0;
	for (int i = 0; i < 8; i++)
		if (a[2 * i] == b[2 * i] && a[2 * i + 1] == b[2 * i + 1])
			count++;
	std::printf("-----------------%s,%d, matchCount=%d\n", __func__, __LINE__, count);
	return count == 8 ? 1 : 0;
}

} // extern "C"
