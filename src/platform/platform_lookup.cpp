// Lookups in the platform table: the current row from NVRAM "board_id" (read
// on every call, so a changed board ID takes effect at once) and the
// parameter accessors of the C interface.
#include "platform/platform_table.hpp"

#include "core/bounded_copy.hpp"
#include "core/c_boundary.hpp"
#include "platform/platform_dump.hpp"
#include "platform/platform_runtime.hpp"
#include "zelt_nvram.h"

#include <cstdio>
#include <cstring>

namespace zelt::platform {
namespace {

struct NameRow {
	const char *name;
	int row;
};

// First match wins.
constexpr NameRow kBoardRows[] = {
	{"Q77M758T00_QUENDAL", 0}, {"Q77M769T00_QUENDAL", 0}, {"Q77M734T00_QUENDAL", 1},
	{"Q77M781T00_QUENDAL", 2}, {"Q77M792T00_QUENDAL", 3}, {"Q77M792T02_QUENDAL", 5},
	{"Q77M805T00_QUENDAL", 4}, {"Q77M816T00_QUENDAL", 4},
};

// These rows count into g_platform_upnp, not g_platform_info, and the keys are model codes.
// KXD143, KXD133, KXD243 and KXD233 share row 2, so all four present the UPnP model "KXD233".
constexpr NameRow kUpnpRows[] = {
	{"KXD513", 4},   {"KXDZ13", 0}, {"KXD413", 1}, {"KXD143", 2}, {"KXD133", 2},
	{"KXD243", 2},   {"KXD233", 2}, {"KXD413v2", 3}, {"KXD353", 3}, {"KXD423", 5},
};

constexpr int kDefaultRow = 1;

// The array length is deduced, so one search serves both tables. A null or unlisted name gives
// kDefaultRow, which keeps the result a valid row.
template <size_t N>
int row_for(const NameRow (&rows)[N], const char *name)
{
	if (name)
		for (const auto &r : rows)
			if (std::strcmp(r.name, name) == 0)
				return r.row;
	return kDefaultRow;
}

// The resolved values arrive as temporary strings that are gone once the caller's return statement
// ends, so the text has to be copied before its pointer is handed out.
char *to_str_buf(std::string_view text)
{
	bounded_copy(str_buf, sizeof str_buf, text);
	return str_buf;
}

int current_flag(int platform_info::*flag) { return current_platform().*flag ? 1 : 0; }

} // namespace

// The key is the full board ID with its suffix: "Q77M781T00_QUENDAL" gives row 2. The shortened ID
// from getBoardID() matches nothing here and would give row 1.
int board_row_for(const char *board_id) { return row_for(kBoardRows, board_id); }
int current_row() { return board_row_for(zeltNvramConfig_get("board_id")); }
int upnp_row_for(const char *hwver) { return row_for(kUpnpRows, hwver); }

} // namespace zelt::platform

using namespace zelt::platform;

extern "C" {

// Text parameters point into the table and stay valid; the other non-null results share str_buf,
// so a caller must copy one before asking for the next. On row 0, index 9 gives "5" and index 51
// gives "wired".
char *get_platform_param(int index)
{
	if (!valid_param(index))
		return nullptr;
	return c_boundary(static_cast<char *>(nullptr), [&]() -> char * {
		const platform_info &p = current_platform();
		const ParamField &f = kParamFields[index];
		switch (f.kind) {
		case ParamKind::Text:
			// Callers get the table's own text and treat it as read only.
			return const_cast<char *>(field_text(p, f.offset));
		case ParamKind::Int:
			std::snprintf(str_buf, sizeof str_buf, "%d", field_int(p, f.offset));
			return str_buf;
		// The number is still available through get_platform_port_index().
		case ParamKind::HiddenInt:
			return nullptr;
		// The field holds an option, not the answer: on row 1, index 36 holds "Fh1_2G.ifname", and
		// the name stored under that option is returned.
		case ParamKind::RuntimeVap:
			return to_str_buf(runtime_vap_name(field_text(p, f.offset)));
		case ParamKind::UciOption:
			return to_str_buf(wireless_option(field_text(p, f.offset)));
		case ParamKind::Wired:
			return to_str_buf("wired");
		}
		return nullptr;
	});
}

// 0 also stands for a bad index or a parameter that is not an integer, so it cannot be told apart
// from a stored 0 such as index 8.
int get_platform_port_index(int index)
{
	if (!valid_param(index))
		return 0;
	const ParamField &f = kParamFields[index];
	if (f.kind != ParamKind::Int && f.kind != ParamKind::HiddenInt)
		return 0;
	return field_int(current_platform(), f.offset);
}

char *get_platform_param_specified_product(int index, int row)
{
	return c_boundary(static_cast<char *>(nullptr), [&] {
		return const_cast<char *>(specified_text(index, row, console_line));
	});
}

int get_platform_port_index_specified_product(int index, int row)
{
	const char *func = __func__; // not the lambda's
	return c_boundary(0, [&] {
		char note[96];
		// The labels are crossed against the argument names: key() shows the parameter index and
		// index() shows the row. The note goes out before the range check, so calls with bad
		// arguments are logged too.
		std::snprintf(note, sizeof note, "%s:%d key(%d) index(%d)\n", func, __LINE__,
			      index, row);
		console_line(note);
		if (!valid_row(row) || !valid_param(index))
			return 0;
		const ParamField &f = kParamFields[index];
		if (f.kind != ParamKind::Int && f.kind != ParamKind::HiddenInt)
			return 0;
		return field_int(g_platform_info[row], f.offset);
	});
}

int iterate_all_platform_variables(void)
{
	const char *func = __func__;
	return c_boundary(0, [&] {
		char head[96];
		std::snprintf(head, sizeof head, "%s:%d\n", func, __LINE__);
		console_line(head);
		for (int row = 0; row < static_cast<int>(kPlatformRows); ++row)
			dump_row(row, console_line);
		return 0;
	});
}

int iterate_current_platform_variables(void)
{
	return c_boundary(0, [&] {
		dump_row(current_row(), console_line);
		return 0;
	});
}

int get_platform_is_i2c_led(void) { return current_flag(&platform_info::is_i2c_led); }
int get_platform_is_6E(void) { return current_flag(&platform_info::is_6e); }
int get_platform_is_10G(void) { return current_flag(&platform_info::is_10g); }
int get_platform_is_WIFI7(void) { return current_flag(&platform_info::is_wifi7); }
int is_penta_band(void) { return current_flag(&platform_info::is_penta_band); }

// The row follows "hwver" here, whereas get_platform_param() follows "board_id". The texts belong
// to the constant table and must not be written to or freed.
char *get_platform_upnp_param(int index)
{
	const platform_upnp &u = g_platform_upnp[upnp_row_for(zeltNvramConfig_get("hwver"))];
	switch (index) {
	case 0:
		return const_cast<char *>(u.label);
	case 1:
		return const_cast<char *>(u.model_name);
	case 2:
		return const_cast<char *>(u.model_number);
	default:
		return nullptr;
	}
}

// out needs room for the radio name and its terminator, and it is left alone when the result is
// NULL. On row 0, "ath2" gives "wifi2" and "ath1" gives "wifi1"; "ath3" is fh_vap3, which is not
// in the map, and gives NULL.
char *convertWifiIfaceToDevice(const char *vap, char *out)
{
	if (!vap || !out)
		return nullptr;
	const platform_info &p = current_platform();
	// Tested in this order; the first VAP that matches names the radio.
	const struct {
		const char *vap;
		const char *radio;
	} map[] = {
		{p.bh_vap1, p.radio1}, {p.fh_vap1, p.radio1}, {p.bh_vap2, p.radio3}, {p.fh_vap2, p.radio2},
	};
	for (const auto &m : map) {
		if (std::strcmp(vap, m.vap) == 0) {
			std::memcpy(out, m.radio, std::strlen(m.radio) + 1);
			return out;
		}
	}
	return nullptr;
}

} // extern "C"
