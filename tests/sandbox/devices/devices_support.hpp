// Fixtures of the device-list tests: /proc tables the test writes, veth
// pairs, ARP frames read on the peer, and records built byte by byte.
#pragma once

#include "sandbox.hpp"
#include "zelt_nvram.h"
#include "zelt_shared.h"

#include <arpa/inet.h>
#include <cstring>
#include <dirent.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <poll.h>
#include <string>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <map>
#include <vector>

namespace zelt::test {

// Puts a tmpfs over /proc whose entries link to the real proc (kept at
// /var/realproc), with /proc/net a folder of such links, in a mount
// namespace of this test process. Then put_proc() places a fixture.
// Processes started later need their /proc/<pid> too (sanitizer runtimes
// read it): links for the sandbox's first 8192 process numbers are made
// ahead.
inline void own_proc()
{
	static bool done = false;
	if (done)
		return;
	const char *real = "/var/realproc";
	mkdir(real, 0755);
	ASSERT_EQ(unshare(CLONE_NEWNS), 0) << strerror(errno);
	ASSERT_EQ(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0) << strerror(errno);
	ASSERT_EQ(mount("/proc", real, nullptr, MS_BIND | MS_REC, nullptr), 0) << strerror(errno);
	ASSERT_EQ(mount("tmpfs", "/proc", "tmpfs", 0, "mode=0555"), 0) << strerror(errno);
	auto link_all = [](const std::string &from, const std::string &to) {
		DIR *d = opendir(from.c_str());
		ASSERT_NE(d, nullptr) << from;
		while (dirent *e = readdir(d)) {
			std::string name = e->d_name;
			if (name == "." || name == ".." || (to == "/proc" && name == "net"))
				continue;
			symlink((from + "/" + name).c_str(), (to + "/" + name).c_str());
		}
		closedir(d);
	};
	link_all(real, "/proc");
	for (int pid = 1; pid <= 8192; pid++) {
		std::string n = std::to_string(pid);
		symlink((std::string(real) + "/" + n).c_str(), ("/proc/" + n).c_str());
	}
	mkdir("/proc/net", 0755);
	link_all(std::string(real) + "/net", "/proc/net");
	done = true;
}

// A fixture file at a /proc path (replacing the link to the real entry).
inline void put_proc(const std::string &path, const std::string &content)
{
	own_proc();
	unlink(path.c_str());
	put_file(path, content);
}
inline void drop_proc(const std::string &path)
{
	own_proc();
	unlink(path.c_str());
}

inline int sh(const std::string &line) { return std::system(line.c_str()); }

inline void set(const char *key, const char *value) { zeltNvramConfig_set(key, value); }

// A veth pair, both ends up, the first with an address and MAC.
inline void veth(const std::string &a, const std::string &b, const std::string &mac = "02:00:00:00:00:01",
		 const std::string &cidr = "")
{
	ASSERT_EQ(sh("/usr/bin/ip link add " + a + " type veth peer name " + b +
		     " && /usr/bin/ip link set " + a + " address " + mac + " && /usr/bin/ip link set " + a +
		     " up && /usr/bin/ip link set " + b + " up" +
		     (cidr.empty() ? "" : " && /usr/bin/ip addr add " + cidr + " dev " + a)),
		  0);
}

// A packet socket on an interface that reads ARP frames.
class ArpSniffer {
public:
	explicit ArpSniffer(const std::string &ifname)
	{
		fd_ = socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, htons(ETH_P_ARP));
		sockaddr_ll ll{};
		ll.sll_family = AF_PACKET;
		ll.sll_protocol = htons(ETH_P_ARP);
		ll.sll_ifindex = static_cast<int>(if_nametoindex(ifname.c_str()));
		bind(fd_, reinterpret_cast<sockaddr *>(&ll), sizeof ll);
	}
	~ArpSniffer() { close(fd_); }
	int fd() const { return fd_; }

	// Frames that arrive within ms milliseconds of quiet.
	std::vector<std::string> frames(int ms = 200)
	{
		std::vector<std::string> out;
		for (;;) {
			pollfd p{fd_, POLLIN, 0};
			if (poll(&p, 1, ms) <= 0)
				return out;
			char buf[2048];
			ssize_t n = recv(fd_, buf, sizeof buf, 0);
			if (n > 0)
				out.emplace_back(buf, static_cast<size_t>(n));
		}
	}

private:
	int fd_;
};

inline uint32_t ip4(const char *text) { return inet_addr(text); }

inline std::string mac_bytes(const char *text)
{
	unsigned v[6];
	sscanf(text, "%x:%x:%x:%x:%x:%x", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
	std::string out;
	for (unsigned x : v)
		out += static_cast<char>(x);
	return out;
}

// An 88-byte lease (or sniffer) record.
inline std::string lease(const char *mac, const char *ip, uint32_t expires, const std::string &name)
{
	std::string r(88, '\0');
	r.replace(0, 6, mac_bytes(mac));
	uint32_t a = inet_addr(ip);
	memcpy(&r[16], &a, 4);
	memcpy(&r[20], &expires, 4);
	r.replace(24, std::min<size_t>(name.size(), 64), name.substr(0, 64));
	return r;
}

} // namespace zelt::test
