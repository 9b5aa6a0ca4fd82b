// Platform lookups that run commands or read the unit's files: the run-time
// VAP names, the console dumps, the language-table version.
#include "sandbox.hpp"

#include "zelt_nvram.h"
#include "zelt_shared.h"

#include <cstdlib>
#include <string>
#include <vector>

using namespace zelt::test;

namespace {

// Checks platform lookups against files and settings that each test prepares. The board_id in
// NVRAM selects a row of the platform table, and get_platform_param turns an index into text, for
// some indexes by way of uci state or the wireless package. Those run-time results come back in
// the shared str_buf, so a later lookup overwrites an earlier one. The remaining tests read the
// console dumps line by line and follow the language-table version from /www/string_table into its
// two NVRAM keys.
constexpr const char *kWirelessConfig =
	"config wifi-iface 'Fh1_2G'\n\toption mode 'ap'\n"
	"config wifi-iface 'Fh1_5G'\n\toption mode 'ap'\n"
	"config wifi-iface 'Fh1_5GL'\n\toption mode 'ap'\n"
	"config wifi-iface 'FhA1_2G'\n\toption mode 'ap'\n"
	"config wifi-iface 'FhA1_5G'\n\toption mode 'ap'\n"
	"config wifi-iface 'FhA1_5GL'\n\toption mode 'ap'\n";

class PlatformRuntime : public SandboxTest {
protected:
	// Records run-time values the way the wireless scripts do: uci -P.
	void set_state(const std::string &tuple, const std::string &value)
	{
		// uci needs the section to exist before it can set an option in it, so a default package
		// is written unless the test has its own.
		if (!file_exists("/etc/config/wireless"))
			put_file("/etc/config/wireless", kWirelessConfig);
		// The single quotes keep a value with spaces, such as "ath1 ath11", in one argument; a
		// value holding a single quote would break the command.
		std::string cmd = "uci -P /var/state set '" + tuple + "=" + value + "'";
		// A failed ASSERT here leaves only this helper, not the calling test, though the test is
		// still marked as failed.
		ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
		ASSERT_NE(read_text("/var/state/wireless").find(tuple), std::string::npos);
	}
};

// Picks out the lookups made by the code under test. The commands of set_state begin with "uci
// -P", without -q, and so are not counted.
std::vector<std::string> uci_lines()
{
	std::vector<std::string> out;
	for (const auto &l : command_log())
		if (l.rfind("uci -q -P /var/state", 0) == 0)
			out.push_back(l);
	return out;
}

TEST_F(PlatformRuntime, NoStateFileGivesEmptyNamesWithoutRunningUci)
{
	for (const char *board : {"Q77M734T00_QUENDAL", "Q77M758T00_QUENDAL", "Q77M805T00_QUENDAL"}) {
		ASSERT_EQ(zeltNvramConfig_set("board_id", board), 0);
		for (int index : {36, 37, 39, 40}) {
			SCOPED_TRACE(std::string(board) + " " + std::to_string(index));
			// Old text in the buffer shows that an empty result was really written, not just left
			// over from a clean buffer.
			std::snprintf(str_buf, sizeof str_buf, "stale");
			char *got = get_platform_param(index);
			EXPECT_EQ(got, str_buf);
			EXPECT_STREQ(got, "");
		}
	}
	// The log has built up over 3 boards with 4 indexes each, so this covers 12 lookups.
	EXPECT_TRUE(uci_lines().empty());
}

TEST_F(PlatformRuntime, NamesComeFromTheWirelessState)
{
	set_state("wireless.Fh1_2G.ifname", "ath0");
	// Two names are stored, and the lookup must return just the first, "ath1".
	set_state("wireless.Fh1_5G.ifname", "ath1 ath11");
	// These 38 characters come back as the first 31, which with the terminator makes 32 bytes.
	set_state("wireless.FhA1_2G.ifname", "ath01234567890123456789012345678901234");
	set_state("wireless.Fh1_5GL.ifname", "ath5l");
	// FhA1_5G has no name: empty.
	const struct {
		const char *board;
		int index;
		const char *want;
		const char *option;
	} cases[] = {
		{"Q77M734T00_QUENDAL", 36, "ath0", "wireless.Fh1_2G.ifname"},
		{"Q77M734T00_QUENDAL", 37, "ath1", "wireless.Fh1_5G.ifname"},
		{"Q77M734T00_QUENDAL", 39, "ath0123456789012345678901234567", "wireless.FhA1_2G.ifname"},
		{"Q77M734T00_QUENDAL", 40, "", "wireless.FhA1_5G.ifname"},
		{"Q77M805T00_QUENDAL", 37, "ath5l", "wireless.Fh1_5GL.ifname"},
		{"Q77M792T02_QUENDAL", 36, "ath0", "wireless.Fh1_2G.ifname"},
		// Row 0 holds plain interface names, which name no option.
		{"Q77M758T00_QUENDAL", 36, "", "wireless.ath04"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.board) + " " + std::to_string(c.index));
		ASSERT_EQ(zeltNvramConfig_set("board_id", c.board), 0);
		// Forgets the set_state commands and earlier cases, so that exactly one uci line belongs
		// to this lookup.
		clear_logs();
		char *got = get_platform_param(c.index);
		EXPECT_EQ(got, str_buf);
		EXPECT_STREQ(got, c.want);
		auto lines = uci_lines();
		ASSERT_EQ(lines.size(), 1u);
		EXPECT_EQ(lines[0], std::string("uci -q -P /var/state get '") + c.option +
					    "' > /tmp/get_ifname");
		EXPECT_FALSE(file_exists("/tmp/get_ifname")) << "scratch file left behind";
	}
}

TEST_F(PlatformRuntime, MldOptionsComeFromTheWirelessPackage)
{
	put_file("/etc/config/wireless",
		 "config wifi-iface 'Fh1_2G'\n\toption mld 'mld1'\n"
		 "config wifi-iface 'Fh1_5G'\n\toption mld 'mld2'\n"
		 "config wifi-iface 'Fh1_5GL'\n\toption mld 'mld5'\n"
		 "config wifi-iface 'FhA1_2G'\n\toption mode 'ap'\n"
		 "config wifi-iface 'FhA1_5G'\n\toption mode 'ap'\n"
		 "config wifi-iface 'ath03'\n\toption mld 'no'\n"
		 "config wifi-iface 'FhA1_5GL'\n\toption mld '" + std::string(300, 'm') + "'\n");
	// A saved change that is not committed yet counts as well.
	ASSERT_EQ(std::system("uci set wireless.FhA1_5G.mld=mld7"), 0);
	// The same index reads a different section on another board: 45 gives mld2 on
	// Q77M734T00_QUENDAL but mld5 on Q77M805T00_QUENDAL.
	const struct {
		const char *board;
		int index;
		std::string want;
	} cases[] = {
		{"Q77M734T00_QUENDAL", 44, "mld1"},
		{"Q77M734T00_QUENDAL", 45, "mld2"},
		{"Q77M734T00_QUENDAL", 46, ""}, // no such option
		{"Q77M734T00_QUENDAL", 47, "mld7"},
		{"Q77M758T00_QUENDAL", 44, "mld1"},
		// Row 4: "ath03" names a section, not an option; 47 is cut to 255.
		{"Q77M805T00_QUENDAL", 44, ""},
		{"Q77M805T00_QUENDAL", 45, "mld5"},
		{"Q77M805T00_QUENDAL", 46, ""},
		{"Q77M805T00_QUENDAL", 47, std::string(255, 'm')},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.board) + " " + std::to_string(c.index));
		ASSERT_EQ(zeltNvramConfig_set("board_id", c.board), 0);
		// Cases that expect an empty text depend on this; without it, a lookup that wrote nothing
		// could pass after an earlier empty result.
		std::snprintf(str_buf, sizeof str_buf, "stale");
		char *got = get_platform_param(c.index);
		EXPECT_EQ(got, str_buf);
		EXPECT_EQ(std::string(got), c.want);
	}
	// Without the package every option is empty.
	ASSERT_EQ(std::remove("/etc/config/wireless"), 0);
	ASSERT_EQ(zeltNvramConfig_set("board_id", "Q77M734T00_QUENDAL"), 0);
	EXPECT_STREQ(get_platform_param(44), "");
}

TEST_F(PlatformRuntime, ConsoleDumpsEveryRowWithoutNullTexts)
{
	put_file("/dev/console", "");
	EXPECT_EQ(iterate_all_platform_variables(), 0);
	std::string out = read_text("/dev/console");
	std::vector<std::string> lines;
	// Cuts the output at newlines; trailing text without a newline would not be counted as a line.
	for (size_t at = 0, nl; (nl = out.find('\n', at)) != std::string::npos; at = nl + 1)
		lines.push_back(out.substr(at, nl - at));
	ASSERT_EQ(lines.size(), 1u + 6 * 57);
	EXPECT_EQ(lines[0].rfind("iterate_all_platform_variables:", 0), 0u);
	EXPECT_EQ(lines[1], "(eth4 eth3 eth2 eth1 eth0)");
	EXPECT_EQ(lines[1 + 57], "(eth1)");
	EXPECT_EQ(lines[1 + 4 * 57 + 2], "(eth4.3890 eth3.3890 eth2.3890 eth1.3890 eth0.3890)");
	// "(null)" inside a longer text is an error; it is accepted only as the entire value, which
	// the added parentheses turn into "((null))".
	for (const auto &l : lines)
		EXPECT_TRUE(l.find("(null)") == std::string::npos || l == "((null))") << l;

	put_file("/dev/console", "");
	ASSERT_EQ(zeltNvramConfig_set("board_id", "Q77M781T00_QUENDAL"), 0);
	EXPECT_EQ(iterate_current_platform_variables(), 0);
	out = read_text("/dev/console");
	EXPECT_EQ(out.rfind("(eth1)\n(eth1)\n(eth1.4091)\n", 0), 0u) << out.substr(0, 80);
	EXPECT_NE(out.find("(1)\n(1)\n(1)\n(1)\n"), std::string::npos);
	EXPECT_NE(out.find(" value(eth0)\n(eth0)\n"), std::string::npos);
}

TEST_F(PlatformRuntime, SpecifiedProductNotes)
{
	put_file("/dev/console", "");
	EXPECT_EQ(get_platform_port_index_specified_product(9, 0), 5);
	EXPECT_EQ(get_platform_port_index_specified_product(16, 2), 1);
	EXPECT_EQ(get_platform_port_index_specified_product(9, 6), 0);
	EXPECT_EQ(get_platform_port_index_specified_product(19, 0), 0);
	EXPECT_STREQ(get_platform_param_specified_product(19, 4), "eth5");
	EXPECT_STREQ(get_platform_param_specified_product(5, 0), "eth4 eth3 eth2 eth1 eth0");
	EXPECT_STREQ(get_platform_param_specified_product(0, 0), "eth4 eth3 eth2 eth1 eth0");
	std::string out = read_text("/dev/console");
	for (const char *want : {" key(9) index(0)\n", " key(16) index(2)\n", " key(9) index(6)\n",
				 " key(19) index(0)\n", " value(eth5)\n", " value(eth4 eth3 eth2 eth1 eth0)\n"})
		EXPECT_NE(out.find(want), std::string::npos) << want;
	// The position 0 means that the console output starts with this function's note.
	EXPECT_EQ(out.find("get_platform_port_index_specified_product:"), 0u);
	// Two value notes only (indexes 5 and 19).
	size_t notes = 0;
	// Moving one character past each match keeps the same note from being counted again. The three
	// text lookups above leave just two notes.
	for (size_t at = 0; (at = out.find("value(", at)) != std::string::npos; ++at)
		++notes;
	EXPECT_EQ(notes, 2u);
}

TEST_F(PlatformRuntime, StringTableVersion)
{
	// Never found yet: the placeholder version, stored in both keys.
	EXPECT_STREQ(getStrVersion(), "0.0.0.0_0.0.0.0");
	EXPECT_STREQ(zeltNvramConfig_get("str_tbl_en_ver"), "0.0.0.0_0.0.0.0");
	EXPECT_STREQ(zeltNvramConfig_get("str_tbl_non_en_ver"), "0.0.0.0_0.0.0.0");

	put_file("/www/string_table", "var a=\"x\";\nvar str_version=\"1.0.0.7_2.0.1.3\";\nversion=\"9\"\n");
	EXPECT_STREQ(getStrVersion(), "1.0.0.7_2.0.1.3");
	EXPECT_STREQ(zeltNvramConfig_get("str_tbl_en_ver"), "1.0.0.7_2.0.1.3");
	EXPECT_STREQ(zeltNvramConfig_get("str_tbl_non_en_ver"), "1.0.0.7_2.0.1.3");

	// The version found last stays when the table loses it.
	const char *without[] = {"no such line\n", "version without quotes\n", "version \"\"\n", ""};
	// These texts offer no usable version: the word is missing, has no quotes, or has empty ones.
	// The value saved in NVRAM by the step above must then be returned, so the order of the steps
	// matters.
	for (const char *text : without) {
		SCOPED_TRACE(text);
		put_file("/www/string_table", text);
		EXPECT_STREQ(getStrVersion(), "1.0.0.7_2.0.1.3");
	}
	ASSERT_EQ(std::remove("/www/string_table"), 0);
	EXPECT_STREQ(getStrVersion(), "1.0.0.7_2.0.1.3");

	// The first quoted text on the line counts, even if it is the word "version" itself. A missing
	// closing quote ends the text at the newline, and 40 digits are cut to 31.
	const struct {
		const char *text, *want;
	} cases[] = {
		{"\"version\": \"2.0\"\n", "version"},
		{"version='a' \"only one quote\n", "only one quote"},
		{"x\nversion=\"0123456789012345678901234567890123456789\"\n", "0123456789012345678901234567890"},
		{"version=\"5.5\"\r\n", "5.5"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		put_file("/www/string_table", c.text);
		EXPECT_STREQ(getStrVersion(), c.want);
		EXPECT_STREQ(zeltNvramConfig_get("str_tbl_non_en_ver"), c.want);
	}
	// A line longer than the 255-character read is taken in pieces; a
	// version past that point is still found in its piece.
	put_file("/www/string_table", std::string(300, 'x') + " version=\"7.7\"\n");
	// The first read takes 255 of the 300 filler characters, so the next piece begins with the
	// other 45 and still contains the version whole.
	EXPECT_STREQ(getStrVersion(), "7.7");
}

} // namespace
