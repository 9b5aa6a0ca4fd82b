// VLAN rule lists into records, the Orange service type and the shared
// PPPoE login.
#include "sandbox.hpp"

#include "zelt_nvram.h"
#include "zelt_shared.h"

#include <cstring>
#include <string>
#include <vector>

using namespace zelt::test;

namespace {

void nv(const char *key, const char *value) { ASSERT_EQ(zeltNvramConfig_set(key, value), 0); }
// Returns a std::string so that EXPECT_EQ compares the text and not two pointers.
std::string get(const char *key) { return zeltNvramConfig_get(key); }

class Vlan : public SandboxTest {
protected:
	// The six settings are parallel lists split at spaces: the second word of each together makes
	// up the second rule.
	void lists(const char *name, const char *id, const char *prio, const char *ports, const char *enable,
		   const char *isp)
	{
		nv("vlan_name", name);
		nv("vlan_id", id);
		nv("vlan_prio", prio);
		nv("vlan_ports", ports);
		nv("vlan_rule_enable", enable);
		nv("vlan_isp", isp);
	}
};

// A record whose every byte is '#' shows which fields were written.
vlan_rule blank()
{
	vlan_rule r;
	std::memset(&r, '#', sizeof r);
	return r;
}

// strnlen stops at the field's size, so a field still filled with '#' and lacking a terminator
// isn't read past its end.
std::string field(const char *f, size_t size) { return std::string(f, strnlen(f, size)); }

// A macro, because sizeof needs the array member itself; passed to a function it would decay to a
// pointer.
#define FIELD(r, f) field((r).f, sizeof (r).f)

TEST_F(Vlan, NamesSplitAndRestored)
{
	// Eleven words for ten slots: "g" lands in the last slot and "h" is dropped. Runs of spaces
	// count as one separator. In the stored text, \v stands for '|' and a doubled backslash for a
	// single one.
	nv("vlan_name", "  iptv  voice\\vdata  back\\\\slash a b c d e f g h ");
	// The eleventh slot is a guard that must keep its '#' bytes.
	char names[11][128];
	std::memset(names, '#', sizeof names);
	EXPECT_EQ(getVlanname(names), 10);
	EXPECT_STREQ(names[0], "iptv");
	EXPECT_STREQ(names[1], "voice|data");
	EXPECT_STREQ(names[2], "back\\slash");
	EXPECT_STREQ(names[9], "g");
	EXPECT_EQ(names[10][0], '#'); // never past ten slots
	nv("vlan_name", "");
	EXPECT_EQ(getVlanname(names), 0);
	EXPECT_EQ(getVlanname(nullptr), 0);
}

TEST_F(Vlan, RulesWithFieldCuts)
{
	lists("iptv voice", "10 20", "0 5", "1,2 3", "1 0", "orange other");
	vlan_rule r[10];
	for (auto &x : r)
		x = blank();
	// The result 1 means success and isn't a count, as two rules were read here.
	EXPECT_EQ(getVlanRule(r), 1);
	EXPECT_EQ(FIELD(r[0], name), "iptv");
	EXPECT_EQ(FIELD(r[0], id), "10");
	EXPECT_EQ(FIELD(r[1], id), "20");
	EXPECT_EQ(FIELD(r[1], prio), "5");
	EXPECT_EQ(FIELD(r[0], ports), "1,2");
	EXPECT_EQ(FIELD(r[1], enable), "0");
	EXPECT_EQ(FIELD(r[1], isp), "other");
	EXPECT_EQ(r[2].name[0], '#'); // one record per name

	// Each value cut to its field, the terminator included.
	lists(std::string(200, 'n').c_str(), "1234567", "12345", "1,2,3,4,5,6", "12345",
	      std::string(40, 'i').c_str());
	r[0] = blank();
	EXPECT_EQ(getVlanRule(r), 1);
	EXPECT_EQ(FIELD(r[0], name), std::string(127, 'n'));
	// Five of the seven characters remain, since the terminator takes the field's last byte. The
	// nine characters of "1,2,3,4,5" are the limit for ports in the same way.
	EXPECT_EQ(FIELD(r[0], id), "12345");
	EXPECT_EQ(FIELD(r[0], prio), "123");
	EXPECT_EQ(FIELD(r[0], ports), "1,2,3,4,5");
	EXPECT_EQ(FIELD(r[0], enable), "123");
	EXPECT_EQ(FIELD(r[0], isp), std::string(31, 'i'));
	EXPECT_EQ(getVlanRule(nullptr), 0);
}

// Fields are filled in the order name, id, prio, ports, enable, isp, and a refused value stops its
// rule there. In the vlan_prio row filled is 2: name and id are written, and prio and everything
// after it keep their '#'.
TEST_F(Vlan, RefusalEndsItsRuleOnly)
{
	const struct {
		const char *name;
		const char *key;
		std::string value;
		int filled; // fields written in rule 1: 0 name .. 6 all
	} cases[] = {
		{"id with $", "vlan_id", "1 $(reboot)", 1},
		{"prio with a backquote", "vlan_prio", "0 `reboot`", 2},
		{"ports with a backslash", "vlan_ports", "1 2\\3", 3},
		{"enable with a double quote", "vlan_rule_enable", "1 \"1", 4},
		{"isp with mkfifo", "vlan_isp", "a mkfifo", 5},
		{"isp with a shell", "vlan_isp", "a /bin/sh", 5},
		{"isp whole value tested before the cut", "vlan_isp",
		 "a " + std::string(40, 'x') + "/bin/sh", 5},
		{"name with a shell", "vlan_name", "iptv /bin/sh", 0},
		{"name with mkfifo", "vlan_name", "iptv x_mkfifo", 0},
		{"nothing refused", "vlan_isp", "a b", 6},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// Restores all six lists, so the value changed by the previous row doesn't carry over.
		lists("iptv voice", "10 20", "0 5", "1 2", "1 1", "a b");
		nv(c.key, c.value.c_str());
		vlan_rule r[10] = {blank(), blank()};
		EXPECT_EQ(getVlanRule(r), 1);
		EXPECT_EQ(FIELD(r[0], name), "iptv"); // the other rule is whole
		EXPECT_EQ(FIELD(r[0], isp), "a");
		const char *fields[] = {r[1].name, r[1].id, r[1].prio, r[1].ports, r[1].enable, r[1].isp};
		for (int f = 0; f < 6; f++)
			EXPECT_EQ(fields[f][0] != '#', f < c.filled) << "field " << f;
	}
}

// The result is 0 even when the type is "none"; only a null argument gives -1. An empty enable
// setting counts as off.
TEST_F(Vlan, OrangeServiceType)
{
	const struct {
		const char *enabled, *type, *want;
	} cases[] = {
		{"1", "pppoe", "wan_PPPoE"}, {"1", "dhcp", "wan_DHCP"}, {"1", "static", "none"},
		{"0", "pppoe", "none"},      {"", "dhcp", "none"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.enabled) + " " + c.type);
		nv("orange_isp_enabled", c.enabled);
		nv("orange_wan_type", c.type);
		char out[32] = "";
		EXPECT_EQ(OrangeISP_getServiceType("wan", out), 0);
		EXPECT_STREQ(out, c.want);
	}
	char out[8];
	EXPECT_EQ(OrangeISP_getServiceType(nullptr, out), -1);
	EXPECT_EQ(OrangeISP_getServiceType("wan", nullptr), -1);
}

TEST_F(Vlan, SharedPppoeLogin)
{
	// Against 127 times 'u' plus "x" this name differs only from the 128th character on, and the
	// row expects the two to count as equal.
	const std::string long_name(200, 'u');
	const struct {
		const char *name, *wan, *v6, *single;
		std::string user4, user6;
		int shared;
		const char *v6_after, *single_after;
	} cases[] = {
		{"shared login set", "pppoe", "pppoe", "1", "a", "b", 1, "pppoe", "1"},
		{"same user names", "pppoe", "pppoe", "0", "a", "a", 1, "pppoe", "0"},
		{"different user names", "pppoe", "pppoe", "0", "a", "b", 0, "pppoe", "0"},
		{"names equal in 127 characters", "pppoe", "pppoe", "0", long_name, long_name.substr(0, 127) + "x", 1,
		 "pppoe", "0"},
		{"IPv4 over DHCP, login still shared", "dhcp", "pppoe", "1", "a", "a", 1, "disable", "0"},
		{"IPv4 over DHCP, same names only", "dhcp", "pppoe", "0", "a", "a", 0, "pppoe", "0"},
		{"IPv6 not PPPoE", "pppoe", "dhcp", "1", "a", "a", 0, "dhcp", "1"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		nv("wan_proto", c.wan);
		nv("ipv6_proto", c.v6);
		nv("single_pppoe_login", c.single);
		nv("pppoe_username", c.user4.c_str());
		nv("ipv6_pppoe_username", c.user6.c_str());
		// Must run before single_session_pppoe_check, which can change settings that this answer
		// depends on.
		EXPECT_EQ(is_single_session_pppoe(), c.shared);
		// Settings change only where IPv4 isn't PPPoE while single_pppoe_login is 1 and IPv6 is
		// still pppoe: ipv6_proto becomes "disable" and the login flag "0". Equal user names alone
		// don't trigger this.
		EXPECT_EQ(single_session_pppoe_check(), 0);
		EXPECT_EQ(get("ipv6_proto"), c.v6_after);
		EXPECT_EQ(get("single_pppoe_login"), c.single_after);
	}
}

} // namespace
