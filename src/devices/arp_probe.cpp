// ARP requests on a packet socket: the probing that refreshes the ARP table
// before the device lists are read, and the probe that waits for a reply.
#include "devices/arp.hpp"

#include "core/c_boundary.hpp"
#include "core/fd.hpp"
#include "devices/dev_util.hpp"
#include "zelt/devices.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <time.h>

namespace zelt::devices {
namespace {

void put16(unsigned char *p, unsigned v)
{
	p[0] = static_cast<unsigned char>(v >> 8);
	p[1] = static_cast<unsigned char>(v);
}

void sleep_ms(long ms)
{
	timespec ts{ms / 1000, (ms % 1000) * 1000000L};
	while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
	}
}

sockaddr_ll link_addr(int ifindex)
{
	sockaddr_ll ll{};
	ll.sll_family = AF_PACKET;
	ll.sll_protocol = htons(ETH_P_ARP);
	ll.sll_ifindex = ifindex;
	ll.sll_halen = 6;
	std::memset(ll.sll_addr, 0xff, 6);
	return ll;
}

long ms_since(const timespec &start)
{
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

// Waits up to two seconds for a reply from target; 1 with its MAC.
int await_reply(int fd, uint32_t target, unsigned char *out)
{
	timespec start;
	clock_gettime(CLOCK_MONOTONIC, &start);
	while (ms_since(start) < 2000) {
		fd_set rd;
		FD_ZERO(&rd);
		FD_SET(fd, &rd);
		timeval tv{0, 100000};
		int r = select(fd + 1, &rd, nullptr, nullptr, &tv);
		if (r < 0) {
			if (errno == EINTR)
				continue;
			std::perror("check_arp:select");
			return -1;
		}
		if (r == 0)
			continue;
		unsigned char buf[1514];
		ssize_t n = recv(fd, buf, sizeof buf, 0);
		if (n < 0) {
			std::perror("check_arp:recv");
			return -1;
		}
		if (n < 42 || buf[12] != 0x08 || buf[13] != 0x06 || buf[20] != 0 || buf[21] != 2)
			continue;
		uint32_t sender;
		std::memcpy(&sender, buf + 28, 4);
		if (sender != target)
			continue;
		std::memcpy(out, buf + 22, 6);
		return 1;
	}
	return 0;
}

} // namespace

ArpFrame arp_request_frame(const unsigned char *own_mac, uint32_t sender, uint32_t target)
{
	ArpFrame f{};
	std::memset(f.data(), 0xff, 6);
	std::memcpy(f.data() + 6, own_mac, 6);
	put16(f.data() + 12, ETH_P_ARP);
	put16(f.data() + 14, 1);       // Ethernet
	put16(f.data() + 16, ETH_P_IP);
	f[18] = 6;
	f[19] = 4;
	put16(f.data() + 20, 1);       // request
	std::memcpy(f.data() + 22, own_mac, 6);
	std::memcpy(f.data() + 28, &sender, 4);
	std::memcpy(f.data() + 38, &target, 4);
	return f;
}

void probe_pass(const char *ifname, const unsigned char *own_mac, uint32_t own_ip, uint32_t mask,
		const std::vector<uint32_t> &targets)
{
	UniqueFd fd(socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, htons(ETH_P_ARP)));
	if (!fd) {
		std::perror("socket");
		return;
	}
	int on = 1;
	setsockopt(fd.get(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
	unsigned ifindex = is_ifname(ifname) ? if_nametoindex(ifname) : 0;
	sockaddr_ll ll = link_addr(static_cast<int>(ifindex));
	for (uint32_t t : targets) {
		if (!t || t == own_ip || ((t ^ own_ip) & mask) != 0)
			continue;
		ArpFrame f = arp_request_frame(own_mac, own_ip, t);
		if (!ifindex || sendto(fd.get(), f.data(), f.size(), 0, reinterpret_cast<sockaddr *>(&ll),
				       sizeof ll) < 0)
			break;
	}
	sleep_ms(500);
}

} // namespace zelt::devices

using namespace zelt;
using namespace zelt::devices;

extern "C" {

ZELT_API int arp_request(const char *ifname, const char *own_ip, const char *target_ip,
			 const char *netmask)
{
	if (!ifname || !*ifname || !own_ip || !target_ip || !netmask)
		return -1;
	return c_boundary(-1, [&] {
		in_addr own{}, target{}, mask{};
		if (inet_pton(AF_INET, own_ip, &own) != 1 || inet_pton(AF_INET, target_ip, &target) != 1 ||
		    inet_pton(AF_INET, netmask, &mask) != 1)
			return -1;
		unsigned char mac[6];
		if (get_eth_mac(ifname, mac) != 0)
			return -1;
		probe_pass(ifname, mac, own.s_addr, mask.s_addr, {target.s_addr});
		return 0;
	});
}

ZELT_API int check_arp(const char *ifname, uint32_t sender, uint32_t target,
		       const unsigned char *own_mac, unsigned char *out)
{
	if (!ifname || !own_mac || !out || mac_is_zero(own_mac) || !is_ifname(ifname))
		return 0;
	return c_boundary(0, [&] {
		UniqueFd fd(socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, htons(ETH_P_ARP)));
		if (!fd) {
			std::perror("check_arp:socket");
			return 0;
		}
		sockaddr_ll ll = link_addr(static_cast<int>(if_nametoindex(ifname)));
		if (!ll.sll_ifindex || bind(fd.get(), reinterpret_cast<sockaddr *>(&ll), sizeof ll) != 0) {
			std::perror("check_arp:socket");
			return 0;
		}
		ArpFrame f = arp_request_frame(own_mac, sender, target);
		for (int attempt = 0; attempt < 3; attempt++) {
			if (sendto(fd.get(), f.data(), f.size(), 0, reinterpret_cast<sockaddr *>(&ll),
				   sizeof ll) < 0) {
				std::perror("check_arp:sendto");
				return 0;
			}
			int r = await_reply(fd.get(), target, out);
			if (r != 0)
				return r > 0 ? 1 : 0;
		}
		return 0;
	});
}

} // extern "C"
