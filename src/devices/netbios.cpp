// NetBIOS node-status queries (RFC 1001/1002): each device with an address
// is asked once for its names; the first unique workstation name is kept.
#include "devices/netbios.hpp"

#include "core/c_boundary.hpp"
#include "core/fd.hpp"
#include "zelt/devices.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace zelt::devices {

NbQuery netbios_query()
{
	NbQuery q{};
	q[1] = 0x01;          // transaction id 1
	q[2] = 0x00;
	q[3] = 0x10;          // flags: broadcast bit
	q[5] = 0x01;          // one question
	q[12] = 32;
	// "*" and 15 NULs, each byte as two letters 'A' + nibble.
	q[13] = 'A' + ('*' >> 4);
	q[14] = 'A' + ('*' & 0x0f);
	for (int i = 15; i < 45; i++)
		q[i] = 'A';
	q[45] = 0;
	q[47] = 0x21;         // node status
	q[49] = 0x01;         // class IN
	return q;
}

bool netbios_name(const unsigned char *reply, size_t len, char (&slot)[64])
{
	constexpr size_t kCount = 56, kFirst = 57, kEntry = 18;
	if (len <= kCount)
		return false;
	unsigned names = reply[kCount];
	for (unsigned i = 0; i < names; i++) {
		size_t at = kFirst + i * kEntry;
		if (at + kEntry > len)
			return false; // an entry the datagram does not hold whole
		const unsigned char *e = reply + at;
		if (e[15] != 0x00 || (e[16] & 0x80))
			continue;
		size_t n = std::min<size_t>(sizeof slot, len - at);
		std::memset(slot, 0, sizeof slot);
		std::memcpy(slot, e, n);
		slot[sizeof slot - 1] = '\0';
		for (char &c : slot)
			if (c == ' ')
				c = '\0';
		return true;
	}
	return false;
}

} // namespace zelt::devices

using namespace zelt;
using namespace zelt::devices;

extern "C" {

ZELT_API int soap_getDeviceName(attached_dev *dev, char (*names)[64], int count)
{
	if (!dev || !names)
		return -1;
	return c_boundary(-1, [&] {
		UniqueFd fd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
		if (!fd) {
			std::fprintf(stderr, "error creating socket.\n");
			return -1;
		}
		const NbQuery q = netbios_query();
		for (int i = 0; i < count; i++) {
			if (!dev[i].ip)
				continue;
			const unsigned char *m = dev[i].mac;
			std::printf("%s(%d) (%d) 0x%x %02x:%02x:%02x:%02x:%02x:%02x\n", "soap_getDeviceName",
				    __LINE__, i, dev[i].ip, m[0], m[1], m[2], m[3], m[4], m[5]);
			sockaddr_in to{};
			to.sin_family = AF_INET;
			to.sin_port = htons(137);
			to.sin_addr.s_addr = dev[i].ip;
			sendto(fd.get(), q.data(), q.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
		}
		for (int got = 0; got < count; got++) {
			pollfd p{fd.get(), POLLIN, 0};
			if (poll(&p, 1, 100) <= 0)
				break;
			unsigned char buf[2048];
			sockaddr_in from{};
			socklen_t fl = sizeof from;
			ssize_t n = recvfrom(fd.get(), buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&from),
					     &fl);
			if (n < 0)
				continue;
			for (int i = 0; i < count; i++) {
				if (!dev[i].ip || dev[i].ip != from.sin_addr.s_addr)
					continue;
				if (netbios_name(buf, static_cast<size_t>(n), names[i]))
					std::printf("deviceNme: %s\n", names[i]);
				break;
			}
		}
		return 0;
	});
}

} // extern "C"
