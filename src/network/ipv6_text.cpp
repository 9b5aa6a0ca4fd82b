// IPv6 address texts: compression, addresses from a prefix and an
// interface identifier, EUI-64, prefix tests, link-local addresses, names.
#include "core/bounded_copy.hpp"
#include "core/fd.hpp"
#include "core/list.hpp"

#include "zelt/ipv6.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <netdb.h>
#include <string>
#include <strings.h>
#include <sys/socket.h>

namespace {

constexpr size_t kAddrsOut = 1200;

int hex_digit(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	return -1;
}

// "XX:XX:XX:XX:XX:XX" (either case) into bytes.
bool parse_colon_mac(const char *text, unsigned char mac[6])
{
	if (std::strlen(text) != 17)
		return false;
	for (int i = 0; i < 6; i++) {
		int hi = hex_digit(text[3 * i]), lo = hex_digit(text[3 * i + 1]);
		if (hi < 0 || lo < 0 || (i < 5 && text[3 * i + 2] != ':'))
			return false;
		mac[i] = static_cast<unsigned char>(hi << 4 | lo);
	}
	return true;
}

// The first bits of a, the rest of b.
void merge_prefix(unsigned char *out, const unsigned char *a, const unsigned char *b, int bits)
{
	for (int i = 0; i < 16; i++) {
		int keep = std::min(std::max(bits - 8 * i, 0), 8);
		unsigned char mask = static_cast<unsigned char>(0xff00 >> keep);
		out[i] = static_cast<unsigned char>((a[i] & mask) | (b[i] & ~mask));
	}
}

} // namespace

extern "C" {

ZELT_API int compress_ipv6_addr(const char *addr, char *out)
{
	in6_addr a;
	if (!addr || !out || inet_pton(AF_INET6, addr, &a) != 1)
		return -1;
	return inet_ntop(AF_INET6, &a, out, INET6_ADDRSTRLEN) ? 0 : -1;
}

ZELT_API int mac_addr_to_interface_id(const char *mac, char *out)
{
	unsigned char m[6];
	if (!out)
		return -1;
	if (!mac || !parse_colon_mac(mac, m)) {
		out[0] = '\0';
		return -1;
	}
	std::snprintf(out, 20, "%02X%02X:%02XFF:FE%02X:%02X%02X", m[0] ^ 0x02, m[1], m[2], m[3], m[4], m[5]);
	return 0;
}

ZELT_API int create_ipv6_addr(const char *prefix, int prefix_len, const char *iface_id, char *out)
{
	in6_addr p, id, res;
	std::string id_text = std::string("::") + (iface_id ? iface_id : "");
	if (!prefix || !iface_id || !out || prefix_len < 0 || prefix_len > 128 ||
	    inet_pton(AF_INET6, prefix, &p) != 1 || inet_pton(AF_INET6, id_text.c_str(), &id) != 1) {
		std::perror("inet_pton failed");
		return -1;
	}
	merge_prefix(res.s6_addr, p.s6_addr, id.s6_addr, prefix_len);
	if (!inet_ntop(AF_INET6, &res, out, INET6_ADDRSTRLEN)) {
		std::perror("inet_ntop failed");
		return -1;
	}
	return 0;
}

ZELT_API int is_ipv6_prefix_match(const char *addr, const struct in6_addr *prefix, int prefix_len)
{
	in6_addr a;
	if (!addr || !prefix || prefix_len < 0 || prefix_len > 128 || inet_pton(AF_INET6, addr, &a) != 1)
		return 0;
	int whole = prefix_len / 8, rest = prefix_len % 8;
	if (std::memcmp(a.s6_addr, prefix->s6_addr, static_cast<size_t>(whole)) != 0)
		return 0;
	if (rest) {
		unsigned char mask = static_cast<unsigned char>(0xff00 >> rest);
		if ((a.s6_addr[whole] ^ prefix->s6_addr[whole]) & mask)
			return 0;
	}
	return 1;
}

ZELT_API int get_inet6_link_local_info(const char *ifname, struct ipv6_ll_info *info)
{
	if (!ifname || !info)
		return -1;
	zelt::FilePtr f = zelt::open_file("/proc/net/if_inet6", "r");
	if (!f)
		return 0;
	char line[128];
	while (std::fgets(line, sizeof line, f.get())) {
		char g[8][5], dev[21];
		unsigned idx, plen, scope, flags;
		if (std::sscanf(line, "%4s%4s%4s%4s%4s%4s%4s%4s %08x %02x %02x %02x %20s", g[0], g[1], g[2], g[3],
				g[4], g[5], g[6], g[7], &idx, &plen, &scope, &flags, dev) != 13)
			continue;
		if (std::strcmp(dev, ifname) || strncasecmp(g[0], "fe8", 3))
			continue;
		// A line with a short group is no address of the kernel's.
		bool whole = true;
		for (auto &group : g)
			whole = whole && std::strlen(group) == 4;
		if (!whole)
			continue;
		info->ifindex = static_cast<int>(idx);
		info->prefix_len = static_cast<int>(plen);
		info->scope = static_cast<int>(scope);
		info->flags = static_cast<int>(flags);
		std::snprintf(info->addr, sizeof info->addr, "%s:%s:%s:%s:%s:%s:%s:%s", g[0], g[1], g[2], g[3], g[4],
			      g[5], g[6], g[7]);
		break;
	}
	return 0;
}

ZELT_API int get_IPv6_addr(const char *names, char *out)
{
	if (!out)
		return -1;
	out[0] = '\0';
	if (!names)
		return 0;
	std::string all;
	for (auto name : zelt::core::tokenize(names, " ")) {
		addrinfo hints{};
		hints.ai_family = AF_INET6;
		hints.ai_socktype = SOCK_STREAM;
		addrinfo *res = nullptr;
		if (getaddrinfo(std::string(name).c_str(), nullptr, &hints, &res) != 0)
			continue;
		for (addrinfo *ai = res; ai; ai = ai->ai_next) {
			char text[INET6_ADDRSTRLEN];
			auto *sin6 = reinterpret_cast<sockaddr_in6 *>(ai->ai_addr);
			if (!inet_ntop(AF_INET6, &sin6->sin6_addr, text, sizeof text))
				continue;
			std::string piece = std::string(text) + " ";
			// Whole addresses only: the text stays within 1,199 characters.
			if (all.size() + piece.size() - 1 <= kAddrsOut - 1)
				all += piece;
		}
		freeaddrinfo(res);
	}
	if (!all.empty())
		all.pop_back();
	zelt::bounded_copy(out, kAddrsOut, all);
	return 0;
}

} // extern "C"
