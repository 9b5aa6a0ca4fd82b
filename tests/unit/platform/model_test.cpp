// Model predicates, the other yes/no questions, identity texts and paths.
#include "zelt/platform.h"
#include "zelt_nvram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Stores settings in NVRAM and checks what the platform functions answer from them: yes/no
// questions, default texts, and firmware paths. Most tests walk a table of inputs and expected
// results, calling nv before the function under test. Stored values outlive a loop round and a
// test, so each test first writes the keys it depends on. A failed write is reported by nv, but
// the fatal assertion returns from nv alone and the test carries on. Buffers prefilled with 'X'
// show whether a function ended its text and where it stopped writing.
void nv(const char *key, const char *value) { ASSERT_EQ(zeltNvramConfig_set(key, value), 0); }

// Every model code the firmware knows, and texts that only look like one.
const char *const kModels[] = {
	"KXD513", "KXDZ13", "KXD413", "KXD413v2", "KXD353", "KXD233", "KXD243", "KXD133",
	"KXD143", "KXD423", "KXA526", "KXA536", "KXA326", "KXF624", "KXF634", "KXD462",
	"KXD512", "KXDZ12", "KXD412", "KXD232", "KXD242", "KXD132", "KXD142", "KXD412v2",
	"KXD352", "KXD422", "", "kxd513", "KXD513 ", "KXD413V2", "KXD41", "KXD4133",
};

// models is the complete set for which fn must return 1; any other entry of kModels must give 0.
struct Predicate {
	const char *name;
	int (*fn)(void);
	std::set<std::string> models;
};

// Three predicates share this set, so an edit here changes what is expected of isNewDefaultIP,
// isRestartLANNoNeedReboot and isDefault5GEHT80 together.
const std::set<std::string> kNewIp = {"KXD143", "KXD133", "KXD243", "KXD233",
				      "KXD413v2", "KXD353", "KXD423"};
// The models of kNewIp plus KXD513 and KXD413, expected of both isSPF125Above and isSupportAWSNNG.
const std::set<std::string> kSpf = {"KXD143", "KXD133",   "KXD243", "KXD233", "KXD413v2",
				    "KXD353", "KXD513", "KXD413", "KXD423"};

// A model named in a set is only tried if it also stands in kModels, so a new code has to be added
// in both places.
const Predicate kPredicates[] = {
	{"is_232_413_413v2_Series", is_232_413_413v2_Series,
	 {"KXD413", "KXD413v2", "KXD353", "KXD233", "KXD143", "KXD133", "KXD243", "KXD423"}},
	{"is_233_Series", is_233_Series, {"KXD233", "KXD143", "KXD133", "KXD243"}},
	{"is_413v2_Series", is_413v2_Series, {"KXD413v2", "KXD353"}},
	{"is_423_Series", is_423_Series, {"KXD423"}},
	{"is_526_536_326_Series", is_526_536_326_Series, {"KXA526", "KXA326", "KXA536"}},
	{"is_513_Z13_LAN_Series", is_513_Z13_LAN_Series, {"KXD513", "KXDZ13"}},
	{"is_413_LAN_Series", is_413_LAN_Series, {"KXD413", "KXD413v2", "KXD423"}},
	{"is_624_series", is_624_series, {"KXF624", "KXF634"}},
	{"is5GFullBand", is5GFullBand,
	 {"KXD413", "KXD143", "KXD133", "KXD243", "KXD233", "KXD413v2", "KXD353", "KXD423"}},
	{"isNewDefaultIP", isNewDefaultIP, kNewIp},
	{"isRestartLANNoNeedReboot", isRestartLANNoNeedReboot, kNewIp},
	{"isDefault5GEHT80", isDefault5GEHT80, kNewIp},
	{"isSharedPortWANLAN", isSharedPortWANLAN, {"KXD413", "KXD413v2", "KXD423"}},
	{"isAPSSupportTW", isAPSSupportTW, {"KXD513", "KXD413"}},
	{"isDefaultIoTEnable", isDefaultIoTEnable, {"KXD513"}},
	{"isSPF125Above", isSPF125Above, kSpf},
	{"isSupportAWSNNG", isSupportAWSNNG, kSpf},
	{"isSupportBLE", isSupportBLE, {"KXD423"}},
	{"isSupportROUTERMANAGE", isSupportROUTERMANAGE, {"KXD423"}},
};

TEST(ModelPredicates, EveryPredicateOverEveryModel)
{
	for (const char *model : kModels) {
		nv("hwver", model);
		for (const auto &p : kPredicates) {
			SCOPED_TRACE(std::string(p.name) + " of '" + model + "'");
			// The result must be exactly 1 or 0. Near misses such as "kxd513" and "KXD513 " are in
			// no set, so a match that ignores case or trailing spaces fails here.
			EXPECT_EQ(p.fn(), p.models.count(model) ? 1 : 0);
		}
	}
	// A missing key is a different case from the empty model in the list, and both must answer 0.
	ASSERT_EQ(zeltNvramConfig_unset("hwver"), 0);
	for (const auto &p : kPredicates)
		EXPECT_EQ(p.fn(), 0) << p.name << " without hwver";
}

TEST(ModelPredicates, Wifi7SatelliteEndsTheTextAtLineFeeds)
{
	const std::set<std::string> satellites = {"KXD462", "KXD512", "KXDZ12", "KXD412",
						  "KXD232", "KXD242", "KXD132", "KXD142",
						  "KXD412v2", "KXD352", "KXD422"};
	for (const char *model : kModels) {
		SCOPED_TRACE(model);
		// The function takes writable text and may shorten it, so it gets a copy and never the
		// string literal.
		std::string text = model;
		EXPECT_EQ(is_wifi7_satellite(text.data()), satellites.count(model) ? 1 : 0);
	}
	// The text is cut at its first line feed before it is compared: "KXD412\n\n" becomes "KXD412"
	// and matches, while "\nKXD412" becomes empty and does not. The entries with commas make sure
	// that a piece of a comma-separated list is not taken for a model.
	const struct {
		const char *text;
		int want;
		const char *after; // the caller's text afterwards
	} cases[] = {
		{"KXD412\n", 1, "KXD412"}, {"KXD412\n\n", 1, "KXD412"}, {"\nKXD412", 0, ""},
		{"KXD413", 0, "KXD413"},   {"KXD412,KXD462", 0, "KXD412,KXD462"},
		{"KXD41", 0, "KXD41"},     {",", 0, ","},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		std::string text = c.text;
		EXPECT_EQ(is_wifi7_satellite(text.data()), c.want);
		EXPECT_STREQ(text.c_str(), c.after);
	}
	EXPECT_EQ(is_wifi7_satellite(nullptr), 0);
}

TEST(UnitQuestions, BaseSkuAndRussia)
{
	// Matches are exact: "1 ", "11" and "true" are not a base, and "pr" is not "PR". SKU "RU" is
	// Russian with no region set, while region "Russian" counts with SKU "WW" but not with "EU" or
	// "RU ".
	const struct {
		const char *act_as_base, *sku, *region;
		int base, pr, russian;
	} cases[] = {
		{"1", "PR", "", 1, 1, 0},     {"0", "RU", "", 0, 0, 1},
		{"", "WW", "Russian", 0, 0, 1}, {"1 ", "WW", "russian", 0, 0, 0},
		{"11", "EU", "Russian", 0, 0, 0}, {"true", "pr", "", 0, 0, 0},
		{"1", "RU ", "Russian", 1, 0, 0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.act_as_base) + "/" + c.sku + "/" + c.region);
		nv("act_as_base", c.act_as_base);
		nv("sku_name", c.sku);
		nv("gui_region", c.region);
		EXPECT_EQ(be_base(), c.base);
		EXPECT_EQ(isPRSku(), c.pr);
		EXPECT_EQ(is_russian_case(), c.russian);
	}
}

TEST(UnitQuestions, DefaultBackhaulBand)
{
	// The format receives the band as text, and width and repeated %s work: "%-4s|" gives "5   |"
	// and "%s/%s" gives "5/5". Two conversions are accepted, five are refused. With SKU "EU" the
	// band depends on the model, 2.4 for KXD513 but 5 for KXD413.
	const struct {
		const char *sku, *hwver, *format, *want;
	} cases[] = {
		{"EU", "KXD513", "%s", "2.4"},        {"NA", "KXD513", "%s", "5"},
		{"US", "KXD233", "%s", "5"},          {"EU", "KXD413", "%s", "5"},
		{"EU", "KXD413v2", "%sG", "2.4G"},    {"EU", "KXD513", "band=%s;", "band=2.4;"},
		{"US", "", "%%%s%%", "%5%"},          {"US", "", "%-4s|", "5   |"},
		{"US", "", "%s/%s", "5/5"},           {"US", "", "plain", "plain"},
		// Forms that would read arguments that are not there give "".
		{"US", "", "%d", ""},                 {"US", "", "%s%n", ""},
		{"US", "", "%*s", ""},                {"US", "", "%1$s", ""},
		{"US", "", "%s%s%s%s%s", ""},         {"US", "", "%", ""},
		{"US", "", "%ls", ""},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.sku) + "/" + c.hwver + "/" + c.format);
		nv("sku_name", c.sku);
		nv("hwver", c.hwver);
		char buf[256];
		// With the buffer filled, an expected "" can only come from a terminator the function
		// wrote itself.
		std::memset(buf, 'X', sizeof buf);
		EXPECT_EQ(get_default_BHconnection_type(buf, c.format), buf);
		EXPECT_STREQ(buf, c.want);
	}
	// The result fits the 256-byte buffer whatever the format's length.
	std::string big(1000, 'a');
	big += "%s";
	// Larger than the 256 bytes the function may use, so a write beyond them lands in memory the
	// test owns and changes the 'X' at index 256.
	std::vector<char> buf(300, 'X');
	get_default_BHconnection_type(buf.data(), big.c_str());
	EXPECT_EQ(std::strlen(buf.data()), 255u);
	EXPECT_EQ(buf[256], 'X');
	char small[8] = "keep";
	EXPECT_EQ(get_default_BHconnection_type(nullptr, "%s"), nullptr);
	// Without a format the buffer is still emptied, so "keep" must be gone afterwards.
	EXPECT_EQ(get_default_BHconnection_type(small, nullptr), small);
	EXPECT_STREQ(small, "");
}

TEST(CalibrationPaths, FolderOfTheCurrentPlatform)
{
	// soc names the folder of the two board functions and radio that of the two wifi functions. An
	// unknown board gets the same folders as Q77M734T00.
	const struct {
		const char *board_id, *soc, *radio;
	} cases[] = {
		{"Q77M758T00_QUENDAL", "IPQ9574", "qcn9224"}, {"Q77M734T00_QUENDAL", "IPQ5332", "qcn9224"},
		{"Q77M781T00_QUENDAL", "IPQ5332", "qcn6432"}, {"unknown", "IPQ5332", "qcn9224"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.board_id);
		nv("board_id", c.board_id);
		char buf[256];
		EXPECT_EQ(get_board_bdf_path(buf), buf);
		EXPECT_EQ(std::string(buf), std::string("/lib/firmware/") + c.soc);
		EXPECT_EQ(get_board_regulatory_bdf_path("regdb.bin", buf), buf);
		EXPECT_EQ(std::string(buf), std::string("/lib/firmware/") + c.soc + "/regdb.bin");
		EXPECT_EQ(get_wifi_bdf_path(2, buf), buf);
		EXPECT_EQ(std::string(buf), std::string("/lib/firmware/") + c.radio);
		EXPECT_EQ(get_wifi_regulatory_bdf_path(0, "bdwlan.bin", buf), buf);
		EXPECT_EQ(std::string(buf), std::string("/lib/firmware/") + c.radio + "/bdwlan.bin");
	}
	// A long name is cut to the 256-byte buffer; NULL pointers are refused.
	std::string big(600, 'n');
	std::vector<char> buf(300, 'X');
	get_board_regulatory_bdf_path(big.c_str(), buf.data());
	EXPECT_EQ(std::strlen(buf.data()), 255u);
	EXPECT_EQ(buf[256], 'X');
	EXPECT_EQ(get_board_bdf_path(nullptr), nullptr);
	EXPECT_EQ(get_wifi_regulatory_bdf_path(0, "x", nullptr), nullptr);
	char b[256];
	// board_id is still "unknown" from the last round of the loop, which gives IPQ5332. A null
	// file name leaves the folder with its slash.
	EXPECT_STREQ(get_board_regulatory_bdf_path(nullptr, b), "/lib/firmware/IPQ5332/");
}

TEST(IdentityTexts, BoardIdHardwareVersionAndDescription)
{
	// The ID is the text before the first underscore, so "a_b_c" gives "a" and "_lead" gives "".
	// The last entry has 40 digits before its underscore and is cut to 31 characters.
	const struct {
		const char *board_id, *want;
	} ids[] = {
		{"Q77M758T00_QUENDAL", "Q77M758T00"}, {"Q77M792T02_QUENDAL", "Q77M792T02"},
		{"NOUNDERSCORE", "NOUNDERSCORE"},     {"_lead", ""},
		{"a_b_c", "a"},                       {"", ""},
		{"0123456789012345678901234567890123456789_X", "0123456789012345678901234567890"},
	};
	for (const auto &c : ids) {
		SCOPED_TRACE(c.board_id);
		nv("board_id", c.board_id);
		char *got = getBoardID();
		EXPECT_STREQ(got, c.want);
		EXPECT_EQ(got, getBoardID()) << "one static buffer";
		// Shows that the cut at the underscore is made on a copy and not in the stored value.
		EXPECT_STREQ(zeltNvramConfig_get("board_id"), c.board_id) << "NVRAM unchanged";
	}
	// An emptied board ID reads as empty, not as the ID read before.
	nv("board_id", "Q77M758T00_QUENDAL");
	// Called only to fill the static buffer, so that a stale ID would show up once the key is
	// gone.
	getBoardID();
	ASSERT_EQ(zeltNvramConfig_unset("board_id"), 0);
	EXPECT_STREQ(getBoardID(), "");

	nv("hwver", "KXD513");
	EXPECT_STREQ(getHWVersion(), "KXD513");
	EXPECT_STREQ(getProducDescript(), "Kivo 11BE Router KXD513 ");
	std::string big(100, 'M');
	nv("hwver", big.c_str());
	EXPECT_EQ(std::strlen(getHWVersion()), 31u);
	// "Kivo 11BE Router " takes 17 characters, which leaves room for 46 of the 100 M's. Built from
	// the 31-character version text, the description would reach only 17 + 31 + 1 = 49.
	EXPECT_EQ(std::strlen(getProducDescript()), 63u);
	EXPECT_EQ(std::string(getProducDescript()).rfind("Kivo 11BE Router MMM", 0), 0u);
}

TEST(IdentityTexts, SatelliteDefaultName)
{
	// A model starting with "KXA" is a router, but only while blank_state is "0". Without a model
	// the product text is tested in its place, so "KXA326" there also gives kind 1. Kind 3 puts
	// "Satellite" after the product name: "Kivo Pro" qualifies, "Kivo Pro " and "Kivo" do not, and
	// an empty model, unlike a null one, falls back to kind 2.
	const struct {
		const char *model, *product, *blank_state;
		int kind;
		const char *name;
	} cases[] = {
		{"KXA526", "anything", "0", 1, "Kivo Router"},
		{"KXA526", "anything", "1", 2, "Kivo Satellite"},
		{"KXA526", "anything", "", 2, "Kivo Satellite"},
		{"KXD462", "Kivo Pro", "0", 3, "Kivo Pro Satellite"},
		{"KXD462", "Kivo Pro ", "0", 2, "Kivo Satellite"},
		{"KXD462", "Kivo", "0", 2, "Kivo Satellite"},
		{nullptr, "KXA326", "0", 1, "Kivo Router"},
		{nullptr, "Kivo Pro", "0", 3, "Kivo Pro Satellite"},
		{nullptr, nullptr, "0", 2, "Kivo Satellite"},
		{"", "Kivo Pro", "0", 2, "Kivo Satellite"},
		{"KXA", nullptr, "0", 1, "Kivo Router"},
		{"kxa526", nullptr, "0", 2, "Kivo Satellite"},
	};
	for (const auto &c : cases) {
		// A std::string must not be built from a null pointer, so null inputs get a printable
		// label.
		SCOPED_TRACE(std::string(c.model ? c.model : "(null)") + "/" +
			     (c.product ? c.product : "(null)") + "/" + c.blank_state);
		nv("blank_state", c.blank_state);
		char out[65];
		std::memset(out, 'X', sizeof out);
		EXPECT_EQ(getSatDefaultName(c.model, c.product, out), c.kind);
		EXPECT_STREQ(out, c.name);
	}
	EXPECT_EQ(getSatDefaultName("KXA526", "x", nullptr), -1);
}

} // namespace
