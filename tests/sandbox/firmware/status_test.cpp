// Firmware-check status files, release notes, version texts, region
// folders and the download result codes.
#include "sandbox.hpp"
#include "zelt_nvram.h"
#include "zelt_shared.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace zelt::test;

namespace {

class FwStatus : public SandboxTest {
protected:
	void SetUp() override
	{
		SandboxTest::SetUp();
		put_file("/dev/console", "");
	}
};

// Nothing but the expected files in the folder: no temp file left over.
std::vector<std::string> names_in(const std::string &dir)
{
	std::vector<std::string> out;
	for (auto &e : std::filesystem::directory_iterator(dir))
		if (e.path().filename().string()[0] != '.') // the NVRAM store's own
			out.push_back(e.path().filename());
	std::sort(out.begin(), out.end());
	return out;
}

TEST_F(FwStatus, StatusFilesRoundTripAndDefaults)
{
	EXPECT_EQ(set_fw_check_status("/tmp/fw_image_status", 42), 0);
	EXPECT_EQ(read_text("/tmp/fw_image_status"), "42\n");
	EXPECT_EQ(get_fw_check_status("/tmp/fw_image_status"), 42);
	EXPECT_EQ(set_fw_check_status("/tmp/fw_image_status", -7), 0);
	EXPECT_EQ(get_fw_check_status("/tmp/fw_image_status"), -7);

	// A missing file is created with 0.
	EXPECT_EQ(get_fw_check_status("/tmp/fw_Cfg_status"), 0);
	EXPECT_EQ(read_text("/tmp/fw_Cfg_status"), "0\n");
	// An empty first line reads -1, junk as atoi reads it.
	put_file("/tmp/s", "\n5\n");
	EXPECT_EQ(get_fw_check_status("/tmp/s"), -1);
	put_file("/tmp/s", "12abc\n");
	EXPECT_EQ(get_fw_check_status("/tmp/s"), 12);
	put_file("/tmp/s", std::string(100000, '9'));
	get_fw_check_status("/tmp/s"); // huge number: no crash
	EXPECT_EQ(names_in("/tmp"), (std::vector<std::string>{"fw_Cfg_status", "fw_image_status", "s"}));

	// A folder that does not exist: failure, nothing created.
	EXPECT_EQ(set_fw_check_status("/tmp/none/x", 1), -1);
	EXPECT_EQ(get_fw_check_status("/tmp/none/x"), 0);
	EXPECT_FALSE(file_exists("/tmp/none"));
	EXPECT_EQ(set_fw_check_status(nullptr, 1), -1);
	EXPECT_EQ(get_fw_check_status(nullptr), -1);
}

TEST_F(FwStatus, ResetsSetEveryFileOfItsGroup)
{
	const std::vector<std::string> fw = {"/tmp/fw_Cfg_status", "/tmp/fw_stringtable_status",
					     "/tmp/fw_image_status", "/tmp/fw_new_Cfg_status",
					     "/tmp/fw_language_status"};
	const std::vector<std::string> dev = {"/tmp/device_info_Cfg_status", "/tmp/device_info_status",
					      "/tmp/device_info_new_Cfg_status", "/tmp/ua_string_table_status",
					      "/tmp/mac_table_status", "/tmp/device_type_index_table_status"};
	for (auto &f : fw)
		put_file(f, "3\n");
	for (auto &f : dev)
		put_file(f, "3\n");
	zeltNvramConfig_set("new_firmware_integrity", "bad");
	reset_all_fw_check_status();
	for (auto &f : fw)
		EXPECT_EQ(read_text(f), "0\n") << f;
	for (auto &f : dev)
		EXPECT_EQ(read_text(f), "3\n") << f;
	EXPECT_STREQ(zeltNvramConfig_get("new_firmware_integrity"), "");
	EXPECT_TRUE(zeltNvramConfig_exist("new_firmware_integrity"));
	reset_all_device_info_check_status();
	for (auto &f : dev)
		EXPECT_EQ(read_text(f), "0\n") << f;
}

TEST_F(FwStatus, ReleaseNotes)
{
	set_new_fw_releaseNote("/tmp/note", "first line\nsecond");
	EXPECT_EQ(read_text("/tmp/note"), "first line\nsecond");
	set_new_fw_releaseNote("/tmp/note", "short");
	EXPECT_EQ(read_text("/tmp/note"), "short");

	char big[4096 + 8];
	std::memset(big, '#', sizeof big);
	put_file("/tmp/note", std::string(5000, 'a') + "\n");
	get_new_fw_releaseNote("/tmp/note", big);
	EXPECT_EQ(std::strlen(big), 4095u);
	EXPECT_EQ(big[4096], '#');
	put_file("/tmp/note", "line one\r\nline two\n");
	get_new_fw_releaseNote("/tmp/note", big);
	EXPECT_STREQ(big, "line one");
	get_new_fw_releaseNote("/tmp/missing", big);
	EXPECT_STREQ(big, "");

	// size - 2 characters at most; bytes past size never touched.
	struct Case {
		int size;
		const char *want;
	} cases[] = {{9, "line on"}, {10, "line one"}, {3, "l"}, {2, ""}, {1, ""}, {40, "line one"}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.size);
		char buf[64];
		std::memset(buf, '#', sizeof buf);
		EXPECT_EQ(get_new_fw_release_note("/tmp/note", buf, c.size), 0);
		EXPECT_STREQ(buf, c.want);
		EXPECT_EQ(buf[c.size], '#');
	}
	char buf[8] = "xxxxxxx";
	EXPECT_EQ(get_new_fw_release_note("/tmp/missing", buf, sizeof buf), 0);
	EXPECT_STREQ(buf, "");
	EXPECT_EQ(get_new_fw_release_note("/tmp/note", buf, 0), -1);
	EXPECT_EQ(get_new_fw_release_note("/tmp/note", nullptr, 8), -1);
}

TEST_F(FwStatus, TrimRemovesOnlySpaces)
{
	struct Case {
		const char *in, *want;
	} cases[] = {{"  a b  ", "a b"}, {"\tx\t", "\tx\t"}, {"   ", ""}, {"", ""}, {"x", "x"}, {" \n ", "\n"}};
	for (const Case &c : cases) {
		char buf[32];
		std::strcpy(buf, c.in);
		EXPECT_EQ(trim_(buf), buf);
		EXPECT_STREQ(buf, c.want) << "[" << c.in << "]";
	}
	EXPECT_EQ(trim_(nullptr), nullptr);
}

TEST_F(FwStatus, VersionTexts)
{
	struct Case {
		const char *file;   // nullptr: no file
		const char *sw, *odm;
	} cases[] = {
		{nullptr, "V0.0.0.0", "0.0.0"},
		{"  1.0.2.34  \nnext\n", "V1.0.2.34", "1.0.2.34"},
		{"1.2\r\n", "V1.2", "1.2"},
		{"", "V", ""},
		{"123456789012345678901234567890XYZ\n", "V123456789012345678901234567890",
		 "123456789012345678901234567890X"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.file ? c.file : "(none)");
		if (c.file) {
			put_file("/etc/version", c.file);
			put_file("/etc/odm_version", c.file);
		} else {
			unlink("/etc/version");
			unlink("/etc/odm_version");
		}
		EXPECT_STREQ(getSWVersion(), c.sw);
		EXPECT_STREQ(getODMVersion(), c.odm);
		EXPECT_LT(std::strlen(getSWVersion()), 32u);
	}
	unlink("/etc/version");
	unlink("/etc/odm_version");
}

TEST_F(FwStatus, RegionFoldersBySku)
{
	struct Case {
		const char *sku, *gui, *want;
	} cases[] = {
		{"NA", "", "us"}, {"US", "", "us"}, {"CA", "", "ca"}, {"PA", "", "pa"}, {"GR", "", "de"},
		{"PR", "", "cn"}, {"RU", "", "ru"}, {"BZ", "", "br"}, {"IN", "", "in"}, {"KO", "", "kr"},
		{"JP", "", "jp"}, {"AP", "", "ap"}, {"AU", "English", "au"}, {"AU", "SimplifiedChinese", "cn"},
		{"WW", "", "ww"}, {"", "", "ww"}, {"us", "", "ww"}, {"USA", "", "ww"},
	};
	for (const Case &c : cases) {
		zeltNvramConfig_set("sku_name", c.sku);
		zeltNvramConfig_set("gui_region", c.gui);
		EXPECT_STREQ(get_firmware_update_folder(0), c.want) << c.sku << "/" << c.gui;
		EXPECT_STREQ(get_firmware_update_folder(1), "ww");
	}
	char a[3] = "xx", b[4] = "abc";
	get_country_code(a, b);
	EXPECT_STREQ(a, "ww");
	EXPECT_STREQ(b, "");
	get_country_code(nullptr, nullptr);
}

TEST_F(FwStatus, ProductNameAndTriBand)
{
	zeltNvramConfig_set("hwver", "KXD513");
	EXPECT_STREQ(gen_product_name(), "KXD513");
	EXPECT_EQ(isTriBand(), 1);
	zeltNvramConfig_set("product_name", "Kivo Home");
	EXPECT_STREQ(gen_product_name(), "Kivo Home");
	zeltNvramConfig_set("product_name", std::string(300, 'p').c_str());
	EXPECT_EQ(std::strlen(gen_product_name()), 63u);
	// A model code longer than the hardware-version text is not the same text.
	zeltNvramConfig_set("hwver", std::string(40, 'K').c_str());
	EXPECT_EQ(isTriBand(), 0);
}

TEST_F(FwStatus, TelnetDecision)
{
	struct Case {
		const char *test_mode, *sku, *gui, *wla;
		int want;
	} cases[] = {
		{"1", "PR", "SimplifiedChinese", "16", 1}, {"", "PR", "", "", 0},
		{"", "WW", "SimplifiedChinese", "", 0},    {"", "WW", "", "16", 0},
		{"", "WW", "English", "5", 1},             {"", "US", "SimplifiedChinese", "16", 1},
		{"0", "", "", "", 1},
	};
	for (const Case &c : cases) {
		zeltNvramConfig_set("te_test_mode", c.test_mode);
		zeltNvramConfig_set("sku_name", c.sku);
		zeltNvramConfig_set("gui_region", c.gui);
		zeltNvramConfig_set("wla_region", c.wla);
		EXPECT_EQ(need_to_run_telnetenabled(), c.want)
			<< c.test_mode << "/" << c.sku << "/" << c.gui << "/" << c.wla;
	}
}

TEST_F(FwStatus, DownloadLogsToCodes)
{
	struct Case {
		std::string log;
		int want;
	} cases[] = {
		{"Saving to: 'x'\n100%\n'x' saved [100/100]\n", 0x93},
		{"Length: 100\nLength: 200\n", 0x92},
		{"", 0x9D},
		{"nothing to see\n", 0x9D},
		{"ERROR 404: Not Found.\n", 0x98},
		{"HTTP/1.1 404 Not Found\n", 0x98},
		{"connect: failed: No route to host\n", 0x94},
		{"failed: Network is unreachable.\n", 0x9E},
		{"Giving up.\n", 0x9E},
		{"wget: unable to resolve host address 'x'\n", 0x95},
		{"Connection timed out\n", 0x9B},
		{"HTTP/1.1 503 Service Unavailable \n", 0x9B},
		{"failed: Connection refused.\n", 0x9B},
		{"No such file\n", 0x98},
		{"No such directory\n", 0x98},
		{"No data\n", 0x98},
		{"Unknown host\n", 0x94},
		{"==> SIZE x ... 100\n", 0x92},
		// A final line ends the reading; progress goes on to the next line.
		{"Length: 5\nGiving up\nsaved\n", 0x9E},
		{"Saving to: x\nfailed: Connection refused.\n", 0x9B},
		// Two texts in one line: the first table row decides.
		{"saved ... Unknown host\n", 0x94},
		{"Giving up: failed: No route to host\n", 0x94},
		// Lines are read in pieces of 510 characters: a text cut there is not seen.
		{std::string(507, 'x') + "saved\n", 0x9D},
		{std::string(510, 'x') + "saved\n", 0x93},
		{std::string(1 << 20, 'z'), 0x9D},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.log.substr(0, 60));
		put_file("/tmp/wget-log", c.log);
		unlink("/tmp/dbg_log");
		EXPECT_EQ(wget_download_errorCode("/tmp/wget-log"), c.want);
		std::string dbg = read_text("/tmp/dbg_log");
		char tail[64];
		std::snprintf(tail, sizeof tail, "):response code is 0X%02X!!\n", c.want);
		EXPECT_EQ(dbg.rfind("wget_download_errorCode(", 0), 0u) << dbg;
		EXPECT_NE(dbg.find(tail), std::string::npos) << dbg;
	}
	EXPECT_EQ(wget_download_errorCode("/tmp/no-log"), 0x9D);
	EXPECT_EQ(wget_download_errorCode(nullptr), 0x9D);
}

TEST_F(FwStatus, ResultCodesToClasses)
{
	struct Case {
		const char *file; // nullptr: missing
		int code, cls;
	} cases[] = {
		{nullptr, -1, 6}, {"147\n", 147, 0}, {"241\n", 241, 6}, {"145", 145, 6}, {"252\n", 252, 4},
		{"153\n", 153, 4}, {"146\n", 146, 5}, {"148\n", 148, 2}, {"158\n", 158, 2}, {"249\n", 249, 2},
		{"152\n", 152, 3}, {"255\n", 255, 3}, {"157\n", 157, 3}, {"0\n", 0, 4}, {"\n", -1, 6},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.file ? c.file : "(missing)");
		if (c.file)
			put_file("/tmp/wget-checkfw-response-code", c.file);
		else
			unlink("/tmp/wget-checkfw-response-code");
		EXPECT_EQ(DL_ReadErrorCode(), c.code);
		EXPECT_EQ(get_DL_resErrorCode(), c.cls);
	}
	EXPECT_EQ(read_text("/dev/console"), "");
	zeltNvramConfig_set("check_fw_debug", "1");
	put_file("/tmp/wget-checkfw-response-code", "147\n");
	EXPECT_EQ(get_DL_resErrorCode(), 0);
	std::string con = read_text("/dev/console");
	EXPECT_EQ(con.rfind("get_DL_resErrorCode(", 0), 0u) << con;
	EXPECT_NE(con.find("):resCode=0X93\r\n"), std::string::npos) << con;

	EXPECT_EQ(get_check_fw_responseCode(), -1);
	put_file("/tmp/fw_check_base_result_callback", "200\n");
	EXPECT_EQ(get_check_fw_responseCode(), 200);
}

} // namespace
