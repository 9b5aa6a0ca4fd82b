// Flat wireless configurations, one interface per radio: all access points
// under SSIDs from the serial number, or all stations of the upstream
// networks; both on top of the package skeleton written once per boot.
#include "wireless/wlan_status.hpp"

#include "core/bounded_copy.hpp"
#include "core/c_boundary.hpp"
#include "core/fd.hpp"
#include "core/shell_quote.hpp"
#include "zelt/platform.h"
#include "zelt/uciwrap.h"
#include "zelt/wireless_allmode.h"
#include "zelt/wireless_gen.h"
#include "zelt/wireless_util.h"
#include "zelt_nvram.h"

#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace zelt::wireless {
namespace {

constexpr const char *kCreatedFlag = "/tmp/.wireless.created";
constexpr const char *kPackage = "/etc/config/wireless";
constexpr const char *kDefaultKeySetting = "wlan_flat_default_key";
constexpr const char *kDefaultKey = "59027146";
constexpr size_t kSsidMax = 32;

enum Radio { r24, r5h, r5l, r6, r6b, kRadios };

struct RadioInfo {
	int param;                  // platform parameter of the radio section's name
	const char *mac, *channel, *wlanstate, *ssid, *secu, *pass, *rps;
};

constexpr RadioInfo kRadio[kRadios] = {
	{25, "0:macaddr", "wla_channel", "wla_wlanstate", "wla_ssid", "wla_secu_type", "wla_passphrase", nullptr},
	{27, "1:macaddr", "wlg_channel", "wlg_wlanstate", "wlg_ssid", "wlg_secu_type", "wlg_passphrase", "wlg_qca_rps"},
	{26, "2:macaddr", "wlh_channel", "wlh_wlanstate", "wlh_ssid", "wlh_secu_type", "wlh_passphrase", "wlh_qca_rps"},
	{29, "6e_macaddr", "wli_channel", "wli_wlanstate", "wli_ssid", nullptr, nullptr, nullptr},
	{28, "6gh_macaddr", "wlj_channel", "wlj_wlanstate", "wlj_ssid", nullptr, nullptr, nullptr},
};

bool two_radio_board()
{
	return zeltNvramConfig_match("board_id", "Q77M734T00_QUENDAL") ||
	       zeltNvramConfig_match("board_id", "Q77M745T00_QUENDAL");
}

std::string default_key()
{
	std::string key = zeltNvramConfig_get(kDefaultKeySetting);
	// A line end cannot be written into the skeleton's one-line word.
	if (key.empty() || key.find_first_of("\r\n") != std::string::npos)
		return kDefaultKey;
	return key;
}

// Interface section index of a radio; -1 when the board has no such radio.
int iface_index(Radio r)
{
	const bool two = two_radio_board();
	switch (r) {
	case r24: return 0;
	case r5h: return two ? -1 : 1;
	case r5l: return two ? 1 : 2;
	case r6: return get_platform_is_6E() ? (two ? 2 : 3) : -1;
	case r6b: return is_penta_band() ? 4 : -1;
	default: return -1;
	}
}

std::string skeleton()
{
	std::string out = "\n";
	auto line = [&](const std::string &l) { out += l + "\n\n"; };
	auto sae = [&](const char *radio) {
		line(std::string("config wifi-device '") + radio + "'");
		line("config wifi-iface");
		line(std::string("option device ") + radio);
		line("option network lan");
		std::string key = "list sae_password ";
		append_shell_quoted(key, default_key());
		line(key);
	};
	const bool two = two_radio_board();
	line("config wifi-device 'wifi0'");
	line("config wifi-iface");
	line("config wifi-device 'wifi1'");
	line("config wifi-iface");
	if (!two) {
		line("config wifi-device 'wifi2'");
		line("config wifi-iface");
	}
	if (get_platform_is_6E())
		sae(two ? "wifi2" : "wifi3");
	if (is_penta_band())
		sae("wifi4");
	return out;
}

class Section {
public:
	explicit Section(std::string name) : name_(std::move(name)) {}
	void set(const char *option, const std::string &value) const
	{
		zeltUciConfig_set((name_ + "." + option).c_str(), value.c_str());
	}
	const std::string &name() const { return name_; }

private:
	std::string name_;
};

Section iface_section(int index) { return Section("wireless.@wifi-iface[" + std::to_string(index) + "]"); }

std::string ssid_of(std::string text) { return text.size() > kSsidMax ? text.substr(0, kSsidMax) : text; }

// The radio section; station: type only for the 6 GHz radios, disabled from
// the band's state, no vht_11ng.
void write_radio(Radio r, const std::string &name, bool station)
{
	const RadioInfo &info = kRadio[r];
	const bool wifi7 = get_platform_is_WIFI7() != 0;
	const bool six = r == r6 || r == r6b;
	if (!station || six)
		zeltUciConfig_set(("wireless." + name).c_str(), "wifi-device");
	Section s("wireless." + name);
	s.set("type", "qcawificfg80211");
	s.set("macaddr", zeltNvramConfig_get(info.mac));
	s.set("disabled", !station || zeltNvramConfig_match(info.wlanstate, "Enable") ? "0" : "1");
	s.set("country", std::to_string(shared_get_qcawifi_countrycode()));
	s.set("hwmode", r == r24 ? "11axg" : wifi7 ? "11bea" : "11axa");
	s.set("htmode", r == r24 ? "HT40" : six ? (wifi7 ? "EHT320" : "HT160") : (wifi7 ? "EHT160" : "HT80"));
	if (r == r24 && !station)
		s.set("vht_11ng", "1");
	if (six)
		s.set("band", "3");
	if (r == r24 && zeltNvramConfig_match("wla_channel", "0"))
		s.set("channel", "auto");
	else
		s.set("channel", zeltNvramConfig_get(info.channel));
}

const char *coext() { return zeltNvramConfig_match("wla_obss_coex", "1") ? "0" : "1"; }
const char *rps(const char *key) { return zeltNvramConfig_match(key, "0") ? "0" : "1"; }

// Station security from the band's type and passphrase.
void station_security(const Section &s, const RadioInfo &info)
{
	std::string type = zeltNvramConfig_get(info.secu);
	std::string pass = zeltNvramConfig_get(info.pass);
	if (type == "WPA3-Personal") {
		s.set("encryption", "ccmp");
		s.set("sae_password", pass);
		s.set("sae", "1");
		s.set("key", "");
		return;
	}
	// Protected types get their own encryption: "none" would join an open
	// network of that SSID instead of the protected one.
	const char *enc = type == "WPA2-PSK"	       ? "psk2+ccmp"
			  : type == "WPA-PSK"	       ? "psk"
			  : type == "WPA-AUTO-PSK"     ? "mixed-psk+tkip+ccmp"
			  : type == "WPA2-WPA3-MIXED" ? "psk2+ccmp"
						       : "none";
	s.set("encryption", enc);
	if (type == "WPA2-WPA3-MIXED")
		s.set("sae", "1");
	s.set("key", pass);
}

void write_ap_iface(Radio r, const std::string &radio, const std::string &ssid, const std::string &key)
{
	int index = iface_index(r);
	Section s = iface_section(index);
	s.set("device", radio);
	s.set("network", "lan");
	s.set("mode", "ap");
	if (r == r24)
		s.set("disablecoext", coext());
	s.set("ssid", ssid);
	if (r == r6 || r == r6b) {
		s.set("encryption", "ccmp");
		s.set("sae_pwe", "1");
		s.set("sae", "1");
		return;
	}
	s.set("encryption", "psk2");
	s.set("key", key);
	if (kRadio[r].rps)
		s.set("rps", rps(kRadio[r].rps));
}

void write_sta_iface(Radio r, const std::string &radio, const std::string &ssid)
{
	const RadioInfo &info = kRadio[r];
	Section s = iface_section(iface_index(r));
	s.set("device", radio);
	s.set("network", "lan");
	s.set("mode", "sta");
	if (r == r6 || r == r6b) {
		s.set("ssid", ssid);
		s.set("encryption", "ccmp");
		s.set("wds", "1");
		s.set("sae_pwe", "1");
		s.set("sae", "1");
		return;
	}
	if (r == r24) {
		s.set("vht_11ng", "1");
		s.set("disablecoext", coext());
	}
	s.set("ssid", ssid);
	station_security(s, info);
	s.set("wds", "0");
	s.set("extap", "1");
	if (info.rps)
		s.set("rps", rps(info.rps));
}

// Radio and interface sections of every radio the board has.
void write_flat(bool station)
{
	std::string ssids[kRadios];
	if (station) {
		for (int r = 0; r < kRadios; ++r)
			ssids[r] = ssid_of(zeltNvramConfig_get(kRadio[r].ssid));
	} else {
		std::string serial = zeltNvramConfig_get("serial_number");
		static constexpr const char *kSuffix[kRadios] = {"_2G", "_5GH", "_5GL", nullptr, "_6GL"};
		for (int r = 0; r < kRadios; ++r)
			ssids[r] = ssid_of(serial + (kSuffix[r] ? kSuffix[r] : is_penta_band() ? "_6GH" : "_6E"));
	}
	const std::string key = default_key();
	for (int r = 0; r < kRadios; ++r) {
		Radio radio = static_cast<Radio>(r);
		if (iface_index(radio) < 0)
			continue;
		std::string name = platform_text(kRadio[r].param);
		write_radio(radio, name, station);
		if (station)
			write_sta_iface(radio, name, ssids[r]);
		else
			write_ap_iface(radio, name, ssids[r], key);
	}
}

} // namespace

} // namespace zelt::wireless

using namespace zelt;
using namespace zelt::wireless;

extern "C" {

ZELT_API int create_config_wireless_file(void)
{
	return c_boundary(-1, [] {
		if (::access(kCreatedFlag, F_OK) == 0)
			return 0;
		::unlink(kPackage);
		if (FilePtr f = open_file(kPackage, "w+")) {
			std::string text = skeleton();
			std::fwrite(text.data(), 1, text.size(), f.get());
		}
		int fd = ::open(kCreatedFlag, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
		if (fd < 0)
			return -1;
		::close(fd);
		return 0;
	});
}

ZELT_API int convert_wlan_params_3ap(void)
{
	return c_boundary(0, [] {
		create_config_wireless_file();
		if (!two_radio_board())
			set_wlan_nss_wifi_olcfg();
		write_flat(false);
		return 0;
	});
}

ZELT_API int convert_wlan_params_3sta(void)
{
	return c_boundary(0, [] {
		create_config_wireless_file();
		shell("echo 1 > /lib/wifi/wifi_nss_override");
		shell("echo 1 > /tmp/fwrc_in_process");
		shell("drvn_ioctl 0xC0045700");
		write_flat(true);
		return 0;
	});
}

} // extern "C"
