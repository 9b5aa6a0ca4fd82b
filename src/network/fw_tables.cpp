// The "@" firewall tables: each record read whole, its LAN addresses moved,
// the table rebuilt within its size; any failure leaves the key as it was.
#include "core/c_boundary.hpp"
#include "core/diag.hpp"
#include "core/record_list.hpp"
#include "network/fw_fields.hpp"

#include "zelt/firewall.h"
#include "zelt_nvram.h"

#include <functional>

namespace zelt::network {
namespace {

using core::RecordWriter;
using core::split_records;

struct Table {
	const char *key;
	size_t size;        // the table's buffer, terminator included
	const char *updater; // named in the buffer message
	char sep;
	std::span<const FieldForm> layout;
};

// Rewrites one record's fields in place; false when an address to move does
// not parse.
using Rewrite = std::function<bool(std::vector<FieldValue> &)>;

int update_table(const Table &t, const Rewrite &rewrite, int line)
{
	std::string value = zeltNvramConfig_get(t.key);
	if (value.empty())
		return 0;
	RecordWriter out(t.size);
	for (auto rec : split_records(value)) {
		auto fields = scan_strict(rec, t.sep, t.layout);
		if (!fields || !rewrite(*fields))
			return -1;
		std::string joined;
		for (size_t i = 0; i < fields->size(); i++) {
			if (i)
				joined += t.sep;
			joined += (*fields)[i].text;
		}
		// A table cut short would lose rules for good: keep the old one.
		if (!out.add_joined(joined, t.updater, line))
			return -1;
	}
	return zeltNvramConfig_set(t.key, out.value().c_str()) == 0 ? 0 : -1;
}

bool move_field(FieldValue &f, uint32_t ip, uint32_t old_mask)
{
	auto moved = move_dotted(f.text, ip, old_mask);
	if (!moved)
		return false;
	f.text = std::move(*moved);
	return true;
}

constexpr FieldForm kPortTr[] = {{Kind::Text, 255}, {Kind::Text, 15}, {Kind::Rest, 1023}};
constexpr FieldForm kBlkSrv[] = {{Kind::Int}, {Kind::Int}, {Kind::Text, 15}, {Kind::Word, 15}};
constexpr FieldForm kPfService[] = {{Kind::Text}, {Kind::Int}, {Kind::Text}, {Kind::Text}, {Kind::Text}};
constexpr FieldForm kInboundPolicy[] = {{Kind::Uint}, {Kind::Uint}, {Kind::Uint}, {Kind::Uint},
					{Kind::Uint}, {Kind::Text, 15}, {Kind::Uint}, {Kind::Uint}};
constexpr FieldForm kFilterRule[] = {
	{Kind::Uint}, {Kind::Int}, {Kind::Text, 19}, {Kind::Text, 19}, {Kind::Int}, {Kind::Int},
	{Kind::Int},  {Kind::Text, 19}, {Kind::Text, 19}, {Kind::Int}, {Kind::Int}, {Kind::Uint},
	{Kind::Int},  {Kind::Uint}, {Kind::Uint}, {Kind::Int}, {Kind::Int}};

} // namespace
} // namespace zelt::network

using namespace zelt::network;

extern "C" {

ZELT_API int updateFwPortTrRules(unsigned int lan_ip, unsigned int, unsigned int old_mask)
{
	return c_boundary(-1, [&] {
		Table t{"port_tr_conf", 2048, "updateFwPortTrRules", ';', kPortTr};
		return update_table(t, [&](auto &f) { return move_field(f[1], lan_ip, old_mask); }, __LINE__);
	});
}

ZELT_API int updateFwBlkServiceRules(unsigned int lan_ip, unsigned int lan_mask, unsigned int old_mask)
{
	return c_boundary(-1, [&] {
		Table t{"blk_srv_tbl", 512, "updateFwBlkServiceRules", ';', kBlkSrv};
		auto rewrite = [&](std::vector<FieldValue> &f) {
			switch (f[1].number) {
			case 0:
				return true;
			case 1:
				return move_field(f[2], lan_ip, old_mask) && move_field(f[3], lan_ip, old_mask);
			case 2: {
				if (!move_field(f[2], lan_ip, old_mask))
					return false;
				auto second = parse_addr(f[3].text);
				if (second && *second != 0 && *second != 0xffffffffu)
					f[3].text = dotted(lan_mask);
				return true;
			}
			default:
				return false;
			}
		};
		return update_table(t, rewrite, __LINE__);
	});
}

ZELT_API int updateFwPfServiceTable(unsigned int lan_ip, unsigned int, unsigned int old_mask)
{
	return c_boundary(-1, [&] {
		Table t{"pf_services_tbl", 8192, "updateFwPfServiceTable", ';', kPfService};
		// A host field without '.' points at the inbound policy of the
		// same position (the port-forwarding export reads it so): no
		// address to move.
		auto rewrite = [&](std::vector<FieldValue> &f) {
			return f[4].text.find('.') == std::string::npos || move_field(f[4], lan_ip, old_mask);
		};
		return update_table(t, rewrite, __LINE__);
	});
}

ZELT_API int updateFwInBoundPolicies(unsigned int lan_ip, unsigned int, unsigned int old_mask)
{
	return c_boundary(-1, [&] {
		Table t{"inbound_policy_tbl", 8192, "updateFwInBoundPolicies", ';', kInboundPolicy};
		return update_table(t, [&](auto &f) { return move_field(f[5], lan_ip, old_mask); }, __LINE__);
	});
}

ZELT_API int updateFwInBoundRules(unsigned int lan_ip, unsigned int lan_mask, unsigned int old_mask)
{
	if (updateFwPfServiceTable(lan_ip, lan_mask, old_mask) != 0)
		return -1;
	return updateFwInBoundPolicies(lan_ip, lan_mask, old_mask) != 0 ? -1 : 0;
}

ZELT_API int updateFwFilterRules(unsigned int lan_ip, unsigned int, unsigned int old_mask)
{
	return c_boundary(-1, [&] {
		Table t{"filter_rule_tbl", 8192, "updateFwFilterRules", ';', kFilterRule};
		auto rewrite = [&](std::vector<FieldValue> &f) {
			if (f[16].number == 0 || f[9].number <= 1)
				return true;
			return move_field(f[2], lan_ip, old_mask) && move_field(f[3], lan_ip, old_mask);
		};
		return update_table(t, rewrite, __LINE__);
	});
}

} // extern "C"
