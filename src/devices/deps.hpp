// Functions of the wireless and access-control subsystems the device lists
// call. Weak until those subsystems are part of the library: a missing one
// reads as "no interface" / "no list".
#pragma once
#include "core/internal.hpp"

extern "C" {
struct ac_mac_entry;
char *get_wlan_ifname(int band, int role) __attribute__((weak));
int load_ac_mac_list(void) __attribute__((weak));
int save_ac_mac_list(void) __attribute__((weak));
int check_duplicate_mac(unsigned char *mac) __attribute__((weak));
int set_mac_status(unsigned char *mac, int status) __attribute__((weak));
int set_mac_devName(unsigned char *mac, char *name) __attribute__((weak));
int set_mac_connType(unsigned char *mac, int type) __attribute__((weak));
// The access-control table: 256 records of 92 bytes.
extern unsigned char ac_mac_list[] __attribute__((weak));
}

namespace zelt::devices {

// An access-control record as the access-control list lays it out.
struct AclView {
	unsigned char mac[6];
	int status;
	char devName[65];
	int connType, order, schedule;
};
static_assert(sizeof(AclView) == 92);
constexpr int kAclRecords = 256;

} // namespace zelt::devices
