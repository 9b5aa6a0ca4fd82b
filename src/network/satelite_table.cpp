// Handing the satellite table to the bridge driver over its old ioctl.
#include "zelt/access.h"
#include "zelt/link.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#ifndef SIOCGIFBR
#define SIOCGIFBR 0x8940
#endif

namespace zelt::network {
namespace {

constexpr unsigned long kSetSateliteTable = 24; // the driver's command number
int g_bridge_socket = -1;

} // namespace
} // namespace zelt::network

using namespace zelt::network;

extern "C" {

ZELT_API int device_access_satelite_control(void)
{
	if (g_bridge_socket < 0 || fcntl(g_bridge_socket, F_GETFD) < 0) {
		g_bridge_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
		if (g_bridge_socket < 0) {
			std::perror("socket");
			return -1;
		}
	}
	static int records = C_MAX_NUM_AC_SATELLITES;
	unsigned long args[3] = {kSetSateliteTable, reinterpret_cast<unsigned long>(&records),
				 reinterpret_cast<unsigned long>(ac_satelite_mac_list)};
	if (ioctl(g_bridge_socket, SIOCGIFBR, args) < 0) {
		std::perror("ioctl(BRCTL_SET_ACCESS_SATELITE_TABLE)");
		return -1;
	}
	return 0;
}

} // extern "C"
