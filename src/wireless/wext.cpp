#include "wireless/wext.hpp"

#include "core/fd.hpp"
#include "zelt_nvram.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zelt::wireless {
namespace {

// The private request whose reply data is worth a debug line.
constexpr unsigned long kPrivDataRequest = 0x8BE2;

bool debug_on() { return zeltNvramConfig_match("DBGP_SHARED", "1"); }

bool present(const char *ifname)
{
	std::string path = std::string("/sys/class/net/") + ifname;
	return ::access(path.c_str(), F_OK) == 0;
}

} // namespace

bool valid_ifname(std::string_view name)
{
	return !name.empty() && name.size() < IFNAMSIZ && name != "." && name != ".." &&
	       name.find('/') == std::string_view::npos;
}

int iw_ioctl(const char *ifname, unsigned long request, iwreq &req)
{
	if (!ifname || !valid_ifname(ifname)) {
		errno = EINVAL;
		return -1;
	}
	if (!present(ifname)) {
		errno = ENODEV;
		return -1;
	}
	UniqueFd sock(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
	if (!sock) {
		int err = errno;
		if (debug_on())
			std::fprintf(stderr, "%s(%d):%s(socket):%s\n", __func__, __LINE__, "iw_ioctl",
				     std::strerror(err));
		errno = err;
		return -1;
	}
	std::memset(req.ifr_name, 0, sizeof req.ifr_name);
	std::memcpy(req.ifr_name, ifname, std::strlen(ifname));
	if (::ioctl(sock.get(), request, &req) == 0)
		return 0;
	int err = errno;
	if (err != ENETDOWN && debug_on()) {
		std::fprintf(stderr, "%s(%d):%s(%s,0x%x,0x%x):%s\n", __func__, __LINE__, "iw_ioctl",
			     ifname, static_cast<unsigned>(request), static_cast<unsigned>(req.u.data.flags),
			     std::strerror(err));
		if (request == kPrivDataRequest && req.u.data.pointer)
			std::fprintf(stderr, "%s(%d):data:%.*s\n", __func__, __LINE__,
				     static_cast<int>(::strnlen(static_cast<const char *>(req.u.data.pointer),
								req.u.data.length)),
				     static_cast<const char *>(req.u.data.pointer));
	}
	errno = err;
	return -1;
}

int read_ap_address(const char *ifname, unsigned char (&mac)[6])
{
	iwreq req{};
	if (iw_ioctl(ifname, SIOCGIWAP, req) != 0)
		return -1;
	req = iwreq{};
	if (iw_ioctl(ifname, SIOCGIWAP, req) != 0)
		return -1;
	std::memcpy(mac, req.u.ap_addr.sa_data, sizeof mac);
	return 0;
}

} // namespace zelt::wireless
