// Backhaul links per band (answered by the ioctl interposer), the backhaul
// station lists and the configuration timestamp.
#include "mesh_support.hpp"

#include "zelt/satellite.h"
#include "zelt/timezone.h"

#include <cerrno>
#include <cstdlib>
#include <string>

using namespace zelt::test;

namespace {

class Backhaul : public SandboxTest {
protected:
	IoctlFake io;
};

TEST_F(Backhaul, PerBand)
{
	make_backhaul_interfaces();
	io.answer_ap("ath02", {0x0a, 0xbb, 0x0c, 0x00, 0x01, 0xff});
	io.answer_ap("ath12", {0, 0, 0, 0, 0, 0});
	nv_set("bh5g_mac", "kept");
	EXPECT_EQ(check_backhaul_wifi_connected(1), 1);
	EXPECT_EQ(nv_get("bh2g_mac"), "0A:BB:0C:00:01:FF");
	EXPECT_EQ(check_backhaul_wifi_connected(2), 0); // associated with nobody
	EXPECT_EQ(nv_get("bh5g_mac"), "kept");
	EXPECT_GT(io.ap_requests("ath12"), 0);
	io.fail_ap("ath12", ENETDOWN);
	EXPECT_EQ(check_backhaul_wifi_connected(2), 0);
	for (int band : {0, 3, 4, 8, 16, -1})
		EXPECT_EQ(check_backhaul_wifi_connected(band), 0) << band;
	EXPECT_EQ(backhaul_alive(), 1);
	io.answer_ap("ath02", {0, 0, 0, 0, 0, 0});
	EXPECT_EQ(backhaul_alive(), 0);
	io.answer_ap("ath12", {0x02, 0, 0, 0, 0, 0x05});
	EXPECT_EQ(backhaul_alive(), 1);
	EXPECT_EQ(nv_get("bh5g_mac"), "02:00:00:00:00:05");
}

TEST_F(Backhaul, InterfacesOfTheBoardRow)
{
	// This row's 5 GHz backhaul station is ath2; ath12 is not asked.
	nv_set("board_id", "Q77M758T00_QUENDAL");
	ASSERT_EQ(std::system("ip link add ath2 type bridge && ip link add ath12 type bridge"), 0);
	io.answer_ap("ath2", {0x02, 0, 0, 0, 0, 0x02});
	io.answer_ap("ath12", {0x02, 0, 0, 0, 0, 0x12});
	EXPECT_EQ(check_backhaul_wifi_connected(2), 1);
	EXPECT_EQ(nv_get("bh5g_mac"), "02:00:00:00:00:02");
	EXPECT_EQ(io.ap_requests("ath12"), 0);
}

TEST_F(Backhaul, MissingInterfacesAreNotConnected)
{
	io.answer_ap("ath02", {0x02, 0, 0, 0, 0, 0x01});
	EXPECT_EQ(check_backhaul_wifi_connected(1), 0);
	EXPECT_EQ(io.ap_requests("ath02"), 0); // no request on an interface that is not there
	EXPECT_EQ(nv_get("bh2g_mac"), "");
}

TEST_F(Backhaul, StationListsOfBothBands)
{
	// The tracking-table form the reader takes, per interface.
	script_fake("wlanconfig", "", 0,
		    "case \"$1\" in\n"
		    "ath02) echo '0A000001 aa:bb:cc:dd:ee:01' ;;\n"
		    "ath12) echo '0A000002 aa:bb:cc:dd:ee:02'; echo '0A000003 aa:bb:cc:dd:ee:03' ;;\n"
		    "esac");
	EXPECT_EQ(get_satellits_data_rate(), 1); // two entries in all
	auto log = command_log();
	ASSERT_GE(log.size(), 2u);
	EXPECT_EQ(log[log.size() - 2], "wlanconfig 'ath02' list sta > /tmp/sta_info");
	EXPECT_EQ(log.back(), "wlanconfig 'ath12' list sta > /tmp/sta_info");
	// The Wi-Fi tool's own listing is no line the reader takes.
	script_fake("wlanconfig",
		    "ADDR               AID CHAN TXRATE RXRATE RSSI\n"
		    "aa:bb:cc:dd:ee:02    1  36  1201M  1081M  -40\n");
	EXPECT_EQ(get_satellits_data_rate(), 0);
	script_fake("wlanconfig", "", 1);
	EXPECT_EQ(get_satellits_data_rate(), 0);
}

TEST_F(Backhaul, TimestampAgreesWithTheFirmwareCheckStamp)
{
	nv_set("time_zone", "+8");
	nv_set("schedule_daylightadjust", "0");
	for (int attempt = 0; attempt < 3; ++attempt) {
		setCurrentTimeStamp();
		GenerateConfigurationTimestamp();
		if (nv_get("soapc_newest_timestamp") == nv_get("check_fw_timestamp"))
			break;
	}
	EXPECT_EQ(nv_get("soapc_newest_timestamp"), nv_get("check_fw_timestamp"));
	long v = std::atol(nv_get("soapc_newest_timestamp").c_str());
	EXPECT_NEAR(v, static_cast<long>(::time(nullptr)) + 8 * 3600, 5);
}

} // namespace
