// The expected Wi-Fi SON values and the commands that check, load and list
// them.
#include "core/c_boundary.hpp"
#include "zelt/text.h"
#include "zelt/uciwrap.h"
#include "zelt/wireless_son.h"
#include "zelt_nvram.h"

#include <cstdio>
#include <cstring>
#include <string>

extern "C" {

const struct wifison_param def_wifison_param[87] = {
	{"wireless.wifi0.repacd_auto_create_vaps", "0", ""},
	{"wireless.wifi1.repacd_auto_create_vaps", "0", ""},
	{"wireless.wifi2.repacd_auto_create_vaps", "0", ""},
	{"wireless.wifi0.dbdc_enable", "0", ""},
	{"wireless.wifi1.dbdc_enable", "0", ""},
	{"wireless.@wifi-iface[1].backhaul", "1", ""},
	{"wireless.@wifi-iface[2].backhaul", "1", ""},
	{"wireless.@wifi-iface[1].repacd_security_unmanaged", "1", ""},
	{"wireless.@wifi-iface[2].repacd_security_unmanaged", "1", ""},
	{"wireless.@wifi-iface[1].wsplcd_unmanaged", "1", ""},
	{"wireless.@wifi-iface[2].wsplcd_unmanaged", "1", ""},
	{"wireless.@wifi-iface[0].rrm", "1", ""},
	{"wireless.@wifi-iface[3].rrm", "1", ""},
	{"wireless.wifi1.ul_hyst", "5", ""},
	{"wireless.@wifi-iface[2].caprssi", "30", ""},
	{"hyd.config.Enable", "1", ""},
	{"hyd.config.Mode", "HYCLIENT", ""},
	{"hyd.PathChWlan.MaxMediumUtilization_W2", "70", ""},
	{"hyd.PathChWlan.MaxMediumUtilization_W5", "99", ""},
	{"hyd.PathChWlan.MaxMediumUtilizationForLC_W2", "0", ""},
	{"hyd.PathChWlan.MaxMediumUtilizationForLC_W5", "99", ""},
	{"hyd.HSPECEst.MaxHActiveEntries", "8192", ""},
	{"hyd.Topology.NOTIFICATION_THROTTLING_WINDOW", "1", ""},
	{"hyd.Topology.PERIODIC_QUERY_INTERVAL", "15", ""},
	{"hyd.hy.HActiveMaxAge", "30000", ""},
	{"hyd.hy.LoadBalancingSeamless", "1", ""},
	{"hyd.IEEE1905Settings.AvoidDupRenew", "1", ""},
	{"hyd.IEEE1905Settings.AvoidDupTopologyNotification", "1", ""},
	{"hyd.PathSelect.EnableBadLinkStatsSwitchFlow", "0", ""},
	{"wsplcd.config.HyFiSecurity", "1", ""},
	{"lbd.config.Enable", "0", ""},
	{"lbd.config_Adv.AgeLimit", "5", ""},
	{"lbd.IdleSteer.RSSISteeringPoint_UG", "20", ""},
	{"lbd.IdleSteer.NormalInactTimeout", "5", ""},
	{"lbd.IdleSteer.OverloadInactTimeout", "5", ""},
	{"lbd.ActiveSteer.TxRateXingThreshold_UG", "20000", ""},
	{"lbd.ActiveSteer.RateRSSIXingThreshold_UG", "20", ""},
	{"lbd.StaDB.MarkAdvClientAsDualBand", "1", ""},
	{"lbd.Offload.MUOverloadThreshold_W2", "80", ""},
	{"lbd.Offload.MUOverloadThreshold_W5", "99", ""},
	{"lbd.Offload.MUSafetyThreshold_W2", "50", ""},
	{"lbd.Offload.MUSafetyThreshold_W5", "90", ""},
	{"lbd.SteerExec.SteeringProhibitTime", "120", ""},
	{"lbd.SteerExec.BTMSteeringProhibitShortTime", "15", ""},
	{"lbd.APSteer.LowRSSIAPSteerThreshold_CAP", "25", ""},
	{"lbd.APSteer.LowRSSIAPSteerThreshold_RE", "25", ""},
	{"lbd.APSteer.APSteerToRootMinRSSIIncThreshold", "10", ""},
	{"lbd.APSteer.APSteerToLeafMinRSSIIncThreshold", "10", ""},
	{"lbd.APSteer.APSteerToPeerMinRSSIIncThreshold", "10", ""},
	{"lbd.StaMonitor_Adv.RSSIMeasureSamples_W2", "2", ""},
	{"lbd.StaMonitor_Adv.RSSIMeasureSamples_W5", "2", ""},
	{"lbd.Estimator_Adv.PhyRateScalingForAirtime", "90", ""},
	{"lbd.Estimator_Adv.BcnrptPassiveDuration", "110", ""},
	{"lbd.SteerExec_Adv.BTMAssociationTime", "5", ""},
	{"lbd.SteerAlg_Adv.MinTxRateIncreaseThreshold", "20", ""},
	{"wsplcd.config.ManageVAPInd", "1", ""},
	{"lbd.APSteer.DownlinkRSSIThreshold_W5", "-70", ""},
	{"lbd.BandMonitor_Adv.MUReportPeriod", "15", ""},
	{"lbd.BandMonitor_Adv.LoadBalancingAllowedMaxPeriod", "10", ""},
	{"lbd.Estimator_Adv.11kProhibitTimeShort", "15", ""},
	{"lbd.Estimator_Adv.11kProhibitTimeLong", "60", ""},
	{"lbd.SteerExec_Adv.MaxSteeringUnfriendly", "86400", ""},
	{"lbd.SteerExec_Adv.BTMUnfriendlyTime", "30", ""},
	{"lbd.SteerExec_Adv.MaxBTMUnfriendly", "120", ""},
	{"lbd.SteerExec_Adv.MaxBTMActiveUnfriendly", "120", ""},
	{"lbd.SteerExec_Adv.StartInBTMActiveState", "1", ""},
	{"lbd.Offload.OffloadingMinRSSI", "20", ""},
	{"lbd.SteerExec_Adv.SteeringUnfriendlyTime", "600", ""},
	{"lbd.SteerExec_Adv.AuthRejMax", "2", ""},
	{"lbd.IAS.Enable_W2", "0", ""},
	{"lbd.IAS.Enable_W5", "0", ""},
	{"repacd.repacd.Enable", "1", ""},
	{"repacd.repacd.EnableSteering", "1", ""},
	{"repacd.WiFiLink.RSSIThresholdFar24g", "-76", ""},
	{"repacd.WiFiLink.RSSIThresholdFar5g", "-80", ""},
	{"repacd.WiFiLink.RSSIThresholdPrefer2GBackhaul", "-80", ""},
	{"repacd.WiFiLink.5GBackhaulEvalTimeShort", "330", ""},
	{"repacd.WiFiLink.5GBackhaulEvalTimeLong", "1800", ""},
	{"repacd.WiFiLink.RateThresholdMin5GInPercent", "35", ""},
	{"repacd.WiFiLink.RateThresholdMax5GInPercent", "95", ""},
	{"repacd.WiFiLink.RateScalingFactor", "85", ""},
	{"repacd.WiFiLink.ManageVAPInd", "1", ""},
	{"repacd.WiFiLink.RateNumMeasurements", "5", ""},
	{"repacd.WiFiLink.PreferCAPSNRThreshold5G", "30", ""},
	{"repacd.WiFiLink.MoveFromCAPSNRHysteresis5G", "7", ""},
	{"repacd.WiFiLink.MaxMeasuringStateAttempts", "30", ""},
	{"", "", ""},
};

} // extern "C"

namespace zelt::wireless {
namespace {

constexpr size_t kRows = sizeof def_wifison_param / sizeof def_wifison_param[0];

// Rows up to the end row (never past the table).
template <typename F>
void for_each_row(F &&fn)
{
	for (size_t i = 0; i < kRows && def_wifison_param[i].tuple && *def_wifison_param[i].tuple; ++i)
		fn(def_wifison_param[i]);
}

bool holds_expected(const wifison_param &row)
{
	const char *current = zeltUciConfig_get(row.tuple);
	return *current && std::strcmp(current, row.value) == 0;
}

} // namespace
} // namespace zelt::wireless

using namespace zelt::wireless;

extern "C" {

ZELT_API int qca_wifison_check(void)
{
	return c_boundary(-1, [] {
		int rows = 0, passed = 0, failed = 0;
		for_each_row([&](const wifison_param &row) {
			++rows;
			std::printf("%s=%s ", row.tuple, row.value);
			std::string current = zeltUciConfig_get(row.tuple);
			if (!current.empty() && current == row.value) {
				std::printf("pass.\n");
				++passed;
			} else {
				std::printf("failed. Incorrect value: %s \n", current.c_str());
				++failed;
			}
		});
		int n = std::printf("total %d, pass %d, failed %d\n", rows, passed, failed);
		std::fflush(stdout);
		return n;
	});
}

ZELT_API int qca_wifison_default(void)
{
	return c_boundary(1, [] {
		bool keep = zeltNvramConfig_match("keep_existing_uci_settings", "1");
		for_each_row([&](const wifison_param &row) {
			if (stristr(row.tuple, "wireless.")) {
				std::printf("skipped %s\n", row.tuple);
			} else if (holds_expected(row)) {
				std::printf("%s=%s same skipped\n", row.tuple, row.value);
			} else {
				std::printf("%s=%s set\n", row.tuple, row.value);
				if (!keep)
					zeltUciConfig_set(row.tuple, row.value);
			}
		});
		std::fflush(stdout);
		return zeltUciConfig_commit();
	});
}

ZELT_API void qca_wifison_list(void)
{
	c_boundary(0, [] {
		for_each_row([](const wifison_param &row) { std::printf("%s=%s\n", row.tuple, row.value); });
		std::fflush(stdout);
		return 0;
	});
}

ZELT_API int checkwifison_main(int argc, char **argv)
{
	if (argc != 2 || !argv || !argv[1]) {
		std::puts("usage: checkwifison [check|default|list]");
		std::fflush(stdout);
		return 0;
	}
	const char *what = argv[1];
	if (std::strcmp(what, "check") == 0) {
		std::puts("wifison sanity check...");
		qca_wifison_check();
		std::puts("wifison sanity check done");
	} else if (std::strcmp(what, "default") == 0) {
		std::puts("wifison load default...");
		qca_wifison_default();
		std::puts("wifison load default done");
	} else if (std::strcmp(what, "list") == 0) {
		std::puts("wifison expected default value list...");
		qca_wifison_list();
		std::puts("wifison expected default value list done");
	} else {
		std::puts("checkwifison unknow arguments");
	}
	std::fflush(stdout);
	return 0;
}

} // extern "C"
