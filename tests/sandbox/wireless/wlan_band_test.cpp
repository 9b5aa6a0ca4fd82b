// The band functions on the base package: radio sections, the eleven
// interfaces with their roles, the security mapping, repeated generations.
#include "wlan_fixture.hpp"

#include <algorithm>
#include <string>
#include <vector>

using namespace zelt::test;

namespace {

using Options = std::map<std::string, std::string>;

// ASSERT_EQ returns from this helper alone: a failed write marks the test as failed, but the
// calling test runs on with the old setting.
void nv(const char *key, const std::string &value) { ASSERT_EQ(zeltNvramConfig_set(key, value.c_str()), 0); }
// A missing option is expected to read as an empty string here, so this cannot tell absent from
// empty. Tests that must prove a section is absent count keys in show() instead.
std::string uget(const std::string &tuple) { return zeltUciConfig_get(tuple.c_str()); }

constexpr const char *kAnqp = "272:34108cfdf0020df1f7000000733000030101";

// Each test starts from four radio sections, wifi0 to wifi3, with no wifi-iface section at all, so
// interface indexes count from 0 and the bands have to append their own sections.
class WlanBand : public SandboxTest {
protected:
	void SetUp() override
	{
		SandboxTest::SetUp();
		std::string base = base_package("base");
		// base_package() begins with a "package wireless" line, and the text after its first
		// newline is what gets stored. The file therefore opens with the wifi0 section.
		put_file("/etc/config/wireless", base.substr(base.find('\n') + 1));
		nv("board_id", kBoard6G);
	}
	// The sequence of the generation; the next index of each band.
	std::vector<int> all_bands()
	{
		// The call order fixes the section layout. Each band starts at the index the one before
		// returned, so 2.4 GHz takes 0-3, 5 GHz low 4-6, 5 GHz high 7 and 6 GHz 8-10, giving 4, 7,
		// 8, 11.
		std::vector<int> next;
		next.push_back(config_wlan_param_ezmesh_2g_ap(0, 0));
		next.push_back(config_wlan_param_ezmesh_5gl_ap(1, next.back()));
		next.push_back(config_wlan_param_ezmesh_5gh_ap(2, next.back()));
		next.push_back(config_wlan_param_ezmesh_6g_ap(3, next.back()));
		return next;
	}
};

// Expected options of each role.
Options common(const char *device, const char *ifname, const char *network)
{
	return {{"device", device}, {"ifname", ifname}, {"network", network}};
}

void add(Options &o, const Options &more)
{
	// A later value replaces an earlier one. The radio expectations rely on this: wifi0 starts
	// with repacd_create_ctrl_bbss "0" from the shared set and ends with "1".
	for (const auto &[k, v] : more)
		o[k] = v;
}

// An empty argument leaves its option out of the map instead of adding an empty value. Since whole
// maps are compared, this makes the test demand that the option is absent from the section.
Options secured(const char *enc, const char *sae_password, const char *sae, const char *key)
{
	Options o{{"encryption", enc}};
	if (*sae_password)
		o["sae_password"] = sae_password;
	if (*sae)
		o["sae"] = sae;
	if (*key)
		o["key"] = key;
	return o;
}

// The main network of a band, on "lan". coext is the expected disablecoext text as it stands, not
// the NVRAM setting, and six adds the one option that only 6 GHz interfaces carry.
Options fronthaul(const char *dev, const char *name, const char *ssid, const Options &sec, const char *coext, bool six)
{
	Options o = common(dev, name, "lan");
	add(o, {{"mode", "ap"}, {"ssid", ssid}, {"wps_pbc", "1"}, {"wps_pbc_enable", "0"}, {"wps_pbc_start_time", "0"},
		{"wps_pbc_duration", "120"}, {"map", "3"}, {"mapVlanID", "4092"}, {"map8021qvlan", "4092"},
		{"dpp_map", "1"}, {"dpp_configurator_connectivity", "1"}, {"disablecoext", coext},
		{"gas_comeback_delay", "3000"}, {"MapBSSType", "32"}, {"wds", "1"}, {"rrm", "1"},
		{"interworking", "1"}, {"anqp_elem", kAnqp}});
	if (six)
		o["en_6g_sec_comp"] = "0";
	add(o, sec);
	return o;
}

// Takes no security argument because the monitor does not follow the security keys: it is open on
// each band, yet still carries a key option of "0".
Options monitor(const char *dev, const char *name)
{
	Options o = common(dev, name, "lan");
	add(o, {{"mode", "ap_smart_monitor"}, {"ssid", "ap_smart_monitor"}, {"encryption", "none"}, {"key", "0"},
		{"neighbourfilter", "1"}, {"set_monrxfilter", "1"}, {"disabled", "0"}, {"wsplcd_unmanaged", "1"},
		{"wps_pbc", "0"}});
	return o;
}

// Differs from the fronthaul set in its network, in wps_pbc "0", in MapBSSType "72" and in
// vlan_bridge. It has no mapVlanID, so a generation that writes one here fails the comparison.
Options backhaul(const char *dev, const char *name, const char *ssid, const Options &sec, const char *coext)
{
	Options o = common(dev, name, "backhaul");
	add(o, {{"mode", "ap"}, {"ssid", ssid}, {"wps_pbc", "0"}, {"wps_pbc_enable", "0"}, {"wps_pbc_start_time", "0"},
		{"wps_pbc_duration", "120"}, {"map", "3"}, {"map8021qvlan", "4092"}, {"dpp_map", "1"},
		{"dpp_configurator_connectivity", "1"}, {"disablecoext", coext}, {"gas_comeback_delay", "3000"},
		{"MapBSSType", "72"}, {"wds", "1"}, {"rrm", "1"}, {"interworking", "1"}, {"vlan_bridge", "br-lan"},
		{"anqp_elem", kAnqp}});
	add(o, sec);
	return o;
}

// Guests carry mapVlanID "4091" where the fronthaul has "4092", and no map option. dpp is a
// parameter because the 5 GHz low guest is expected without the two dpp options, while the 2.4 GHz
// and 6 GHz guests have them.
Options guest(const char *dev, const char *name, const char *ssid, const Options &sec, const char *coext, bool dpp,
	      bool six)
{
	Options o = common(dev, name, "guest");
	add(o, {{"mode", "ap"}, {"ssid", ssid}, {"wps_pbc", "1"}, {"wps_pbc_enable", "0"}, {"wps_pbc_start_time", "0"},
		{"wps_pbc_duration", "120"}, {"mapVlanID", "4091"}, {"map8021qvlan", "4092"},
		{"disablecoext", coext}, {"gas_comeback_delay", "3000"}, {"MapBSSType", "32"}, {"wds", "1"},
		{"rrm", "1"}, {"interworking", "1"}, {"anqp_elem", kAnqp}});
	if (dpp)
		add(o, {{"dpp_map", "1"}, {"dpp_configurator_connectivity", "1"}});
	if (six)
		o["en_6g_sec_comp"] = "0";
	add(o, sec);
	return o;
}

// Gives each role its own name, passphrase and, where a type key exists, security type, so an
// option read from the wrong key shows up as a wrong value. No security type is set for the wli
// keys, and those interfaces are still expected as "psk2+ccmp" with sae "1".
void mixed_settings()
{
	nv("wla_region", "5");
	nv("wla_channel", "0");
	nv("wlh_channel", "36");
	// A channel of "0" is expected as "auto" on wifi0 and wifi2, but stays "0" on wifi3, which
	// reads wli_channel.
	nv("wlg_channel", "0");
	nv("wli_channel", "0");
	nv("0:macaddr", "00:11:22:33:44:50");
	// The number in the key is not the radio number: "2:macaddr" is expected on wifi1 and
	// "1:macaddr" on wifi2. The addresses end in 51 and 52 so that a swap is visible.
	nv("2:macaddr", "00:11:22:33:44:51");
	nv("1:macaddr", "00:11:22:33:44:52");
	nv("6e_macaddr", "00:11:22:33:44:53");
	// One key can feed several radios. wla_ssid names the main interface on both wifi0 and wifi1,
	// wlh_ssid_2 the guests on both, and wlg_ssid the backhauls on wifi0 and wifi2.
	nv("wla_ssid", "Main");
	nv("wla_secu_type", "WPA2-PSK");
	nv("wla_passphrase", "mainpass");
	nv("wlh_secu_type", "WPA3-Personal");
	nv("wlh_passphrase", "fivepass");
	nv("wlh_ssid_2", "Guest");
	nv("wlh_secu_type_2", "WPA2-WPA3-MIXED");
	nv("wlh_passphrase_2", "guestpass");
	nv("wlg_ssid", "BH");
	nv("wlg_secu_type", "WPA-AUTO-PSK");
	nv("wlg_passphrase", "bhpass");
	nv("wli_ssid", "Six");
	nv("wli_passphrase_independent", "sixpass");
	nv("wli_ssid_guest", "SixGuest");
	nv("wli_passphrase_guest", "sixguest");
	// The option has the opposite sense: wlh_obss_coex "1" gives disablecoext "0". The 2.4 GHz
	// main interface follows this key too, which is why it is expected as "0" although
	// wla_obss_coex below is "0".
	nv("wlh_obss_coex", "1");
	nv("wla_obss_coex", "0");
	nv("wli_obss_coex", "0");
}

TEST_F(WlanBand, ElevenInterfacesAndFourRadios)
{
	mixed_settings();
	// Cleared after the settings are written, so that the logs checked below hold only what the
	// band functions do.
	clear_logs();
	EXPECT_EQ(all_bands(), (std::vector<int>{4, 7, 8, 11}));
	EXPECT_TRUE(command_log().empty()) << "a band spawned a process";
	EXPECT_TRUE(fake_log().empty());
	// Saved changes, readable before the commit.
	EXPECT_EQ(read_text("/etc/config/wireless").find("ath00"), std::string::npos);
	EXPECT_EQ(uget(iface(0) + ".ifname"), "ath00");

	const Options wpa2 = secured("psk2+ccmp", "", "", "mainpass");
	const Options wpa3 = secured("ccmp", "fivepass", "1", "");
	const Options mixed_guest = secured("psk2+ccmp", "", "1", "guestpass");
	const Options auto_bh = secured("mixed-psk+tkip+ccmp", "", "", "bhpass");
	// The position in this array is the wifi-iface index, so the rows must stay in the order in
	// which all_bands() creates the interfaces.
	const Options want[] = {
		fronthaul("wifi0", "ath00", "Main", wpa2, "0", false),
		monitor("wifi0", "ath01"),
		backhaul("wifi0", "ath02", "BH", auto_bh, "1"),
		guest("wifi0", "ath03", "Guest", mixed_guest, "0", true, false),
		fronthaul("wifi1", "ath1", "Main", wpa3, "0", false),
		monitor("wifi1", "ath11"),
		guest("wifi1", "ath12", "Guest", mixed_guest, "0", false, false),
		backhaul("wifi2", "ath2", "BH", auto_bh, "1"),
		fronthaul("wifi3", "ath3", "Six", secured("psk2+ccmp", "", "1", "sixpass"), "1", true),
		monitor("wifi3", "ath31"),
		guest("wifi3", "ath32", "SixGuest", secured("psk2+ccmp", "", "1", "sixguest"), "0", true, true),
	};
	const auto all = show();
	// The complete option maps are compared, so an unexpected extra option fails just like a
	// missing or wrong one. A missing section makes at() throw, which also fails the test.
	for (int i = 0; i < 11; ++i) {
		EXPECT_EQ(all.at(iface(i)), "wifi-iface");
		EXPECT_EQ(options(all, iface(i)), want[i]) << "interface " << i;
	}
	EXPECT_EQ(all.count(iface(11)), 0u);

	const Options radio_common = {{"type", "qcawificfg80211"}, {"repacd_create_ctrl_fbss", "1"},
				      {"repacd_create_ctrl_bbss", "0"}, {"dbdc_enable", "0"}, {"country", "276"},
				      {"ODM", "Dorvane"}, {"disabled", "0"}, {"no_vlan", "1"}};
	// The marker comes from the base package and no band writes it. Finding it next to the new
	// options shows that the existing radio section was updated, not replaced.
	auto radio = [&](int n, Options extra) {
		Options o = radio_common;
		o["marker"] = "base" + std::to_string(n);
		add(o, extra);
		return o;
	};
	EXPECT_EQ(options(all, "wireless.wifi0"),
		  radio(0, {{"channel", "auto"}, {"hwmode", "11axg"}, {"htmode", "EHT40+"},
			    {"repacd_create_ctrl_bbss", "1"}, {"macaddr", "00:11:22:33:44:50"}}));
	EXPECT_EQ(options(all, "wireless.wifi1"),
		  radio(1, {{"channel", "36"}, {"hwmode", "11axa"}, {"htmode", "HT80"}, {"macaddr", "00:11:22:33:44:51"}}));
	EXPECT_EQ(options(all, "wireless.wifi2"),
		  radio(2, {{"channel", "auto"}, {"hwmode", "11axa"}, {"htmode", "HT80"}, {"repacd_create_ctrl_fbss", "0"},
			    {"repacd_create_ctrl_bbss", "1"}, {"macaddr", "00:11:22:33:44:52"}}));
	EXPECT_EQ(options(all, "wireless.wifi3"),
		  radio(3, {{"channel", "0"}, {"hwmode", "11bea"}, {"htmode", "EHT320"}, {"band", "3"},
			    {"macaddr", "00:11:22:33:44:53"}}));

	// One line per interface on the console, naming the band function.
	const std::string console = read_text("/dev/console");
	for (const char *line : {"config_wlan_param_ezmesh_2g_ap:", "config_wlan_param_ezmesh_6g_ap:"})
		EXPECT_NE(console.find(line), std::string::npos) << line;
	// The leading space and the newline make each name match as a whole: " ath1\n" is not
	// satisfied by the line for ath12.
	for (const char *name : {" ath00\n", " ath03\n", " ath1\n", " ath12\n", " ath2\n", " ath32\n"})
		EXPECT_NE(console.find(name), std::string::npos) << name;
}

TEST_F(WlanBand, NewOptionsAreAppendedInWritingOrder)
{
	mixed_settings();
	all_bands();
	// The order is checked in the package file itself, which receives the new options only with
	// this commit.
	ASSERT_EQ(zeltUciConfig_commitbytuple("wireless"), 0);
	const std::string file = read_text("/etc/config/wireless");
	// Walks forward from the first occurrence of the quoted name, starting each search at the
	// previous hit. Names must therefore appear in the listed order, though other options may
	// stand between them. The quotes keep 'ath3' from matching 'ath31'.
	auto order = [&](const std::string &from, std::initializer_list<const char *> names) {
		size_t at = file.find(from);
		ASSERT_NE(at, std::string::npos) << from;
		for (const char *n : names) {
			// The tab before and the space after the name demand a whole option name, so "map"
			// does not stop at mapVlanID, nor "sae" at sae_password.
			size_t next = file.find(std::string("\toption ") + n + " ", at);
			ASSERT_NE(next, std::string::npos) << n;
			// The hit must lie before the next section header, or an option of a later section
			// would count. In the last section find() gives npos, the largest value, so the check
			// still holds.
			EXPECT_LT(next, file.find("\nconfig", at + 1)) << n << " after " << from;
			at = next;
		}
	};
	order("'wifi3'", {"hwmode", "htmode", "band", "channel", "macaddr", "repacd_create_ctrl_fbss",
			  "repacd_create_ctrl_bbss", "dbdc_enable", "country", "ODM", "disabled", "no_vlan"});
	order("'wifi1'", {"channel", "hwmode", "htmode", "repacd_create_ctrl_fbss", "repacd_create_ctrl_bbss",
			  "dbdc_enable", "country", "ODM", "disabled", "no_vlan", "macaddr"});
	order("'ath3'", {"network", "mode", "ssid", "wps_pbc", "wps_pbc_enable", "wps_pbc_start_time",
			 "wps_pbc_duration", "encryption", "sae", "key", "map", "mapVlanID", "map8021qvlan", "dpp_map",
			 "dpp_configurator_connectivity", "disablecoext", "gas_comeback_delay", "en_6g_sec_comp",
			 "MapBSSType", "wds", "rrm", "interworking"});
	order("'ath2'", {"encryption", "key", "map", "map8021qvlan", "dpp_map", "dpp_configurator_connectivity",
			 "disablecoext", "gas_comeback_delay", "MapBSSType", "wds", "rrm", "interworking",
			 "vlan_bridge"});
}

TEST_F(WlanBand, StartIndexAndRadioNumberAreTheCallers)
{
	// 5 GHz low from index 2 on radio 4: sections 2-4, names ath4, ath41, ath42.
	EXPECT_EQ(config_wlan_param_ezmesh_2g_ap(0, 0), 4);
	// Sections 2 and 3 already exist as ath02 and ath03 and are taken over as ath4 and ath41,
	// while section 4 is new. The result is the start index plus three interfaces, 2 + 3 = 5.
	EXPECT_EQ(config_wlan_param_ezmesh_5gl_ap(4, 2), 5);
	const auto all = show();
	EXPECT_EQ(all.at(iface(0) + ".ifname"), "ath00");
	EXPECT_EQ(all.at(iface(1) + ".ifname"), "ath01");
	EXPECT_EQ(all.at(iface(2) + ".ifname"), "ath4");
	EXPECT_EQ(all.at(iface(3) + ".ifname"), "ath41");
	EXPECT_EQ(all.at(iface(4) + ".ifname"), "ath42");
	EXPECT_EQ(all.at(iface(4) + ".device"), "wifi4");
	EXPECT_EQ(all.at(iface(4) + ".network"), "guest");
	EXPECT_EQ(all.count(iface(5)), 0u);
	// The 2.4 GHz names carry the position from the first.
	EXPECT_EQ(config_wlan_param_ezmesh_2g_ap(1, 5), 9);
	EXPECT_EQ(uget(iface(5) + ".ifname"), "ath10");
	// A negative start would address the last section: nothing written.
	const auto before = show();
	EXPECT_EQ(config_wlan_param_ezmesh_6g_ap(3, -1), -1);
	EXPECT_EQ(show(), before);
}

TEST_F(WlanBand, ChannelsAndCountryByRegion)
{
	const struct {
		// Only the exact text "0" becomes "auto" on wifi0: "00" is passed on unchanged, and wifi3
		// keeps even "0". An unknown or empty region gives country "840".
		const char *region, *wla, *wli, *country, *want_wla, *want_wli;
	} cases[] = {
		{"3", "0", "0", "36", "auto", "0"},
		{"4", "6", "37", "124", "6", "37"},
		{"27", "00", "", "276", "00", ""},
		{"junk", "", "auto", "840", "", "auto"},
		{"", "11", "0", "840", "11", "0"},
	};
	for (const auto &c : cases) {
		// A channel left over from before: an unset key removes it.
		ASSERT_EQ(zeltUciConfig_set("wireless.wifi0.channel", "1"), 0);
		ASSERT_EQ(zeltUciConfig_set("wireless.wifi3.channel", "1"), 0);
		nv("wla_region", c.region);
		nv("wla_channel", c.wla);
		nv("wli_channel", c.wli);
		config_wlan_param_ezmesh_2g_ap(0, 0);
		// Starts at 8, the index this band has in the full sequence. Only the radio options are
		// read back here, so the interface sections do not matter.
		config_wlan_param_ezmesh_6g_ap(3, 8);
		EXPECT_EQ(uget("wireless.wifi0.channel"), c.want_wla) << c.region << "/" << c.wla;
		EXPECT_EQ(uget("wireless.wifi3.channel"), c.want_wli) << c.region << "/" << c.wli;
		EXPECT_EQ(uget("wireless.wifi0.country"), c.country) << c.region;
		EXPECT_EQ(uget("wireless.wifi3.country"), c.country) << c.region;
	}
}

TEST_F(WlanBand, SixGhzRadioModeFollowsTheWifi7Flag)
{
	// Every platform row is Wi-Fi 7; the radio mode is "11bea" on each.
	for (const char *board : {kBoard6G, kBoardBase8, "Q77M805T00_QUENDAL"}) {
		nv("board_id", board);
		config_wlan_param_ezmesh_6g_ap(3, 8);
		// The expected mode is asked from the platform flag for the board just set, so the check
		// keeps following the flag if a platform row changes.
		EXPECT_EQ(uget("wireless.wifi3.hwmode"), get_platform_is_WIFI7() ? "11bea" : "11axa") << board;
	}
}

// Interfaces whose security comes from a type key, with their keys.
struct Secured {
	int index;
	const char *type_key, *pass_key;
};
// The monitors at 1, 5 and 9 are left out because they are always open, and 8 and 10 because the 6
// GHz interfaces have no type key. The guests 3 and 6 share one key pair, as do the backhauls 2
// and 7.
constexpr Secured kSecured[] = {
	{0, "wla_secu_type", "wla_passphrase"},	    {2, "wlg_secu_type", "wlg_passphrase"},
	{3, "wlh_secu_type_2", "wlh_passphrase_2"}, {4, "wlh_secu_type", "wlh_passphrase"},
	{6, "wlh_secu_type_2", "wlh_passphrase_2"}, {7, "wlg_secu_type", "wlg_passphrase"},
};

struct SecurityOptions {
	// An empty string stands for an option that is not set, since that is how uget() reports it.
	std::string encryption, sae_password, sae, key;
	bool operator==(const SecurityOptions &) const = default;
};

SecurityOptions security_of(int i)
{
	return {uget(iface(i) + ".encryption"), uget(iface(i) + ".sae_password"), uget(iface(i) + ".sae"),
		uget(iface(i) + ".key")};
}

void three_bands()
{
	// The start indexes 0, 4 and 7 are what the preceding bands return, and kSecured depends on
	// them. 6 GHz is left out because its security does not depend on a type key.
	config_wlan_param_ezmesh_2g_ap(0, 0);
	config_wlan_param_ezmesh_5gl_ap(1, 4);
	config_wlan_param_ezmesh_5gh_ap(2, 7);
}

void set_security(const char *type)
{
	for (const auto &s : kSecured) {
		nv(s.type_key, type);
		// The passphrase contains the name of its own key, for example "pw-wla_passphrase", so
		// reading it from another role's key gives a different text. Shared keys are written twice
		// with the same value.
		nv(s.pass_key, std::string("pw-") + s.pass_key);
	}
}

TEST_F(WlanBand, EverySecurityTypeOnEveryRole)
{
	const struct {
		const char *type, *encryption;
		bool sae_password, sae, key;
	} cases[] = {
		{"None", "none", false, false, false},
		{"WPA-PSK", "psk", false, false, true},
		{"WPA2-PSK", "psk2+ccmp", false, false, true},
		{"WPA-AUTO-PSK", "mixed-psk+tkip+ccmp", false, false, true},
		{"WPA3-Personal", "ccmp", true, true, false},
		{"WPA2-WPA3-MIXED", "psk2+ccmp", false, true, true},
	};
	for (const auto &c : cases) {
		// Drops the uncommitted changes of the previous round. Nothing is committed in this test,
		// so each type starts again from a package without interfaces and cannot pass on
		// leftovers.
		remove_path("/tmp/.uci");
		set_security(c.type);
		three_bands();
		for (const auto &s : kSecured) {
			const std::string pw = std::string("pw-") + s.pass_key;
			// Shows where the passphrase goes. "WPA3-Personal" puts it in sae_password and leaves
			// key unset, while "WPA2-WPA3-MIXED" puts it in key and sets sae to "1".
			const SecurityOptions want{c.encryption, c.sae_password ? pw : "", c.sae ? "1" : "",
						   c.key ? pw : ""};
			EXPECT_EQ(security_of(s.index), want) << c.type << " on " << s.index;
		}
		EXPECT_EQ(security_of(1), (SecurityOptions{"none", "", "", "0"})) << "the monitor is always open";
	}
}

TEST_F(WlanBand, SwitchingTypesLeavesNoStaleSecret)
{
	const struct {
		const char *first, *second;
		SecurityOptions want; // pw: the passphrase
	} cases[] = {
		{"WPA3-Personal", "WPA2-PSK", {"psk2+ccmp", "", "", "pw"}},
		{"WPA3-Personal", "None", {"none", "", "", ""}},
		{"WPA2-WPA3-MIXED", "WPA-PSK", {"psk", "", "", "pw"}},
		{"WPA3-Personal", "WPA-AUTO-PSK", {"mixed-psk+tkip+ccmp", "", "", "pw"}},
		{"WPA2-PSK", "WPA3-Personal", {"ccmp", "pw", "1", ""}},
		// An unknown type keeps all four as they were.
		{"WPA3-Personal", "WEP", {"ccmp", "pw", "1", ""}},
		{"WPA2-WPA3-MIXED", "", {"psk2+ccmp", "", "1", "pw"}},
	};
	for (const auto &c : cases) {
		remove_path("/tmp/.uci");
		set_security(c.first);
		three_bands();
		// The saved changes are kept between the two types on purpose, so the second generation
		// meets the options of the first and has to remove those it no longer uses.
		set_security(c.second);
		three_bands();
		for (const auto &s : kSecured) {
			SecurityOptions want = c.want;
			const std::string pw = std::string("pw-") + s.pass_key;
			// Swaps the "pw" placeholder for the passphrase of this interface. Only these two
			// fields can hold a secret, and empty ones stay empty, meaning the option must be
			// gone.
			for (std::string *f : {&want.sae_password, &want.key})
				if (*f == "pw")
					*f = pw;
			EXPECT_EQ(security_of(s.index), want) << c.first << " then " << c.second << " on " << s.index;
		}
	}
}

TEST_F(WlanBand, AnEmptiedPassphraseKeepsTheStoredSecret)
{
	for (const char *type : {"WPA2-PSK", "WPA3-Personal", "WPA2-WPA3-MIXED"}) {
		remove_path("/tmp/.uci");
		set_security(type);
		three_bands();
		const SecurityOptions before = security_of(0);
		// The type stays the same and only the passphrase is emptied. With "WPA2-PSK", for
		// instance, key must still read "pw-wla_passphrase" after the next run.
		nv("wla_passphrase", "");
		config_wlan_param_ezmesh_2g_ap(0, 0);
		EXPECT_EQ(security_of(0), before) << type;
	}
	nv("wli_passphrase_independent", "six");
	// The last round of the loop left interfaces 0-7 in place, so this band's first interface is
	// number 8. It has no type key, so its secret is tested separately.
	config_wlan_param_ezmesh_6g_ap(3, 8);
	nv("wli_passphrase_independent", "");
	config_wlan_param_ezmesh_6g_ap(3, 8);
	EXPECT_EQ(security_of(8), (SecurityOptions{"psk2+ccmp", "", "1", "six"}));
}

TEST_F(WlanBand, HostileTextsAreStoredExactlyAndNeverRun)
{
	// The texts cover shell syntax, something shaped like a uci tuple, a 63-character string, line
	// breaks with a backslash, and a leading dash that a command could take for an option.
	const std::string texts[] = {
		"it's \"q\" $(reboot) `id` ;|&",
		"a.b=c@wifi-iface[0].ssid='x'",
		std::string(63, 'z'),
		"new\nline\tand \\ back",
		"-n -e -- \x7f",
	};
	for (const std::string &t : texts) {
		remove_path("/tmp/.uci");
		clear_logs();
		nv("wla_ssid", t);
		// Two different types are used so that the text passes through both places for a secret:
		// sae_password on interface 0 and key on interface 4.
		nv("wla_secu_type", "WPA3-Personal");
		nv("wla_passphrase", t);
		nv("wlh_secu_type", "WPA2-PSK");
		nv("wlh_passphrase", t);
		nv("wlg_ssid", t);
		nv("wli_ssid", t);
		nv("wli_passphrase_independent", t);
		all_bands();
		EXPECT_EQ(uget(iface(0) + ".ssid"), t);
		EXPECT_EQ(uget(iface(0) + ".sae_password"), t);
		EXPECT_EQ(uget(iface(4) + ".key"), t);
		EXPECT_EQ(uget(iface(7) + ".ssid"), t);
		EXPECT_EQ(uget(iface(8) + ".ssid"), t);
		EXPECT_EQ(uget(iface(8) + ".key"), t);
		EXPECT_TRUE(command_log().empty());
		EXPECT_TRUE(fake_log().empty());
		// The console gets a line per interface, but neither a network name nor a passphrase may
		// appear in it.
		EXPECT_EQ(read_text("/dev/console").find(t), std::string::npos);
		EXPECT_EQ(uget(iface(0) + ".ifname"), "ath00") << "a text moved another option";
	}
	// A control character the package file cannot hold: that option is
	// refused, the rest of the interface is written.
	nv("wla_ssid", "Before");
	config_wlan_param_ezmesh_2g_ap(0, 0);
	nv("wla_ssid", "bad\x01ssid");
	nv("wla_passphrase", "after");
	config_wlan_param_ezmesh_2g_ap(0, 0);
	EXPECT_EQ(uget(iface(0) + ".ssid"), "Before");
	// The type is still "WPA3-Personal" from the loop, so the new passphrase belongs in
	// sae_password. Its arrival shows that the refused ssid did not stop the options written after
	// it.
	EXPECT_EQ(uget(iface(0) + ".sae_password"), "after");
	EXPECT_EQ(uget(iface(3) + ".ifname"), "ath03");
}

TEST_F(WlanBand, SecondGenerationUpdatesInPlace)
{
	mixed_settings();
	all_bands();
	// Moves the first generation into the package file. From here on, /tmp/.uci holds only later
	// changes, which the anqp_elem check near the end needs.
	ASSERT_EQ(zeltUciConfig_commitbytuple("wireless"), 0);
	ASSERT_EQ(zeltUciConfig_set((iface(0) + ".user_opt").c_str(), "keep"), 0);
	// A named section of the same type also counts in the @wifi-iface numbering. Added after
	// eleven interfaces, it becomes index 11, directly behind those the bands own.
	ASSERT_EQ(zeltUciConfig_set("wireless.extra", "wifi-iface"), 0);
	ASSERT_EQ(zeltUciConfig_set("wireless.extra.ifname", "ath99"), 0);
	ASSERT_EQ(zeltUciConfig_set("wireless.other", "wifi-station"), 0);
	ASSERT_EQ(zeltUciConfig_commitbytuple("wireless"), 0);

	nv("wla_ssid", "Renamed");
	nv("wlh_obss_coex", "0");
	all_bands();
	const auto all = show();
	EXPECT_EQ(all.at(iface(0) + ".ssid"), "Renamed");
	EXPECT_EQ(all.at(iface(0) + ".disablecoext"), "1");
	EXPECT_EQ(all.at(iface(0) + ".user_opt"), "keep");
	EXPECT_EQ(all.at("wireless.extra.ifname"), "ath99");
	EXPECT_EQ(uget(iface(11) + ".ifname"), "ath99") << "the extra section stays last";
	EXPECT_EQ(uget(iface(12)), "") << "no section added";
	EXPECT_EQ(uget(iface(12) + ".ifname"), "");
	EXPECT_EQ(all.at("wireless.other"), "wifi-station");
	for (int i : {0, 2, 3, 4, 6, 7, 8, 10})
		EXPECT_EQ(all.at(iface(i) + ".anqp_elem"), kAnqp) << "one item, not two: " << i;
	// The second run must not record any change for a list that already holds its item, as adding
	// it again would give each interface two.
	EXPECT_EQ(read_text("/tmp/.uci/wireless").find("anqp_elem"), std::string::npos) << "the list grew";
	const std::string file = read_text("/etc/config/wireless");
	size_t lists = 0;
	// Counts the list lines, moving one character past each hit so that the same one is not found
	// again. Eight are expected: eleven interfaces less the three monitors.
	for (size_t at = 0; (at = file.find("\tlist anqp_elem '", at)) != std::string::npos; ++at)
		++lists;
	EXPECT_EQ(lists, 8u);
}

TEST_F(WlanBand, SectionWithoutIfnameCountsAsMissing)
{
	put_file("/etc/config/wireless", "config wifi-device 'wifi0'\n"
					 "config wifi-iface\n\toption ifname 'ath00'\n"
					 "config wifi-iface\n\toption marker 'no-name'\n");
	// The band fills indexes 0-3 whatever it finds there: section 0 is reused, and the unnamed
	// section 1 receives the options meant for ath01 and keeps its marker.
	EXPECT_EQ(config_wlan_param_ezmesh_2g_ap(0, 0), 4);
	const auto all = show();
	EXPECT_EQ(all.at(iface(1) + ".ifname"), "ath01");
	EXPECT_EQ(all.at(iface(1) + ".marker"), "no-name") << "options went to the section at the index";
	EXPECT_EQ(all.at(iface(3) + ".ifname"), "ath03");
	// Two sections existed and four are filled, so the surplus one ends up behind them at index 4
	// without options.
	EXPECT_EQ(options(all, iface(4)), Options{}) << "the one section appended for it stays bare";
	EXPECT_EQ(all.count(iface(5)), 0u);
}

TEST_F(WlanBand, MissingPackageIsReportedNotCreated)
{
	remove_path("/etc/config/wireless");
	mixed_settings();
	// The return value is only the next index, the start plus four interfaces. It is the same when
	// nothing could be written, so a caller cannot read success from it.
	EXPECT_EQ(config_wlan_param_ezmesh_2g_ap(0, 0), 4);
	EXPECT_FALSE(file_exists("/etc/config/wireless"));
	EXPECT_EQ(read_text("/tmp/.uci/wireless"), "");
}

} // namespace
