// Test-side ioctl interposer, linked into the sandbox test program (the
// library calls the C library's ioctl, which this definition takes over).
// While an IoctlFake exists it
//   - answers SIOCGIWAP (0x8B15) for the interfaces a test scripted, with a
//     BSSID or a failure, counting the requests per interface;
//   - records request 0x8004830e (the satellite table to /dev/br_hijack_cli)
//     with its 8 x 76-byte table and answers success;
// and passes every other request (and everything while none exists) on.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zelt::test {

using Bssid = std::array<uint8_t, 6>;
// The satellite table as the kernel filter gets it: 8 records of 76 bytes.
using SatelliteTable = std::array<uint8_t, 8 * 76>;

class IoctlFake {
public:
	IoctlFake();
	~IoctlFake();
	IoctlFake(const IoctlFake &) = delete;
	IoctlFake &operator=(const IoctlFake &) = delete;

	// SIOCGIWAP on ifname answers this BSSID (all zero: not associated).
	void answer_ap(const std::string &ifname, const Bssid &bssid);
	// SIOCGIWAP on ifname fails with errno err.
	void fail_ap(const std::string &ifname, int err);
	// SIOCGIWAP requests made for ifname.
	int ap_requests(const std::string &ifname) const;
	// Satellite tables sent, oldest first.
	std::vector<SatelliteTable> satellite_tables() const;
	void clear();
};

// The MAC of record i of a table, "aa:bb:..." lower case, and its flag.
std::string table_mac(const SatelliteTable &t, int i);
int32_t table_flag(const SatelliteTable &t, int i);

} // namespace zelt::test
