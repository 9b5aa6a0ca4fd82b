// The topology scan: satellites of /tmp/net_scan.log mirrored into NVRAM,
// the lease count, the backhaul grace, the satellite table push; the reset.
#include "mesh_support.hpp"

#include "zelt/satellite.h"

#include <map>
#include <string>
#include <vector>

using namespace zelt::test;

namespace {

constexpr const char *kLog = "/tmp/net_scan.log";

class SatScan : public SandboxTest {
protected:
	void SetUp() override
	{
		SandboxTest::SetUp();
		count_lose_backhaul = 0;
		make_backhaul_interfaces();
		io.answer_ap("ath12", {0x02, 0x11, 0x22, 0x33, 0x44, 0x55});
		put_file("/dev/br_hijack_cli", "");
	}
	IoctlFake io;
};

const char kTwoSatellites[] =
	"-- DB (2 entries):\n"
	"#1 IEEE 1905.1 device: 11:22:33:44:55:01, IPv4 address: 192.168.1.11 (message ID 1)\n"
	"  Number of hops to the device: 1\n"
	"  BSSID: 02:00:00:00:00:01\n"
	"#2 IEEE 1905.1 device: 11:22:33:44:55:02, IPv4 address: 192.168.1.12 (message ID 2)\n"
	"  Number of hops to the device: 1\n"
	"  BSSID: 02:00:00:00:00:02\n";

using Keys = std::map<std::string, std::string>;

TEST_F(SatScan, LogsIntoTheMirror)
{
	struct Case {
		const char *name;
		std::string log;
		Keys before;
		int result;
		Keys after; // "" = empty or unset
	} cases[] = {
		{"two satellites one hop away", kTwoSatellites, {{"soapc_sat_access_count", "1"}}, 2,
		 {{sat(0, "_ip"), "192.168.1.11"}, {sat(0, "_mac"), "11:22:33:44:55:01"}, {sat(0, "_Hop"), "1"},
		  {sat(1, "_Hop"), "1"}, {sat(0, "_ParentMac"), "02:00:00:00:00:01"},
		  {sat(1, "_ParentMac"), "02:00:00:00:00:02"}, {"soapc_sat_has_changed", "1"},
		  {"soapc_sat_access_count", "2"}, {"sat_db_count", "2"}, {"lease_count_sync", "0"},
		  {"store_satellite_mac", "11:22:33:44:55:01@11:22:33:44:55:02@"}, {sat(0, "_ip_changed"), ""}}},
		{"same count", kTwoSatellites, {{"soapc_sat_access_count", "2"}}, 2, {{"soapc_sat_has_changed", "0"}}},
		{"second hop under an MLD parent",
		 "-- DB (1 entries):\n#1 IEEE 1905.1 device: 11:22:33:44:55:07, IPv4 address: 10.0.0.7 (message ID 1)\n"
		 "Number of hops to the device: 2\nBSSID: 02:00:00:00:00:99\nMLD: 02:00:00:00:00:0a\n",
		 {}, 1, {{sat(0, "_Hop"), "2"}, {sat(0, "_ParentMac"), "02:00:00:00:00:0a"}}},
		{"remote connections after all entries",
		 "-- DB (1 entries):\n#1 IEEE 1905.1 device: 11:22:33:44:55:07, IPv4 address: 10.0.0.7 (message ID 1)\n"
		 "Remote connections (Not directly connected to self):\n"
		 "#2 IEEE 1905.1 device: 11:22:33:44:55:08, IPv4 address: 10.0.0.8 (message ID 2)\n",
		 {}, 1, {{sat(1, "_mac"), ""}, {"soapc_sat_has_changed", "1"}}},
		{"incomplete: fewer devices than entries",
		 "-- DB (3 entries):\n#1 IEEE 1905.1 device: 11:22:33:44:55:07, IPv4 address: 10.0.0.7 (message ID 1)\n",
		 {{"soapc_sat_has_changed", "x"}}, 1,
		 {{"soapc_sat_access_count", "1"}, {"soapc_sat_has_changed", "x"}, {"sat_db_count", "3"}}},
		{"moved IP", kTwoSatellites, {{sat(0, "_ip"), "192.168.1.50"}, {sat(0, "_mac"), "11:22:33:44:55:01"}}, 2,
		 {{sat(0, "_ip"), "192.168.1.11"}, {sat(0, "_ip_changed"), "1"}, {sat(1, "_ip_changed"), ""}}},
		{"replaced MAC", kTwoSatellites,
		 {{sat(0, "_mac"), "11:22:33:44:55:99"}, {"store_satellite_mac", "11:22:33:44:55:99@"}}, 2,
		 {{sat(0, "_mac"), "11:22:33:44:55:01"},
		  {"store_satellite_mac", "11:22:33:44:55:99@11:22:33:44:55:01@11:22:33:44:55:02@"}}},
		{"more leases than satellites found", kTwoSatellites, {{"sat_lease_count", "3"}}, 3,
		 {{"soapc_sat_access_count", "3"}, {"lease_count_sync", "1"}, {"triggers_check_fw_sync", "1"}}},
		{"binary garbage", std::string("\x7f" "ELF\0\0\x01-- DB (", 13) + std::string(600, '\xff'), {}, 0,
		 {{"soapc_sat_access_count", "0"}, {"sat_db_count", "0"}}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		reset_nvram();
		put_file(kLog, c.log);
		for (const auto &[k, v] : c.before)
			nv_set(k, v);
		EXPECT_EQ(get_satellite_mac(), c.result);
		for (const auto &[k, v] : c.after)
			EXPECT_EQ(nv_get(k), v) << k;
	}
}

TEST_F(SatScan, NoSatellitesLeft)
{
	const Keys details = {{sat(0, "_DeviceInfo_GetInfo_DeviceName"), "Kitchen"},
			      {sat(3, "_BHConnType"), "5G"},
			      {sat(7, "_ParentalControl_Authenticate_response"), "ok"}};
	for (bool leases : {false, true}) {
		SCOPED_TRACE(leases ? "with leases" : "without leases");
		reset_nvram();
		put_file(kLog, "-- DB (0 entries)\n#1 IEEE 1905.1 device: 11:22:33:44:55:01 (message ID 1)\n");
		for (const auto &[k, v] : details)
			nv_set(k, v);
		nv_set("sat_lease_count", leases ? "2" : "0");
		nv_set(sat(0, "_ip"), "192.168.1.11");
		nv_set(sat(0, "_mac"), "11:22:33:44:55:01");
		nv_set(sat(1, "_ip"), "192.168.1.12");
		nv_set(sat(1, "_status"), "Config Sync");
		nv_set(sat(2, "_status"), "Connected");
		nv_set("soapc_sat_access_count", "2");
		EXPECT_EQ(get_satellite_mac(), leases ? 2 : 0);
		for (const auto &[k, v] : details)
			EXPECT_EQ(nv_get(k), leases ? v : "") << k;
		if (leases) {
			EXPECT_EQ(nv_get("lease_count_sync"), "1");
			EXPECT_EQ(nv_get(sat(0, "_ip")), "192.168.1.11");
			EXPECT_EQ(nv_get(sat(2, "_status")), "Connected");
		} else {
			EXPECT_EQ(nv_get(sat(0, "_ip")), "");
			EXPECT_EQ(nv_get(sat(0, "_mac")), "");
			EXPECT_EQ(nv_get(sat(0, "_status")), "Disconnected");
			EXPECT_EQ(nv_get(sat(2, "_status")), "Disconnected");
			// A satellite the client is syncing keeps its address and status.
			EXPECT_EQ(nv_get(sat(1, "_ip")), "192.168.1.12");
			EXPECT_EQ(nv_get(sat(1, "_status")), "Config Sync");
			EXPECT_EQ(nv_get("soapc_sat_has_changed"), "1");
		}
		EXPECT_EQ(nv_get("soapc_sat_access_count"), leases ? "2" : "0");
	}
}

TEST_F(SatScan, MissingLogGivesTheLeaseCount)
{
	nv_set("sat_lease_count", "3");
	EXPECT_EQ(get_satellite_mac(), 3);
	EXPECT_EQ(nv_get("soapc_sat_access_count"), "3");
	nv_set("sat_lease_count", "junk");
	EXPECT_EQ(get_satellite_mac(), 0);
	EXPECT_EQ(nv_get("soapc_sat_access_count"), "0");
}

TEST_F(SatScan, TableIsPushedOnceForANewSatellite)
{
	put_file(kLog, kTwoSatellites);
	EXPECT_EQ(get_satellite_mac(), 2);
	auto tables = io.satellite_tables();
	ASSERT_EQ(tables.size(), 1u);
	EXPECT_EQ(table_mac(tables[0], 0), "11:22:33:44:55:01");
	EXPECT_EQ(table_flag(tables[0], 0), 1);
	EXPECT_EQ(table_mac(tables[0], 1), "11:22:33:44:55:02");
	EXPECT_EQ(table_flag(tables[0], 2), 0);
	clear_logs();
	EXPECT_EQ(get_satellite_mac(), 2);
	EXPECT_EQ(io.satellite_tables().size(), 1u); // nothing new
	EXPECT_TRUE(command_log().empty());          // the scan runs no command
	EXPECT_TRUE(fake_log().empty());
	put_file(kLog, "-- DB (1 entries):\n#1 IEEE 1905.1 device: 11:22:33:44:55:03, IPv4 address: "
		       "192.168.1.13 (message ID 1)\n");
	EXPECT_EQ(get_satellite_mac(), 1);
	ASSERT_EQ(io.satellite_tables().size(), 2u);
	EXPECT_EQ(table_mac(io.satellite_tables()[1], 0), "11:22:33:44:55:03");
}

TEST_F(SatScan, BackhaulDownElevenTimesThenTheCountDrops)
{
	put_file(kLog, kTwoSatellites);
	nv_set("soapc_sat_access_count", "2");
	io.answer_ap("ath12", {0, 0, 0, 0, 0, 0});
	io.fail_ap("ath02", 95);
	for (int round = 1; round <= 11; ++round) {
		EXPECT_EQ(get_satellite_mac(), 0) << round;
		EXPECT_EQ(nv_get("soapc_sat_access_count"), "2") << round;
	}
	EXPECT_EQ(count_lose_backhaul, 11);
	EXPECT_EQ(get_satellite_mac(), 0);
	EXPECT_EQ(nv_get("soapc_sat_access_count"), "0");
	EXPECT_EQ(nv_get(sat(0, "_ip")), ""); // the log was not read
	// Back up: the counter restarts, the log is read.
	io.answer_ap("ath02", {0x02, 0, 0, 0, 0, 0x01});
	EXPECT_EQ(get_satellite_mac(), 2);
	EXPECT_EQ(count_lose_backhaul, 0);
	EXPECT_EQ(nv_get("bh2g_mac"), "02:00:00:00:00:01");
}

TEST_F(SatScan, AddressFromTheDhcpDetails)
{
	put_file("/tmp/dhcp_info_for_fing/11:22:33:44:55:01", "ip 192.168.1.40\nhostname sat\n");
	put_file(kLog, "-- DB (2 entries):\n"
		       "#1 IEEE 1905.1 device: 11:22:33:44:55:01, (message ID 1)\n"
		       "#2 IEEE 1905.1 device: 11:22:33:44:55:02, (message ID 2)\n"); // no details file
	for (int round = 0; round < 2; ++round) { // new, then known
		SCOPED_TRACE(round);
		EXPECT_EQ(get_satellite_mac(), 2);
		EXPECT_EQ(nv_get(sat(0, "_ip")), "192.168.1.40");
		EXPECT_EQ(nv_get(sat(0, "_ip_changed")), "");
		EXPECT_EQ(nv_get(sat(1, "_ip")), "");
		EXPECT_EQ(nv_get(sat(1, "_mac")), "11:22:33:44:55:02");
	}
	// The service saw another address: a moved satellite.
	put_file("/tmp/dhcp_info_for_fing/11:22:33:44:55:01", "ip 192.168.1.41\n");
	put_file("/tmp/dhcp_info_for_fing/11:22:33:44:55:02", "ip 192.168.1.42\n");
	EXPECT_EQ(get_satellite_mac(), 2);
	EXPECT_EQ(nv_get(sat(0, "_ip")), "192.168.1.41");
	EXPECT_EQ(nv_get(sat(0, "_ip_changed")), "1");
	EXPECT_EQ(nv_get(sat(1, "_ip")), "192.168.1.42");
	EXPECT_EQ(nv_get(sat(1, "_ip_changed")), "");
}

TEST_F(SatScan, HostileDeviceTextsStayData)
{
	put_file(kLog, "-- DB (2 entries):\n"
		       "#1 IEEE 1905.1 device: $(touch${IFS}/tmp/pwned), IPv4 address: `reboot` (message ID 1)\n"
		       "#2 IEEE 1905.1 device: a@b, IPv4 address: 1.2.3.4 (message ID 2)\n");
	EXPECT_EQ(get_satellite_mac(), 2);
	EXPECT_EQ(nv_get(sat(0, "_mac")), "$(touch${IFS}/tmp/pwned)");
	EXPECT_EQ(nv_get(sat(0, "_ip")), "`reboot`");
	EXPECT_EQ(nv_get(sat(1, "_mac")), "a@b");
	// The history holds no record the "@" would split.
	EXPECT_EQ(nv_get("store_satellite_mac"), "$(touch${IFS}/tmp/pwned)@");
	EXPECT_FALSE(file_exists("/tmp/pwned"));
	EXPECT_TRUE(fake_calls("reboot").empty());
}

TEST_F(SatScan, ResetClearsTheMirror)
{
	nv_set("lease_count_sync", "0");
	for (int i = 0; i < 8; ++i) {
		nv_set(sat(i, "_ip"), "10.0.0." + std::to_string(i));
		nv_set(sat(i, "_mac"), "m" + std::to_string(i));
		nv_set(sat(i, "_sync"), "1");
		nv_set(sat(i, "_ParentMac"), "p");
		nv_set(sat(i, "_DeviceInfo_GetInfo_ModelName"), "KXS513");
		nv_set(sat(i, "_DeviceConfig_CheckAndDownloadNewFirmware_ReleaseNote"), "notes");
		nv_set(sat(i, "_current_firmware_version"), "V1.2");
	}
	nv_set(sat(4, "_status"), "Config Sync");
	nv_set("soapc_sat_access_count", "8");
	reset_all_sat_database();
	EXPECT_EQ(nv_get("init_complete"), "1");
	EXPECT_EQ(nv_get("soapc_sat_access_count"), "0");
	EXPECT_EQ(nv_get("soapc_sat_has_changed"), "0");
	EXPECT_EQ(nv_get("soapc_sat_checkfw_fire"), "0");
	for (int i = 0; i < 8; ++i) {
		SCOPED_TRACE(i);
		bool syncing = i == 4;
		EXPECT_EQ(nv_get(sat(i, "_ip")), syncing ? "10.0.0.4" : "");
		EXPECT_EQ(nv_get(sat(i, "_status")), syncing ? "Config Sync" : "Disconnected");
		EXPECT_EQ(nv_get(sat(i, "_sync")), "");
		EXPECT_EQ(nv_get(sat(i, "_ParentMac")), "");
		EXPECT_EQ(nv_get(sat(i, "_DeviceInfo_GetInfo_ModelName")), "");
		EXPECT_EQ(nv_get(sat(i, "_DeviceConfig_CheckAndDownloadNewFirmware_ReleaseNote")), "");
		EXPECT_EQ(nv_get(sat(i, "_current_firmware_version")), "V1.2");
	}
	// With leases not agreeing nobody is disconnected.
	nv_set("lease_count_sync", "1");
	nv_set(sat(0, "_ip"), "10.0.0.9");
	reset_all_sat_database();
	EXPECT_EQ(nv_get(sat(0, "_ip")), "10.0.0.9");
}

} // namespace
