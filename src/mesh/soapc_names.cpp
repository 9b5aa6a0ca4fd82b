// Action codes of the SOAP client and process-list lines that show it.
#include "mesh/soapc.hpp"

#include <array>
#include <string>

namespace zelt::mesh {
namespace {

struct Action {
	int code;
	const char *name;
};

constexpr Action kActions[] = {
	{1000, "SOAPC_ConfigPush"},
	{1001, "SOAPC_AdvancedWirelessSettings"},
	{1002, "SOAPC_GuestNetwork_ConfigChange"},
	{1003, "SOAPC_RegulerCheck"},
	{1004, "SOAPC_CheckAndDownloadFW"},
	{1005, "SOAPC_UpgradeNewFW"},
	{1006, "SOAPC_Set5GBackhaulPassphrase"},
	{1007, "SOAPC_GetAttachDevice"},
	{1008, "SOAPC_SetWirelessSettings"},
	{1009, "SOAPC_Reboot"},
	{1010, "SOAPC_FactoryReset"},
	{1011, "SOAPC_WMM"},
	{1012, "SOAPC_SetTurnWirelessOffPeriod"},
	{1013, "SOAPC_SetBlockDevicebyGroup"},
	{1014, "SOAPC_UpdateAdminPassword"},
	{1015, "SOAPC_SetTimeZone"},
	{1016, "SOAPC_SetAccessControl"},
	{1017, "SOAPC_SetKivoDevName"},
	{1018, "SOAPC_SimpleConfigPush"},
	{1019, "SOAPC_SetDaisyChainEnable"},
	{1020, "SOAPC_GetOOKLASpeedTestResultbyMAC"},
	{1021, "SOAPC_SetOOKLASpeedTestStartByMAC"},
	{1022, "SOAPC_GetCurrentSatellitesWIFIinfo"},
	{1023, "SOAPC_GetCurrentSatellitesAllinfo"},
	{1024, "SOAPC_CheckAndDownloadFW_Continue"},
	{1025, "SOAPC_SetNTP"},
	{1026, "SOAPC_GetCurrentLightingLEDStatus"},
	{1027, "SOAPC_SetLightingLEDConfig"},
	{1028, "SOAPC_SetLightingLEDSchedule"},
	{1029, "SOAPC_DeleteLightingLEDSchedule"},
	{1039, "SOAPC_GetSupportFeatureListXML"},
	{1046, "SOAPC_GetSatellitesStatus"},
	{1047, "SOAPC_GetCurrentSatellitesIinfo"},
	{1048, "SOAPC_SetSatellitesAPmodeConfig"},
	{1050, "SOAPC_AdvancedQoS_SetOOKLASpeedTestStartByMAC"},
	{1051, "SOAPC_SetTimeZoneByIndex"},
	{1052, "SOAPC_GuestNetwork_OnOff"},
	{1053, "SOAPC_SetConfigurationTimestamp"},
	{1054, "SOAPC_SetDeviceInfoByMac"},
	{1055, "SOAPC_Set6GSepFronthaulEnable"},
	{1060, "SOAPC_CheckNewFirmwareTigger"},
	{1061, "SOAPC_UpdateNewFirmwareTrigger"},
	{1062, "SOAPC_FlashNewFirmwareTrigger"},
	{1063, "GetSatellitesRaData"},
};

// Codes that change a satellite's configuration, in the order tested.
constexpr std::array<std::string_view, 23> kSettingCodes = {
	"1001", "1002", "1006", "1008", "1011", "1012", "1013", "1014", "1015", "1016", "1017", "1019",
	"1051", "1025", "1027", "1028", "1029", "1032", "1033", "1034", "1035", "1036", "1045",
};

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The word starting at or after pos; pos moves past it. Empty at the end.
std::string_view next_word(std::string_view s, size_t &pos)
{
	while (pos < s.size() && blank(s[pos]))
		++pos;
	size_t start = pos;
	while (pos < s.size() && !blank(s[pos]))
		++pos;
	return s.substr(start, pos - start);
}

bool names_client(std::string_view word)
{
	size_t slash = word.rfind('/');
	return (slash == std::string_view::npos ? word : word.substr(slash + 1)) == "soapc";
}

// Calls fn with the word after each word naming the client, until fn is true.
template <typename F>
bool any_client_argument(std::string_view line, F &&fn)
{
	size_t pos = 0;
	for (std::string_view w = next_word(line, pos); !w.empty(); w = next_word(line, pos)) {
		if (!names_client(w))
			continue;
		size_t after = pos;
		std::string_view arg = next_word(line, after);
		if (!arg.empty() && fn(arg))
			return true;
	}
	return false;
}

} // namespace

const char *action_name(int code)
{
	for (const auto &a : kActions)
		if (a.code == code)
			return a.name;
	return nullptr;
}

bool runs_client_code(std::string_view ps_line, std::string_view code)
{
	if (code.empty())
		return false;
	return any_client_argument(ps_line, [&](std::string_view arg) { return arg == code; });
}

bool runs_setting_client(std::string_view ps_line)
{
	for (std::string_view code : kSettingCodes)
		if (runs_client_code(ps_line, code))
			return true;
	return false;
}

} // namespace zelt::mesh
