// The mesh profiles: EasyMesh at the end of every mesh access-point
// generation, Wi-Fi SON on FB1 satellites. Writes go through the UCI wrapper
// in-process (this runs at every Wi-Fi generation: no process is spawned).
#include "core/c_boundary.hpp"
#include "zelt/platform.h"
#include "zelt/text.h"
#include "zelt/uciwrap.h"
#include "zelt/wireless_son.h"
#include "zelt_nvram.h"

#include <string>

namespace zelt::wireless {
namespace {

// A setting: a fixed value, or the value of an NVRAM key.
struct Setting {
	const char *tuple;
	const char *value;
	const char *nvram = nullptr;
};

// The third network's passphrase: a setting, with the value it always had.
constexpr const char *kNwTwoKeySetting = "map_fbss_nw_two_key";
constexpr const char *kNwTwoKeyDefault = "net-kqzr-Six";

constexpr Setting kEzmesh[] = {
	{"wireless.qcawifi.samessid_disable", "1"},
	{"wireless.qcawifi.ema_ap_support_wps_in_6ghz", "1"},
	{"wireless.qcawifi.ema_ap_vendor_ie_size_low", "0x55556666"},
	{"wireless.qcawifi.ema_ap_vendor_ie_size_high", "0x55556666"},
	{"wsplcd.config.MapMaxBss", "6"},
	{"ezmesh.MultiAP.EnableChannelScanRequest", "1"},

	{"repacd.MAPConfig.FirstConfigRequired", "0"},
	{"repacd.MAPConfig.FronthaulAuthType", "0"},
	{"repacd.MAPConfig.FronthaulAuthTypeNwOne", "0"},
	{"repacd.MAPConfig.FronthaulAuthTypeNwTwo", "0"},
	{"repacd.MAPConfig.FronthaulAuthTypeNwThree", "0"},
	{"repacd.MAPConfig.BackhaulAuthType", "0"},
	{"repacd.MAPConfig.Enable", "1"},
	{"ezlbd.StaDB.MarkAdvClientAsDualBand", "1"},

	{"ezmesh.MultiAP.EnableChannelSelection", "1"},
	{"ezmesh.MultiAP.EnableController", "1"},
	{"ezmesh.MultiAP.EnableAgent", "1"},
	{"ezmesh.MultiAP.MapVersion", "3"},
	{"ezmesh.MultiAP.Map2TrafficSepEnabled", "1"},
	{"ezmesh.MultiAP.NumberOfVLANSupported", "2"},
	{"ezmesh.MultiAP.CombinedR1R2Backhaul", "0"},
	{"ezmesh.MultiAP.BkScanIntervalMin", "15"},
	{"ezmesh.MultiAP.EnableChanPrefQuery", "1"},
	{"ezmesh.MultiAP.ChannelSelectionDelaySec", "360"},
	{"ezmesh.MultiAP.ChannelSelectionOnGlobalPref", "1"},
	{"ezmesh.MultiAP.UseCBSRankForHomeChan", "1"},
	{"ezmesh.MultiAP.VlanNetworkPrimary", "lan"},
	{"ezmesh.MultiAP.FronthaulSSIDPrimary", nullptr, "wla_ssid"},
	{"ezmesh.MultiAP.VlanIDNwPrimary", "4092"},
	{"ezmesh.MultiAP.FronthaulSSIDNwOne", nullptr, "wlh_ssid_2"},
	{"ezmesh.MultiAP.VlanIDNwOne", "4091"},
	{"ezmesh.MultiAP.Enable1905Security", "1"},
	{"ezmesh.MultiAP.UseCACResultForChanSelection", "1"},
	{"ezmesh.MultiAP.EnableTopologyOpt", "1"},
	{"ezmesh.hy.ForwardingMode", "SINGLE"},

	{"ezmesh.Monitor.DisableMonitoring", "0"},
	{"ezmesh.Monitor.MonitorTimer", "60"},
	{"ezmesh.Monitor.MonitorResponseTimeout", "5"},
	{"ezmesh.Monitor.DisableSteeringMax11kUnfriendlyClients", "0"},
	{"ezmesh.MAPConfigSettings.MapFastOnboarding", "0"},
	{"ezmesh.MAPConfigSettings.EnableConfigService", "0"},
	{"ezmesh.MAPConfigSettings.MapOnboardingType", "none"},
	{"ezmesh.MAPConfigSettings.RoleController", "0"},

	{"ezlbd.APSteer.DisableSteering11kUnfriendlyClients", "0"},
	{"ezlbd.APSteer.DisableMonitoringLegacyClients", "0"},
	{"ezlbd.APSteer.DisableSteeringInactiveLegacyClients", "0"},
	{"ezlbd.APSteer.DisableSteeringActiveLegacyClients", "0"},
	{"ezlbd.Offload.MUOverloadThreshold_W2", "95"},
	{"ezlbd.Offload.MUOverloadThreshold_W5", "85"},
	{"ezlbd.Offload.MUSafetyThreshold_W2", "90"},
	{"ezlbd.Offload.MUSafetyThreshold_W5", "80"},
	{"ezlbd.IAS.MaxPollutionTime", "150"},
	{"ezlbd.SteerExec.SteeringProhibitTime", "60"},
	{"ezlbd.SteerExec.BTMSteeringProhibitShortTime", "30"},
	{"ezlbd.Estimator_Adv.11kProhibitTimeShort", "30"},
	{"ezlbd.Estimator_Adv.11kProhibitTimeLong", "60"},
	{"ezlbd.SteerExec_Adv.SteeringUnfriendlyTime", "90"},
	{"ezlbd.SteerExec_Adv.BTMUnfriendlyTime", "90"},
	{"ezlbd.SteerExec_Adv.BlacklistTime", "120"},
	{"ezlbd.APSteer.LowRSSIAPSteerThreshold_SIG", "27"},
	{"ezlbd.APSteer.APSteerMaxRetryCount", "120"},
	{"ezlbd.config.InactDetectionFromTx", "1"},
	{"ezlbd.config_Adv.AllowZeroAPInterfaces", "1"},
	{"ezlbd.SteerExec_Adv.StartInBTMActiveState", "1"},

	{"repacd.repacd.Enable", "1"},
	{"repacd.repacd.ConfigREMode", "son"},
	{"repacd.MAPConfig.Enable", "1"},
	{"repacd.MAPConfig.BSSInstantiationTemplate", "scheme-d.conf"},
	{"repacd.MAPConfig.MapVersionEnabled", "3"},
	{"repacd.MAPConfig.MapTrafficSeparationActive", "1"},
	{"repacd.MAPConfig.IsActive8021x", "0"},
	{"ezmesh.MAPSPSettings.EnableSP", "1"},
	{"repacd.MAPConfig.MapTrafficSeparationEnable", "1"},
	{"repacd.MAPConfig.NumberOfVLANSupported", "2"},

	{"repacd.MAPConfig.FronthaulSSID", nullptr, "wla_ssid"},
	{"repacd.MAPConfig.FronthaulKey", nullptr, "wla_passphrase"},
	{"repacd.MAPConfig.FronthaulSSIDNwOne", nullptr, "wlh_ssid_2"},
	{"repacd.MAPConfig.FronthaulKeyNwOne", nullptr, "wlh_passphrase_2"},
	{"repacd.MAPConfig.FronthaulSSIDNwTwo", "map-tst-fbss-Two"},
	{"repacd.MAPConfig.FronthaulKeyNwTwo", kNwTwoKeyDefault, kNwTwoKeySetting},
	{"repacd.MAPConfig.BackhaulSSID", nullptr, "wlg_ssid"},
	{"repacd.MAPConfig.BackhaulKey", nullptr, "wlg_passphrase"},

	{"repacd.MAPConfig.EnableSmartMonitorMode", "1"},
	{"repacd.MAPConfig.BridgeProtoNwOne", "static"},
	{"repacd.MAPConfig.BridgeIPAddressNwOne", "192.168.2.1"},
	{"repacd.MAPConfig.BridgeProtoNwTwo", "static"},
	{"repacd.MAPConfig.BridgeIPAddressNwTwo", "192.168.3.1"},
	{"repacd.MAPConfig.R1AgentAssocDisAllowed", "1"},
	{"repacd.MAPConfig.R2AgentAssocDisAllowed", "0"},
	{"repacd.MAPConfig.CombinedR1R2Backhaul", "0"},
	{"repacd.MAPConfig.VlanIDNwPrimary", "4092"},
	{"repacd.MAPConfig.VlanIDNwOne", "4091"},
	{"repacd.MAPConfig.VlanIDNwTwo", "30"},
	{"repacd.MAPConfig.TSUseSameBridgeMAC", "0"},
	{"repacd.repacd.Ezmesh", "1"},

	{"ezmesh.MAPSPSettings.EnableQSP", "1"},
	{"ezmesh.MAPSPSettings.EnableEnhancedSP", "1"},
	{"ezmesh.MultiAP.EnableQCapability", "1"},
	{"ezmesh.MAPSPSettings.SPRulesConfPath", "/etc/ezmesh/sp-rules.conf"},
	{"ezmesh.MAPSPSettings.MaxSPRules", "10"},
	{"ezmesh.config.DualAlid", "0"},
	{"repacd.repacd.Ezmesh", "1"},

	{"ezlbd.config.EnableMulti11kRequest", "1"},
	{"ezlbd.Estimator_Adv.Delayed11kRequesttimer", "1"},
	{"ezlbd.config_Adv.AgeLimit", "10"},
	{"ezlbd.config.EnableAckRSSI", "1"},
	{"ezlbd.config.LogModCounter", "10"},
	{"repacd.MAPConfig.MapFastOnboarding", "0"},
	{"ezlbd.Estimator_Adv.Rcpi11kCompliantDetectionThreshold", "146"},
	{"ezlbd.Estimator_Adv.Rcpi11kNonCompliantDetectionThreshold", "160"},
	{"ezlbd.Persist.PersistFile", "/etc/persist/Persist.dat"},
	{"ezlbd.Persist.PersistPeriod", "10"},
	{"repacd.MAPConfig.OnboardingType", "none"},
	{"repacd.MAPConfig.EnableConfigServiceLogs", "0"},
	{"repacd.MAPConfig.DPPDumpSecurityLog", "0"},
};

constexpr const char *kEzmeshTestModeOff[] = {"mcsd.config.Enable", "hyd.config.Enable",
					      "repacd.repacd.Enable", "ezmesh.config.Enable",
					      "repacd.MAPConfig.Enable"};
constexpr const char *kSonTestModeOff[] = {"mcsd.config.Enable", "hyd.config.Enable",
					   "repacd.repacd.Enable"};

bool test_mode() { return zeltNvramConfig_match("te_test_mode", "1"); }

// The value of a setting: an NVRAM key's (with a fixed default when that is
// absent or empty, where the setting has one) or the fixed value.
std::string value_of(const Setting &s)
{
	if (!s.nvram)
		return s.value;
	std::string v = zeltNvramConfig_get(s.nvram);
	return v.empty() && s.value ? s.value : v;
}

template <size_t N>
int write_all(const Setting (&settings)[N])
{
	int rc = 0;
	for (const Setting &s : settings)
		rc = zeltUciConfig_set(s.tuple, value_of(s).c_str());
	return rc;
}

template <size_t N>
int switch_off(const char *const (&tuples)[N])
{
	int rc = 0;
	for (const char *t : tuples)
		rc = zeltUciConfig_set(t, "0");
	return rc;
}

int set(const char *tuple, const char *value) { return zeltUciConfig_set(tuple, value); }

void son_thresholds()
{
	static constexpr Setting kLbd[] = {
		{"lbd.APSteer.APSteerToRootMinRSSIIncThreshold", "10"},
		{"lbd.APSteer.LowRSSIAPSteerThreshold_RE", "20"},
		{"lbd.IdleSteer.RSSISteeringPoint_UG", "15"},
		{"lbd.Offload.MUOverloadThreshold_W2", "50"},
		{"lbd.Offload.MUOverloadThreshold_W5", "99"},
		{"lbd.Offload.MUSafetyThreshold_W2", "30"},
		{"lbd.Offload.MUSafetyThreshold_W5", "90"},
		{"lbd.Offload.OffloadingMinRSSI", "15"},
		{"hyd.PathChWlan.MaxMediumUtilizationForLC_W2", "0"},
		{"hyd.PathChWlan.MaxMediumUtilizationForLC_W5", "99"},
		{"hyd.PathChWlan.MaxMediumUtilization_W5", "99"},
		{"hyd.hy.LoadBalancingSeamless", "0"},
		{"hyd.hy.PathTransitionMethod", "0"},
		{"hyd.Topology.ENABLE_NOTIFICATION_UNICAST", "1"},
		{"hyd.Topology.PERIODIC_QUERY_INTERVAL", "15"},
	};
	write_all(kLbd);
}

void son_base_unit(bool separation)
{
	static constexpr Setting kBase[] = {
		{"repacd.WiFiLink.DaisyChain", "1"},
		{"repacd.repacd.AssocDerivedRESubMode", ""}, // removes it
		{"repacd.repacd.Enable", "1"},
		{"hyd.config.Mode", "HYROUTER"},
		{"hyd.config.Enable", "1"},
		{"repacd.repacd.DeviceType", "CAP"},
		{"repacd.repacd.ManagedNetwork", "lan"},
		{"repacd.repacd.MaNetworkGuest", "guest"},
		{"repacd.repacd.NetworkGuestBackhaulInterface", "2.4G"},
		{"wsplcd.config.ConfigSta", "0"},
		{"wsplcd.config.RunMode", "REGISTRAR"},
		{"wsplcd.config.ManageVAPInd", "1"},
		{"hyd.Topology.ENABLE_NOTIFICATION_UNICAST", "1"},
	};
	write_all(kBase);
	for (const char *t : {"repacd.repacd.TrafficSeparationEnabled", "repacd.repacd.TrafficSeparationActive"}) {
		if (separation)
			set(t, "1");
		else
			zeltUciConfig_delete(t);
	}
}

int wifison_profile()
{
	if (test_mode()) {
		switch_off(kSonTestModeOff);
		return 0;
	}
	if (!stristr(zeltNvramConfig_get("hwrev"), "FB1"))
		return 0;
	const bool thresholds = !zeltNvramConfig_match("disable_threshold", "1");
	const bool separation = zeltNvramConfig_match("guest_traffic_separation", "1");
	int rc = set("mcsd.config.Enable", "0");
	if (thresholds)
		son_thresholds();
	set("hyd.config.Enable", "1");
	set("hyd.config.Mode", "HYCLIENT");
	set("hyd.hy.ForwardingMode", "SINGLE");
	set("hyd.@Vlanid[0].vid", separation ? "4092" : "1");
	set("hyd.@Vlanid[1].vid", separation ? "4091" : "2");
	set("repacd.repacd.GatewayConnectedMode", "AP");
	if (thresholds) {
		set("repacd.WiFiLink.RSSIThresholdFar", "-75");
		set("repacd.WiFiLink.RSSIThresholdNear", "-60");
		set("repacd.WiFiLink.MaxMeasuringStateAttempts", "30");
		set("repacd.WiFiLink.BSSIDAssociationTimeout",
		    zeltNvramConfig_match("wla_region", "5") ? "300" : "90");
	}
	set("repacd.repacd.Enable", "1");
	set("repacd.repacd.ConfigREMode", "son");
	set("repacd.repacd.DefaultREMode", "son");
	if (thresholds) {
		set("wsplcd.config.DeepClone", "1");
		set("wsplcd.config.ManageVAPInd", "0");
		set("wsplcd.config.HyFiSecurity", "1");
		rc = qca_wifison_default();
	}
	if (be_base())
		son_base_unit(separation);
	for (const char *t : {"repacd.WiFiLink.5GBackhaulEvalTimeShort", "repacd.WiFiLink.5GBackhaulEvalTimeLong",
			      "repacd.WiFiLink.2GBackhaulEvalTime", "repacd.WiFiLink.BSSIDAssociationTimeout"}) {
		std::string v = zeltNvramConfig_get(t);
		if (!v.empty())
			set(t, v.c_str());
	}
	return rc;
}

} // namespace
} // namespace zelt::wireless

using namespace zelt::wireless;

extern "C" {

ZELT_API int config_ezmesh_params(void)
{
	return c_boundary(1, [] {
		if (test_mode())
			return switch_off(kEzmeshTestModeOff);
		write_all(kEzmesh);
		return zeltUciConfig_commit();
	});
}

ZELT_API int config_wifison_param2uci(void)
{
	return c_boundary(0, [] { return wifison_profile(); });
}

} // extern "C"
