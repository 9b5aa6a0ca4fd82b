// The satellite mirror in NVRAM: the topology scan and the reset.
#include "mesh/sat_keys.hpp"
#include "mesh/sat_scan.hpp"

#include "core/c_boundary.hpp"
#include "core/read_file.hpp"
#include "time/timezone.hpp"
#include "zelt/access.h"
#include "zelt/devices.h"
#include "zelt/satellite.h"
#include "zelt_nvram.h"

#include <cstdio>
#include <string>

namespace zelt::mesh {
namespace {

constexpr const char *kScanLog = "/tmp/net_scan.log";
constexpr size_t kScanLogLimit = 1 << 20;
constexpr int kBackhaulGrace = 10;

constexpr std::string_view kDetails[] = {
	"_DeviceInfo_GetInfo_DeviceName",
	"_ParentalControl_Authenticate_ModelType",
	"_DeviceInfo_GetInfo_ModelName",
	"_DeviceInfo_GetCurrentSatellitesWIFIinfo_BHConnType",
	"_DeviceInfo_GetCurrentSatellitesWIFIinfo_Hop",
	"_Hop",
	"_DeviceInfo_GetCurrentSatellitesWIFIinfo_BHMACaddress",
	"_DeviceInfo_GetCurrentSatellitesWIFIinfo_BHRSSI",
	"_BHConnType",
	"_DeviceInfo_GetCurrentSatellitesWIFIinfo_BHParentMAC",
	"_DeviceConfig_GetCurrentLightingLEDStatus_LightingLEDBrightnessStatus",
	"_DeviceConfig_GetCurrentLightingLEDStatus_CurrentLightingLEDOnOffStatus",
};

// A set costs a store write that every process sees; most scans repeat what
// the last one stored, so only changes are written.
void set_key(const std::string &key, std::string_view value)
{
	if (value != zeltNvramConfig_get(key.c_str()))
		zeltNvramConfig_set(key.c_str(), std::string(value).c_str());
}

void set_number(const char *key, int value) { set_key(key, std::to_string(value)); }

// Where the lease count agrees and the client is not syncing a satellite,
// it is gone: no address, "Disconnected".
void disconnect_if_gone(int i)
{
	if (!zeltNvramConfig_match("lease_count_sync", "0") ||
	    zeltNvramConfig_match(sat_key(i, "_status").c_str(), "Config Sync"))
		return;
	set_key(sat_key(i, "_ip"), "");
	set_key(sat_key(i, "_mac"), "");
	set_key(sat_key(i, "_status"), "Disconnected");
}

// The address the device-identification service saw for a MAC, or "".
std::string dhcp_address(const std::string &mac)
{
	char ip[16] = "";
	if (getDHCPIPByMac(mac.c_str(), ip) != 0)
		return {};
	return ip;
}

// One device line: address and MAC into the mirror of its index. A line
// without an address takes the one of the DHCP details, for every MAC.
// Returns whether the MAC is one never seen before.
bool apply_device(int i, const DeviceLine &d)
{
	if (zeltNvramConfig_match("net_scan_debug", "1"))
		std::printf("%s(%d)ip_s=%s\r\n", "get_satellite_mac", __LINE__, d.ip.c_str());
	std::string ip_key = sat_key(i, "_ip"), mac_key = sat_key(i, "_mac");
	std::string ip = d.ip.empty() && !d.mac.empty() ? dhcp_address(d.mac) : d.ip;
	if (!ip.empty()) {
		std::string stored = zeltNvramConfig_get(ip_key.c_str());
		if (!stored.empty() && stored != ip)
			set_key(sat_key(i, "_ip_changed"), "1");
		if (stored != ip)
			set_key(ip_key, ip);
	}
	if (!d.mac.empty() && d.mac != zeltNvramConfig_get(mac_key.c_str()))
		set_key(mac_key, d.mac);
	bool fresh = false;
	if (!d.mac.empty() && checkIsNewSatelliteMac(d.mac.c_str()) == 1) {
		storeSatelliteMac(d.mac.c_str());
		fresh = true;
	}
	return fresh;
}

int scan()
{
	int prev = nv_count("soapc_sat_access_count");
	if (!backhaul_alive()) {
		if (count_lose_backhaul <= kBackhaulGrace)
			++count_lose_backhaul;
		else
			set_key("soapc_sat_access_count", "0");
		return 0;
	}
	count_lose_backhaul = 0;

	auto text = read_file(kScanLog, kScanLogLimit);
	if (!text) {
		int lease = nv_count("sat_lease_count");
		set_number("soapc_sat_access_count", lease);
		return lease;
	}
	ScanLog log = read_scan_log(*text);
	bool newsat = false;
	for (const ScanStep &s : log.steps) {
		switch (s.kind) {
		case ScanStep::Device:
			newsat = apply_device(s.index, s.device) || newsat;
			break;
		case ScanStep::Hops:
			set_key(sat_key(s.index, "_Hop"), std::to_string(s.hops));
			break;
		case ScanStep::Parent:
			set_key(sat_key(s.index, "_ParentMac"), s.parent);
			break;
		}
	}
	set_number("sat_db_count", log.entries);

	int lease = nv_count("sat_lease_count");
	int result;
	if (log.found >= lease) {
		result = log.found;
		set_key("lease_count_sync", "0");
	} else {
		result = lease;
		set_key("lease_count_sync", "1");
		set_key("triggers_check_fw_sync", "1");
	}
	if (result == 0 && log.entries == 0)
		for (int i = 0; i < kSatellites; ++i) {
			clear_sat_details(i);
			set_key(sat_key(i, "_ParentalControl_Authenticate_response"), "");
			disconnect_if_gone(i);
		}
	set_number("soapc_sat_access_count", result);
	if (!log.complete)
		return result;
	set_key("soapc_sat_has_changed", result == prev ? "0" : "1");
	if (newsat)
		setSatelliteTable();
	return result;
}

} // namespace

int nv_count(const char *key) { return time::parse_int(zeltNvramConfig_get(key)); }

void clear_sat_details(int index)
{
	for (std::string_view field : kDetails)
		set_key(sat_key(index, field), "");
}

} // namespace zelt::mesh

using namespace zelt::mesh;

extern "C" {

int count_lose_backhaul = 0;

ZELT_API int get_satellite_mac(void)
{
	return c_boundary(0, [] { return scan(); });
}

ZELT_API void reset_all_sat_database(void)
{
	c_boundary(0, [] {
		zeltNvramConfig_set("init_complete", "1");
		for (const char *key : {"soapc_sat_has_changed", "soapc_sat_access_count", "soapc_sat_checkfw_fire"})
			zeltNvramConfig_set(key, "0");
		for (int i = 0; i < kSatellites; ++i) {
			for (const char *field : {"_need_updatefirmware2", "_sync", "_new_firmware_available", "_ConfigPush"})
				set_key(sat_key(i, field), "");
			disconnect_if_gone(i);
		}
		for (int i = 0; i < kSatellites; ++i) {
			for (const char *field : {"_DeviceConfig_CheckAndDownloadNewFirmware_Duration",
						  "_DeviceConfig_CheckAndDownloadNewFirmware_ReleaseNote",
						  "_DeviceInfo_GetAttachDevice_NewAttachDevice", "_ParentMac"})
				set_key(sat_key(i, field), "");
			clear_sat_details(i);
		}
		return 0;
	});
}

} // extern "C"
