// The platform table against the hardware sheet, and its lookups.
#include "platform/platform_dump.hpp"
#include "platform/platform_table.hpp"

#include "zelt/platform.h"
#include "zelt_nvram.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// The hardware sheet, one line per parameter index, one value per row.
struct SheetLine {
	// Position in kSheet and index agree except for entries 30 to 35: entry 30 holds index 33,
	// because 33 to 35 stand before 30 to 32. Tests that write kSheet[n] directly depend on the
	// entries before that stretch staying in index order.
	int index;
	// Ordered as the rows of g_platform_info, so value[b.row] is what a board of that row must
	// give. Integers are kept as text too, and the test turns them into numbers with atoi.
	std::array<const char *, 6> value;
};
const SheetLine kSheet[] = {
	{0, {"eth4 eth3 eth2 eth1 eth0", "eth1", "eth1", "eth1", "eth4 eth3 eth2 eth1 eth0", "eth1"}},
	{1, {"eth3 eth2 eth1 eth0", "eth1", "eth1", "eth1", "eth3 eth2 eth1 eth0", "eth1"}},
	{2, {"eth4.4091 eth3.4091 eth2.4091 eth1.4091 eth0.4091", "eth1.4091", "eth1.4091", "eth1.4091", "eth4.3890 eth3.3890 eth2.3890 eth1.3890 eth0.3890", "eth1.4091"}},
	{3, {"eth3.4091 eth2.4091 eth1.4091 eth0.4091", "eth1.4091", "eth1.4091", "eth1.4091", "eth3.3890 eth2.3890 eth1.3890 eth0.3890", "eth1.4091"}},
	{4, {"eth5.4091", "eth0.4091", "eth0.4091", "eth0.4091", "eth5.3890", "eth0.4091"}},
	{5, {"eth4 eth3 eth2 eth1 eth0", "eth1", "eth1", "eth1", "eth4 eth3 eth2 eth1 eth0", "eth1"}},
	{6, {"eth3 eth2 eth1 eth0", "eth1", "eth1", "eth1", "eth3 eth2 eth1 eth0", "eth1"}},
	{7, {"eth5 eth4", "eth0", "eth0", "eth0", "eth5 eth4", "eth0"}},
	{8, {"0", "0", "0", "0", "0", "0"}},
	{9, {"5", "2", "2", "2", "5", "2"}},
	{10, {"6", "3", "1", "3", "6", "3"}},
	{11, {"3", "2", "1", "2", "3", "2"}},
	{12, {"4", "1", "1", "1", "4", "1"}},
	{13, {"1", "1", "1", "1", "1", "1"}},
	{14, {"2", "1", "1", "1", "2", "1"}},
	{15, {"1", "1", "1", "1", "1", "1"}},
	{16, {"5", "3", "1", "3", "5", "3"}},
	{17, {"5", "3", "1", "3", "5", "3"}},
	{18, {"5", "3", "1", "3", "5", "3"}},
	{19, {"eth5", "eth0", "eth0", "eth0", "eth5", "eth0"}},
	{20, {"eth4", "eth1", "eth1", "eth1", "eth4", "eth1"}},
	{21, {"eth3", "eth1", "eth1", "eth1", "eth3", "eth1"}},
	{22, {"eth2", "eth1", "eth1", "eth1", "eth2", "eth1"}},
	{23, {"eth1", "eth1", "eth1", "eth1", "eth1", "eth1"}},
	{24, {"eth0", "eth1", "eth1", "eth1", "eth0", "eth1"}},
	{25, {"wifi0", "wifi0", "wifi0", "wifi0", "wifi0", "wifi0"}},
	{26, {"wifi1", "wifi1", "wifi1", "wifi1", "wifi1", "wifi1"}},
	{27, {"wifi2", "wifi1", "wifi1", "wifi1", "wifi3", "wifi1"}},
	{28, {"wifi4", "wifi2", "", "wifi2", "wifi2", "wifi2"}},
	{29, {"wifi3", "wifi2", "", "wifi2", "wifi2", "wifi2"}},
	{33, {"ath0", "ath0", "ath0", "ath0", "ath0", "ath0"}},
	{34, {"ath1", "ath1", "ath1", "ath1", "ath1", "ath1"}},
	{35, {"ath3", "ath2", "ath2", "ath2", "ath2", "ath2"}},
	{30, {"ath02", "ath02", "ath02", "ath02", "ath02", "ath02"}},
	{31, {"ath2", "ath12", "ath12", "ath12", "ath3", "ath12"}},
	{32, {"ath4", "ath22", "", "ath22", "ath22", "ath22"}},
	{36, {"ath04", "Fh1_2G.ifname", "Fh1_2G.ifname", "Fh1_2G.ifname", "Fh1_2G.ifname", "Fh1_2G.ifname"}},
	{37, {"ath13", "Fh1_5G.ifname", "Fh1_5G.ifname", "Fh1_5G.ifname", "Fh1_5GL.ifname", "Fh1_5G.ifname"}},
	{38, {"", "", "", "", "", ""}},
	{39, {"ath03", "FhA1_2G.ifname", "FhA1_2G.ifname", "FhA1_2G.ifname", "FhA1_2G.ifname", "FhA1_2G.ifname"}},
	{40, {"ath12", "FhA1_5G.ifname", "FhA1_5G.ifname", "FhA1_5G.ifname", "FhA1_5GL.ifname", "FhA1_5G.ifname"}},
	{41, {"", "", "", "", "", ""}},
	{42, {"mld1", "mld1", "mld1", "mld1", "mld1", "mld1"}},
	{43, {"", "mld2", "mld1", "mld2", "ath0", "mld2"}},
	{44, {"Fh1_2G.mld", "Fh1_2G.mld", "Fh1_2G.mld", "Fh1_2G.mld", "ath03", "Fh1_2G.mld"}},
	{45, {"Fh1_5G.mld", "Fh1_5G.mld", "Fh1_5G.mld", "Fh1_5G.mld", "Fh1_5GL.mld", "Fh1_5G.mld"}},
	{46, {"FhA1_2G.mld", "FhA1_2G.mld", "FhA1_2G.mld", "FhA1_2G.mld", "ath04", "FhA1_2G.mld"}},
	{47, {"FhA1_5G.mld", "FhA1_5G.mld", "FhA1_5G.mld", "FhA1_5G.mld", "FhA1_5GL.mld", "FhA1_5G.mld"}},
	{48, {"mld0", "mld0", "mld0", "mld0", "mld0", "mld0"}},
	{49, {"mld0.4092", "mld0.4092", "mld0.4092", "mld0.4092", "mld0.4092", "mld0.4092"}},
	{50, {"mld0.4091", "mld0.4091", "mld0.4091", "mld0.4091", "mld0.4091", "mld0.4091"}},
};

// Resolved at run time: checked as raw fields here, as values in the sandbox.
const std::set<int> kRunTime = {36, 37, 39, 40, 44, 45, 46, 47};
// Indexes for which get_platform_port_index gives the sheet's number; for the text indexes it is
// expected to give 0.
const std::set<int> kIntegers = {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
// For these, get_platform_param gives nullptr although get_platform_port_index still has the
// number. The set has to stay a subset of kIntegers, since it is consulted only inside that
// branch.
const std::set<int> kHiddenIntegers = {8, 15, 16, 17, 18};

// Ties a board_id to the row its lookups must use. Several ids can share a row: Q77M805T00_QUENDAL
// and Q77M816T00_QUENDAL both stand for row 4.
struct BoardCase {
	const char *board_id;
	int row;
};
// The near misses (suffix left out, lower case, a trailing space) are expected at row 1, not at
// row 0 of the id they resemble, so a match needs the whole text in the same case.
const BoardCase kBoards[] = {
	{"Q77M758T00_QUENDAL", 0}, {"Q77M769T00_QUENDAL", 0}, {"Q77M734T00_QUENDAL", 1},
	{"Q77M781T00_QUENDAL", 2}, {"Q77M792T00_QUENDAL", 3}, {"Q77M792T02_QUENDAL", 5},
	{"Q77M805T00_QUENDAL", 4}, {"Q77M816T00_QUENDAL", 4},
	// Not listed: row 1.
	{"", 1}, {"Q77M758T00", 1}, {"q77m758t00_quendal", 1}, {"Q77M758T00_QUENDAL ", 1},
	{"Q77M999T00_QUENDAL", 1},
};

// Returns void because ASSERT_EQ can only be used in a function without a result. A failed
// assertion leaves this helper, not the test that called it.
void set_board(const char *id) { ASSERT_EQ(zeltNvramConfig_set("board_id", id), 0); }

// Equal text does not show which row was read: "eth1" at index 0 is the value of rows 1, 2, 3 and
// 5. Comparing the address with the bytes of one row does, and it also rules out a copy. The end
// is exclusive, one byte past the row.
bool points_into_row(const char *p, int row)
{
	auto *begin = reinterpret_cast<const char *>(&g_platform_info[row]);
	return p >= begin && p < begin + sizeof(platform_info);
}

// Runs every board through every sheet line, so listed and unlisted ids get the same checks. The
// set an index belongs to decides which result is expected from each of the two lookups.
TEST(PlatformParam, EveryIndexOfEveryBoardMatchesTheSheet)
{
	for (const auto &b : kBoards) {
		set_board(b.board_id);
		for (const auto &line : kSheet) {
			if (kRunTime.count(line.index))
				continue;
			SCOPED_TRACE(std::string("board '") + b.board_id + "' index " +
				     std::to_string(line.index));
			const char *want = line.value[b.row];
			const char *got = get_platform_param(line.index);
			if (kIntegers.count(line.index)) {
				// For board Q77M781T00_QUENDAL, row 2, index 10 has "1" in the sheet, so the
				// number must be 1; a row 0 board has 6 there.
				EXPECT_EQ(get_platform_port_index(line.index), std::atoi(want));
				if (kHiddenIntegers.count(line.index)) {
					EXPECT_EQ(got, nullptr);
				} else {
					EXPECT_STREQ(got, want);
					// Compares addresses, not text: the visible integers are written into the
					// shared str_buf. Index 51 uses the same buffer, so a caller who needs the
					// text after another such lookup must copy it first.
					EXPECT_EQ(got, str_buf);
				}
			} else {
				EXPECT_STREQ(got, want);
				EXPECT_TRUE(points_into_row(got, b.row)) << "not the table's own text";
				EXPECT_EQ(get_platform_port_index(line.index), 0);
			}
		}
		// Index 51 is not in the sheet: its text is "wired" for every board, and it comes from
		// str_buf, not from the row.
		EXPECT_STREQ(get_platform_param(51), "wired");
		EXPECT_EQ(get_platform_param(51), str_buf);
	}
}

TEST(PlatformParam, IndexesOutsideTheRangesGiveNothing)
{
	set_board("Q77M758T00_QUENDAL");
	// 51 is missing from this list because it still gives a text. The extreme values make sure
	// that range checks hold for negative and very large indexes too.
	for (int index : {52, 53, 55, 100, -1, INT_MIN, INT_MAX}) {
		SCOPED_TRACE(index);
		EXPECT_EQ(get_platform_param(index), nullptr);
		EXPECT_EQ(get_platform_port_index(index), 0);
	}
	// These are valid text indexes, with 7 and 19 right beside the integer range 8 to 18. A result
	// of 0 therefore does not tell a text index from an integer whose value is 0, such as index 8.
	for (int index : {0, 7, 19, 35, 50, 51})
		EXPECT_EQ(get_platform_port_index(index), 0) << index;
}

// Changes board_id between lookups in one process: index 16 must go from 5 in row 0 to 1 in row 2.
// A row remembered from the first call would fail here.
TEST(PlatformParam, RowFollowsBoardIdOnEveryCall)
{
	set_board("Q77M758T00_QUENDAL");
	EXPECT_STREQ(get_platform_param(19), "eth5");
	EXPECT_STREQ(get_platform_param(9), "5");
	EXPECT_EQ(get_platform_port_index(16), 5);
	set_board("Q77M781T00_QUENDAL");
	EXPECT_STREQ(get_platform_param(19), "eth0");
	EXPECT_EQ(get_platform_port_index(16), 1);
	// A removed board_id is a different case from the empty one in kBoards, and the lookup must
	// still give a text.
	ASSERT_EQ(zeltNvramConfig_unset("board_id"), 0);
	EXPECT_STREQ(get_platform_param(0), "eth1");
}

// The fields resolved at run time hold the option names of the sheet.
TEST(PlatformTable, RunTimeFieldsHoldTheirOptionNames)
{
	const struct {
		int index;
		// A pointer to member lets one loop read eight different fields. Its type fits only
		// members declared as char[16], so a field of another size would not compile here.
		char (platform_info::*field)[16];
	} fields[] = {
		{36, &platform_info::rt_vap1},  {37, &platform_info::rt_vap2},
		{39, &platform_info::rt_vap3},  {40, &platform_info::rt_vap4},
		{44, &platform_info::mld_opt1}, {45, &platform_info::mld_opt2},
		{46, &platform_info::mld_opt3}, {47, &platform_info::mld_opt4},
	};
	for (const auto &f : fields) {
		const SheetLine *line = nullptr;
		// Finds the line by its index, so this test does not depend on the order of kSheet. The
		// assertion after the loop stops a null line from being read.
		for (const auto &l : kSheet)
			if (l.index == f.index)
				line = &l;
		ASSERT_NE(line, nullptr);
		for (int row = 0; row < 6; ++row) {
			SCOPED_TRACE("index " + std::to_string(f.index) + " row " + std::to_string(row));
			// A field need not hold an option name in every row: index 44 is "Fh1_2G.mld" in most
			// rows but the plain name "ath03" in row 4.
			EXPECT_STREQ(g_platform_info[row].*f.field, line->value[row]);
		}
	}
}

TEST(PlatformTable, FlagsAndChipsOfEveryRow)
{
	const struct {
		const char *board_id;
		int i2c_led, six_e, ten_g, wifi7, penta;
		// The chip texts are read straight from g_platform_info[row], while the flags come from
		// getters that follow board_id. The entries must therefore stand in table order, with
		// Q77M805T00_QUENDAL at 4 and Q77M792T02_QUENDAL at 5.
		const char *board_chip, *radio_chip;
	} rows[] = {
		{"Q77M758T00_QUENDAL", 0, 1, 1, 1, 1, "IPQ9574", "qcn9224"},
		{"Q77M734T00_QUENDAL", 0, 1, 0, 1, 0, "IPQ5332", "qcn9224"},
		{"Q77M781T00_QUENDAL", 1, 0, 0, 1, 0, "IPQ5332", "qcn6432"},
		{"Q77M792T00_QUENDAL", 1, 1, 0, 1, 0, "IPQ5332", "qcn6432"},
		{"Q77M805T00_QUENDAL", 0, 1, 1, 1, 0, "IPQ9574", "qcn9224"},
		{"Q77M792T02_QUENDAL", 1, 1, 0, 1, 0, "IPQ5332", "qcn6432"},
	};
	for (int row = 0; row < 6; ++row) {
		const auto &r = rows[row];
		SCOPED_TRACE(r.board_id);
		set_board(r.board_id);
		EXPECT_EQ(get_platform_is_i2c_led(), r.i2c_led);
		EXPECT_EQ(get_platform_is_6E(), r.six_e);
		EXPECT_EQ(get_platform_is_10G(), r.ten_g);
		EXPECT_EQ(get_platform_is_WIFI7(), r.wifi7);
		EXPECT_EQ(is_penta_band(), r.penta);
		EXPECT_STREQ(g_platform_info[row].board_chip, r.board_chip);
		EXPECT_STREQ(g_platform_info[row].radio_chip, r.radio_chip);
	}
}

TEST(PlatformTable, TextsArePaddedWithNul)
{
	for (int row = 0; row < 6; ++row) {
		const platform_info &p = g_platform_info[row];
		for (const char *field : {p.guest_lan_vlans, p.mld2, p.radio4}) {
			// The array members became plain pointers in the list above, so sizeof cannot give
			// their lengths; the address tells which field it is.
			size_t size = field == p.guest_lan_vlans ? 256 : field == p.mld2 ? 16 : 8;
			// Starts at the terminator and goes to the end of the field: a text of 5 characters in
			// the 8-byte field leaves bytes 5 to 7 to check. An empty text has its whole field
			// checked.
			for (size_t i = std::strlen(field); i < size; ++i)
				ASSERT_EQ(field[i], '\0') << "row " << row << " byte " << i;
		}
	}
}

// Here hwver picks the row, not board_id. The name can differ from the code that was set: KXD143
// gives KXD233, and KXD353 gives KXD413v2. KXD413 and KXD413v2 have separate names, so a prefix
// match would not do.
TEST(PlatformUpnp, RowOfEveryModelCode)
{
	const struct {
		const char *hwver;
		const char *label, *name;
	} cases[] = {
		{"KXD513", "WB7-D", "KXD513"},     {"KXDZ13", "WB7-A", "KXDZ13"},
		{"KXD413", "WB7-B", "KXD413"},     {"KXD143", "WB7-C", "KXD233"},
		{"KXD133", "WB7-C", "KXD233"},     {"KXD243", "WB7-C", "KXD233"},
		{"KXD233", "WB7-C", "KXD233"},     {"KXD413v2", "WB7-B", "KXD413v2"},
		{"KXD353", "WB7-B", "KXD413v2"},   {"KXD423", "WB7-B", "KXD423"},
		// Not listed: row 1.
		{"KXA526", "WB7-B", "KXD413"},     {"", "WB7-B", "KXD413"},
		{"kxd513", "WB7-B", "KXD413"},     {"KXD513\n", "WB7-B", "KXD413"},
		{"KXD462", "WB7-B", "KXD413"},     {"KXA536", "WB7-B", "KXD413"},
		{"KXA326", "WB7-B", "KXD413"},     {"KXF624", "WB7-B", "KXD413"},
		{"KXF634", "WB7-B", "KXD413"},     {"KXD412v2", "WB7-B", "KXD413"},
		{"KXD352", "WB7-B", "KXD413"},     {"KXDZ12", "WB7-B", "KXD413"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.hwver);
		ASSERT_EQ(zeltNvramConfig_set("hwver", c.hwver), 0);
		EXPECT_STREQ(get_platform_upnp_param(0), c.label);
		EXPECT_STREQ(get_platform_upnp_param(1), c.name);
		// Parameters 1 and 2 give the same text; numbers on either side of 0 to 2 give nullptr.
		EXPECT_STREQ(get_platform_upnp_param(2), c.name);
		EXPECT_EQ(get_platform_upnp_param(3), nullptr);
		EXPECT_EQ(get_platform_upnp_param(-1), nullptr);
	}
}

// The same interface name can give another answer on another board: ath2 is wifi2 on
// Q77M758T00_QUENDAL but unknown on Q77M734T00_QUENDAL. A null radio in a case means that the
// lookup must refuse the name.
TEST(ConvertWifiIface, VapToRadio)
{
	const struct {
		const char *board_id, *vap, *radio;
	} cases[] = {
		{"Q77M758T00_QUENDAL", "ath1", "wifi1"},  {"Q77M758T00_QUENDAL", "ath02", "wifi0"},
		{"Q77M758T00_QUENDAL", "ath0", "wifi0"},  {"Q77M758T00_QUENDAL", "ath2", "wifi2"},
		{"Q77M758T00_QUENDAL", "ath9", nullptr},  {"Q77M758T00_QUENDAL", "ath3", nullptr},
		{"Q77M758T00_QUENDAL", "", nullptr},      {"Q77M758T00_QUENDAL", "ath1 ", nullptr},
		{"Q77M805T00_QUENDAL", "ath3", "wifi3"},  {"Q77M734T00_QUENDAL", "ath12", "wifi1"},
		{"Q77M734T00_QUENDAL", "ath2", nullptr},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.board_id) + " " + c.vap);
		set_board(c.board_id);
		// Filled beforehand so that a refused name can be shown to leave the caller's buffer as it
		// was. On success the function returns this same buffer.
		char out[16] = "untouched";
		char *got = convertWifiIfaceToDevice(c.vap, out);
		if (c.radio) {
			EXPECT_EQ(got, out);
			EXPECT_STREQ(out, c.radio);
		} else {
			EXPECT_EQ(got, nullptr);
			EXPECT_STREQ(out, "untouched");
		}
	}
	char out[16];
	EXPECT_EQ(convertWifiIfaceToDevice(nullptr, out), nullptr);
	EXPECT_EQ(convertWifiIfaceToDevice("ath0", nullptr), nullptr);
}

TEST(SpecifiedProduct, TextsOfAnyRowAndRowsOutsideTheTable)
{
	// Indexes 5 and 19 also write a console note: covered by specified_text.
	for (int row = 0; row < 6; ++row) {
		// The row is an argument here, so no board_id is set first. Using 0 and 24 as positions in
		// kSheet works because both lie before the reordered entries.
		EXPECT_STREQ(get_platform_param_specified_product(0, row), kSheet[0].value[row]);
		EXPECT_STREQ(get_platform_param_specified_product(24, row), kSheet[24].value[row]);
		// This lookup covers less than get_platform_param: 25 has a text in the sheet and 51 gives
		// "wired" there, yet both are nullptr here.
		for (int index : {8, 18, 25, 51, 52, -1})
			EXPECT_EQ(get_platform_param_specified_product(index, row), nullptr) << index;
	}
	for (int row : {-1, 6, 100, INT_MIN})
		EXPECT_EQ(get_platform_param_specified_product(0, row), nullptr) << row;

	std::vector<std::string> notes;
	// Copies each view into a string, so the notes do not depend on the text behind the view
	// lasting after the call.
	auto sink = [&](std::string_view l) { notes.emplace_back(l); };
	EXPECT_STREQ(zelt::platform::specified_text(19, 4, sink), "eth5");
	EXPECT_STREQ(zelt::platform::specified_text(5, 1, sink), "eth1");
	EXPECT_EQ(zelt::platform::specified_text(19, 6, sink), nullptr);
	// Three calls but two notes: the call with row 6 must return nullptr without writing one. The
	// assertion also guards the two element reads below.
	ASSERT_EQ(notes.size(), 2u);
	// rfind with position 0 looks only at the start of the text, so this is a prefix test.
	EXPECT_EQ(notes[0].rfind("get_platform_param_specified_product:", 0), 0u) << notes[0];
	EXPECT_NE(notes[0].find(" value(eth5)\n"), std::string::npos) << notes[0];
	EXPECT_NE(notes[1].find(" value(eth1)\n"), std::string::npos) << notes[1];
}

TEST(PlatformDump, EveryRowPrintsEveryIndexAndNoNullText)
{
	for (int row = 0; row < 6; ++row) {
		SCOPED_TRACE(row);
		std::vector<std::string> lines;
		zelt::platform::dump_row(row, [&](std::string_view l) { lines.emplace_back(l); });
		// 8 texts, 11 integers, the note of index 19, then 37 texts (19..55).
		ASSERT_EQ(lines.size(), 57u);
		EXPECT_EQ(lines[0], std::string("(") + kSheet[0].value[row] + ")\n");
		EXPECT_EQ(lines[7], std::string("(") + kSheet[7].value[row] + ")\n");
		// Index 8 is 0 in every row and is printed as a number, although get_platform_param gives
		// nullptr for it.
		EXPECT_EQ(lines[8], "(0)\n");
		EXPECT_EQ(lines[9], std::string("(") + kSheet[9].value[row] + ")\n");
		EXPECT_EQ(lines[18], std::string("(") + kSheet[18].value[row] + ")\n");
		EXPECT_EQ(lines[19].rfind("get_platform_param_specified_product:", 0), 0u);
		EXPECT_EQ(lines[20], std::string("(") + kSheet[19].value[row] + ")\n");
		EXPECT_EQ(lines[25], std::string("(") + kSheet[24].value[row] + ")\n");
		// lines[26] to lines[56] are indexes 25 to 55. A missing text must be printed as "(null)"
		// inside the usual parentheses, not handed on as a null pointer.
		for (size_t i = 26; i < lines.size(); ++i)
			EXPECT_EQ(lines[i], "((null))\n") << i;
	}
	std::vector<std::string> none;
	// Row 6 is one past the last row: the sink must not be called at all.
	zelt::platform::dump_row(6, [&](std::string_view l) { none.emplace_back(l); });
	EXPECT_TRUE(none.empty());
}

} // namespace
