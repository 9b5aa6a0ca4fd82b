// The platform table's layout, the parameter index map and the row choice.
#pragma once
#include "core/internal.hpp"

#include "zelt/platform.h"

#include <cstddef>
#include <cstdint>

namespace zelt::platform {

constexpr size_t kPlatformRows = 6;

// Programs outside the library read the table directly: these are its bytes.
static_assert(sizeof(int) == 4);
static_assert(sizeof(platform_info) == 2104);
static_assert(offsetof(platform_info, guest_wan_vlan) == 1024);
static_assert(offsetof(platform_info, wan_bond_members) == 1408);
static_assert(offsetof(platform_info, unused_8) == 1472);
static_assert(offsetof(platform_info, lan_port_count) == 1512);
static_assert(offsetof(platform_info, wan_ifname) == 1516);
static_assert(offsetof(platform_info, radio1) == 1708);
static_assert(offsetof(platform_info, fh_vap1) == 1748);
static_assert(offsetof(platform_info, bh_vap1) == 1772);
static_assert(offsetof(platform_info, rt_vap1) == 1796);
static_assert(offsetof(platform_info, unused_38) == 1828);
static_assert(offsetof(platform_info, mld1) == 1876);
static_assert(offsetof(platform_info, mld_opt1) == 1908);
static_assert(offsetof(platform_info, mld_vlan4091) == 2004);
static_assert(offsetof(platform_info, is_i2c_led) == 2020);
static_assert(offsetof(platform_info, board_chip) == 2040);
static_assert(offsetof(platform_info, radio_chip) == 2072);
static_assert(sizeof(platform_upnp) == 768);

// What a parameter index gives.
enum class ParamKind : uint8_t {
	Text,       // pointer into the table
	Int,        // "%d" in str_buf; also an integer lookup
	HiddenInt,  // an integer lookup only (text lookup gives NULL)
	RuntimeVap, // the field names a wireless option resolved in /var/state
	UciOption,  // the field is the tail of a "wireless." UCI option path
	Wired,      // the constant "wired"
};

struct ParamField {
	ParamKind kind;
	size_t offset; // of the field inside platform_info (unused for Wired)
};

constexpr int kParamCount = 52; // indexes 0..51

#define ZELT_PF(kind, field) ParamField{ParamKind::kind, offsetof(platform_info, field)}
inline constexpr ParamField kParamFields[kParamCount] = {
	ZELT_PF(Text, lan_ifnames),          ZELT_PF(Text, lan_ifnames_bond),     // 0, 1
	ZELT_PF(Text, guest_lan_vlans),      ZELT_PF(Text, guest_lan_vlans_bond), // 2, 3
	ZELT_PF(Text, guest_wan_vlan),       ZELT_PF(Text, lan_net_ifnames),      // 4, 5
	ZELT_PF(Text, lan_net_ifnames_bond), ZELT_PF(Text, wan_bond_members),     // 6, 7
	ZELT_PF(HiddenInt, unused_8),        ZELT_PF(Int, wan_port),              // 8, 9
	ZELT_PF(Int, lan1_port),             ZELT_PF(Int, lan2_port),             // 10, 11
	ZELT_PF(Int, lan3_port),             ZELT_PF(Int, lan4_port),             // 12, 13
	ZELT_PF(Int, lan5_port),             ZELT_PF(HiddenInt, lan_port_first),  // 14, 15
	ZELT_PF(HiddenInt, lan_port_last),   ZELT_PF(HiddenInt, lan_mac_count),   // 16, 17
	ZELT_PF(HiddenInt, lan_port_count),  ZELT_PF(Text, wan_ifname),           // 18, 19
	ZELT_PF(Text, lan1_ifname),          ZELT_PF(Text, lan2_ifname),          // 20, 21
	ZELT_PF(Text, lan3_ifname),          ZELT_PF(Text, lan4_ifname),          // 22, 23
	ZELT_PF(Text, lan5_ifname),          ZELT_PF(Text, radio1),               // 24, 25
	ZELT_PF(Text, radio2),               ZELT_PF(Text, radio3),               // 26, 27
	ZELT_PF(Text, radio4),               ZELT_PF(Text, radio5),               // 28, 29
	ZELT_PF(Text, bh_vap1),              ZELT_PF(Text, bh_vap2),              // 30, 31
	ZELT_PF(Text, bh_vap3),              ZELT_PF(Text, fh_vap1),              // 32, 33
	ZELT_PF(Text, fh_vap2),              ZELT_PF(Text, fh_vap3),              // 34, 35
	ZELT_PF(RuntimeVap, rt_vap1),        ZELT_PF(RuntimeVap, rt_vap2),        // 36, 37
	ZELT_PF(Text, unused_38),            ZELT_PF(RuntimeVap, rt_vap3),        // 38, 39
	ZELT_PF(RuntimeVap, rt_vap4),        ZELT_PF(Text, unused_41),            // 40, 41
	ZELT_PF(Text, mld1),                 ZELT_PF(Text, mld2),                 // 42, 43
	ZELT_PF(UciOption, mld_opt1),        ZELT_PF(UciOption, mld_opt2),        // 44, 45
	ZELT_PF(UciOption, mld_opt3),        ZELT_PF(UciOption, mld_opt4),        // 46, 47
	ZELT_PF(Text, mld_bridge),           ZELT_PF(Text, mld_vlan4092),         // 48, 49
	ZELT_PF(Text, mld_vlan4091),         ParamField{ParamKind::Wired, 0},     // 50, 51
};
#undef ZELT_PF

inline bool valid_row(int row) { return row >= 0 && row < static_cast<int>(kPlatformRows); }
inline bool valid_param(int index) { return index >= 0 && index < kParamCount; }

// The field's text (Text, RuntimeVap, UciOption) or integer (Int, HiddenInt).
inline const char *field_text(const platform_info &row, size_t offset)
{
	return reinterpret_cast<const char *>(&row) + offset;
}
inline int field_int(const platform_info &row, size_t offset)
{
	return *reinterpret_cast<const int *>(field_text(row, offset));
}

// Row of the platform named by NVRAM "board_id" (row 1 when not listed).
int board_row_for(const char *board_id);
int current_row();
inline const platform_info &current_platform() { return g_platform_info[current_row()]; }
// UPnP row of the model in NVRAM "hwver" (row 1 when not listed).
int upnp_row_for(const char *hwver);

} // namespace zelt::platform
