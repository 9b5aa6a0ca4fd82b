// IPv4 address and netmask checks.
#include "core/addr.hpp"

#include "zelt/addr.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>

namespace zelt::core {

// Tests texts for IPv4 addresses, netmasks and permitted characters, and converts masks and
// addresses. The isValid functions answer 1 for acceptance and 0 for refusal, while the vali_
// functions answer 0 and -1, so callers cannot swap one group for the other. No state is kept
// between calls.
uint32_t ipv4_or_all_ones(const char *text)
{
	return text ? inet_addr(text) : INADDR_NONE;
}

std::optional<Quad> scan_quad(const char *text)
{
	if (!text)
		return std::nullopt;
	Quad q{};
	const char *p = text;
	for (int i = 0; i < 4; i++) {
		if (i) {
			if (*p != '.')
				return std::nullopt;
			p++;
		}
		char *end = nullptr;
		errno = 0;
		q.n[i] = std::strtol(p, &end, 10);
		if (end == p)
			return std::nullopt;
		p = end;
	}
	return q;
}

namespace {

bool in_range(long v, long lo, long hi) { return v >= lo && v <= hi; }

// The mask in host order, or nullopt when inet_pton refuses it.
std::optional<uint32_t> mask_host_order(const char *text)
{
	in_addr a{};
	if (!text || inet_pton(AF_INET, text, &a) != 1)
		return std::nullopt;
	return ntohl(a.s_addr);
}

} // namespace
} // namespace zelt::core

using namespace zelt::core;

extern "C" {

ZELT_API int isValidIpAddr(const char *text)
{
	auto q = scan_quad(text);
	if (!q)
		return 0;
	if (!in_range(q->n[0], 1, 254) || !in_range(q->n[1], 0, 255) ||
	    !in_range(q->n[2], 0, 255) || !in_range(q->n[3], 1, 254))
		return 0;
	in_addr a{};
	return inet_aton(text, &a) ? 1 : 0;
}

ZELT_API int isValidNetworkAddr(const char *text)
{
	auto q = scan_quad(text);
	if (!q)
		return 0;
	for (long v : q->n)
		if (!in_range(v, 0, 255))
			return 0;
	return 1;
}

ZELT_API int isValidNetmask(const char *text)
{
	uint32_t m = ntohl(ipv4_or_all_ones(text));
	// A NULL or malformed text arrives as all ones and fails on the low bit, as does
	// 255.255.255.255. Accepted masks therefore run from /8 to /31.
	if ((m >> 24) != 0xff || (m & 1))
		return 0;
	// One bits contiguous from the top: the zero bits below them are a run
	// from bit 0, so the inverted mask plus one is a power of two.
	uint32_t inv = ~m;
	return (inv & (inv + 1)) == 0 ? 1 : 0;
}

ZELT_API int isLoopBack(const char *text)
{
	if (!text)
		return 0;
	return ipv4_or_all_ones(text) == inet_addr("127.0.0.1") ? 1 : 0;
}

ZELT_API int is_valid_ip(const char *text)
{
	if (!text)
		return 0;
	unsigned char buf[sizeof(in6_addr)];
	return inet_pton(AF_INET, text, buf) == 1 || inet_pton(AF_INET6, text, buf) == 1 ? 1 : 0;
}

ZELT_API int vali_check_IP(const char *text)
{
	if (!text || !*text)
		return -1;
	// Only digits and dots get past this, which is what lets the loop below subtract '0' without
	// checking.
	if (std::strspn(text, "0123456789.") != std::strlen(text))
		return -1;
	const char *p = text;
	for (int part = 0; part < 4; part++) {
		size_t len = std::strcspn(p, ".");
		if (len == 0 || len > 3)
			return -1;
		int v = 0;
		for (size_t i = 0; i < len; i++)
			v = v * 10 + (p[i] - '0');
		if (v > 255)
			return -1;
		p += len;
		if (part < 3) {
			if (*p != '.')
				return -1;
			p++;
		}
	}
	return *p ? -1 : 0;
}

ZELT_API int vali_domain_name(const char *text)
{
	if (!text)
		return -1;
	for (const char *p = text; *p; p++) {
		char c = *p;
		bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
			  c == '-' || c == '.' || c == '/' || c == ':';
		if (!ok)
			return -1;
	}
	return 0;
}

ZELT_API int convertSubnetMaskToNetworkBit(const char *text)
{
	auto m = mask_host_order(text);
	if (!m)
		return 0;
	int bits = 0;
	for (uint32_t bit = 0x80000000u; bit && (*m & bit); bit >>= 1)
		bits++;
	return bits;
}

ZELT_API char *inet_ntoa_b(uint32_t addr, char *buf)
{
	if (!buf)
		return nullptr;
	unsigned char b[4];
	// Copying in memory order prints a network-order address correctly on either endianness.
	std::memcpy(b, &addr, sizeof b);
	std::snprintf(buf, 16, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
	return buf;
}

} // extern "C"
