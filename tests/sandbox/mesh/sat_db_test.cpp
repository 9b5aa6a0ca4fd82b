// Satellite MAC history, MAC forms and the lookups over the mirror.
#include "mesh_support.hpp"

#include "zelt/satellite.h"

#include <cstring>
#include <string>

using namespace zelt::test;

namespace {

class SatDb : public SandboxTest {};

TEST_F(SatDb, HistoryOfMacs)
{
	EXPECT_EQ(checkIsNewSatelliteMac("aa:bb:cc:00:00:01"), 1); // empty history
	EXPECT_EQ(storeSatelliteMac("aa:bb:cc:00:00:01"), 0);
	EXPECT_EQ(storeSatelliteMac("aa:bb:cc:00:00:02"), 0);
	EXPECT_EQ(storeSatelliteMac("aa:bb:cc:00:00:01"), 0); // known: unchanged
	EXPECT_EQ(nv_get("store_satellite_mac"), "aa:bb:cc:00:00:01@aa:bb:cc:00:00:02@");
	EXPECT_EQ(checkIsNewSatelliteMac("aa:bb:cc:00:00:02"), 0);
	EXPECT_EQ(checkIsNewSatelliteMac("aa:bb:cc:00:00:0"), 1); // exact, not a prefix
	EXPECT_EQ(checkIsNewSatelliteMac("AA:BB:CC:00:00:01"), 1);
	EXPECT_EQ(checkIsNewSatelliteMac(nullptr), 0);
	EXPECT_EQ(storeSatelliteMac(nullptr), -1);
	// A MAC holding the separator would add records that never match.
	EXPECT_EQ(storeSatelliteMac("x@y"), -1);
	EXPECT_EQ(nv_get("store_satellite_mac"), "aa:bb:cc:00:00:01@aa:bb:cc:00:00:02@");
}

TEST_F(SatDb, HistoryStaysBelow1024)
{
	std::string stored;
	while (stored.size() + 18 < 1024)
		stored += "aa:bb:cc:dd:ee:ff@";
	nv_set("store_satellite_mac", stored); // 1008 characters
	std::string mac(1023 - stored.size() - 1, 'm'); // exactly 1023 with its "@"
	EXPECT_EQ(storeSatelliteMac(mac.c_str()), 0);
	EXPECT_EQ(nv_get("store_satellite_mac").size(), 1023u);
	EXPECT_EQ(storeSatelliteMac("n"), -1);
	EXPECT_EQ(nv_get("store_satellite_mac").size(), 1023u);
}

TEST_F(SatDb, StoredMacsInSlots)
{
	char out[8][13];
	std::memset(out, '#', sizeof out);
	nv_set("store_satellite_mac", "aa:bb:cc:00:00:01@@AA-BB-CC-00-00-02@aabbcc0000031234@");
	EXPECT_EQ(formatMacAddresses(out), 54); // the stored text's length
	EXPECT_STREQ(out[0], "aabbcc000001");
	EXPECT_STREQ(out[1], "AABBCC000002");
	EXPECT_STREQ(out[2], "aabbcc000003"); // 12 characters kept
	EXPECT_EQ(out[3][0], '#');             // slots past the list untouched
	std::string nine;
	for (int i = 1; i <= 9; ++i)
		nine += "aa:bb:cc:00:00:0" + std::to_string(i) + "@";
	nv_set("store_satellite_mac", nine);
	EXPECT_EQ(formatMacAddresses(out), static_cast<int>(nine.size()));
	EXPECT_STREQ(out[7], "aabbcc000008");
	nv_set("store_satellite_mac", "");
	EXPECT_EQ(formatMacAddresses(out), 0);
	EXPECT_EQ(formatMacAddresses(nullptr), -1);
}

TEST_F(SatDb, ColonForm)
{
	char out[18] = "untouched";
	formatToColonFormat("aabbcc000001", out);
	EXPECT_STREQ(out, "aa:bb:cc:00:00:01");
	for (const char *bad : {"aabbcc00000", "aabbcc0000011", ""}) {
		SCOPED_TRACE(bad);
		clear_logs();
		std::strcpy(out, "untouched");
		formatToColonFormat(bad, out);
		EXPECT_STREQ(out, "untouched");
		EXPECT_EQ(read_text("/dev/console"), "Invalid input format.\n");
	}
	formatToColonFormat(nullptr, out);
	formatToColonFormat("aabbcc000001", nullptr);
}

TEST_F(SatDb, LookupsOverSatellitesInUse)
{
	nv_set("soapc_sat_access_count", "2");
	nv_set(sat(0, "_mac"), "aa:bb:cc:00:00:01");
	nv_set(sat(0, "_ip"), "192.168.1.11");
	nv_set(sat(1, "_mac"), "aa:bb:cc:00:00:02");
	nv_set(sat(1, "_ip"), "");
	nv_set(sat(2, "_mac"), "aa:bb:cc:00:00:03"); // past the count
	nv_set(sat(2, "_ip"), "192.168.1.13");
	EXPECT_EQ(getSatIndexByMac("aa:bb:cc:00:00:02"), 1);
	EXPECT_EQ(getSatIndexByMac("aa:bb:cc:00:00:03"), -1);
	EXPECT_EQ(getSatIndexByMac("AA:BB:CC:00:00:01"), -1);
	EXPECT_EQ(getSatIndexByMac(""), -1);
	EXPECT_EQ(getSatIndexByMac(nullptr), -1);
	EXPECT_EQ(is_Satellite_IP("192.168.1.11"), 1);
	EXPECT_EQ(is_Satellite_IP("192.168.1.13"), 0);
	EXPECT_EQ(is_Satellite_IP(""), 0); // index 1 has none
	EXPECT_EQ(is_Satellite_IP(nullptr), 0);
	// A count beyond any sane table stays a bounded walk.
	nv_set("soapc_sat_access_count", "2147483647");
	EXPECT_EQ(getSatIndexByMac("aa:bb:cc:00:00:03"), 2);
	EXPECT_EQ(getSatIndexByMac("nowhere"), -1);
	nv_set("soapc_sat_access_count", "-5");
	EXPECT_EQ(getSatIndexByMac("aa:bb:cc:00:00:01"), -1);
}

TEST_F(SatDb, IndexFromTheScanJson)
{
	struct Case {
		const char *name, *json;
		int index;
	} cases[] = {
		{"second of three", R"({"Satellite":{"numberOfDB":3,"DB_1":{"MAC_address":"a"},
			"DB_2":{"MAC_address":"m"},"DB_3":{"MAC_address":"m"}}})", 2},
		{"past numberOfDB", R"({"Satellite":{"numberOfDB":1,"DB_1":{"MAC_address":"a"},
			"DB_2":{"MAC_address":"m"}}})", 0},
		{"members out of order", R"({"Satellite":{"DB_3":{"MAC_address":"m"},"numberOfDB":5,
			"DB_2":{"MAC_address":"m"}}})", 2},
		{"huge count", R"({"Satellite":{"numberOfDB":1e300,"DB_7":{"MAC_address":"m"}}})", 7},
		{"MAC not a string", R"({"Satellite":{"numberOfDB":1,"DB_1":{"MAC_address":5}}})", 0},
		{"count as text", R"({"Satellite":{"numberOfDB":"1","DB_1":{"MAC_address":"m"}}})", 0},
		{"no Satellite", R"({"DB_1":{"MAC_address":"m"}})", 0},
		{"not DB names", R"({"Satellite":{"numberOfDB":9,"DB_01":{"MAC_address":"m"},
			"DB_":{"MAC_address":"m"},"DB_-1":{"MAC_address":"m"},"DB_1x":{"MAC_address":"m"}}})", 0},
		{"truncated", R"({"Satellite":{"numberOfDB":1,"DB_1":{"MAC_add)", 0},
		{"binary", "\x01\xff\xfe{", 0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		put_file("/tmp/net_scan_json", c.json);
		EXPECT_EQ(get_emt_sat_index("m"), c.index);
	}
	remove_path("/tmp/net_scan_json");
	EXPECT_EQ(get_emt_sat_index("m"), 0);
	EXPECT_EQ(get_emt_sat_index(nullptr), 0);
}

} // namespace
