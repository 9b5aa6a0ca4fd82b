// The platform and UPnP tables. The platform table is written one parameter
// per line, a value for each of the six platforms, so each line reads against
// one line of the hardware sheet; the rows are assembled at compile time.
#include "platform/platform_table.hpp"

#include <array>
#include <cstddef>

namespace zelt::platform {
namespace {

using Texts = std::array<const char *, kPlatformRows>;
using Ints = std::array<int, kPlatformRows>;
using Rows = std::array<platform_info, kPlatformRows>;

// No terminator is written: the rows start zeroed, and the length check leaves the last byte
// alone. In a field of 4 bytes "eth" fits, while "eth0" reaches i = 3 with a character left and
// throws.
template <size_t N>
constexpr void put_text(char (&dst)[N], const char *src)
{
	size_t i = 0;
	for (; src[i]; ++i) {
		if (i + 1 >= N)
			throw "text does not fit its field"; // stops the compile
		dst[i] = src[i];
	}
}

// The text fields differ in array length and so in member pointer type, which is why Field is a
// template parameter. A missing value would be a null pointer, and reading it also stops the
// compile.
template <typename Field>
constexpr void text(Rows &t, Field field, const Texts &v)
{
	for (size_t r = 0; r < kPlatformRows; ++r)
		put_text(t[r].*field, v[r]);
}

// Unlike in text(), a missing value is not caught here: the array fills up with 0. Each line must
// therefore spell out all six numbers.
constexpr void num(Rows &t, int platform_info::*field, const Ints &v)
{
	for (size_t r = 0; r < kPlatformRows; ++r)
		t[r].*field = v[r];
}

using P = platform_info;

// Columns are rows of g_platform_info, so their order is tied to the row numbers in kBoardRows.
// The number at the end of a line is the parameter index, which kParamFields assigns; changing the
// comment or moving the line does not change it.
constexpr Rows build_rows()
{
	// The zeroed start supplies the terminators that put_text() leaves out.
	Rows t{};
	//                                                Row 0          Row 1   Row 2   Row 3   Row 4          Row 5
	text(t, &P::lan_ifnames,          {"eth4 eth3 eth2 eth1 eth0", "eth1", "eth1", "eth1", "eth4 eth3 eth2 eth1 eth0", "eth1"});   // 0
	// The bonded form leaves out the LAN interface that joins the WAN bond: rows 0 and 4 lose
	// eth4, which parameter 7 lists beside eth5. The other rows bond nothing extra, so their text
	// equals parameter 0.
	text(t, &P::lan_ifnames_bond,     {"eth3 eth2 eth1 eth0", "eth1", "eth1", "eth1", "eth3 eth2 eth1 eth0", "eth1"});             // 1
	// The interfaces of parameter 0, each with the guest VLAN tag. The tag is 4091 except on row
	// 4, which uses 3890 here and in the next two parameters; the three have to agree.
	text(t, &P::guest_lan_vlans,      {"eth4.4091 eth3.4091 eth2.4091 eth1.4091 eth0.4091", "eth1.4091", "eth1.4091", "eth1.4091",
					   "eth4.3890 eth3.3890 eth2.3890 eth1.3890 eth0.3890", "eth1.4091"});                         // 2
	text(t, &P::guest_lan_vlans_bond, {"eth3.4091 eth2.4091 eth1.4091 eth0.4091", "eth1.4091", "eth1.4091", "eth1.4091",
					   "eth3.3890 eth2.3890 eth1.3890 eth0.3890", "eth1.4091"});                                   // 3
	text(t, &P::guest_wan_vlan,       {"eth5.4091", "eth0.4091", "eth0.4091", "eth0.4091", "eth5.3890", "eth0.4091"});           // 4
	// Parameters 5 and 6 repeat the values of 0 and 1 but are stored separately, so a change to
	// one pair has to be made in the other as well.
	text(t, &P::lan_net_ifnames,      {"eth4 eth3 eth2 eth1 eth0", "eth1", "eth1", "eth1", "eth4 eth3 eth2 eth1 eth0", "eth1"});   // 5
	text(t, &P::lan_net_ifnames_bond, {"eth3 eth2 eth1 eth0", "eth1", "eth1", "eth1", "eth3 eth2 eth1 eth0", "eth1"});             // 6
	text(t, &P::wan_bond_members,     {"eth5 eth4", "eth0", "eth0", "eth0", "eth5 eth4", "eth0"});                               // 7
	// Kept as a field because programs read the table by byte offset; removing it would shift
	// everything behind it.
	num(t, &P::unused_8,              {0, 0, 0, 0, 0, 0});                                                                       // 8
	num(t, &P::wan_port,              {5, 2, 2, 2, 5, 2});                                                                       // 9
	// Port numbers do not follow the LAN position: on row 0, LAN 1 to 5 are ports 6, 3, 4, 1 and
	// 2. Rows with fewer ports repeat a number, as row 1 does with 3, 2, 1, 1, 1.
	num(t, &P::lan1_port,             {6, 3, 1, 3, 6, 3});                                                                       // 10
	num(t, &P::lan2_port,             {3, 2, 1, 2, 3, 2});                                                                       // 11
	num(t, &P::lan3_port,             {4, 1, 1, 1, 4, 1});                                                                       // 12
	num(t, &P::lan4_port,             {1, 1, 1, 1, 1, 1});                                                                       // 13
	num(t, &P::lan5_port,             {2, 1, 1, 1, 2, 1});                                                                       // 14
	// First and last are inclusive and agree with the count in parameter 18: row 0 has 5 - 1 + 1 =
	// 5, row 1 has 3 and row 2 has 1. Change the three together.
	num(t, &P::lan_port_first,        {1, 1, 1, 1, 1, 1});                                                                       // 15
	num(t, &P::lan_port_last,         {5, 3, 1, 3, 5, 3});                                                                       // 16
	num(t, &P::lan_mac_count,         {5, 3, 1, 3, 5, 3});                                                                       // 17
	num(t, &P::lan_port_count,        {5, 3, 1, 3, 5, 3});                                                                       // 18
	text(t, &P::wan_ifname,           {"eth5", "eth0", "eth0", "eth0", "eth5", "eth0"});                                         // 19
	// On rows 0 and 4, LAN 1 to 5 run from eth4 down to eth0, the order used in parameter 0. The
	// other rows have a single LAN interface, so all five fields name eth1.
	text(t, &P::lan1_ifname,          {"eth4", "eth1", "eth1", "eth1", "eth4", "eth1"});                                         // 20
	text(t, &P::lan2_ifname,          {"eth3", "eth1", "eth1", "eth1", "eth3", "eth1"});                                         // 21
	text(t, &P::lan3_ifname,          {"eth2", "eth1", "eth1", "eth1", "eth2", "eth1"});                                         // 22
	text(t, &P::lan4_ifname,          {"eth1", "eth1", "eth1", "eth1", "eth1", "eth1"});                                         // 23
	text(t, &P::lan5_ifname,          {"eth0", "eth1", "eth1", "eth1", "eth0", "eth1"});                                         // 24
	text(t, &P::radio1,               {"wifi0", "wifi0", "wifi0", "wifi0", "wifi0", "wifi0"});                                   // 25
	text(t, &P::radio2,               {"wifi1", "wifi1", "wifi1", "wifi1", "wifi1", "wifi1"});                                   // 26
	// convertWifiIfaceToDevice() pairs this radio with bh_vap2. Where it equals radio2, on rows 1,
	// 2, 3 and 5, both second VAPs resolve to wifi1; row 0 gives wifi2 and row 4 wifi3.
	text(t, &P::radio3,               {"wifi2", "wifi1", "wifi1", "wifi1", "wifi3", "wifi1"});                                   // 27
	// Row 2 has no fourth or fifth radio. A text lookup then returns "", not NULL, because the
	// field itself always exists.
	text(t, &P::radio4,               {"wifi4", "wifi2", "", "wifi2", "wifi2", "wifi2"});                                        // 28
	text(t, &P::radio5,               {"wifi3", "wifi2", "", "wifi2", "wifi2", "wifi2"});                                        // 29
	// The fh lines stand before the bh lines, as the fields do in the struct, although their
	// parameter indexes are higher. Index order and memory order differ here, so neither can be
	// derived from the other.
	text(t, &P::fh_vap1,              {"ath0", "ath0", "ath0", "ath0", "ath0", "ath0"});                                         // 33
	text(t, &P::fh_vap2,              {"ath1", "ath1", "ath1", "ath1", "ath1", "ath1"});                                         // 34
	text(t, &P::fh_vap3,              {"ath3", "ath2", "ath2", "ath2", "ath2", "ath2"});                                         // 35
	text(t, &P::bh_vap1,              {"ath02", "ath02", "ath02", "ath02", "ath02", "ath02"});                                   // 30
	text(t, &P::bh_vap2,              {"ath2", "ath12", "ath12", "ath12", "ath3", "ath12"});                                     // 31
	text(t, &P::bh_vap3,              {"ath4", "ath22", "", "ath22", "ath22", "ath22"});                                         // 32
	text(t, &P::rt_vap1,              {"ath04", "Fh1_2G.ifname", "Fh1_2G.ifname", "Fh1_2G.ifname", "Fh1_2G.ifname", "Fh1_2G.ifname"});         // 36
	// Row 4 names its 5 GHz sections with "5GL" where the other option texts have "5G"; parameters
	// 40, 45 and 47 follow the same pattern.
	text(t, &P::rt_vap2,              {"ath13", "Fh1_5G.ifname", "Fh1_5G.ifname", "Fh1_5G.ifname", "Fh1_5GL.ifname", "Fh1_5G.ifname"});        // 37
	text(t, &P::unused_38,            {"", "", "", "", "", ""});                                                                 // 38
	text(t, &P::rt_vap3,              {"ath03", "FhA1_2G.ifname", "FhA1_2G.ifname", "FhA1_2G.ifname", "FhA1_2G.ifname", "FhA1_2G.ifname"});   // 39
	text(t, &P::rt_vap4,              {"ath12", "FhA1_5G.ifname", "FhA1_5G.ifname", "FhA1_5G.ifname", "FhA1_5GL.ifname", "FhA1_5G.ifname"});  // 40
	text(t, &P::unused_41,            {"", "", "", "", "", ""});                                                                 // 41
	text(t, &P::mld1,                 {"mld1", "mld1", "mld1", "mld1", "mld1", "mld1"});                                         // 42
	text(t, &P::mld2,                 {"", "mld2", "mld1", "mld2", "ath0", "mld2"});                                             // 43
	// Parameters 44 to 47 are read through wireless_option(), which puts "wireless." in front:
	// "Fh1_2G.mld" becomes "wireless.Fh1_2G.mld".
	text(t, &P::mld_opt1,             {"Fh1_2G.mld", "Fh1_2G.mld", "Fh1_2G.mld", "Fh1_2G.mld", "ath03", "Fh1_2G.mld"});          // 44
	text(t, &P::mld_opt2,             {"Fh1_5G.mld", "Fh1_5G.mld", "Fh1_5G.mld", "Fh1_5G.mld", "Fh1_5GL.mld", "Fh1_5G.mld"});    // 45
	text(t, &P::mld_opt3,             {"FhA1_2G.mld", "FhA1_2G.mld", "FhA1_2G.mld", "FhA1_2G.mld", "ath04", "FhA1_2G.mld"});     // 46
	text(t, &P::mld_opt4,             {"FhA1_5G.mld", "FhA1_5G.mld", "FhA1_5G.mld", "FhA1_5G.mld", "FhA1_5GL.mld", "FhA1_5G.mld"}); // 47
	text(t, &P::mld_bridge,           {"mld0", "mld0", "mld0", "mld0", "mld0", "mld0"});                                         // 48
	text(t, &P::mld_vlan4092,         {"mld0.4092", "mld0.4092", "mld0.4092", "mld0.4092", "mld0.4092", "mld0.4092"});           // 49
	text(t, &P::mld_vlan4091,         {"mld0.4091", "mld0.4091", "mld0.4091", "mld0.4091", "mld0.4091", "mld0.4091"});           // 50
	// The fields from here on have no parameter index, so get_platform_param() cannot reach them.
	// The flags are served by their own functions, such as get_platform_is_6E().
	num(t, &P::is_i2c_led,            {0, 0, 1, 1, 0, 1});
	num(t, &P::is_6e,                 {1, 1, 0, 1, 1, 1});
	num(t, &P::is_10g,                {1, 0, 0, 0, 1, 0});
	num(t, &P::is_wifi7,              {1, 1, 1, 1, 1, 1});
	num(t, &P::is_penta_band,         {1, 0, 0, 0, 0, 0});
	// Both chip names become folder names below /lib/firmware, so spelling and letter case must
	// match the folders: row 0 gives "/lib/firmware/IPQ9574" for the board and
	// "/lib/firmware/qcn9224" for the radio.
	text(t, &P::board_chip,           {"IPQ9574", "IPQ5332", "IPQ5332", "IPQ5332", "IPQ9574", "IPQ5332"});
	text(t, &P::radio_chip,           {"qcn9224", "qcn9224", "qcn6432", "qcn6432", "qcn9224", "qcn6432"});
	return t;
}

// Being constexpr forces build_rows() to run in the compiler, which is what turns a text that is
// too long into a build error.
constexpr Rows kRows = build_rows();

} // namespace
} // namespace zelt::platform

extern "C" {

using zelt::platform::kRows;

// The rows are listed one by one, so a change to kPlatformRows needs a matching change here.
const struct platform_info g_platform_info[6] = {
	kRows[0], kRows[1], kRows[2], kRows[3], kRows[4], kRows[5],
};

// Indexed by kUpnpRows, whose numbering is independent of the platform rows above. A model that is
// not listed gets row 1 and so presents itself as KXD413.
const struct platform_upnp g_platform_upnp[6] = {
	{.label = "WB7-A", .model_name = "KXDZ13", .model_number = "KXDZ13"},
	{.label = "WB7-B", .model_name = "KXD413", .model_number = "KXD413"},
	{.label = "WB7-C", .model_name = "KXD233", .model_number = "KXD233"},
	{.label = "WB7-B", .model_name = "KXD413v2", .model_number = "KXD413v2"},
	{.label = "WB7-D", .model_name = "KXD513", .model_number = "KXD513"},
	{.label = "WB7-B", .model_name = "KXD423", .model_number = "KXD423"},
};

// The one result buffer behind get_platform_param(); each integer, resolved or "wired" result
// replaces the one before.
char str_buf[256];

} // extern "C"
