// Device names of the DHCP reservations, stored in "dhcp_devname" joined by
// '|' and escaped so a name can hold one: '\' as "\\", '|' as "\v".
#include "core/bounded_copy.hpp"
#include "core/c_boundary.hpp"
#include "core/list.hpp"

#include "zelt/firewall.h"
#include "zelt_nvram.h"

#include <cstring>
#include <string>
#include <string_view>

namespace zelt::network {
namespace {

constexpr size_t kSlot = 128;
constexpr size_t kMaxNames = 253;

std::string escape(std::string_view name)
{
	std::string out;
	for (char c : name) {
		const char *pair = c == '\\' ? "\\\\" : c == '|' ? "\\v" : nullptr;
		size_t need = pair ? 2 : 1;
		// Cut at 127 characters, but never between the two of a pair.
		if (out.size() + need > kSlot - 1)
			break;
		if (pair)
			out += pair;
		else
			out += c;
	}
	return out;
}

std::string restore(std::string_view name)
{
	std::string out;
	for (size_t i = 0; i < name.size() && out.size() < kSlot - 1; i++) {
		if (name[i] == '\\' && i + 1 < name.size() && (name[i + 1] == '\\' || name[i + 1] == 'v')) {
			out += name[i + 1] == 'v' ? '|' : '\\';
			i++;
		} else {
			out += name[i];
		}
	}
	return out;
}

std::string_view slot_text(const char *name) { return {name, ::strnlen(name, kSlot)}; }

} // namespace
} // namespace zelt::network

using namespace zelt::network;

extern "C" {

ZELT_API void filter_devname(char *name)
{
	if (!name)
		return;
	c_boundary(0, [&] {
		zelt::bounded_copy(name, kSlot, escape(slot_text(name)));
		return 0;
	});
}

ZELT_API void restore_devname(char *name)
{
	if (!name)
		return;
	c_boundary(0, [&] {
		zelt::bounded_copy(name, kSlot, restore(slot_text(name)));
		return 0;
	});
}

ZELT_API int getDevname(char (*names)[128])
{
	if (!names)
		return -1;
	return c_boundary(-1, [&] {
		int n = 0;
		for (auto t : zelt::core::tokenize(zeltNvramConfig_get("dhcp_devname"), "|")) {
			if (static_cast<size_t>(n) == kMaxNames)
				break;
			zelt::bounded_copy(names[n], kSlot, restore(t));
			n++;
		}
		return n;
	});
}

} // extern "C"
