#include "ioctl_fake.hpp"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <linux/wireless.h>
#include <map>
#include <net/if_arp.h>
#include <sys/ioctl.h>

namespace zelt::test {
namespace {

constexpr unsigned long kSatelliteTable = 0x8004830e;

struct ApAnswer {
	bool ok = true;
	Bssid bssid{};
	int err = 0;
	int requests = 0;
};

struct State {
	bool armed = false;
	std::map<std::string, ApAnswer> ap;
	std::vector<SatelliteTable> tables;
};

State &state()
{
	static State s;
	return s;
}

using IoctlFn = int (*)(int, unsigned long, ...);

int pass_on(int fd, unsigned long request, void *arg)
{
	static IoctlFn next = reinterpret_cast<IoctlFn>(dlsym(RTLD_NEXT, "ioctl"));
	if (!next) {
		errno = ENOSYS;
		return -1;
	}
	return next(fd, request, arg);
}

// 1 answered, 0 not scripted.
int answer(unsigned long request, void *arg, int &rc)
{
	State &s = state();
	if (!s.armed || !arg)
		return 0;
	if (request == SIOCGIWAP) {
		auto *req = static_cast<iwreq *>(arg);
		std::string name(req->ifr_name, strnlen(req->ifr_name, sizeof req->ifr_name));
		auto it = s.ap.find(name);
		if (it == s.ap.end())
			return 0;
		ApAnswer &a = it->second;
		++a.requests;
		if (!a.ok) {
			errno = a.err;
			rc = -1;
			return 1;
		}
		req->u.ap_addr.sa_family = ARPHRD_ETHER;
		std::memcpy(req->u.ap_addr.sa_data, a.bssid.data(), a.bssid.size());
		rc = 0;
		return 1;
	}
	if (request == kSatelliteTable) {
		SatelliteTable t;
		std::memcpy(t.data(), arg, t.size());
		s.tables.push_back(t);
		rc = 0;
		return 1;
	}
	return 0;
}

} // namespace

IoctlFake::IoctlFake()
{
	clear();
	state().armed = true;
}

IoctlFake::~IoctlFake()
{
	state().armed = false;
	clear();
}

void IoctlFake::answer_ap(const std::string &ifname, const Bssid &bssid)
{
	ApAnswer &a = state().ap[ifname];
	a.ok = true;
	a.bssid = bssid;
}

void IoctlFake::fail_ap(const std::string &ifname, int err)
{
	ApAnswer &a = state().ap[ifname];
	a.ok = false;
	a.err = err;
}

int IoctlFake::ap_requests(const std::string &ifname) const
{
	auto it = state().ap.find(ifname);
	return it == state().ap.end() ? 0 : it->second.requests;
}

std::vector<SatelliteTable> IoctlFake::satellite_tables() const { return state().tables; }

void IoctlFake::clear()
{
	state().ap.clear();
	state().tables.clear();
}

std::string table_mac(const SatelliteTable &t, int i)
{
	const uint8_t *m = t.data() + 76 * i;
	char text[18];
	std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", m[0], m[1], m[2], m[3], m[4], m[5]);
	return text;
}

int32_t table_flag(const SatelliteTable &t, int i)
{
	int32_t flag;
	std::memcpy(&flag, t.data() + 76 * i + 8, sizeof flag);
	return flag;
}

} // namespace zelt::test

// Takes over the C library's ioctl for the whole test program.
extern "C" __attribute__((visibility("default"))) int ioctl(int fd, unsigned long request, ...) __THROW
{
	va_list ap;
	va_start(ap, request);
	void *arg = va_arg(ap, void *);
	va_end(ap);
	int rc = 0;
	if (zelt::test::answer(request, arg, rc))
		return rc;
	return zelt::test::pass_on(fd, request, arg);
}
