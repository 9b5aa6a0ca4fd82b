// Names of the extender modes' Wi-Fi keys: prefix + field + suffix, from a
// band, a role and the three mode texts (mode, station band, AP band).
//
//   name_keys(1, 1, {"2", "both", ""}) -> {"wla_", "_2"}
//   name_keys(2, 2, {"2", "both", ""}) -> {"wlh_", ""}
#pragma once
#include "core/internal.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace zelt::wireless {

struct ModeTexts {
	std::string_view mode; // "1" or "2"
	std::string_view sta;  // station band: "both", "2.4G", "5G"
	std::string_view ap;   // access-point band
};

struct KeyNaming {
	std::string prefix;
	std::string suffix;
};

struct NamingResult {
	std::optional<KeyNaming> naming; // nullopt: invalid station/AP band
	std::string warning;             // for standard error; may be set on success
};

// Band 2 is 5 GHz, any other 2.4 GHz; role 3 ignores the mode texts.
NamingResult name_keys(int band, int role, const ModeTexts &texts);

// The mode texts the unit runs with, and those pending a change.
ModeTexts current_mode_texts();
ModeTexts pending_mode_texts();

// name_keys over current or pending texts, the warning printed on standard
// error; a pending prefix gets "temp_" appended.
std::optional<KeyNaming> unit_naming(int band, int role, bool pending);

// The ten fields an extender mode's settings consist of.
inline constexpr const char *kModeFields[] = {"ssid", "secu_type", "auth_type", "passphrase",
					      "wep_length", "defaKey", "key1", "key2",
					      "key3", "key4"};

} // namespace zelt::wireless
