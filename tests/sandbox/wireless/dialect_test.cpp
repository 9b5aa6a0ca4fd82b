// The two NVRAM dialects over the key table, credentials from a package
// fixture, interface sections by name, the optional networks' ifdown and the
// background restart.
#include "sandbox.hpp"

#include "zelt_nvram.h"
#include "zelt_shared.h"

#include <map>
#include <set>
#include <string>

using namespace zelt::test;

namespace {

// Seeds NVRAM or a wireless package, calls one conversion function and compares the keys it leaves
// behind. The first tests walk nvram_mapping, which pairs native with QNDL key names, and convert
// in both directions. Later ones read credentials out of the package by the position of its
// sections, look up interface sections and check the pending ifdown options. nv and get handle
// single keys, while store dumps them all. Tests that loop over cases usually reset NVRAM first,
// because leftovers of one case could satisfy the next.
void nv(const char *key, const std::string &value) { ASSERT_EQ(zeltNvramConfig_set(key, value.c_str()), 0); }
std::string get(const std::string &key) { return zeltNvramConfig_get(key.c_str()); }

// Collects all pairs the walk reports, which lets a test prove that a key is absent.
std::map<std::string, std::string> store()
{
	std::map<std::string, std::string> all;
	// The callback captures nothing, so it can be passed as a plain function pointer, and the map
	// travels through ctx. Both strings are copied into the map, so no NVRAM pointer is kept.
	zeltNvramConfig_foreach(
		[](const char *k, const char *v, void *ctx) {
			(*static_cast<std::map<std::string, std::string> *>(ctx))[k] = v;
			return 0;
		},
		&all);
	return all;
}

using Dialect = SandboxTest;

TEST_F(Dialect, TableEndsAtRow79AndOnlyTheRadioNamesLackANativeKey)
{
	int rows = 0;
	// A null qndl pointer ends the table, and the other tests use the same stop condition.
	while (nvram_mapping[rows].qndl)
		++rows;
	EXPECT_EQ(rows, 79);
	EXPECT_EQ(nvram_mapping[79].native, nullptr);
	for (int i = 0; i < 79; ++i) {
		// Other loops here read *native without a null test, so a row without a native key must
		// hold an empty string, as rows 3 to 5 do, and not a null pointer.
		ASSERT_NE(nvram_mapping[i].native, nullptr) << i;
		EXPECT_EQ(std::string(nvram_mapping[i].native).empty(), i >= 3 && i <= 5) << i;
	}
}

TEST_F(Dialect, EveryUntranslatedRowCopiesNativeToQndl)
{
	// A distinct value per native key; rows sharing a key see the same one.
	std::set<std::string> natives;
	for (int i = 0; nvram_mapping[i].qndl; ++i)
		if (!nvram_mapping[i].translate && *nvram_mapping[i].native)
			natives.insert(nvram_mapping[i].native);
	// Each value contains its own key name, so a copy from the wrong row shows up. The quotes,
	// backticks and $( ) must arrive unchanged, and the empty command log below shows that copying
	// starts no command.
	for (const std::string &k : natives)
		nv(k.c_str(), "v-" + k + " '$(reboot)`id`;|");
	nv("radio1.name", "keep-me");

	EXPECT_EQ(convert_nvram_to_qndl_nvram(), 0);
	int checked = 0;
	for (int i = 0; nvram_mapping[i].qndl; ++i) {
		const auto &r = nvram_mapping[i];
		// Translated rows have a test of their own, and rows with an empty native key have no
		// source to copy.
		if (r.translate || !*r.native)
			continue;
		EXPECT_EQ(get(r.qndl), "v-" + std::string(r.native) + " '$(reboot)`id`;|") << r.qndl;
		++checked;
	}
	// Guards against a loop that skips too much. Of the 79 rows 3 have no native key, which leaves
	// 76, and 12 of those are translated: 76 - 12 = 64.
	EXPECT_EQ(checked, 64);
	EXPECT_EQ(get("radio1.name"), "keep-me") << "the radio names are no rows to copy";
	// A row with an empty native key must not be treated as a key whose name is empty.
	EXPECT_EQ(store().count(""), 0u);
	// The key was not seeded: the conversion itself records that the transmit power reset is done.
	EXPECT_EQ(get("tpc_has_reset"), "1");
	EXPECT_TRUE(command_log().empty());
}

TEST_F(Dialect, TranslatedValues)
{
	// Hidden is the inverse of broadcast: the one matching value gives 0 and anything else 1, and
	// each band accepts only its own name, ssid_24G_bc for wla and ssid_5G_bc for wlh. Enable 1
	// stays 1, while 0 and empty become 2. A channel becomes auto for exactly "0", so "00" passes
	// through. An unreadable region falls back to USA.
	const struct {
		const char *native, *value, *qndl, *want;
	} cases[] = {
		{"wla_temp_broadcast", "ssid_24G_bc", "radio2.vap1.hidden", "0"},
		{"wla_temp_broadcast", "ssid_5G_bc", "radio2.vap1.hidden", "1"},
		{"wla_temp_broadcast", "", "radio2.vap1.hidden", "1"},
		{"wlh_temp_broadcast", "ssid_5G_bc", "radio1.vap1.hidden", "0"},
		{"wlh_temp_broadcast", "ssid_24G_bc", "radio1.vap1.hidden", "1"},
		{"wla_ssid_bc_3", "1", "radio2.vap3.hidden", "0"},
		{"wla_ssid_bc_3", "0", "radio2.vap3.hidden", "1"},
		{"wlh_ssid_bc_2", "1", "radio1.vap2.hidden", "0"},
		{"wlh_ssid_bc_2", "yes", "radio1.vap2.hidden", "1"},
		{"wla_channel", "0", "radio2.channel", "auto"},
		{"wla_channel", "11", "radio2.channel", "11"},
		{"wla_channel", "00", "radio2.channel", "00"},
		{"wla_sec_profile_enable_3", "0", "radio2.vap3.enable", "2"},
		{"wla_sec_profile_enable_3", "1", "radio2.vap3.enable", "1"},
		{"wlh_sec_profile_enable_2", "", "radio1.vap2.enable", "2"},
		{"wla_region", "3", "radio1.country", "AUS"},
		{"wla_region", "4", "radio3.country", "CAN"},
		{"wla_region", "junk", "radio2.country", "USA"},
	};
	for (const auto &c : cases) {
		reset_nvram();
		nv(c.native, c.value);
		char out[64] = "untouched";
		// The same case is run twice, through the single-value call and through the full
		// conversion, so the two paths cannot drift apart.
		EXPECT_STREQ(transQNDLValue(c.native, out), c.want) << c.native << "=" << c.value;
		EXPECT_EQ(convert_nvram_to_qndl_nvram(), 0);
		EXPECT_EQ(get(c.qndl), c.want) << c.native << "=" << c.value;
	}
	// A long channel text is cut to the 64-byte output, not past it.
	reset_nvram();
	nv("wla_channel", std::string(300, '7'));
	// One byte more than the function may use: byte 64 holds a marker that must survive, and of
	// the 300 digits 63 fit before the terminator.
	char out[65];
	out[64] = 'X';
	transQNDLValue("wla_channel", out);
	EXPECT_EQ(std::string(out), std::string(63, '7'));
	EXPECT_EQ(out[64], 'X');

	char keep[64] = "untouched";
	// A key without a translation leaves the buffer as it was, so a caller has to fill it
	// beforehand. A null key also returns the buffer, and a null buffer returns null.
	EXPECT_STREQ(transQNDLValue("wla_ssid", keep), "untouched");
	EXPECT_EQ(transQNDLValue(nullptr, keep), keep);
	EXPECT_EQ(transQNDLValue("wla_channel", nullptr), nullptr);
}

TEST_F(Dialect, TransmitPowerIsResetOnceForBothBands)
{
	// Two things reset both bands to 100: tpc_has_reset not being "1", or either band standing at
	// 75. Thus 50/25 is kept with the flag at 1 and becomes 100/100 with the flag empty or 0.
	const struct {
		const char *wlh, *wla, *reset;
		const char *want_wlh, *want_wla; // QNDL values, also the native keys after
	} cases[] = {
		{"50", "75", "1", "100", "100"},
		// One band at 75 resets the other too, whichever row comes first.
		{"75", "50", "1", "100", "100"},
		{"50", "25", "1", "50", "25"},
		{"50", "25", "", "100", "100"},
		{"50", "25", "0", "100", "100"},
	};
	for (const auto &c : cases) {
		reset_nvram();
		nv("wlh_tpc_mode", c.wlh);
		nv("wla_tpc_mode", c.wla);
		// Radio 3 gets the very value that triggers a reset on the other two, to show that it
		// neither causes nor receives one.
		nv("wlg_tpc_mode", "75");
		// An empty entry leaves the flag unset, so the missing key is covered as well as "0".
		if (*c.reset)
			nv("tpc_has_reset", c.reset);
		EXPECT_EQ(convert_nvram_to_qndl_nvram(), 0);
		const std::string where = std::string(c.wlh) + "/" + c.wla + "/" + c.reset;
		EXPECT_EQ(get("radio1.tpc_mode"), c.want_wlh) << where;
		EXPECT_EQ(get("radio2.tpc_mode"), c.want_wla) << where;
		// The native keys are rewritten too, otherwise the two dialects would disagree after the
		// conversion.
		EXPECT_EQ(get("wlh_tpc_mode"), c.want_wlh) << where;
		EXPECT_EQ(get("wla_tpc_mode"), c.want_wla) << where;
		EXPECT_EQ(get("radio3.tpc_mode"), "75") << "radio 3 is copied as stored";
		EXPECT_EQ(get("wlg_tpc_mode"), "75");
		EXPECT_EQ(get("tpc_has_reset"), "1");
	}
	// The single call decides by itself.
	reset_nvram();
	nv("tpc_has_reset", "1");
	nv("wla_tpc_mode", "60");
	nv("wlh_tpc_mode", "75");
	char out[64] = "";
	// 60 becomes 100 because the other band is at 75. The single call rewrites the key it was
	// asked for and leaves wlh_tpc_mode at 75.
	EXPECT_STREQ(transQNDLValue("wla_tpc_mode", out), "100");
	EXPECT_EQ(get("wla_tpc_mode"), "100");
	EXPECT_EQ(get("wlh_tpc_mode"), "75");
}

TEST_F(Dialect, MuMimoKeysOfTheSixInterfaces)
{
	// Each of these keys holds a prefix such as "radio1.vap9", to which the conversion appends the
	// names of the four MIMO keys.
	const char *ifaces[] = {"wifi.2gfh_main", "wifi.5g2fh_main", "wifi.2gbh_ap",
				"wifi.5g1bh_ap",  "wifi.5g2fh_guest", "wifi.2gfh_guest"};
	for (const char *on : {"1", "0", ""}) {
		reset_nvram();
		int n = 0;
		for (const char *i : ifaces)
			nv(i, "radio" + std::to_string(++n) + ".vap9");
		// Replaces the sixth prefix and, on the next line, the fifth, so the check below stops at
		// radio 4.
		nv("wifi.2gfh_guest", "");                      // no prefix: no keys
		nv("wifi.5g2fh_guest", std::string(120, 'p')); // keys would not fit 128 bytes
		nv("enable_mu_mimo", on);
		convert_nvram_to_qndl_nvram();
		// Only "1" switches the fee keys on; empty counts as off. The two fer keys are 0 in each
		// case.
		const std::string fee = std::string(on) == "1" ? "1" : "0";
		for (int r = 1; r <= 4; ++r) {
			const std::string p = "radio" + std::to_string(r) + ".vap9";
			EXPECT_EQ(get(p + ".su_mino_fee"), fee) << p << " " << on;
			EXPECT_EQ(get(p + ".mu_mino_fee"), fee) << p;
			EXPECT_EQ(get(p + ".su_mino_fer"), "0") << p;
			EXPECT_EQ(get(p + ".mu_mino_fer"), "0") << p;
			EXPECT_TRUE(zeltNvramConfig_exist((p + ".mu_mino_fer").c_str()));
		}
		for (const auto &[k, v] : store()) {
			// An empty prefix would otherwise create a key that starts with the dot.
			EXPECT_NE(k, ".su_mino_fee");
			// 120 characters plus the 12 of ".su_mino_fee" make 132, too long for a 128-byte name.
			// Such keys must be left out, not stored under a cut name.
			EXPECT_LT(k.size(), 128u) << k;
		}
	}
}

TEST_F(Dialect, QndlToNativeCopiesEveryRowUntranslatedLastRowWinning)
{
	// The row number is part of the value, so the result tells which row was copied.
	for (int i = 0; nvram_mapping[i].qndl; ++i)
		nv(nvram_mapping[i].qndl, std::string("q") + std::to_string(i) + " \"$(x)\"");
	nv("radio1.name", "radio-one");
	EXPECT_EQ(convert_qndl_nvram_to_nvram(), 0);

	std::map<std::string, int> last;
	// Several rows can share a native key. They are copied in table order, so the highest row
	// number is what remains.
	for (int i = 0; nvram_mapping[i].qndl; ++i)
		if (*nvram_mapping[i].native)
			last[nvram_mapping[i].native] = i;
	for (const auto &[native, row] : last)
		EXPECT_EQ(get(native), "q" + std::to_string(row) + " \"$(x)\"") << native;
	EXPECT_EQ(get("wlh_rts"), "q50 \"$(x)\"");
	// The value comes back raw, even on rows whose forward direction translates. Three country
	// rows feed this key, and row 17 is the last of them.
	EXPECT_EQ(get("wla_region"), "q17 \"$(x)\"") << "no translation back";
	EXPECT_EQ(get("wla_channel"), "q10 \"$(x)\"");
	EXPECT_EQ(store().count(""), 0u) << "the radio names went nowhere";
	EXPECT_EQ(get("radio1.name"), "radio-one");
}

TEST_F(Dialect, EnableMuMimoFromTheMainInterface)
{
	const struct {
		const char *main, *fee, *want;
	} cases[] = {
		{"radio2.vap1", "1", "1"}, {"radio2.vap1", "0", "0"}, {"radio2.vap1", "", "0"}, {"", "1", "1"},
	};
	for (const auto &c : cases) {
		reset_nvram();
		nv("wifi.2gfh_main", c.main);
		// The fee is read from the key named by the main interface's value plus ".su_mino_fee".
		// With an empty value that is the bare ".su_mino_fee", which is why the last case yields
		// 1. This differs from the other direction, where an empty prefix writes no key.
		nv((std::string(c.main) + ".su_mino_fee").c_str(), c.fee);
		convert_qndl_nvram_to_nvram();
		EXPECT_EQ(get("enable_mu_mimo"), c.want) << c.main << " " << c.fee;
	}
}

TEST_F(Dialect, RoundTripKeepsUntranslatedValues)
{
	// Translated keys are left out, since they do not survive the trip: wla_channel 0 would become
	// auto and come back as auto.
	const std::map<std::string, std::string> before = {
		{"wla_ssid", "Home 'net'"}, {"wlh_ssid", "Home5"}, {"wlg_ssid", "bh"},
		{"wla_secu_type", "WPA2-PSK"}, {"wla_passphrase", "p$(id)`w`"}, {"wlg_channel", "157"},
		{"wlh_channel", "36"}, {"wps_device_pin", "12345670"}, {"wla_obss_coex", "1"},
	};
	for (const auto &[k, v] : before)
		nv(k.c_str(), v);
	convert_nvram_to_qndl_nvram();
	// Overwriting the native keys proves that the final values come from the QNDL keys and were
	// not simply left standing.
	for (const auto &[k, v] : before)
		nv(k.c_str(), "changed");
	convert_qndl_nvram_to_nvram();
	for (const auto &[k, v] : before)
		EXPECT_EQ(get(k), v) << k;
}

// The wireless package in its three-radio layout.
void put_credentials_package(const char *enc0, const char *ht0, const char *hw0, const char *ht1,
			     const char *hw1, const char *ch1)
{
	// The interface sections have no names, so their order decides which keys they fill: first
	// wla, second the wla keys ending in _2, third wlg, fourth wlh. The devices wifi0, wifi1 and
	// wifi2 feed the channel and mode of wla, wlg and wlh. The '\'' sequence is how a quote is
	// written inside a quoted package value.
	put_file("/etc/config/wireless",
		 std::string("config wifi-device 'wifi0'\n\toption channel 'auto'\n\toption htmode '") + ht0 +
			 "'\n\toption hwmode '" + hw0 +
			 "'\nconfig wifi-device 'wifi1'\n\toption channel '" + ch1 + "'\n\toption htmode '" + ht1 +
			 "'\n\toption hwmode '" + hw1 +
			 "'\nconfig wifi-device 'wifi2'\n\toption channel '40'\n\toption htmode 'HT20'\n"
			 "\toption hwmode '11ac'\n"
			 "config wifi-iface\n\toption ssid 'main '\\''24'\\'' $(x)'\n\toption key 'k0;`id`'\n"
			 "\toption encryption '" +
			 enc0 +
			 "'\nconfig wifi-iface\n\toption ssid 'second'\n\toption key 'k1'\n"
			 "\toption encryption 'mixed-psk+tkip+ccmp'\n"
			 "config wifi-iface\n\toption ssid 'backhaul'\n\toption key 'k2'\n"
			 "\toption encryption 'none'\n"
			 "config wifi-iface\n\toption ssid 'five'\n\toption key 'k3'\n"
			 "\toption encryption 'sae'\n");
}

TEST_F(Dialect, CredentialsFromThePackage)
{
	put_credentials_package("psk2+ccmp", "HT20", "11ng", "HT80", "11ac", "157");
	// The fourth interface uses sae, which has no NVRAM name in this conversion, so this earlier
	// value must still be there afterwards.
	nv("wlh_secu_type", "WPA3-Personal");
	nv("wla_mode", "old");
	EXPECT_EQ(uci2nvram_credentails_wireless(), 0);
	// Channel auto is stored as 0, the reverse of the QNDL translation. HT20 becomes 145Mbps with
	// 11ng or 11ac, while HT80 on wifi1 keeps its name.
	const std::map<std::string, std::string> want = {
		{"wla_ssid", "main '24' $(x)"}, {"wla_passphrase", "k0;`id`"}, {"wla_secu_type", "WPA2-PSK"},
		{"wla_channel", "0"},		{"wla_mode", "145Mbps"},	 {"wla_ssid_2", "second"},
		{"wla_passphrase_2", "k1"},	{"wla_secu_type_2", "WPA-AUTO-PSK"}, {"wlg_ssid", "backhaul"},
		{"wlg_passphrase", "k2"},	{"wlg_secu_type", "None"},	 {"wlg_channel", "157"},
		{"wlg_mode", "HT80"},		{"wlh_ssid", "five"},		 {"wlh_passphrase", "k3"},
		{"wlh_secu_type", "WPA3-Personal"}, {"wlh_channel", "40"},	 {"wlh_mode", "145Mbps"},
	};
	for (const auto &[k, v] : want)
		EXPECT_EQ(get(k), v) << k;
	// Committed: the persistent image holds them.
	EXPECT_NE(read_text("/overlay/nvram/zelt_nvram.img").find("k0;`id`"), std::string::npos);
	EXPECT_TRUE(command_log().empty());
}

TEST_F(Dialect, CredentialModes)
{
	// The radios accept different widths: HT40- counts as 300Mbps on wifi0 but not on wifi1, and
	// HT80 is known on wifi1 but not on wifi0. An ax hardware mode or an unknown width leaves the
	// stored mode alone.
	const struct {
		const char *ht0, *hw0, *ht1, *hw1, *wla_mode, *wlg_mode;
	} cases[] = {
		{"HT40", "11ng", "HT40", "11ac", "300Mbps", "300Mbps"},
		{"HT40-", "11ng", "HT20", "11ac", "300Mbps", "145Mbps"},
		{"HT20", "11axg", "HT80", "11axa", "unchanged", "unchanged"},
		{"HT80", "11ng", "HT40-", "11ac", "unchanged", "unchanged"},
		{"", "", "EHT320", "11ac", "unchanged", "unchanged"},
	};
	for (const auto &c : cases) {
		reset_nvram();
		nv("wla_mode", "unchanged");
		nv("wlg_mode", "unchanged");
		nv("wla_secu_type", "kept");
		put_credentials_package("sae-mixed", c.ht0, c.hw0, c.ht1, c.hw1, "auto");
		uci2nvram_credentails_wireless();
		EXPECT_EQ(get("wla_mode"), c.wla_mode) << c.ht0 << c.hw0;
		EXPECT_EQ(get("wlg_mode"), c.wlg_mode) << c.ht1 << c.hw1;
		EXPECT_EQ(get("wlg_channel"), "0");
		EXPECT_EQ(get("wla_secu_type"), "kept") << "unknown encryption";
	}
}

TEST_F(Dialect, CredentialsAbsentFromThePackageStayInNvram)
{
	// Two interfaces and one radio: the third and fourth interface's and the
	// other radios' keys keep their values.
	put_file("/etc/config/wireless", "config wifi-device 'wifi0'\n\toption channel '6'\n"
					 "config wifi-iface\n\toption ssid 'one'\n\toption key 'k1'\n"
					 "config wifi-iface\n\toption ssid 'two'\n");
	// wla_passphrase is seeded as well but missing from the kept list below, because the first
	// interface does carry a key. The second has none, so its old passphrase stays.
	for (const char *k : {"wla_passphrase", "wla_passphrase_2", "wlg_ssid", "wlg_passphrase", "wlh_ssid",
			      "wlh_passphrase", "wlg_channel", "wlh_channel"})
		nv(k, std::string("kept-") + k);
	uci2nvram_credentails_wireless();
	EXPECT_EQ(get("wla_ssid"), "one");
	EXPECT_EQ(get("wla_passphrase"), "k1");
	EXPECT_EQ(get("wla_channel"), "6");
	EXPECT_EQ(get("wla_ssid_2"), "two");
	for (const char *k : {"wla_passphrase_2", "wlg_ssid", "wlg_passphrase", "wlh_ssid", "wlh_passphrase",
			      "wlg_channel", "wlh_channel"})
		EXPECT_EQ(get(k), std::string("kept-") + k);
	// Pending package changes would show up here.
	EXPECT_EQ(read_text("/tmp/.uci/wireless"), "") << "reading changed nothing";
}

std::string ifaces(std::initializer_list<const char *> names)
{
	std::string out;
	// An empty name yields a section without ifname, which still takes up an index.
	for (const char *n : names)
		out += *n ? std::string("config wifi-iface\n\toption ifname '") + n + "'\n" : "config wifi-iface\n";
	return out;
}

TEST_F(Dialect, InterfaceIndexByName)
{
	// Index 2 has no name and ath01 stands at 1 and 3, so the lookup must count nameless sections
	// and return the first match. ath10 at index 10 is the last one found; ath11 at 11 is beyond
	// the search.
	put_file("/etc/config/wireless", ifaces({"ath00", "ath01", "", "ath01", "ath04", "ath05", "ath06",
						 "ath07", "ath08", "ath09", "ath10", "ath11"}) +
						 "config wifi-iface\n\toption ifname '" + std::string(40, 'a') + "'\n");
	const struct {
		const char *name;
		int want;
	} cases[] = {
		{"ath00", 0}, {"ath01", 1}, {"ath10", 10}, {"ath11", -1}, {"", -1}, {"ath0", -1}, {"ath000", -1},
		{"nope", -1},
	};
	for (const auto &c : cases)
		EXPECT_EQ(getIfaceIndexByIfname(c.name), c.want) << c.name;
	EXPECT_EQ(getIfaceIndexByIfname(nullptr), -1);
	EXPECT_EQ(getIfaceIndexByIfname(std::string(31, 'a').c_str()), -1);
	EXPECT_EQ(getIfaceIndexByIfname(std::string(40, 'a').c_str()), -1) << "section 12 is past 10";
}

TEST_F(Dialect, OptionalNetworksIfdown)
{
	// Board row 1: the first fronthaul interfaces are the run-time ifnames
	// of sections Fh1_2G and Fh1_5G.
	nv("board_id", "Q77M734T00_QUENDAL");
	const struct {
		// The stored enable value is inverted into ifdown: "0" gives 1, while "1" and empty give
		// 0. en3 belongs to the first section and en2 to the second. The result is -1 exactly when
		// the second section is absent, whatever happened to the first.
		bool first, second; // sections present
		const char *en3, *en2;
		int want;
		const char *down_first, *down_second;
	} cases[] = {
		{true, true, "0", "1", 0, "1", "0"},
		{true, true, "1", "0", 0, "0", "1"},
		{true, true, "", "", 0, "0", "0"},
		{true, false, "0", "0", -1, "1", ""},
		{false, true, "0", "0", 0, "", "1"},
		{false, false, "0", "0", -1, "", ""},
	};
	for (const auto &c : cases) {
		std::string text = "config wifi-iface 'other'\n\toption ifname 'ath00'\n", state;
		if (c.first) {
			text += "config wifi-iface 'Fh1_2G'\n\toption ifname 'ath04'\n";
			state += "wireless.Fh1_2G.ifname='ath04'\n";
		}
		if (c.second) {
			text += "config wifi-iface 'Fh1_5G'\n\toption ifname 'ath13'\n";
			state += "wireless.Fh1_5G.ifname='ath13'\n";
		}
		// Pending options of the previous case live here and would otherwise be read back as
		// results of this one.
		remove_path("/tmp/.uci");
		put_file("/etc/config/wireless", text);
		// The run-time names come from the state file, so it must list the same sections as the
		// package.
		put_file("/var/state/wireless", state);
		nv("wla_sec_profile_enable_3", c.en3);
		nv("wlh_sec_profile_enable_2", c.en2);
		const std::string where = std::to_string(c.first) + std::to_string(c.second) + c.en3 + c.en2;
		EXPECT_EQ(shared_update_uci_gui_ifname_disabled(), c.want) << where;
		EXPECT_EQ(std::string(zeltUciConfig_get("wireless.Fh1_2G.ifdown")), c.down_first) << where;
		EXPECT_EQ(std::string(zeltUciConfig_get("wireless.Fh1_5G.ifdown")), c.down_second) << where;
		EXPECT_EQ(std::string(zeltUciConfig_get("wireless.other.ifdown")), "") << where;
	}
	// The options were readable above but must stay out of the package file itself.
	EXPECT_EQ(read_text("/etc/config/wireless").find("ifdown"), std::string::npos) << "nothing committed";
}

TEST_F(Dialect, RestartRequestStoresTheWholeCode)
{
	// The last code is the smallest int, written as a subtraction because 2147483648 does not fit
	// an int literal. With its sign it is also the longest text, 11 characters.
	for (int code : {7, 12345678, -2147483647 - 1}) {
		clear_logs();
		applyWiFiSettingByWifiSON(code);
		EXPECT_EQ(get("Gui_wifi_fire"), std::to_string(code));
		// Exactly one command is logged, and its trailing & lets the caller go on without waiting
		// for the restart.
		EXPECT_EQ(command_log(), std::vector<std::string>{"zelt_service restart_qca_wlan &"});
	}
}

} // namespace
