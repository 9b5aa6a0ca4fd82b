// The topology scan log read into steps: what the scan learnt, in the order
// the log gave it, so the NVRAM side applies it line by line. Pure text.
#pragma once
#include "core/internal.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace zelt::mesh {

// One device line: "#<n> IEEE 1905.1 device: <mac>, IPv4 address: <ip>
// (message ID ...)". Empty texts where the line lacks them.
struct DeviceLine {
	std::string mac;
	std::string ip;
};
DeviceLine parse_device_line(std::string_view line);

struct ScanStep {
	enum Kind { Device, Hops, Parent } kind = Device;
	int index = 0;         // satellite index the step is about
	DeviceLine device;  // Device
	int hops = 0;       // Hops
	std::string parent; // Parent: BSSID or MLD address (up to 17 characters)
};

struct ScanLog {
	int entries = 0;    // of the last "-- DB (<n> entries):" line
	int found = 0;      // device lines read
	bool complete = false;
	std::vector<ScanStep> steps;
};

// Reads the log the way a 255-byte fgets loop does (longer lines come in
// pieces, each piece up to a NUL).
ScanLog read_scan_log(std::string_view text);

} // namespace zelt::mesh
