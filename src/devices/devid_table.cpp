// The device-identification table: "devDataStructure" records of 1152
// bytes read into a list, searched by MAC, the names to show chosen by
// priority, and a dump. Messages go to the console and /tmp/dbg_log.
#include "core/bounded_copy.hpp"
#include "core/c_boundary.hpp"
#include "core/fd.hpp"
#include "devices/dev_util.hpp"
#include "zelt/devices.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unistd.h>

namespace zelt::devices {
namespace {

constexpr const char *kTmpTable = "/tmp/devDataStructure";
constexpr const char *kNandTable = "/tmp/media/nand/device-identification/devDataStructure";

struct Field {
	size_t off, size;
};

// Text fields end at their first NUL or at the end of their span.
std::string text(const node *n, Field f)
{
	const char *p = reinterpret_cast<const char *>(n->rec + f.off);
	return std::string(p, strnlen(p, f.size));
}

int32_t i32(const node *n, size_t off)
{
	const unsigned char *p = n->rec + off;
	return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
				    uint32_t(p[3]) << 24);
}

long long i64(const node *n, size_t off)
{
	uint64_t v = 0;
	for (int i = 7; i >= 0; i--)
		v = v << 8 | n->rec[off + i];
	return static_cast<long long>(v);
}

constexpr Field kUserName{0, 32}, kUserType{32, 32}, kUserModel{68, 288}, kQndlName{356, 64},
	kQndlType{420, 32}, kFingModel{520, 32}, kDhcpHost{688, 33}, kHostName{856, 33},
	kMacText{889, 18};

// The first non-empty source, cut to 64 characters.
std::optional<std::string> first_of(const node *n, std::initializer_list<Field> sources)
{
	for (Field f : sources) {
		std::string t = text(n, f);
		if (!t.empty())
			return t.substr(0, 64);
	}
	return std::nullopt;
}

int choose(const node *n, char *out, std::initializer_list<Field> sources, const char *found,
	   const char *none, bool zero_fill)
{
	auto t = first_of(n, sources);
	if (!t) {
		echo_console_log("%s", none);
		return -1;
	}
	if (zero_fill)
		std::memset(out, 0, 65);
	bounded_copy(out, 65, *t);
	echo_console_log(found, out);
	return 0;
}

void dump_node(const node *n)
{
	struct Line {
		const char *header; // a section header before the line, or null
		const char *fmt;
		Field f;
		bool number;
	};
	static const Line kLines[] = {
		{"[srcUsr]\n", "devNameByUser: %s\n", {0, 32}, false},
		{nullptr, "devTypeName: %s\n", {32, 32}, false},
		{nullptr, "devTypeIndex: %d\n", {64, 4}, true},
		{nullptr, "devModelByUser: %s\n", {68, 288}, false},
		{"[srcQNDL]\n", "devNameByQNDL: %s\n", {356, 64}, false},
		{nullptr, "devTypeName: %s\n", {420, 32}, false},
		{nullptr, "devTypeIndex: %d\n", {452, 4}, true},
		{"[srcFingResult]\n", "devTypeByFing: %s\n", {456, 32}, false},
		{nullptr, "devBrandByFing: %s\n", {488, 32}, false},
		{nullptr, "devModelByFing: %s\n", {520, 32}, false},
		{nullptr, "devOSByFing: %s\n", {552, 32}, false},
		{nullptr, "devOSVerByFing: %s\n", {584, 32}, false},
		{nullptr, "devMacVendor: %s\n", {616, 40}, false},
		{"[srcDhcp]\n", "devDhcpVendor: %s\n", {656, 32}, false},
		{nullptr, "devDhcpHostName: %s\n", {688, 33}, false},
		{nullptr, "devDhcpOpts: %s\n", {721, 135}, false},
		{"[srcBasic]\n", "devHostName: %s\n", {856, 33}, false},
		{nullptr, "devMacAddr: %s\n", {889, 18}, false},
		{nullptr, "devIpAddr: %s\n", {907, 16}, false},
		{nullptr, "devConnInteface: %s\n", {923, 81}, false},
		{nullptr, "devConnStat: %d\n", {1004, 4}, true},
	};
	static const Line kLegacy[] = {
		{"[srcLegacy]\n", "devTypeName(qos): %s\n", {1080, 32}, false},
		{nullptr, "devTypeIndex(qos): %d\n", {1112, 4}, true},
		{nullptr, "devTypeName(usr): %s\n", {1116, 32}, false},
		{nullptr, "devTypeIndex(usr): %d\n", {1148, 4}, true},
	};
	auto print = [n](const Line &l) {
		if (l.header)
			echo_console_log("%s", l.header);
		if (l.number)
			echo_console_log(l.fmt, static_cast<int>(i32(n, l.f.off)));
		else
			echo_console_log(l.fmt, text(n, l.f).c_str());
	};
	echo_console_log("==== print_dev_table: node begin ====\n");
	for (const Line &l : kLines)
		print(l);
	echo_console_log("lastUpdateTime: %lld\n", i64(n, 1008));
	for (const Line &l : kLegacy)
		print(l);
	echo_console_log("==== print_dev_table: node end ====\n");
}

} // namespace
} // namespace zelt::devices

using namespace zelt;
using namespace zelt::devices;

extern "C" {

ZELT_API int createDevIdNode(node **out)
{
	if (!out)
		return -1;
	auto *n = static_cast<node *>(std::calloc(1, sizeof(node)));
	if (!n)
		return -1;
	*out = n;
	return 0;
}

ZELT_API int readDevIdTablefromFile(node **head)
{
	if (!head)
		return -1;
	return c_boundary(-1, [&] {
		const char *path = access(kTmpTable, F_OK) == 0 ? kTmpTable : kNandTable;
		std::printf("[%s][%d]FILE: %s\n", "readDevIdTablefromFile", __LINE__, path);
		FilePtr f = open_file(path, "rb");
		if (!f) {
			echo_console_log("File: %s not found. \n", kNandTable);
			return -1;
		}
		node *first = nullptr;
		unsigned char rec[DEV_ID_RECORD_SIZE];
		while (std::fread(rec, 1, sizeof rec, f.get()) == sizeof rec) {
			node *n = nullptr;
			if (createDevIdNode(&n) != 0) {
				// The caller frees what was read.
				if (first)
					*head = first;
				return -1;
			}
			std::memcpy(n->rec, rec, sizeof rec);
			if (*head)
				(*head)->next = n;
			*head = n;
			if (!first)
				first = n;
		}
		*head = first;
		return 0;
	});
}

ZELT_API int searchDevIdNodeByMac(node **pos, const char *mac)
{
	if (!pos || !*pos) {
		echo_console_log("Empty List.");
		return -1;
	}
	if (!mac)
		return -1;
	return c_boundary(-1, [&] {
		for (node *n = *pos; n; n = n->next)
			if (text(n, kMacText) == mac) {
				echo_console_log("find Node mac: %s", mac);
				*pos = n;
				return 0;
			}
		echo_console_log("Not find the mac: %s", mac);
		return -1;
	});
}

ZELT_API void print_dev_table(node *first)
{
	c_boundary(0, [&] {
		for (const node *n = first; n; n = n->next)
			dump_node(n);
		return 0;
	});
}

ZELT_API int getDeviceNameByPriority(node *rec, char *out)
{
	if (!rec || !out)
		return -1;
	return c_boundary(-1, [&] {
		return choose(rec, out, {kUserName, kHostName, kDhcpHost, kQndlName},
			      "Device Name: \"%s\".", "Device Name not defined.", false);
	});
}

ZELT_API int getDeviceModelByPriority(node *rec, char *out)
{
	if (!rec || !out)
		return -1;
	return c_boundary(-1, [&] {
		return choose(rec, out, {kUserModel, kFingModel}, "Device Model: \"%s\".",
			      "Device Model not defined.", false);
	});
}

ZELT_API int getDeviceTypeByPriority(node *rec, char *out)
{
	if (!rec || !out)
		return -1;
	return c_boundary(-1, [&] {
		return choose(rec, out, {kUserType, kQndlType}, "Device Type: \"%s\".",
			      "Device type not defined.", true);
	});
}

} // extern "C"
