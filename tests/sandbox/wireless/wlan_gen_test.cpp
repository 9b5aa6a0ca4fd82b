// The whole wireless generation with the real uci, busybox cp and echo, the
// mesh tool and the manufacturing script as recorders; board data, the MLO
// defaults, NSS files, airtime fairness and the boot entry.
#include "wlan_fixture.hpp"

#include <sys/stat.h>

#include <string>
#include <vector>

using namespace zelt::test;

namespace {

using Lines = std::vector<std::string>;

void nv(const char *key, const std::string &value) { ASSERT_EQ(zeltNvramConfig_set(key, value.c_str()), 0); }
std::string get(const char *key) { return zeltNvramConfig_get(key); }
std::string uget(const std::string &tuple) { return zeltUciConfig_get(tuple.c_str()); }

const Lines kNssLines = {"echo 3 > /lib/wifi/wifi_nss_hk_olnum", "echo 7 > /lib/wifi/wifi_nss_olcfg",
			 "echo 3 > /lib/wifi/wifi_nss_olnum", "echo 0 > /lib/wifi/wifi_nss_override"};

Lines cp_lines(const char *board, const char *radio, const char *folder)
{
	auto line = [&](const char *dir) {
		return std::string("cp -f /lib/firmware/") + dir + "/" + folder + "/* /lib/firmware/" + dir;
	};
	return {line(board), line(radio)};
}

Lines operator+(Lines a, const Lines &b)
{
	a.insert(a.end(), b.begin(), b.end());
	return a;
}

class WlanGen : public SandboxTest {
protected:
	void SetUp() override
	{
		SandboxTest::SetUp();
		put_son_packages();
		remove_path("/etc/config/wireless");
		put_base_packages();
		nv("wla_region", "5");
		nv("wla_ssid", "Home");
		nv("wla_secu_type", "WPA2-PSK");
		nv("wla_passphrase", "secret-pass");
		fresh_logs();
	}
	// Clearing the logs clears the fakes' scripts too: the mesh tool's again.
	static void fresh_logs()
	{
		clear_logs();
		place_mesh_tool();
	}
};

TEST_F(WlanGen, FirstGenerationAfterBootPerBoard)
{
	const struct {
		const char *board, *marker, *base, *chip, *radio;
		int interfaces;
	} cases[] = {
		{kBoard6G, "base0", "/etc/kivo/wireless.kivo_base.uci", "IPQ9574", "qcn9224", 11},
		{kBoardBase8, "eight0", "/etc/kivo/wireless.kivo8_base.uci", "IPQ5332", "qcn9224", 11},
		{kBoardNo6G, "base0", "/etc/kivo/wireless.kivo_base.uci", "IPQ5332", "qcn6432", 8},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.board);
		remove_path("/tmp/.wireless.created");
		remove_path("/etc/config/wireless");
		remove_path("/tmp/mesh.ended");
		for (const char *f : {"wifi_nss_hk_olnum", "wifi_nss_olcfg", "wifi_nss_olnum", "wifi_nss_override"})
			remove_path(std::string("/lib/wifi/") + f);
		put_file(std::string("/lib/firmware/") + c.chip + "/ETSI/bdwlan.bin", "board-etsi");
		put_file(std::string("/lib/firmware/") + c.radio + "/ETSI/regdb.bin", "radio-etsi");
		nv("board_id", c.board);
		fresh_logs();

		EXPECT_EQ(convert_wlan_params(), 0);
		EXPECT_EQ(command_log(), cp_lines(c.chip, c.radio, "ETSI") +
						 Lines{std::string("uci import < ") + c.base} + kNssLines);
		struct stat st {};
		ASSERT_EQ(stat("/tmp/.wireless.created", &st), 0);
		EXPECT_EQ(st.st_mode & 07777, 0644u);
		EXPECT_EQ(st.st_size, 0);
		EXPECT_EQ(read_text(std::string("/lib/firmware/") + c.chip + "/bdwlan.bin"), "board-etsi");
		EXPECT_EQ(read_text(std::string("/lib/firmware/") + c.radio + "/regdb.bin"), "radio-etsi");
		for (const auto &[f, v] : std::vector<std::pair<std::string, std::string>>{
			     {"wifi_nss_hk_olnum", "3\n"}, {"wifi_nss_olcfg", "7\n"}, {"wifi_nss_olnum", "3\n"},
			     {"wifi_nss_override", "0\n"}})
			EXPECT_EQ(read_text("/lib/wifi/" + f), v) << f;

		// The mesh tool: one argument, output on the console, waited for.
		EXPECT_EQ(fake_calls("wifimeshconfig"), std::vector<std::vector<std::string>>{{"map"}});
		EXPECT_TRUE(file_exists("/tmp/mesh.ended")) << "the generation did not wait for the mesh tool";
		const std::string console = read_text("/dev/console");
		EXPECT_NE(console.find("mesh-out"), std::string::npos);
		EXPECT_NE(console.find("mesh-err"), std::string::npos);

		// Everything committed, the base package's sections kept.
		EXPECT_EQ(pending_changes(), "");
		EXPECT_EQ(committed("wireless.wifi0.marker"), c.marker);
		EXPECT_EQ(committed("wireless.qcawifi.nss_wifi_olcfg"), "7");
		EXPECT_EQ(committed("wireless.qcawifi.samessid_disable"), "1");
		EXPECT_EQ(committed("wireless.wifi0.htmode"), "EHT40+");
		EXPECT_EQ(committed(iface(0) + ".ssid"), "Home");
		EXPECT_EQ(committed(iface(0) + ".key"), "secret-pass");
		EXPECT_EQ(committed(iface(7) + ".ifname"), "ath2");
		EXPECT_EQ(committed(iface(c.interfaces - 1) + ".ifname"), c.interfaces == 11 ? "ath32" : "ath2");
		EXPECT_EQ(committed(iface(c.interfaces) + ".ifname"), "");
		EXPECT_EQ(committed("wireless.wifi3.htmode"), c.interfaces == 11 ? "EHT320" : "");
		EXPECT_EQ(committed("ezmesh.MultiAP.FronthaulSSIDPrimary"), "Home");
		// Secrets reach UCI only.
		for (const auto &l : command_log())
			EXPECT_EQ(l.find("secret-pass"), std::string::npos) << l;
		EXPECT_EQ(console.find("secret-pass"), std::string::npos);
	}
}

TEST_F(WlanGen, RepeatedGenerationImportsNothing)
{
	nv("board_id", kBoard6G);
	ASSERT_EQ(convert_wlan_params(), 0);
	ASSERT_EQ(zeltUciConfig_set("wireless.wifi0.marker", "user"), 0);
	ASSERT_EQ(zeltUciConfig_commitbytuple("wireless"), 0);
	nv("wla_ssid", "Second");
	fresh_logs();

	EXPECT_EQ(convert_wlan_params(), 0);
	EXPECT_EQ(command_log(), cp_lines("IPQ9574", "qcn9224", "ETSI") + kNssLines);
	EXPECT_EQ(fake_calls("wifimeshconfig").size(), 1u);
	EXPECT_EQ(committed("wireless.wifi0.marker"), "user") << "the base package was imported again";
	EXPECT_EQ(committed(iface(0) + ".ssid"), "Second");
	EXPECT_EQ(committed(iface(11)), "");
	EXPECT_EQ(pending_changes(), "");
}

TEST_F(WlanGen, FailedSeedingLeavesTheFlagAbsent)
{
	nv("board_id", kBoard6G);
	// No base package: reported, no import run, the generation goes on.
	remove_path("/etc/kivo/wireless.kivo_base.uci");
	put_file("/etc/config/wireless", "config wifi-device 'wifi0'\n\toption marker 'old'\n");
	testing::internal::CaptureStderr();
	EXPECT_EQ(convert_wlan_params(), 0);
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("/etc/kivo/wireless.kivo_base.uci missing"), std::string::npos) << err;
	EXPECT_FALSE(file_exists("/tmp/.wireless.created"));
	EXPECT_EQ(command_log(), cp_lines("IPQ9574", "qcn9224", "ETSI") + kNssLines);
	EXPECT_EQ(fake_calls("wifimeshconfig").size(), 1u);
	EXPECT_EQ(committed("wireless.wifi0.channel"), "") << "wlan_channel unset writes no channel";
	EXPECT_EQ(committed(iface(0) + ".ifname"), "ath00");
	EXPECT_EQ(committed("wireless.wifi0.marker"), "old");

	// A base package uci cannot import: tried, reported, still no flag.
	put_file("/etc/kivo/wireless.kivo_base.uci", "package wireless\nconfig 'unterminated\n");
	fresh_logs();
	testing::internal::CaptureStderr();
	convert_wlan_params();
	EXPECT_NE(testing::internal::GetCapturedStderr().find("importing"), std::string::npos);
	EXPECT_EQ(command_log().at(2), "uci import < /etc/kivo/wireless.kivo_base.uci");
	EXPECT_FALSE(file_exists("/tmp/.wireless.created"));

	// The next generation with a good package seeds.
	put_base_packages();
	fresh_logs();
	convert_wlan_params();
	EXPECT_TRUE(file_exists("/tmp/.wireless.created"));
	EXPECT_EQ(committed("wireless.wifi0.marker"), "base0");
}

TEST_F(WlanGen, MissingMeshToolIsReportedAndTheGenerationGoesOn)
{
	nv("board_id", kBoard6G);
	remove_path("/usr/sbin/wifimeshconfig");
	testing::internal::CaptureStderr();
	EXPECT_EQ(convert_wlan_params(), 0);
	EXPECT_NE(testing::internal::GetCapturedStderr().find("wifimeshconfig map ended"), std::string::npos);
	EXPECT_EQ(committed(iface(10) + ".ifname"), "ath32");
}

TEST_F(WlanGen, TestModeRunsTheManufacturingScriptOnly)
{
	place_mfg_script();
	nv("board_id", kBoard6G);
	nv("te_test_mode", "1");
	const std::string hwver = "KXD513 $(reboot) 'x' `id`;\n-sta";
	nv("hwver", hwver);
	put_file("/etc/config/wireless", "config wifi-device 'wifi0'\n\toption marker 'kept'\n");
	const std::string before = read_text("/etc/config/wireless");
	for (const char *sta : {"1", "0", "yes"}) {
		SCOPED_TRACE(sta);
		nv("te_test_sta", sta);
		remove_path("/tmp/mfg.args");
		fresh_logs();
		EXPECT_EQ(convert_wlan_params(), 0);
		EXPECT_EQ(read_text("/tmp/mfg.args"), "[" + hwver + "][" + (std::string(sta) == "1" ? "sta" : "ap") + "]");
		EXPECT_EQ(command_log(), cp_lines("IPQ9574", "qcn9224", "ETSI")) << "only the board data";
		EXPECT_TRUE(fake_calls("wifimeshconfig").empty());
		EXPECT_FALSE(file_exists("/tmp/.wireless.created"));
		EXPECT_FALSE(file_exists("/lib/wifi/wifi_nss_olcfg"));
		EXPECT_EQ(read_text("/etc/config/wireless"), before) << "nothing seeded or committed";
		EXPECT_EQ(uget("wireless.wifi0.channel"), "");
		// The mesh daemons off, as saved changes only.
		EXPECT_EQ(uget("mcsd.config.Enable"), "0");
		EXPECT_EQ(uget("repacd.repacd.Enable"), "0");
		EXPECT_EQ(committed("mcsd.config.Enable"), "");
	}
}

TEST_F(WlanGen, ManufacturingScriptResult)
{
	place_mfg_script();
	nv("hwver", "KXD513");
	EXPECT_EQ(config_mfg_wifi(0), 3 << 8) << "the script's wait status";
	EXPECT_EQ(read_text("/tmp/mfg.args"), "[KXD513][ap]");
	EXPECT_EQ(config_mfg_wifi(7), 3 << 8);
	EXPECT_EQ(read_text("/tmp/mfg.args"), "[KXD513][sta]");
	nv("hwver", "");
	config_mfg_wifi(1);
	EXPECT_EQ(read_text("/tmp/mfg.args"), "[][sta]") << "an empty hwver is still one argument";
	EXPECT_TRUE(command_log().empty());

	remove_path("/usr/sbin/config_mfg_wifi_util.sh");
	testing::internal::CaptureStderr();
	EXPECT_EQ(config_mfg_wifi(1), -1);
	EXPECT_NE(testing::internal::GetCapturedStderr().find("config_mfg_wifi_util.sh missing"), std::string::npos);
}

TEST_F(WlanGen, BoardDataFolderByRegion)
{
	const struct {
		const char *region, *folder;
	} regions[] = {
		{"1", "ETSI"},	{"2", "FCC"},	{"3", "CTICK"}, {"4", "IC"},	 {"5", "ETSI"},	 {"6", "ETSI"},
		{"7", "MKK"},	{"8", "KOR"},	{"9", "FCC"},	{"10", "FCC"},	 {"11", "FCC"},	 {"12", "ETSI"},
		{"13", "FCC"},	{"14", "FCC"},	{"15", "FCC"},	{"16", "SRRC"},	 {"17", "IND"},	 {"18", "FCC"},
		{"19", "ETSI"}, {"20", "ETSI"}, {"21", "ETSI"}, {"22", "ETSI"},	 {"23", "SGP"},	 {"24", "TWN"},
		{"25", "HKG"},	{"26", "VNM"},	{"27", "APS"},	{"28", "IC"},	 {"29", "FCC"},	 {"0", "FCC"},
		{"", "FCC"},	{"abc", "FCC"}, {"-3", "FCC"},	{"99999999999999999999", "FCC"}, {" 7", "MKK"},
	};
	const struct {
		const char *board, *chip, *radio;
	} boards[] = {
		{"Q77M758T00_QUENDAL", "IPQ9574", "qcn9224"}, {"Q77M734T00_QUENDAL", "IPQ5332", "qcn9224"},
		{"Q77M781T00_QUENDAL", "IPQ5332", "qcn6432"}, {"Q77M792T00_QUENDAL", "IPQ5332", "qcn6432"},
		{"Q77M805T00_QUENDAL", "IPQ9574", "qcn9224"}, {"Q77M792T02_QUENDAL", "IPQ5332", "qcn6432"},
	};
	for (const auto &b : boards) {
		nv("board_id", b.board);
		for (const auto &r : regions) {
			nv("wla_region", r.region);
			const std::string tag = std::string(b.board) + "/" + r.region;
			remove_path("/lib/firmware");
			put_file(std::string("/lib/firmware/") + b.chip + "/" + r.folder + "/bd.bin", tag);
			put_file(std::string("/lib/firmware/") + b.radio + "/" + r.folder + "/rd.bin", tag + "-radio");
			fresh_logs();
			EXPECT_EQ(load_qcawifi_boardData(), 0) << tag;
			EXPECT_EQ(command_log(), cp_lines(b.chip, b.radio, r.folder)) << tag;
			EXPECT_EQ(read_text(std::string("/lib/firmware/") + b.chip + "/bd.bin"), tag);
			EXPECT_EQ(read_text(std::string("/lib/firmware/") + b.radio + "/rd.bin"), tag + "-radio");
		}
	}
}

TEST_F(WlanGen, BoardDataResultIsTheLastCopy)
{
	nv("board_id", kBoard6G);
	nv("wla_region", "3");
	remove_path("/lib/firmware");
	put_file("/lib/firmware/qcn9224/CTICK/rd.bin", "r");
	testing::internal::CaptureStderr();
	EXPECT_EQ(load_qcawifi_boardData(), 0) << "the radio copy worked";
	EXPECT_NE(testing::internal::GetCapturedStderr().find("/lib/firmware/IPQ9574/CTICK failed"), std::string::npos);

	remove_path("/lib/firmware");
	put_file("/lib/firmware/IPQ9574/CTICK/bd.bin", "b");
	testing::internal::CaptureStderr();
	EXPECT_NE(load_qcawifi_boardData(), 0) << "no radio folder";
	EXPECT_NE(testing::internal::GetCapturedStderr().find("/lib/firmware/qcn9224/CTICK failed"), std::string::npos);
	EXPECT_EQ(read_text("/lib/firmware/IPQ9574/bd.bin"), "b");
}

TEST_F(WlanGen, MloBackhaulDefaults)
{
	struct Want {
		const char *wlh_channel, *wlh_temp, *wlg_channel, *wlg_temp, *mode, *puncture;
	};
	const struct {
		const char *hwver, *region, *w240, *w200, *sku;
		Want want; // "-": untouched ("old")
	} cases[] = {
		// One radio for the whole 5 GHz band.
		{"KXD413", "11", "1", "", "", {"104", "104", "old", "old", "EHT320", "0xF000"}},
		{"KXD413", "11", "1", "", "NA", {"0", "104", "old", "old", "EHT320", "0xF000"}},
		{"KXD413", "11", "0", "", "", {"40", "40", "old", "old", "EHT160", ""}},
		{"KXD413", "5", "", "1", "", {"104", "104", "old", "old", "EHT320", "0xFC00"}},
		{"KXD423", "5", "1", "0", "", {"40", "40", "old", "old", "EHT160", ""}},
		{"KXD143", "27", "", "", "", {"40", "40", "old", "old", "EHT40", ""}},
		{"KXD143", "27", "", "", "NA", {"0", "40", "old", "old", "EHT40", ""}},
		{"KXD353", "junk", "1", "1", "", {"40", "40", "old", "old", "EHT160", ""}},
		// Separate radios.
		{"KXD513", "3", "1", "1", "", {"40", "old", "157", "157", "EHT80", ""}},
		{"KXD513", "4", "", "", "", {"40", "old", "157", "157", "EHT80", ""}},
		{"KXD513", "28", "", "", "NA", {"40", "old", "157", "157", "EHT80", ""}},
		{"KXD513", "11", "1", "", "", {"40", "old", "104", "104", "EHT320", "0xF000"}},
		{"KXD513", "11", "", "", "", {"40", "old", "157", "157", "EHT160", ""}},
		{"KXD513", "5", "", "1", "", {"40", "old", "104", "104", "EHT320", "0xFC00"}},
		{"KXD513", "5", "1", "", "", {"40", "old", "104", "104", "EHT160", ""}},
		{"KXD513", "27", "", "", "", {"40", "old", "104", "104", "EHT80", "old"}},
		{"KXD513", "7", "", "", "", {"40", "old", "104", "104", "EHT160", "old"}},
		{"KXD513", "2", "", "", "", {"40", "old", "157", "157", "EHT80", "old"}},
		{"KXD513", "", "", "", "", {"40", "old", "157", "157", "EHT80", "old"}},
	};
	const char *keys[] = {"wlh_channel", "wlh_temp_channel", "wlg_channel", "wlg_temp_channel",
			      "wlg_mode",    "wlg_puncture",	 "wli_channel"};
	for (const auto &c : cases) {
		reset_nvram();
		for (const char *k : keys)
			nv(k, "old");
		nv("hwver", c.hwver);
		nv("wla_region", c.region);
		nv("enable_mlo_backhaul_240MHz", c.w240);
		nv("enable_mlo_backhaul_200MHz", c.w200);
		nv("sku_name", c.sku);
		EXPECT_EQ(setDefaultMLOBHChannelAndMode(), 0);
		const std::string tag = std::string(c.hwver) + "/" + c.region + "/" + c.w240 + c.w200 + "/" + c.sku;
		const char *want[] = {c.want.wlh_channel, c.want.wlh_temp, c.want.wlg_channel, c.want.wlg_temp,
				      c.want.mode,	  c.want.puncture, "69"};
		for (size_t i = 0; i < std::size(keys); ++i)
			EXPECT_EQ(get(keys[i]), want[i]) << tag << " " << keys[i];
	}
	// Skipped: nothing changes.
	reset_nvram();
	nv("wlg_mode_skipped", "1");
	nv("hwver", "KXD413");
	nv("wlg_mode", "mine");
	setDefaultMLOBHChannelAndMode();
	EXPECT_EQ(get("wlg_mode"), "mine");
	EXPECT_FALSE(zeltNvramConfig_exist("wli_channel"));
	EXPECT_TRUE(command_log().empty());
}

TEST_F(WlanGen, NssOffloadFiles)
{
	put_file("/etc/config/wireless", "config wifi-device 'wifi0'\n");
	EXPECT_EQ(set_wlan_nss_wifi_olcfg(), 0);
	EXPECT_EQ(command_log(), kNssLines);
	EXPECT_EQ(read_text("/lib/wifi/wifi_nss_olcfg"), "7\n");
	EXPECT_EQ(uget("wireless.qcawifi"), "");
	EXPECT_EQ(show().at("wireless.qcawifi"), "qcawifi") << "section created";
	EXPECT_EQ(uget("wireless.qcawifi.nss_wifi_olcfg"), "7");

	fresh_logs();
	nv("wireless.qcawifi.nss_wifi_olcfg", "0");
	EXPECT_EQ(set_wlan_nss_wifi_olcfg(), 0);
	EXPECT_EQ(command_log(), (Lines{"rm -f /lib/wifi/wifi_nss_hk_olnum", "rm -f /lib/wifi/wifi_nss_olcfg",
					"rm -f /lib/wifi/wifi_nss_olnum", "rm -f /lib/wifi/wifi_nss_override"}));
	for (const char *f : {"wifi_nss_hk_olnum", "wifi_nss_olcfg", "wifi_nss_olnum", "wifi_nss_override"})
		EXPECT_FALSE(file_exists(std::string("/lib/wifi/") + f)) << f;

	fresh_logs();
	nv("wireless.qcawifi.nss_wifi_olcfg.skipped", "1");
	EXPECT_EQ(set_wlan_nss_wifi_olcfg(), 0);
	EXPECT_TRUE(command_log().empty());

	// The last command's status: /lib/wifi not writable.
	nv("wireless.qcawifi.nss_wifi_olcfg.skipped", "");
	nv("wireless.qcawifi.nss_wifi_olcfg", "1");
	remove_path("/lib/wifi/wifi_nss_override");
	ASSERT_EQ(mkdir("/lib/wifi/wifi_nss_override", 0755), 0);
	EXPECT_NE(set_wlan_nss_wifi_olcfg(), 0);
	EXPECT_EQ(read_text("/lib/wifi/wifi_nss_olcfg"), "7\n") << "the others were written";
}

TEST_F(WlanGen, AirtimeFairness)
{
	put_file("/etc/config/wireless", "config wifi-device 'wifi0'\n");
	for (const std::string v : {"2", "", "it's $(reboot)"}) {
		nv("enable_atf_qca", v);
		fresh_logs();
		EXPECT_EQ(set_wlan_atf(), 0) << v;
		EXPECT_EQ(uget("wireless.qcawifi.atf_mode"), v);
		EXPECT_TRUE(command_log().empty());
	}
	EXPECT_EQ(show().at("wireless.qcawifi"), "qcawifi");
	remove_path("/etc/config/wireless");
	remove_path("/tmp/.uci");
	EXPECT_NE(set_wlan_atf(), 0) << "no package";
}

TEST_F(WlanGen, BootEntryConvertsToTheManagementDialect)
{
	nv("wla_ssid", "BootNet");
	nv("wla_channel", "0");
	EXPECT_EQ(convert_wlan_params_boot(), 0);
	EXPECT_EQ(read_text("/dev/console"), "==> Call DRVN nvram to QNDL nvrame.\n");
	EXPECT_EQ(get("radio2.vap1.ssid"), "BootNet");
	EXPECT_EQ(get("radio2.channel"), "auto");
	EXPECT_EQ(get("tpc_has_reset"), "1");
	EXPECT_TRUE(command_log().empty());
}

} // namespace
