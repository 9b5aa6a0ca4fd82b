// Radio sections and access-point interfaces per band: the interface plan,
// the options of the four roles and the security mapping. Values from NVRAM
// reach UCI as values only; nothing here starts a process.
#include "wireless/wlan_iface.hpp"

#include "core/fd.hpp"
#include "uci/batch.hpp"
#include "zelt/platform.h"
#include "zelt/wireless_util.h"
#include "zelt_nvram.h"

#include <cstring>
#include <string>

namespace zelt::wireless {
namespace {

using uci::Batch;

// Turns one band of the wireless setup into UCI options, collected in a Batch that the caller
// owns. write_radio fills the radio section; write_interfaces walks a fixed plan for the band, and
// write_interface gives each entry a section index and an ifname, looks up its NVRAM keys and
// hands a Section to the writer for its role. Nothing is kept between calls, so the index returned
// for one band has to be passed in as the start of the next, or their sections overlap.
enum class Role { fronthaul, monitor, backhaul, guest };

// NVRAM keys of one interface; secu nullptr: the fixed 6 GHz security.
struct Keys {
	// For the monitor role all four are null; its writer takes no Keys, so they are never looked
	// up.
	const char *ssid, *secu, *pass, *coex;
};

constexpr const char *kAnqp = "272:34108cfdf0020df1f7000000733000030101";

// A std::string cannot be built from a null pointer, so this relies on the lookup returning text
// for a missing key as well.
std::string nv(const char *key) { return zeltNvramConfig_get(key); }

Keys keys_of(Band band, Role role)
{
	switch (role) {
	case Role::backhaul:
		// The band plays no part here: the 2.4 GHz and the upper 5 GHz backhaul read the same keys
		// and so share one SSID and passphrase.
		return {"wlg_ssid", "wlg_secu_type", "wlg_passphrase", "wla_obss_coex"};
	case Role::guest:
		if (band == Band::six_g)
			return {"wli_ssid_guest", nullptr, "wli_passphrase_guest", "wlh_obss_coex"};
		return {"wlh_ssid_2", "wlh_secu_type_2", "wlh_passphrase_2", "wlh_obss_coex"};
	case Role::fronthaul:
		if (band == Band::six_g)
			return {"wli_ssid", nullptr, "wli_passphrase_independent", "wli_obss_coex"};
		// Lower 5 GHz takes its SSID from the same key as 2.4 GHz, but its security type and
		// passphrase from keys of its own.
		if (band == Band::five_low)
			return {"wla_ssid", "wlh_secu_type", "wlh_passphrase", "wlh_obss_coex"};
		return {"wla_ssid", "wla_secu_type", "wla_passphrase", "wlh_obss_coex"};
	case Role::monitor:
		break;
	}
	return {};
}

// One interface section: its tuple prefix and the batch.
struct Section {
	Batch &b;
	std::string prefix; // "wireless.@wifi-iface[N]."

	void set(const char *option, const char *value) { b.set(prefix + option, value); }
	void set(const char *option, const std::string &value) { set(option, value.c_str()); }
	// A passphrase-valued option: an empty passphrase keeps the stored one.
	void secret(const char *option, const std::string &pass)
	{
		if (!pass.empty())
			set(option, pass);
	}
};

// The security mapping; options in the order encryption, sae_password, sae,
// key. Types without SAE clear sae and sae_password, so a former
// WPA3-Personal setting leaves no SAE password behind; an unknown type
// writes nothing.
void security(Section &s, const std::string &type, const std::string &pass)
{
	struct Row {
		const char *type, *encryption;
		bool sae;
	};
	static constexpr Row kRows[] = {
		{"None", "none", false},
		{"WPA-PSK", "psk", false},
		{"WPA2-PSK", "psk2+ccmp", false},
		{"WPA-AUTO-PSK", "mixed-psk+tkip+ccmp", false},
		{"WPA3-Personal", "ccmp", true},
		{"WPA2-WPA3-MIXED", "psk2+ccmp", true},
	};
	for (const Row &r : kRows) {
		if (type != r.type)
			continue;
		s.set("encryption", r.encryption);
		if (type == "WPA3-Personal") {
			s.secret("sae_password", pass);
			s.set("sae", "1");
			// The passphrase lives in sae_password for this type, so a key left from an earlier
			// PSK setting is emptied.
			s.set("key", "");
		} else {
			// WPA2-WPA3-MIXED comes through here too: its passphrase goes into key, sae_password
			// is emptied and sae becomes "1". Only WPA3-Personal fills sae_password.
			s.set("sae_password", "");
			s.set("sae", r.sae ? "1" : "");
			// For None the key option is not written, so the section keeps whatever key it had.
			if (type != "None")
				s.secret("key", pass);
		}
		return;
	}
}

// Only pbc differs by role: fronthaul and guest pass "1", backhaul "0". The monitor writes wps_pbc
// itself and leaves the other three options alone.
void wps_block(Section &s, const char *pbc)
{
	s.set("wps_pbc", pbc);
	s.set("wps_pbc_enable", "0");
	s.set("wps_pbc_start_time", "0");
	s.set("wps_pbc_duration", "120");
}

// NVRAM stores "coexistence on" while the option means "coexistence off", so the flag is inverted:
// "1" gives "0", and a value that does not match "1" gives "1".
const char *disablecoext(const char *coex_key) { return zeltNvramConfig_match(coex_key, "1") ? "0" : "1"; }

void fronthaul(Section &s, Band band, const Keys &k)
{
	s.set("mode", "ap");
	s.set("ssid", nv(k.ssid));
	wps_block(s, "1");
	security(s, k.secu ? nv(k.secu) : "WPA2-WPA3-MIXED", nv(k.pass));
	s.set("map", "3");
	s.set("mapVlanID", "4092");
	s.set("map8021qvlan", "4092");
	s.set("dpp_map", "1");
	s.set("dpp_configurator_connectivity", "1");
	s.set("disablecoext", disablecoext(k.coex));
	s.set("gas_comeback_delay", "3000");
	if (band == Band::six_g)
		s.set("en_6g_sec_comp", "0");
	s.set("MapBSSType", "32");
	s.set("wds", "1");
	s.set("rrm", "1");
	s.set("interworking", "1");
	// This is a list option, so it bypasses Section::set and needs the prefix joined by hand.
	s.b.add_list_once(s.prefix + "anqp_elem", kAnqp);
}

// Every value is fixed and no NVRAM is read.
void monitor(Section &s)
{
	s.set("mode", "ap_smart_monitor");
	s.set("ssid", "ap_smart_monitor");
	s.set("encryption", "none");
	s.set("key", "0");
	s.set("neighbourfilter", "1");
	s.set("set_monrxfilter", "1");
	s.set("disabled", "0");
	s.set("wsplcd_unmanaged", "1");
	s.set("wps_pbc", "0");
}

// Departs from the fronthaul in wps_pbc, MapBSSType and vlan_bridge, and writes no mapVlanID.
// k.secu must not be null here, which keys_of ensures for this role.
void backhaul(Section &s, const Keys &k)
{
	s.set("mode", "ap");
	s.set("ssid", nv(k.ssid));
	wps_block(s, "0");
	security(s, nv(k.secu), nv(k.pass));
	s.set("map", "3");
	s.set("map8021qvlan", "4092");
	s.set("dpp_map", "1");
	s.set("dpp_configurator_connectivity", "1");
	s.set("disablecoext", disablecoext(k.coex));
	s.set("gas_comeback_delay", "3000");
	s.set("MapBSSType", "72");
	s.set("wds", "1");
	s.set("rrm", "1");
	s.set("interworking", "1");
	s.set("vlan_bridge", "br-lan");
	s.b.add_list_once(s.prefix + "anqp_elem", kAnqp);
}

void guest(Section &s, Band band, const Keys &k)
{
	s.set("mode", "ap");
	s.set("ssid", nv(k.ssid));
	wps_block(s, "1");
	security(s, k.secu ? nv(k.secu) : "WPA2-WPA3-MIXED", nv(k.pass));
	if (band == Band::six_g)
		s.set("en_6g_sec_comp", "0");
	// The guest differs from the fronthaul here, 4091 against 4092, while map8021qvlan is the same
	// in both.
	s.set("mapVlanID", "4091");
	s.set("map8021qvlan", "4092");
	// Of the bands that plan a guest, only lower 5 GHz goes without these two options.
	if (band == Band::two_g || band == Band::six_g) {
		s.set("dpp_map", "1");
		s.set("dpp_configurator_connectivity", "1");
	}
	s.set("disablecoext", disablecoext(k.coex));
	s.set("gas_comeback_delay", "3000");
	s.set("MapBSSType", "32");
	s.set("wds", "1");
	s.set("rrm", "1");
	s.set("interworking", "1");
	s.b.add_list_once(s.prefix + "anqp_elem", kAnqp);
}

// A console that cannot be opened just loses the line; the configuration carries on.
void console_line(const char *func, int line, const std::string &name)
{
	if (FilePtr con = open_file("/dev/console", "a"))
		std::fprintf(con.get(), "%s:%d %s\n", func, line, name.c_str());
}

struct Planned {
	Role role;
	const char *network;
};

// index counts sections across all bands, position counts within this band. At most one section is
// appended per call, so a missing index has to be the next one after the last; the ascending loop
// in write_interfaces keeps to that.
void write_interface(Batch &b, const char *func, Band band, int radio, int index, int position, const Planned &p)
{
	const std::string prefix = "wireless.@wifi-iface[" + std::to_string(index) + "]";
	// A section without ifname counts as missing: one more is appended,
	// and the options still go to the section at the index.
	if (b.get(prefix + ".ifname").empty())
		b.add_section("wifi-iface");
	std::string name = "ath" + std::to_string(radio);
	// 2.4 GHz shows the position from the first interface on, the other bands only from the
	// second: radio 0 on 2.4 GHz gives ath00, ath01, ath02, ath03, while three interfaces of
	// another band on radio 1 give ath1, ath11, ath12.
	if (position > 0 || band == Band::two_g)
		name += std::to_string(position);
	console_line(func, __LINE__, name);

	Section s{b, prefix + "."};
	s.set("device", "wifi" + std::to_string(radio));
	s.set("ifname", name);
	s.set("network", p.network);
	const Keys k = keys_of(band, p.role);
	switch (p.role) {
	case Role::fronthaul:
		fronthaul(s, band, k);
		break;
	case Role::monitor:
		monitor(s);
		break;
	case Role::backhaul:
		backhaul(s, k);
		break;
	case Role::guest:
		guest(s, band, k);
		break;
	}
}

} // namespace

void write_radio(Batch &b, Band band, int radio)
{
	const std::string dev = "wireless.wifi" + std::to_string(radio) + ".";
	auto set = [&](const char *option, const std::string &value) { b.set(dev + option, value.c_str()); };
	struct Radio {
		const char *channel_key, *hwmode, *htmode, *mac_key, *fbss, *bbss;
	};
	// Rows stand in the order of enum Band, which indexes them unchecked below; a change to one
	// needs the same change to the other.
	static constexpr Radio kRadios[] = {
		{"wla_channel", "11axg", "EHT40+", "0:macaddr", "1", "1"},
		{"wlh_channel", "11axa", "HT80", "2:macaddr", "1", "0"},
		{"wlg_channel", "11axa", "HT80", "1:macaddr", "0", "1"},
		{"wli_channel", "11axa", "EHT320", "6e_macaddr", "1", "0"},
	};
	const Radio &r = kRadios[static_cast<int>(band)];
	const std::string channel = nv(r.channel_key);
	// For 6 GHz the hwmode in the table is only the fallback when the platform is not WIFI7.
	if (band == Band::six_g) {
		set("hwmode", get_platform_is_WIFI7() ? "11bea" : r.hwmode);
		set("htmode", r.htmode);
		set("band", "3");
		set("channel", channel); // as stored: "0" stays "0"
		set("type", "qcawificfg80211");
		set("macaddr", nv(r.mac_key));
	} else {
		set("channel", channel == "0" ? "auto" : channel);
		set("hwmode", r.hwmode);
		set("htmode", r.htmode);
	}
	set("repacd_create_ctrl_fbss", r.fbss);
	set("repacd_create_ctrl_bbss", r.bbss);
	set("dbdc_enable", "0");
	set("country", std::to_string(shared_get_qcawifi_countrycode()));
	set("ODM", "Dorvane");
	set("disabled", "0");
	set("no_vlan", "1");
	// The 6 GHz branch has already written its macaddr.
	if (band != Band::six_g)
		set("macaddr", nv(r.mac_key));
}

int write_interfaces(Batch &b, const char *func, Band band, int radio, int first)
{
	// The order within a plan is part of the result, since the position goes into the ifname. With
	// radio 0 the backhaul at position 2 becomes ath02, a name getWiFiInterfaceByQNDL spells out.
	static constexpr Planned kTwoG[] = {
		{Role::fronthaul, "lan"}, {Role::monitor, "lan"}, {Role::backhaul, "backhaul"}, {Role::guest, "guest"}};
	static constexpr Planned kFiveLow[] = {{Role::fronthaul, "lan"}, {Role::monitor, "lan"}, {Role::guest, "guest"}};
	static constexpr Planned kFiveHigh[] = {{Role::backhaul, "backhaul"}};
	static constexpr Planned kSixG[] = {{Role::fronthaul, "lan"}, {Role::monitor, "lan"}, {Role::guest, "guest"}};
	const Planned *plan = kTwoG;
	int count = 4;
	switch (band) {
	case Band::two_g:
		break;
	case Band::five_low:
		plan = kFiveLow, count = 3;
		break;
	case Band::five_high:
		plan = kFiveHigh, count = 1;
		break;
	case Band::six_g:
		plan = kSixG, count = 3;
		break;
	}
	// With first 4, a five_low plan fills sections 4, 5 and 6 at positions 0, 1 and 2, and 7 is
	// returned.
	for (int i = 0; i < count; ++i)
		write_interface(b, func, band, radio, first + i, i, plan[i]);
	return first + count;
}

} // namespace zelt::wireless
