// Wireless-extension requests on the unit's interfaces.
#pragma once
#include "core/internal.hpp"

#include <linux/wireless.h>
#include <string_view>

namespace zelt::wireless {

// True for a name that can only be one interface: 1-15 characters, not "."
// or "..", no '/'. A longer name would be cut into another interface's.
bool valid_ifname(std::string_view name);

// Issues request on an AF_INET datagram socket for an interface present
// under /sys/class/net (ifname copied into req). 0, or -1 with errno set.
// With NVRAM "DBGP_SHARED" "1" a failed socket or request (other than
// ENETDOWN) is reported on standard error.
int iw_ioctl(const char *ifname, unsigned long request, iwreq &req);

// The access-point address, asked twice (the second answer counts).
int read_ap_address(const char *ifname, unsigned char (&mac)[6]);

} // namespace zelt::wireless
