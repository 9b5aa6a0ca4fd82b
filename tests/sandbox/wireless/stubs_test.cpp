// The compatibility stubs: their fixed results and no effect at all; and
// wps_stop, the one WPS call that runs a command.
#include "sandbox.hpp"

#include "zelt_nvram.h"
#include "zelt_shared.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>

using namespace zelt::test;
namespace fs = std::filesystem;

namespace {

// Every file under the folders the library writes, with its size.
std::map<std::string, uintmax_t> tree()
{
	std::map<std::string, uintmax_t> out;
	for (const char *dir : {"/tmp", "/etc", "/var"}) {
		std::error_code ec;
		for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::end(it); it.increment(ec))
			out[it->path()] = it->is_regular_file() ? it->file_size() : 0;
	}
	return out;
}

int store_entries(const char *key, const char *value, void *ctx)
{
	auto *m = static_cast<std::map<std::string, std::string> *>(ctx);
	(*m)[key] = value;
	return 0;
}

std::map<std::string, std::string> store()
{
	std::map<std::string, std::string> m;
	zeltNvramConfig_foreach(store_entries, &m);
	return m;
}

struct Stub {
	const char *name;
	int (*fn)();
	int result;
};

#define ZERO(n) {#n, n, 0}
const Stub kStubs[] = {
	ZERO(get_wlan_mode), ZERO(is_wps_monitor_up), ZERO(should_stop_wps), ZERO(is_secure_wl),
	ZERO(send_wps_led_cmd), ZERO(gen_random_ssid_passphrase),
	ZERO(gen_random_ssid_passphrase_for_dual_radio), ZERO(set_led_settings), ZERO(get_mac_table),
	ZERO(get_mac_table_num), ZERO(get_mac_list), ZERO(get_wlan_assoclist), ZERO(get_sta_info),
	ZERO(get_dfs_block_ch), ZERO(get_dfs_block_ch_time), ZERO(is_dfs_block_ch_channel),
	ZERO(get_ap_signal_strength), ZERO(start_site_survey), ZERO(wait_site_survey),
	ZERO(get_site_survey_result), ZERO(set_wifi_band), ZERO(wlan_ap_check_2g_assoclist),
	ZERO(wlan_ap_check_5g_assoclist), ZERO(is_check_pass_up), ZERO(wlan_cli_disconnect),
	ZERO(wlan_cli_prepare_join_network), ZERO(wlan_cli_get_param), ZERO(wlan_cli_connect),
	ZERO(clean_or_set_nvram), ZERO(wlan_cli_restart), ZERO(wlan_cli_do_assoc),
	ZERO(wlan_cli_check_assoc), ZERO(wlan_cli_assoc_network_common), ZERO(wlan_cli_assoc_network),
	ZERO(wlan_cli_assoc_network_fast), ZERO(wlan_ap_reload), ZERO(wlan_cli_join_network),
	ZERO(wlan_cli_finish_join_network), ZERO(apcli_clean_specifi_bssid), ZERO(apply_wlan_fast),
	ZERO(set_mask_for_fast_restart_wlan), ZERO(reconfig_wlan_fast), ZERO(wps_set_setup_lock_param),
	ZERO(wps_set_oob_param), ZERO(wps_set_uuid), ZERO(wps_pin_check), ZERO(wps_set_pincode),
	ZERO(wps_set_mode_enable), ZERO(wps_get_mode_enable), ZERO(wps_set_config_state),
	ZERO(wps_get_config_state), ZERO(getWscPeerInfo), ZERO(getWscProfile), ZERO(getAPPIN),
	ZERO(getWscStatus), ZERO(getCurrentWscProfile), ZERO(getWscStatusStr),
	ZERO(wps_convert_wsc_status), ZERO(wps_get_status_str), ZERO(wps_get_state),
	ZERO(send_led_state_cmd), ZERO(wps_get_sta_mac), ZERO(wps_reconfig_wlan), ZERO(wps_config_wlan),
	ZERO(wps_stop_upnpd), ZERO(restart8021XDaemon), ZERO(wps_restart), ZERO(check_conf),
	ZERO(wps_addenrollee), ZERO(wps_setup_lock), ZERO(wps_enroll), ZERO(acl_set_policy),
	ZERO(acl_del_entry), ZERO(acl_clr_entry), ZERO(get_band_if_type), ZERO(is_radio_enable),
	ZERO(wlan_disconnect_sta), ZERO(config_port_triggering_param2uci),
	{"wlan_cli_is_enabled", wlan_cli_is_enabled, 1},
	{"get_ack_sup_state", get_ack_sup_state, -1},
	{"set_ack_sup_state", set_ack_sup_state, -1},
};
#undef ZERO

void (*const kVoidStubs[])() = {set_wifi_country_code, disconnectWithRootAP, connectWithRootAP,
				blockTrafficWithRootAP, unblockTrafficWithRootAP, ralink_shutdown_all_wifi};

class Stubs : public SandboxTest {};

TEST_F(Stubs, FixedResultsAndNoEffect)
{
	EXPECT_EQ(std::size(kStubs) + 5 + std::size(kVoidStubs), 92u);
	std::set<std::string> names;
	for (const Stub &s : kStubs)
		EXPECT_TRUE(names.insert(s.name).second) << s.name;

	zeltNvramConfig_set("wla_ssid", "home");
	zeltNvramConfig_set("wps_status", "3");
	put_file("/etc/config/wireless", "config wifi-device 'wifi0'\n");
	clear_logs();
	const auto files = tree();
	const auto nvram = store();

	for (const Stub &s : kStubs)
		EXPECT_EQ(s.fn(), s.result) << s.name;
	for (auto fn : kVoidStubs)
		fn();
	for (int band : {-1, 0, 1, 2, 4, 1000}) {
		EXPECT_EQ(preset_ap_mode(band), 0);
		EXPECT_EQ(acl_add_entry_by_band(band, "00:11:22:33:44:55"), 0);
		EXPECT_EQ(acl_del_entry_by_band(band, nullptr), 0);
		EXPECT_EQ(acl_clr_entry_by_band(band), 0);
		EXPECT_EQ(acl_set_policy_by_band(band, band), 0);
	}

	EXPECT_TRUE(command_log().empty());
	EXPECT_TRUE(fake_log().empty());
	EXPECT_EQ(store(), nvram);
	EXPECT_EQ(tree(), files);
}

TEST_F(Stubs, WpsStopPassesTheNameAsOneWord)
{
	const std::string names[] = {
		"ath0", "ath0; reboot", "$(reboot)", "`touch /tmp/pwned`", "a'b", "' ; touch /tmp/pwned ; '",
		"a b\tc", "-x", "ath0\ntouch /tmp/pwned", "",
	};
	for (const auto &name : names) {
		SCOPED_TRACE(name);
		clear_logs();
		testing::internal::CaptureStdout();
		EXPECT_EQ(wps_stop(name.c_str()), 0);
		EXPECT_EQ(testing::internal::GetCapturedStdout(),
			  "\n[DBG]: cmd:iwpriv %s set WscStop=1 1>/dev/null 2>&1\n");
		auto calls = fake_calls("iwpriv");
		ASSERT_EQ(calls.size(), 1u);
		EXPECT_EQ(calls[0], (std::vector<std::string>{name, "set", "WscStop=1"}));
		EXPECT_EQ(fake_log().size(), 1u) << "something else ran";
		EXPECT_FALSE(file_exists("/tmp/pwned"));
	}
	// A name too long for the shell line is not run at all.
	clear_logs();
	std::string huge(5000, 'a');
	testing::internal::CaptureStdout();
	EXPECT_EQ(wps_stop(huge.c_str()), 0);
	testing::internal::GetCapturedStdout();
	EXPECT_TRUE(fake_calls("iwpriv").empty());
	EXPECT_EQ(wps_stop(nullptr), -1);
	EXPECT_TRUE(command_log().empty());
}

} // namespace
