// Port forwarding into firewall redirect sections: "pf_services_tbl" gives
// name, protocol, ports and host; a record without a dotted host takes host
// and ports from the "inbound_policy_tbl" record at its position.
#include "core/c_boundary.hpp"
#include "core/diag.hpp"
#include "core/record_list.hpp"
#include "network/fw_fields.hpp"
#include "zelt/netuci.h"
#include "zelt/uciwrap.h"
#include "zelt_nvram.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

extern "C" {
struct policy_record g_iPolicyRecord;
}
static_assert(sizeof(struct policy_record) == 5476, "policy record layout");

namespace zelt::uci {
namespace {

constexpr size_t kEntries = 20;
constexpr size_t kTableSize = 8192;
constexpr size_t kNameMax = 30, kPortsMax = 256;

struct PortForwardEntry {
	std::string name;
	int protocol = 0; // 0 free, 6 TCP, -1 TCP and UDP, else UDP
	std::string ext_ports;
	std::string int_ports;
	uint32_t addr = 0; // network byte order
};

std::array<PortForwardEntry, kEntries> g_table;

std::string table(const char *key) { return std::string(zeltNvramConfig_get(key)).substr(0, kTableSize - 1); }

std::optional<int> whole_int(std::string_view s)
{
	while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
		s.remove_prefix(1);
	if (!s.empty() && s.front() == '+')
		s.remove_prefix(1);
	int v = 0;
	auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
	if (s.empty() || ec != std::errc() || end != s.data() + s.size())
		return std::nullopt;
	return v;
}

// Inbound policy: five numbers (the external range in the fourth and fifth),
// the host, the internal range.
constexpr network::FieldForm kInbound[] = {
	{network::Kind::Uint}, {network::Kind::Uint}, {network::Kind::Uint}, {network::Kind::Uint},
	{network::Kind::Uint}, {network::Kind::Text, 15}, {network::Kind::Uint}, {network::Kind::Uint}};

std::string range(long long start, long long end, bool ranged)
{
	return ranged ? std::to_string(start) + "-" + std::to_string(end) : std::to_string(start);
}

// Host and ports from the inbound policy record; false when it is unusable.
bool from_inbound(std::string_view record, PortForwardEntry &e)
{
	auto f = network::scan_strict(record, ';', kInbound);
	if (!f)
		return false;
	auto addr = network::parse_addr((*f)[5].text);
	if (!addr)
		return false;
	const bool ranged = (*f)[4].number != 0;
	e.ext_ports = range((*f)[3].number, (*f)[4].number, ranged);
	e.int_ports = range((*f)[6].number, (*f)[7].number, ranged);
	e.addr = *addr;
	return true;
}

enum class Fill { Next, Stop };

// One record into e, in field order as far as the fields read; an entry
// without a usable host stays free.
Fill fill(std::string_view record, size_t pos, const std::string &inbound_tbl, PortForwardEntry &e)
{
	auto f = core::split_fields(record);
	if (f.empty() || f[0].empty())
		return Fill::Next;
	auto proto = f.size() > 1 ? whole_int(f[1]) : std::nullopt;
	if (!proto)
		return Fill::Next;
	e.name = std::string(f[0].substr(0, kNameMax));
	if (f.size() > 2 && !f[2].empty())
		e.ext_ports = std::string(f[2].substr(0, kPortsMax));
	if (f.size() > 3 && !f[3].empty())
		e.int_ports = std::string(f[3].substr(0, kPortsMax));
	std::string_view host = f.size() > 4 ? f[4] : std::string_view();
	if (host.find('.') != std::string_view::npos) {
		if (auto a = network::parse_addr(host)) {
			e.addr = *a;
			e.protocol = *proto;
		} else {
			ZELT_DIAG(stderr, "port forwarding %s: host not usable, left out", e.name.c_str());
		}
		return Fill::Next;
	}
	if (inbound_tbl.empty())
		return Fill::Stop;
	auto rules = core::split_records(inbound_tbl);
	if (pos < rules.size() && from_inbound(rules[pos], e))
		e.protocol = *proto;
	else
		ZELT_DIAG(stderr, "port forwarding %s: no inbound host, left out", e.name.c_str());
	return Fill::Next;
}

const char *proto_name(int protocol)
{
	if (protocol == -1)
		return "tcp udp";
	return protocol == 6 ? "tcp" : "udp";
}

void write_redirect(const PortForwardEntry &e)
{
	if (zeltUciConfig_add("firewall", "redirect") != 0)
		return;
	// The section just added is the last redirect.
	const std::pair<const char *, std::string> opts[] = {
		{"target", "DNAT"},
		{"src", "wan"},
		{"dest", "lan"},
		{"proto", proto_name(e.protocol)},
		{"src_dport", e.ext_ports},
		{"dest_ip", network::dotted(e.addr)},
		{"dest_port", e.int_ports},
		{"name", e.name},
	};
	for (const auto &[opt, value] : opts) {
		std::string tuple = std::string("firewall.@redirect[-1].") + opt;
		zeltUciConfig_add_list(tuple.c_str(), value.c_str());
	}
}

int pf_param2uci()
{
	zeltUciConfig_deleteSections("firewall", "redirect");

	g_iPolicyRecord.lead = -1;
	for (int b : {0, 1, 2, 3, 6})
		std::memset(g_iPolicyRecord.block[b], 0, sizeof g_iPolicyRecord.block[b]);
	g_table.fill(PortForwardEntry{});

	const std::string pf = table("pf_services_tbl");
	if (!pf.empty()) {
		const std::string inbound = table("inbound_policy_tbl");
		auto records = core::split_records(pf);
		for (size_t i = 0; i < records.size() && i < kEntries; i++)
			if (fill(records[i], i, inbound, g_table[i]) == Fill::Stop)
				break;
	}
	for (const auto &e : g_table)
		if (e.protocol != 0)
			write_redirect(e);
	return 0;
}

} // namespace
} // namespace zelt::uci

extern "C" ZELT_API int convert_pf_param2uci(void)
{
	return c_boundary(0, [] { return zelt::uci::pf_param2uci(); });
}
