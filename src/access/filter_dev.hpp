// Requests to the kernel filter control devices: open read-write, one
// ioctl, close. Request numbers are 0x8004TTNN (type byte, command).
#pragma once
#include "core/internal.hpp"

#include <cstdint>

namespace zelt::access {

inline constexpr const char *kHijackDev = "/dev/br_hijack_cli";
inline constexpr const char *kIpv6Dev = "/dev/ipv6_spi_cli";
inline constexpr const char *kAttDev = "/dev/att_dev_cli";
inline constexpr const char *kPktFilterDev = "/dev/packet_filter_dev_cli";
inline constexpr const char *kIgmpDev = "/dev/bt_igmp_cli";

constexpr unsigned long request(unsigned type, unsigned cmd) { return 0x80040000ul | type << 8 | cmd; }

enum class DevResult { ok, no_device, refused };

// The argument as given: an address or a value in its place.
DevResult dev_ioctl(const char *dev, unsigned long req, unsigned long arg);
DevResult dev_ioctl(const char *dev, unsigned long req, const void *arg);

// Settings of the set family: 0, or -1 (no message).
int set_int(const char *dev, unsigned long req, int value);
int set_ptr(const char *dev, unsigned long req, const void *arg);

// The IPv6 inspection message.
struct Ipv6Msg {
	uint32_t count;
	uint32_t length;
	uint8_t zero[252];
	uint32_t addr[64];
};
static_assert(sizeof(Ipv6Msg) == 516);

// The IPv6 group's requests, with its messages: 0, or -1.
int ipv6_request(const char *op, unsigned long req, unsigned long arg);

} // namespace zelt::access
