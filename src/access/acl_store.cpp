// Loading and saving the access-control table in NVRAM.
#include "access/acl.hpp"

#include "core/bounded_copy.hpp"
#include "core/c_boundary.hpp"
#include "zelt/access.h"
#include "zelt/soapconf.h"
#include "zelt_nvram.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace zelt::access {

namespace {

std::string key_name(const char *stem, int i) { return stem + std::to_string(i); }

// The key as a 512-byte image holds it.
std::string image_of(const char *key)
{
	std::string v = zeltNvramConfig_get(key);
	if (v.size() > kNameKeyMax)
		v.resize(kNameKeyMax);
	return v;
}

// Entries of the MAC list; returns n, the entries read.
int load_entries()
{
	int n = 0;
	for (int i = 0; i < kMaxRules; i++) {
		size_t pos = static_cast<size_t>(i % kPerKey) * kEntryLen;
		std::string_view slot = access_control_list[i / kPerKey];
		std::string_view text = pos < slot.size() ? slot.substr(pos, kEntryLen) : std::string_view();
		bool debug = zeltNvramConfig_match("debug_aclist", "1");
		if (debug)
			dbg_log("%s(%d) index=%d, entry=%zu mac_tmp=%.*s\r\n", "load_ac_mac_entry", __LINE__,
				i, pos, static_cast<int>(text.size()), text.data());
		if (text.empty())
			break;
		auto e = parse_entry(text);
		if (!e)
			break;
		ac_mac_entry &r = ac_mac_list[i];
		std::memcpy(r.mac, e->mac, 6);
		digit_state(e->digit, r.status, r.connType);
		n = i + 1;
		if (debug) {
			dbg_log("%s(%d)ac_mac_list[%d].mac=%02X%02X%02X%02X%02X%02X\r\n", "load_ac_mac_entry",
				__LINE__, i, r.mac[0], r.mac[1], r.mac[2], r.mac[3], r.mac[4], r.mac[5]);
			dbg_log("%s(%d)status=%d,conn_type=%d\r\n", "load_ac_mac_entry", __LINE__, r.status,
				r.connType);
		}
		if (e->last)
			break;
	}
	return n;
}

// Names of records 0 .. n-1, key after key until an empty key (the saver
// writes as many keys as the names need; the images hold the first ten).
void load_names(int n)
{
	for (int k = 0; k < 10; k++)
		bounded_copy(access_control_devName[k], kImageLen, image_of(key_name("ac_dev_name", k).c_str()));
	int named = 0;
	for (int k = 0; named < n; k++) {
		std::string key = image_of(key_name("ac_dev_name", k).c_str());
		if (key.empty())
			return;
		size_t pos = 0;
		while (named < n && pos < key.size()) {
			auto name = parse_name(key, pos);
			if (!name)
				return;
			bounded_copy(ac_mac_list[named].devName, sizeof ac_mac_list[0].devName, name->name);
			named++;
			pos = name->next + 1; // past the separator
		}
	}
}

void load_orders(int n)
{
	acl_rule_curr_order = 0;
	if (zeltNvramConfig_match("ac_mac_order0", "")) {
		std::printf("No ACL rule order defined! Init all rules order to 0!\n");
		return;
	}
	for (int k = 0; k < kListKeys; k++)
		bounded_copy(access_control_order[k], kImageLen, zeltNvramConfig_get(key_name("ac_mac_order", k).c_str()));
	for (int i = 0; i < n; i++) {
		size_t pos = static_cast<size_t>(i % kPerKey) * kOrderLen;
		std::string_view slot = access_control_order[i / kPerKey];
		if (pos >= slot.size())
			break;
		auto v = parse_order(slot.substr(pos, 5));
		if (!v)
			break;
		if (*v > ac_mac_list[i].order)
			ac_mac_list[i].order = *v;
		if (*v > acl_rule_curr_order)
			acl_rule_curr_order = *v;
	}
}

int load()
{
	for (auto &e : ac_mac_list)
		clear_record(e);
	std::memset(access_control_list, 0, sizeof access_control_list);
	bool any = false;
	for (int k = 0; k < kListKeys; k++) {
		std::string key = key_name("ac_mac_list", k);
		const char *v = zeltNvramConfig_get(key.c_str());
		if (*v) {
			bounded_copy(access_control_list[k], kImageLen, v);
			any = true;
		}
	}
	if (!any)
		return 0;
	for (int k = 0; k < kListKeys; k++)
		if (access_control_list[k][0])
			dbg_log("%s(%d),access_control_list[%d]=%s\r\n", "load_ac_mac_list", __LINE__, k,
				access_control_list[k]);
	int n = load_entries();
	load_names(n);
	load_orders(n);
	return 0;
}

int save()
{
	// Decided records only: the module stops at status -1, and a claimed
	// record must not hide the ones behind it.
	std::vector<const ac_mac_entry *> saved;
	int n = in_use();
	for (int i = 0; i < n; i++)
		if (ac_mac_list[i].status != -1)
			saved.push_back(&ac_mac_list[i]);

	std::memset(access_control_list, 0, sizeof access_control_list);
	std::string lists[kListKeys];
	for (size_t j = 0; j < saved.size(); j++) {
		const ac_mac_entry &e = *saved[j];
		lists[j / kPerKey] += format_entry(e.mac, state_digit(e.status, e.connType), j + 1 == saved.size());
	}
	for (int k = 0; k < kListKeys; k++)
		bounded_copy(access_control_list[k], kImageLen, lists[k]);

	std::vector<std::string> names(1);
	for (size_t j = 0; j < saved.size(); j++) {
		std::string entry = format_name(saved[j]->devName) + (j + 1 == saved.size() ? "." : ":");
		if (!names.back().empty() && names.back().size() + entry.size() > kNameKeyMax)
			names.emplace_back();
		names.back() += entry;
	}
	// At least the ten keys of the images; keys a longer list used before
	// are emptied so no stale names follow.
	for (size_t k = 0;; k++) {
		std::string key = key_name("ac_dev_name", static_cast<int>(k));
		const std::string &value = k < names.size() ? names[k] : std::string();
		if (k >= names.size() && k >= 10 && !*get_nvram_val(key.c_str()))
			break;
		set_nvram_val(key.c_str(), value.c_str());
		if (k < 10)
			bounded_copy(access_control_devName[k], kImageLen, value);
	}

	std::memset(access_control_order, 0, sizeof access_control_order);
	std::string orders[kListKeys];
	for (size_t j = 0; j < saved.size(); j++)
		orders[j / kPerKey] += format_order(saved[j]->order);
	for (int k = 0; k < kListKeys; k++) {
		bounded_copy(access_control_order[k], kImageLen, orders[k]);
		set_nvram_val(key_name("ac_mac_order", k).c_str(), orders[k].c_str());
	}

	for (int k = 0; k < kListKeys; k++) {
		std::string key = key_name("ac_mac_list", k);
		zeltNvramConfig_set(key.c_str(), lists[k].c_str());
		std::printf("[%s,%d]ac_mac_list%d:%s\n", "save_ac_mac_list", __LINE__, k,
			    zeltNvramConfig_get(key.c_str()));
	}
	return 0;
}

} // namespace

} // namespace zelt::access

extern "C" {

ZELT_API int load_ac_mac_list(void) { return c_boundary(0, [] { return zelt::access::load(); }); }

ZELT_API int save_ac_mac_list(void) { return c_boundary(0, [] { return zelt::access::save(); }); }

} // extern "C"
