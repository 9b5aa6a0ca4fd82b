// Nominal link rates: every mode code of every model row, as number and tag,
// from the NVRAM modes and the run-time modes cfg80211tool reports.
#include "sandbox.hpp"

#include "zelt_nvram.h"
#include "zelt_shared.h"

#include <cstring>
#include <string>
#include <vector>

using namespace zelt::test;

namespace {

// Compares the nominal link rate, as number and as tag, with a table indexed by mode code and
// model row. apply() turns one mode entry into NVRAM keys and scripted output of the fake
// cfg80211tool; mbps() and tag() then call the two functions with a pre-filled buffer, where
// untouched text means that no rate was found. hwver picks the row and has to be set before a rate
// is asked for. Further tests vary region, channel and model name, and count the programs that
// were started.
void nv(const char *key, const char *value) { ASSERT_EQ(zeltNvramConfig_set(key, value), 0); }

// One model of each row, and whether it is a full-band 5 GHz model.
const char *const kRowModel[7] = {"KXD513", "KXD413", "KXF624", "KXF634", "KXA526", "KXA536", "KXA326"};

// Rates per code and row (0: no entry).
struct Expect {
	int code;
	// Indexed by the position in kRowModel, so both arrays must keep the same order.
	double rate[7];
};
const Expect kTable[] = {
	{0, {400, 200, 400, 400, 400, 400, 200}},
	{1, {800, 400, 800, 800, 800, 800, 400}},
	{2, {481.1, 240.5, 481.1, 481.1, 481.1, 481.1, 240.5}},
	{3, {1000, 500, 1000, 1000, 1000, 1000, 500}},
	{4, {2167, 1083.5, 2167, 2167, 2167, 2167, 1083}},
	{5, {286.8, 143.4, 286.8, 286.8, 286.8, 286.8, 481.1}},
	{6, {573.5, 286.8, 573.5, 573.5, 573.5, 573.5, 1000}},
	{7, {1201, 600, 1201, 1201, 1201, 1201, 2167}},
	{8, {573.5, 286.8, 573.5, 458.8, 573.5, 458.8, 286.6}},
	{9, {1147, 573.5, 1147, 917.6, 1147, 917.6, 573.5}},
	{14, {2402, 1201, 2402, 2402, 2402, 2402, 1201}},
	{15, {573.5, 286.8, 573.5, 573.5, 573.5, 573.5, 573.5}},
	{16, {1147, 573.5, 1147, 1147, 1147, 1147, 1147}},
	{17, {2402, 1201, 2402, 2402, 2402, 2402, 2402}},
	{18, {600, 300, 600, 600, 0, 0, 0}},
	{19, {1201, 600, 1201, 1201, 0, 0, 0}},
	{20, {2402, 1201, 2402, 2402, 0, 0, 0}},
	{21, {4804, 2402, 4804, 4804, 0, 0, 0}},
	{22, {600, 300, 600, 600, 0, 0, 0}},
	{23, {1201, 600, 1201, 1201, 0, 0, 0}},
	{24, {2402, 1201, 2402, 2402, 0, 0, 0}},
	{25, {4804, 2402, 4804, 4804, 0, 0, 0}},
	{26, {0, 344.1, 0, 0, 0, 0, 0}},
	{27, {0, 688.2, 0, 0, 0, 0, 0}},
	{28, {2882.5, 1441.3, 0, 0, 0, 0, 0}},
	{29, {5765, 2882.5, 0, 0, 0, 0, 0}},
	{32, {2882.5, 1441.3, 0, 0, 0, 0, 0}},
	{33, {5765, 2882.5, 0, 0, 0, 0, 0}},
	{34, {7141, 3602, 0, 0, 0, 0, 0}},
	{35, {8647.5, 4322.5, 0, 0, 0, 0, 0}},
	{36, {2882.5, 1441.3, 0, 0, 0, 0, 0}},
	{37, {5765, 2882.5, 0, 0, 0, 0, 0}},
	{38, {8647.5, 4323.8, 0, 0, 0, 0, 0}},
	{39, {11530, 5765, 0, 0, 0, 0, 0}},
};

// The settings that give each code: band, hardware mode, mode (NVRAM for
// bands 4, 8, 16; run-time for 1, 2), puncturing.
struct Mode {
	// One code may appear more than once, because different settings can lead to it: code 5 comes
	// from 145Mbps as well as 130Mbps.
	int code, band;
	const char *hw, *mode, *puncture;
};
// Puncturing matters for 320 MHz on bands 2 and 4, where 0xFC00 gives code 34 and 0xF000 gives
// code 35. Band 8 reaches its own 320 MHz code without it.
const Mode kModes[] = {
	{0, 1, "11ng", "11NGHT20", ""},	     {1, 1, "11ng", "11NGHT40PLUS", ""},
	{2, 2, "11ac", "11ACVHT20", ""},     {3, 2, "11ac", "11ACVHT40PLUS", ""},
	{4, 2, "11ac", "11ACVHT80", ""},     {5, 4, "11ac", "145Mbps", ""},
	{5, 4, "11ac", "130Mbps", ""},	     {6, 4, "11ac", "300Mbps", ""},
	{7, 4, "11ac", "HT80", ""},	     {8, 1, "11axg", "11GHE20", ""},
	{9, 1, "11axg", "11GHE40", ""},	     {14, 2, "11axa", "11AHE80", ""},
	{15, 4, "11axa", "145Mbps", ""},     {16, 4, "11axa", "300Mbps", ""},
	{17, 4, "11axa", "HT80", ""},	     {18, 8, "11ac", "HT20", ""},
	{19, 8, "11ac", "HT40", ""},	     {20, 16, "11ac", "HT80", ""},
	{21, 16, "11ac", "HT160", ""},	     {22, 8, "11axa", "HT20", ""},
	{23, 16, "11axa", "HT40", ""},	     {24, 8, "11axa", "HT80", ""},
	{25, 8, "11axa", "HT160", ""},	     {26, 1, "11beg", "11GEHT20", ""},
	{27, 1, "11beg", "11GEHT40", ""},    {28, 2, "11bea", "11AEHT80", ""},
	{29, 2, "11bea", "11AEHT160", ""},   {32, 4, "11bea", "EHT80", ""},
	{33, 4, "11bea", "EHT160", ""},	     {34, 4, "11bea", "EHT320", "0xFC00"},
	{35, 4, "11bea", "EHT320", "0xF000"}, {34, 2, "11bea", "11AEHT320", "0xFC00"},
	{35, 2, "11bea", "11AEHT320", "0xF000"}, {36, 8, "11bea", "HT80", ""},
	{37, 16, "11bea", "EHT160", ""},     {38, 8, "11bea", "EHT240", ""},
	{39, 8, "11bea", "EHT320", ""},
};

std::string g10(double v)
{
	char buf[64];
	// %.10g drops trailing zeros, so 400 prints as "400" and 1083.5 keeps its fraction.
	std::snprintf(buf, sizeof buf, "%.10g", v);
	return buf;
}

// The decimal point becomes an underscore: 2882.5 gives wlan_mode_2882_5, and a whole number such
// as 1147 gives wlan_mode_1147.
std::string tag_of(double v)
{
	std::string t = g10(v);
	size_t dot = t.find('.');
	return dot == std::string::npos ? "wlan_mode_" + t : "wlan_mode_" + t.substr(0, dot) + "_" + t.substr(dot + 1);
}

class LinkRate : public SandboxTest {
protected:
	void SetUp() override
	{
		SandboxTest::SetUp();
		nv("board_id", "Q77M734T00_QUENDAL"); // parameters 33/34: ath0, ath1
		// A 5 GHz channel inside 100-144, so full-band 320 MHz stays 320 MHz.
		script_fake("iwlist", "ath1      Current Frequency:5.5 GHz (Channel 100)\n");
	}
	// Settings of m on every key family the band may read.
	void apply(const Mode &m)
	{
		// Valid for bands 1, 2, 4, 8 and 16 only; another band would reach the string constructor
		// below with a null prefix.
		const char *pre = m.band == 1 ? "wla" : m.band == 8 ? "wli" : m.band == 16 ? "wlj" : nullptr;
		if (m.band == 2 || m.band == 4) {
			// Which of the two families is read depends on the model, so both get the same
			// hardware mode and puncturing.
			for (const char *p : {"wlg", "wlh"}) {
				nv((std::string(p) + "_hwmode").c_str(), m.hw);
				nv((std::string(p) + "_puncture").c_str(), m.puncture);
			}
			// Band 4 takes its mode from this key. Band 2 asks cfg80211tool, which is scripted at
			// the end.
			nv("wlg_mode", m.mode);
		} else {
			nv((std::string(pre) + "_hwmode").c_str(), m.hw);
			nv((std::string(pre) + "_mode").c_str(), m.mode);
		}
		script_fake("cfg80211tool", std::string("ath0      get_mode:") + m.mode + "\n");
	}
	// Returns the text left in the buffer and also checks that the function hands back the
	// caller's own pointer.
	std::string mbps(int band)
	{
		char out[32] = "unchanged";
		EXPECT_EQ(sharedGetLinkRateWithMbps(band, out), out);
		return out;
	}
	// A size below 64 makes the function cut its text although the buffer has room, which shows
	// that it obeys the argument.
	std::string tag(int band, int size = 64)
	{
		char out[64] = "unchanged";
		EXPECT_EQ(sharedGetLinkRateStringTag(band, out, size), out);
		return out;
	}
};

double expected(int code, int row)
{
	for (const Expect &e : kTable)
		if (e.code == code)
			return e.rate[row];
	// A code without an entry counts as no rate, just like a 0 in the table.
	return 0;
}

TEST_F(LinkRate, EveryCodeOfEveryRow)
{
	for (int row = 0; row < 7; ++row) {
		nv("hwver", kRowModel[row]);
		for (const Mode &m : kModes) {
			apply(m);
			SCOPED_TRACE(std::string(kRowModel[row]) + " band " + std::to_string(m.band) + " " + m.hw + " " +
				     m.mode + " " + m.puncture);
			double want = expected(m.code, row);
			EXPECT_EQ(mbps(m.band), want > 0 ? g10(want) : "unchanged");
			// The tag reads the 20 MHz 2.4 GHz codes as 40 MHz.
			int tag_code = m.code == 8 ? 9 : m.code == 0 ? 1 : m.code;
			double want_tag = expected(tag_code, row);
			EXPECT_EQ(tag(m.band), want_tag > 0 ? tag_of(want_tag) : "unchanged");
		}
	}
}

TEST_F(LinkRate, NamedCasesTagsAndCut)
{
	nv("hwver", "KXD513");
	apply({8, 1, "11axg", "11GHE20", ""});
	EXPECT_EQ(mbps(1), "573.5");
	EXPECT_EQ(tag(1), "wlan_mode_1147");
	// This model reads the wlh family on band 2, unlike the full-band model used further down.
	nv("wlh_hwmode", "11bea");
	script_fake("cfg80211tool", "ath1      get_mode:11AEHT80\n");
	EXPECT_EQ(mbps(2), "2882.5");
	EXPECT_EQ(tag(2), "wlan_mode_2882_5");
	// Ten bytes hold the nine characters of "wlan_mode" and the terminator. Size 1 leaves just the
	// terminator, and size 0 must not write at all.
	EXPECT_EQ(tag(2, 10), "wlan_mode");
	EXPECT_EQ(tag(2, 1), "");
	char keep[8] = "keep";
	EXPECT_EQ(sharedGetLinkRateStringTag(2, keep, 0), keep);
	EXPECT_STREQ(keep, "keep");
	EXPECT_EQ(sharedGetLinkRateWithMbps(2, nullptr), nullptr);
	EXPECT_EQ(sharedGetLinkRateStringTag(2, nullptr, 10), nullptr);
}

TEST_F(LinkRate, NoRateLeavesOutUnchanged)
{
	// The mode is a valid one, so the model name alone decides in the loop below.
	apply({1, 1, "11ng", "11NGHT40", ""});
	// hwver must be a whole model name of a row: empty, partial, longer and
	// differently cased names match none.
	for (const char *model : {"", "KXD", "KXD41", "KXD413v", "KXD413v23", "kxd413", "KXD513,KXDZ13", ","}) {
		nv("hwver", model);
		EXPECT_EQ(mbps(1), "unchanged") << model;
		EXPECT_EQ(tag(1), "unchanged") << model;
	}
	// Several names share a row: this one and KXA516 give 800 for code 1, KXD143 gives 400.
	nv("hwver", "KXDZ13");
	EXPECT_EQ(mbps(1), "800");
	nv("hwver", "KXA516");
	EXPECT_EQ(mbps(1), "800");
	nv("hwver", "KXD143");
	EXPECT_EQ(mbps(1), "400");
	// The band has to be exactly one of the known values. 3 and 5 combine the bits of two bands
	// and match none.
	for (int band : {0, 3, 5, 32, -1}) {
		EXPECT_EQ(mbps(band), "unchanged") << band;
		EXPECT_EQ(tag(band), "unchanged") << band;
	}
	// Modes that give no code.
	nv("hwver", "KXD513");
	// The code field is not used here. The entries pair a known hardware mode with a width it
	// lacks, such as 11ac with 80_80, give 320 MHz an unlisted puncturing value or none, or use an
	// unknown hardware mode.
	const Mode none[] = {
		{-1, 1, "11b", "11NGHT40", ""},	     {-1, 2, "11axa", "11AHE160", ""},
		{-1, 2, "11ac", "11ACVHT80_80", ""}, {-1, 2, "11bea", "11AEHT320", "0xFFFF"},
		{-1, 2, "11bea", "11AEHT320", ""},    {-1, 4, "11bea", "EHT320", "0x0"},
		{-1, 4, "11axa", "HT40", ""},	     {-1, 8, "11bea", "HT160", ""},
		{-1, 16, "11ax", "HT80", ""},
	};
	for (const Mode &m : none) {
		apply(m);
		EXPECT_EQ(mbps(m.band), "unchanged") << m.band << " " << m.hw << " " << m.mode;
	}
}

TEST_F(LinkRate, RegionsReadEht160AsEht80)
{
	nv("hwver", "KXD513");
	apply({33, 4, "11bea", "EHT160", ""});
	// In these regions the 160 MHz setting is rated like code 32 instead of 33, so 5765 drops to
	// 2882.5. The region must match as a whole, which is why 28x keeps the full rate.
	for (const char *region : {"28", "4", "3"}) {
		nv("wla_region", region);
		EXPECT_EQ(mbps(4), "2882.5") << region;
	}
	for (const char *region : {"5", "", "28x", "0"}) {
		nv("wla_region", region);
		EXPECT_EQ(mbps(4), "5765") << region;
	}
}

TEST_F(LinkRate, FullBand320OutsideUpperChannelsIs160)
{
	nv("hwver", "KXD413"); // a full-band 5 GHz model: the wlg keys
	nv("wlg_hwmode", "11bea");
	nv("wlg_puncture", "0xF000");
	// The wlh family deliberately disagrees: if it were read here, 11ac would not fit the EHT mode
	// and no rate would result.
	nv("wlh_hwmode", "11ac");
	script_fake("cfg80211tool", "ath1      get_mode:11AEHT320\n");
	const struct {
		const char *iwlist;
		const char *want;
	} cases[] = {
		{"ath1 Current Frequency:5.5 GHz (Channel 100)\n", "4322.5"},
		{"ath1 Current Frequency:5.72 GHz (Channel 144)\n", "4322.5"},
		{"ath1 Current Frequency:5.18 GHz (Channel 36)\n", "2882.5"},
		{"ath1 Current Frequency:5.745 GHz (Channel 149)\n", "2882.5"},
	};
	for (const auto &c : cases) {
		script_fake("iwlist", c.iwlist);
		EXPECT_EQ(mbps(2), c.want) << c.iwlist;
	}
}

TEST_F(LinkRate, ProgramsRunOnlyWhereNeeded)
{
	nv("hwver", "KXD513");
	// Bands 4, 8 and 16 read NVRAM only.
	for (const Mode &m : {Mode{17, 4, "11axa", "HT80", ""}, Mode{39, 8, "11bea", "EHT320", ""},
			      Mode{21, 16, "11ac", "HT160", ""}}) {
		apply(m);
		// The log keeps growing across calls, so its length is compared before and after instead
		// of being expected empty.
		size_t before = fake_log().size();
		EXPECT_NE(mbps(m.band), "unchanged");
		EXPECT_EQ(fake_log().size(), before) << m.band;
	}
	// Band 2 outside full-band 320 MHz: one cfg80211tool call, no channel query.
	apply({35, 2, "11bea", "11AEHT320", "0xF000"});
	size_t before = fake_log().size();
	EXPECT_EQ(mbps(2), "8647.5");
	auto calls = fake_log();
	// Fatal, because calls.back() needs an entry; it also limits the query to a single program
	// run.
	ASSERT_EQ(calls.size(), before + 1);
	EXPECT_EQ(calls.back(), "cfg80211tool ath1 get_mode");
	// A hardware mode that gives no code runs nothing.
	nv("wla_hwmode", "11a");
	before = fake_log().size();
	// The hardware mode is checked before the run-time mode is asked for, so an unknown one costs
	// no program start.
	EXPECT_EQ(mbps(1), "unchanged");
	EXPECT_EQ(fake_log().size(), before);
}

} // namespace
