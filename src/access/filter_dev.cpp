// The control-device requests and the settings of the five devices.
#include "access/filter_dev.hpp"

#include "access/acl.hpp"
#include "core/command.hpp"
#include "core/fd.hpp"
#include "zelt/access.h"
#include "zelt/exec.h"
#include "zelt_nvram.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>

namespace zelt::access {

DevResult dev_ioctl(const char *dev, unsigned long req, unsigned long arg)
{
	UniqueFd fd(::open(dev, O_RDWR | O_CLOEXEC | O_NOCTTY));
	if (!fd)
		return DevResult::no_device;
	return ::ioctl(fd.get(), req, arg) < 0 ? DevResult::refused : DevResult::ok;
}

DevResult dev_ioctl(const char *dev, unsigned long req, const void *arg)
{
	return dev_ioctl(dev, req, reinterpret_cast<unsigned long>(arg));
}

int set_int(const char *dev, unsigned long req, int value)
{
	return dev_ioctl(dev, req, &value) == DevResult::ok ? 0 : -1;
}

int set_ptr(const char *dev, unsigned long req, const void *arg)
{
	if (!arg)
		return -1;
	return dev_ioctl(dev, req, arg) == DevResult::ok ? 0 : -1;
}

int ipv6_request(const char *op, unsigned long req, unsigned long arg)
{
	UniqueFd fd(::open(kIpv6Dev, O_RDWR | O_CLOEXEC | O_NOCTTY));
	if (!fd) {
		std::printf("Can't open device file: %s\n", kIpv6Dev);
		return -1;
	}
	int rc = ::ioctl(fd.get(), req, arg);
	if (rc < 0) {
		std::printf("[%s]:ioctl_set_msg failed:%d\n", op, rc);
		return -1;
	}
	return 0;
}

int send_satellites(ac_satelite_mac *table) { return shared_set_satellite_table(table); }

namespace {

uint32_t low32(const void *p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

int ipv6_hook(const char *op, unsigned long req, char *ifname)
{
	if (!ifname)
		return -1;
	Ipv6Msg msg;
	std::memset(&msg, 0, sizeof msg);
	msg.length = static_cast<uint32_t>(std::strlen(ifname));
	msg.addr[0] = low32(ifname);
	return ipv6_request(op, req, reinterpret_cast<unsigned long>(&msg));
}

} // namespace

} // namespace zelt::access

using namespace zelt::access;

extern "C" {

ZELT_API int shared_set_dhcp_sniffing_enable(int enable) { return set_int(kHijackDev, request(0x83, 0x01), enable); }
ZELT_API int shared_set_dns_hijack_enable(int enable) { return set_int(kHijackDev, request(0x83, 0x02), enable); }

ZELT_API int shared_set_blank_state(int state)
{
	if (state == 0)
		zelt::run_whole(zelt::Command("dal_service dil_set_DILTableupgradestatus"));
	return set_int(kHijackDev, request(0x83, 0x03), state);
}

ZELT_API int shared_set_dns_hijack_domain_name(char *domain) { return set_ptr(kHijackDev, request(0x83, 0x04), domain); }
ZELT_API int shared_set_http_hijack_enable(int enable) { return set_int(kHijackDev, request(0x83, 0x05), enable); }
ZELT_API int shared_set_multi_ssid_enable(int enable) { return set_int(kHijackDev, request(0x83, 0x06), enable); }
ZELT_API int shared_set_multi_ssid_guest_interface(char *ifname) { return set_ptr(kHijackDev, request(0x83, 0x07), ifname); }
ZELT_API int shared_set_satellite_table(void *table) { return set_ptr(kHijackDev, request(0x83, 0x0e), table); }
ZELT_API int shared_set_tm_dns_hijack(int enable) { return set_int(kHijackDev, request(0x83, 0x0f), enable); }

ZELT_API int shared_set_ipv6_link_local(void)
{
	return dev_ioctl(kHijackDev, request(0x83, 0x10), 0ul) == DevResult::ok ? 0 : -1;
}

ZELT_API int shared_set_force_white_list(void *list) { return set_ptr(kHijackDev, request(0x83, 0x14), list); }

ZELT_API int shared_ipv6_dump_conn_table(void) { return ipv6_request(__func__, request(0x84, 0x00), 0); }
ZELT_API int shared_ipv6_spi_mode(int mode) { return ipv6_request(__func__, request(0x84, 0x01), static_cast<unsigned long>(static_cast<unsigned>(mode))); }
ZELT_API int shared_ipv6_spi_lan_hook(char *ifname) { return ipv6_hook(__func__, request(0x84, 0x02), ifname); }
ZELT_API int shared_ipv6_spi_wan_hook(char *ifname) { return ipv6_hook(__func__, request(0x84, 0x03), ifname); }
ZELT_API int shared_ipv6_drop_all_packet(int enable) { return ipv6_request(__func__, request(0x84, 0x04), static_cast<unsigned long>(static_cast<unsigned>(enable))); }
ZELT_API int shared_ipv6_enable_wan_ping(int enable) { return ipv6_request(__func__, request(0x84, 0x05), static_cast<unsigned long>(static_cast<unsigned>(enable))); }

ZELT_API int shared_ipv6_set_listen_port(int a, int b, int c, int d, int e)
{
	int32_t args[5] = {a, b, c, d, e};
	Ipv6Msg msg;
	std::memset(&msg, 0, sizeof msg);
	msg.count = 5;
	for (int i = 0; i < 5; i++)
		msg.addr[i] = low32(&args[i]);
	return ipv6_request(__func__, request(0x84, 0x08), reinterpret_cast<unsigned long>(&msg));
}

ZELT_API int shared_ipv6_enable_wan_ping_to_lan(int enable) { return ipv6_request(__func__, request(0x84, 0x09), static_cast<unsigned long>(static_cast<unsigned>(enable))); }

ZELT_API int shared_set_att_dev_enable(int enable) { return set_int(kAttDev, request(0x85, 0x01), enable); }
ZELT_API int shared_set_base_mode_enable(int enable) { return set_int(kAttDev, request(0x85, 0x02), enable); }
ZELT_API int shared_set_attadev_base_backhaul_interface(char *ifnames) { return set_ptr(kAttDev, request(0x85, 0x05), ifnames); }
ZELT_API int shared_set_attadev_satellite_backhaul_interface(char *ifnames) { return set_ptr(kAttDev, request(0x85, 0x06), ifnames); }
ZELT_API int shared_set_vlan_wan_enable(int enable) { return set_int(kAttDev, request(0x85, 0x07), enable); }
ZELT_API int shared_set_vlan_wan_interface(char *ifname) { return set_ptr(kAttDev, request(0x85, 0x08), ifname); }

ZELT_API int shared_set_pkt1905_filter_enable(int enable) { return set_int(kPktFilterDev, request(0x86, 0x01), enable); }
ZELT_API int shared_set_wan_port(char *ifname) { return set_ptr(kPktFilterDev, request(0x86, 0x02), ifname); }
ZELT_API int set_wan_port_ifname_for_bt_igmp(char *ifname) { return set_ptr(kIgmpDev, request(0x87, 0x01), ifname); }

} // extern "C"
