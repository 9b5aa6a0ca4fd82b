// The access-control table: NVRAM encoding, setters and lookups, deletion,
// recency stamps, eviction and the unknown-device decision.
#include "sandbox.hpp"

#include "zelt/access.h"
#include "zelt/soapconf.h"
#include "zelt_nvram.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace zelt::test;

namespace {

using Mac = std::array<unsigned char, 6>;

// Spreads i over the last three bytes, so mac_of(1000) ends in 00 03 E8. The first byte is 02
// whatever i is, so no result is the zero address that marks a free record.
Mac mac_of(int i) { return {0x02, 0x11, 0x22, static_cast<unsigned char>(i >> 16), static_cast<unsigned char>(i >> 8), static_cast<unsigned char>(i)}; }

std::string hex(const Mac &m)
{
	char b[16];
	std::snprintf(b, sizeof b, "%02X%02X%02X%02X%02X%02X", m[0], m[1], m[2], m[3], m[4], m[5]);
	return b;
}

std::string nv(const std::string &k) { return zeltNvramConfig_get(k.c_str()); }
void set(const std::string &k, const std::string &v) { zeltNvramConfig_set(k.c_str(), v.c_str()); }

// The code under test prints and works on globals. Each test starts with an empty table and zero
// counters, and the text printed by the latest set-up, save or load is kept in out_ for checks.
class Acl : public SandboxTest {
protected:
	void SetUp() override
	{
		SandboxTest::SetUp();
		quiet();
		load_ac_mac_list(); // empties the table
		// The recency counters are globals of their own. Without the reset a test would go on from
		// the stamps of the one before.
		acl_rule_curr_order = 0;
		acl_rule_curr_schedule = 0;
		out_ = done();
	}
	// quiet() and done() must come in pairs: googletest aborts on a second stdout capture while
	// one is running. save() and load() contain a pair each, so they must not be called between
	// the two.
	void quiet() { testing::internal::CaptureStdout(); }
	std::string done() { return testing::internal::GetCapturedStdout(); }
	// n devices: status i % 2, type (i % 3) - 1, name "dev<i>", order i + 1.
	void fill(int n)
	{
		// For example device 0 is blocked with type -1, device 1 allowed with type 0, device 2
		// blocked with type 1. The order is written to record i directly, so the table must be
		// empty or already hold these same devices in this order; then a second, larger fill()
		// just extends it.
		for (int i = 0; i < n; i++) {
			Mac m = mac_of(i);
			ASSERT_EQ(set_mac_status(m.data(), i % 2), 0);
			ASSERT_EQ(set_mac_connType(m.data(), i % 3 - 1), 0);
			std::string name = "dev" + std::to_string(i);
			ASSERT_EQ(set_mac_devName(m.data(), name.data()), 0);
			ac_mac_list[i].order = i + 1;
		}
	}
	void save()
	{
		quiet();
		save_ac_mac_list();
		out_ = done();
	}
	void load()
	{
		quiet();
		load_ac_mac_list();
		out_ = done();
	}
	std::string out_;
};

TEST_F(Acl, OneEntryOfDigitNineEndsTheList)
{
	set("ac_mac_list0", "AABBCCDDEEFF:9.001122334455:1.");
	// The '.' after the first entry ends the list, so the well-formed entry behind it is not
	// loaded. Digit 9 stands for allowed with no connection type.
	load();
	Mac m = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
	EXPECT_EQ(ac_mac_list[0].status, 1);
	EXPECT_EQ(ac_mac_list[0].connType, -1);
	EXPECT_EQ(get_mac_status(m.data()), 1);
	EXPECT_EQ(ac_mac_list[1].status, -1);
	EXPECT_TRUE(std::all_of(ac_mac_list[1].mac, ac_mac_list[1].mac + 6, [](unsigned char c) { return c == 0; }));
	EXPECT_NE(out_.find("No ACL rule order defined! Init all rules order to 0!"), std::string::npos);
	EXPECT_NE(read_text("/tmp/dbg_log").find("access_control_list[0]=AABBCCDDEEFF:9."), std::string::npos);
}

TEST_F(Acl, StateDigitsLoad)
{
	std::string list;
	// Gives every digit to its own device, with '.' only behind the last.
	for (int d = 0; d <= 9; d++)
		list += hex(mac_of(d)) + ":" + std::to_string(d) + (d == 9 ? "." : ":");
	set("ac_mac_list0", list);
	set("debug_aclist", "1");
	load();
	// The digit holds both fields. For 0 to 3 the even ones are blocked and the odd ones allowed,
	// with type 0 for 0 and 1, and type 1 for 2 and 3. 8 and 9 are blocked and allowed without a
	// type. 4 to 7 decide nothing, yet still use up a record, so device d stays at index d.
	int status[] = {0, 1, 0, 1, -1, -1, -1, -1, 0, 1};
	int type[] = {0, 0, 1, 1, -1, -1, -1, -1, -1, -1};
	for (int d = 0; d <= 9; d++) {
		SCOPED_TRACE(d);
		EXPECT_EQ(ac_mac_list[d].status, status[d]);
		EXPECT_EQ(ac_mac_list[d].connType, type[d]);
	}
	std::string log = read_text("/tmp/dbg_log");
	EXPECT_NE(log.find("load_ac_mac_entry("), std::string::npos);
	// Each entry takes 15 characters: 12 digits, ':', the state digit and a separator. The tenth
	// therefore starts at 9 * 15 = 135.
	EXPECT_NE(log.find(" index=9, entry=135 mac_tmp=" + hex(mac_of(9)) + ":9."), std::string::npos);
	EXPECT_NE(log.find("status=1,conn_type=-1"), std::string::npos);
}

TEST_F(Acl, SaveOfThreeDevices)
{
	fill(3);
	save();
	// Blocked without a type gives 8, allowed with type 0 gives 1, blocked with type 1 gives 2.
	EXPECT_EQ(nv("ac_mac_list0"), hex(mac_of(0)) + ":8:" + hex(mac_of(1)) + ":1:" + hex(mac_of(2)) + ":2.");
	for (int k = 1; k < 8; k++)
		EXPECT_EQ(nv("ac_mac_list" + std::to_string(k)), "") << k;
	// Orders are five digits wide and each one ends in ':', the last included. Names carry their
	// length in front and end in '.', like the device list.
	EXPECT_EQ(nv("ac_mac_order0"), "00001:00002:00003:");
	EXPECT_EQ(nv("ac_dev_name0"), "4:dev0:4:dev1:4:dev2.");
	EXPECT_STREQ(access_control_list[0], nv("ac_mac_list0").c_str());
	EXPECT_STREQ(access_control_devName[0], "4:dev0:4:dev1:4:dev2.");
	EXPECT_NE(out_.find("[save_ac_mac_list,"), std::string::npos);
	EXPECT_NE(out_.find("]ac_mac_list0:" + hex(mac_of(0))), std::string::npos);
	EXPECT_TRUE(zeltNvramConfig_exist("ac_dev_name9")); // the ten image keys
}

TEST_F(Acl, SaveAndLoadKeepEveryField)
{
	// One device, exactly one full list key, the first device of a second key, and the whole
	// table.
	for (int n : {1, 32, 33, 256}) {
		SCOPED_TRACE(n);
		quiet();
		load_ac_mac_list();
		// The names of the previous pass may fill more than the first keys, so a wide range is
		// cleared. Only then does the load below give an empty table, which fill() needs to put
		// device i into record i.
		for (int k = 0; k < 40; k++)
			zeltNvramConfig_unset(("ac_dev_name" + std::to_string(k)).c_str());
		for (int k = 0; k < 8; k++)
			zeltNvramConfig_unset(("ac_mac_list" + std::to_string(k)).c_str());
		load_ac_mac_list();
		done();
		fill(n);
		save();
		if (n == 33) {
			EXPECT_EQ(nv("ac_mac_list1"), hex(mac_of(32)) + ":2."); // blocked, type 1
		}
		if (n == 32) {
			// 32 entries of 15 characters make 480, and the last separator of the key is the
			// closing '.'.
			EXPECT_EQ(nv("ac_mac_list0").size(), 32u * 15);
			EXPECT_EQ(nv("ac_mac_list0").back(), '.');
		}
		std::vector<ac_mac_entry> before(ac_mac_list, ac_mac_list + n);
		// Overwrites the table with a pattern, so that a field the load forgets to set cannot pass
		// by still holding its old value.
		std::memset(ac_mac_list, 0x5a, sizeof ac_mac_list);
		load();
		for (int i = 0; i < n; i++) {
			SCOPED_TRACE(i);
			EXPECT_EQ(std::memcmp(ac_mac_list[i].mac, before[i].mac, 6), 0);
			EXPECT_EQ(ac_mac_list[i].status, before[i].status);
			EXPECT_EQ(ac_mac_list[i].connType, before[i].connType);
			EXPECT_STREQ(ac_mac_list[i].devName, before[i].devName);
			EXPECT_EQ(ac_mac_list[i].order, before[i].order);
			// Schedules have no key in this encoding and start again at 0.
			EXPECT_EQ(ac_mac_list[i].schedule, 0);
		}
		// Loading sets the counter to the highest order it read, here n, so that new stamps come
		// after the old ones.
		EXPECT_EQ(acl_rule_curr_order, n);
		if (n < 256) {
			EXPECT_EQ(ac_mac_list[n].status, -1);
		}
	}
}

TEST_F(Acl, NamesPackIntoAsManyKeysAsNeeded)
{
	// 300-character names are kept as 63 ("63:" + 63 + ":", seven per key):
	// 256 of them need 37 keys.
	for (int i = 0; i < 256; i++) {
		Mac m = mac_of(i);
		std::string name = std::to_string(i) + std::string(300, 'n');
		set_mac_status(m.data(), 1);
		set_mac_devName(m.data(), name.data());
	}
	// The table keeps 64 characters of a name, one more than is saved. This is why the names
	// compared after the load are cut to 63.
	EXPECT_EQ(std::strlen(ac_mac_list[0].devName), 64u);
	save();
	EXPECT_EQ(nv("ac_dev_name0").substr(0, 3), "63:");
	// 256 names at seven a key fill 36 keys and part of another, so the last key in use is number
	// 36.
	EXPECT_FALSE(nv("ac_dev_name36").empty());
	EXPECT_TRUE(nv("ac_dev_name37").empty());
	for (int k = 0; k < 37; k++)
		EXPECT_LE(nv("ac_dev_name" + std::to_string(k)).size(), 511u) << k;
	load();
	for (int i = 0; i < 256; i++)
		ASSERT_EQ(std::string(ac_mac_list[i].devName), (std::to_string(i) + std::string(300, 'n')).substr(0, 63)) << i;

	// A shorter list empties the keys the longer one used.
	quiet();
	load_ac_mac_list();
	done();
	// Deletes from the end, leaving devices 0 to 2. Their names fit into one key, so the save must
	// empty the keys up to 36, or old names would remain behind the new ones.
	for (int i = 255; i >= 3; i--) {
		Mac m = mac_of(i);
		del_ac_mac_entry(m.data());
	}
	save();
	EXPECT_TRUE(nv("ac_dev_name10").empty());
	EXPECT_TRUE(nv("ac_dev_name36").empty());
}

TEST_F(Acl, NameKeyOfExactly511Characters)
{
	// Seven names of 63 ("63:" + 63 + ":" = 67 each) make 469; a last name of
	// 38 ("38:" + 38 + ".") fills the key to exactly 511, one of 39 starts
	// the next key.
	auto run = [&](size_t last_len) {
		quiet();
		// Without the device lists the load gives an empty table, so the eight devices land in
		// records 0 to 7 on both runs. The name keys stay, which also makes each save deal with
		// what the last one left.
		for (int k = 0; k < 8; k++)
			zeltNvramConfig_unset(("ac_mac_list" + std::to_string(k)).c_str());
		load_ac_mac_list();
		done();
		for (int i = 0; i < 8; i++) {
			Mac m = mac_of(i);
			// A different letter for each device, so the eighth name, the one that moves to the
			// next key, consists of 'h'.
			std::string name(i < 7 ? 63 : last_len, static_cast<char>('a' + i));
			set_mac_status(m.data(), 1);
			set_mac_devName(m.data(), name.data());
		}
		save();
		load();
		for (int i = 0; i < 8; i++)
			EXPECT_EQ(std::strlen(ac_mac_list[i].devName), i < 7 ? 63u : last_len) << i;
	};
	run(38);
	// 469 + 3 + 38 + 1 = 511 still fits. With 39 it would be 512, so the first key closes at 469
	// and the whole eighth name goes into the next; a name is never split.
	EXPECT_EQ(nv("ac_dev_name0").size(), 511u);
	EXPECT_EQ(nv("ac_dev_name1"), "");
	run(39);
	EXPECT_EQ(nv("ac_dev_name0").size(), 469u);
	EXPECT_EQ(nv("ac_dev_name1"), "39:" + std::string(39, 'h') + ".");
}

TEST_F(Acl, SavingDuringATransactionStagesNamesAndOrders)
{
	fill(2);
	ASSERT_EQ(start_SOAP_Config(), 0);
	save();
	// The device list is written to NVRAM at once, while names and orders wait in the staging file
	// until commit_nvram_val().
	EXPECT_EQ(nv("ac_mac_list0"), hex(mac_of(0)) + ":8:" + hex(mac_of(1)) + ":1.");
	EXPECT_EQ(nv("ac_dev_name0"), "");
	EXPECT_EQ(nv("ac_mac_order0"), "");
	std::string staged = read_text("/tmp/soap_nvram_temp_save.txt");
	EXPECT_NE(staged.find("\nac_dev_name0@^@4:dev0:4:dev1.\n"), std::string::npos);
	EXPECT_NE(staged.find("\nac_mac_order0@^@00001:00002:\n"), std::string::npos);
	// An empty value is staged as <<NULL>>, so the commit can tell a key to be emptied from one
	// that was not touched.
	EXPECT_NE(staged.find("\nac_mac_order7@^@<<NULL>>\n"), std::string::npos);
	EXPECT_EQ(staged.find("ac_mac_list"), std::string::npos);
	commit_nvram_val();
	EXPECT_EQ(nv("ac_dev_name0"), "4:dev0:4:dev1.");
	EXPECT_EQ(nv("ac_mac_order0"), "00001:00002:");
}

TEST_F(Acl, ClaimedRecordDoesNotHideLaterDevices)
{
	Mac a = mac_of(1), b = mac_of(2);
	char name[] = "printer";
	ASSERT_EQ(set_mac_devName(a.data(), name), 0); // claims record 0, status -1
	EXPECT_EQ(ac_mac_list[0].status, -1);
	// The claimed record has status -1, the same as a free one. A search for free records that
	// looked at the status alone would overwrite it, and a lookup that stopped there would miss
	// this device.
	ASSERT_EQ(set_mac_status(b.data(), 0), 0);
	EXPECT_EQ(std::memcmp(ac_mac_list[1].mac, b.data(), 6), 0);
	EXPECT_EQ(get_mac_status(b.data()), 0);
	EXPECT_STREQ(get_mac_devName(a.data()), "printer");
	EXPECT_EQ(get_mac_connType(a.data()), -1);
	// Not decided: the unknown-device answer (access control off: allowed).
	EXPECT_EQ(get_mac_status(a.data()), 1);
	save();
	// Saving leaves out the undecided device together with its name, so "0:." is the empty name of
	// the other one. After the load that device moves up to record 0.
	EXPECT_EQ(nv("ac_mac_list0"), hex(b) + ":8.");
	EXPECT_EQ(nv("ac_dev_name0"), "0:.");
	load();
	EXPECT_EQ(std::memcmp(ac_mac_list[0].mac, b.data(), 6), 0);
	EXPECT_EQ(get_mac_status(b.data()), 0);
	EXPECT_EQ(check_duplicate_mac(a.data()), 0);
}

TEST_F(Acl, SettersAndLookups)
{
	Mac m = mac_of(7), other = mac_of(8), zero = {};
	EXPECT_EQ(set_mac_status(m.data(), 1), 0);
	// Both status setters write the same field, so the later 0 replaces the 1.
	EXPECT_EQ(set_mac_status_2(m.data(), 0), 0);
	EXPECT_EQ(get_mac_status(m.data()), 0);
	EXPECT_EQ(set_mac_schedule(m.data(), 77), 0);
	EXPECT_EQ(get_mac_schedule(m.data()), 77);
	// Devices not in the table get defaults: schedule 0, name "--" and type -1. A null name is
	// answered with "--" as well.
	EXPECT_EQ(get_mac_schedule(other.data()), 0);
	EXPECT_STREQ(get_mac_devName(other.data()), "--");
	EXPECT_EQ(get_mac_connType(other.data()), -1);
	EXPECT_EQ(set_mac_devName(m.data(), nullptr), 0);
	EXPECT_STREQ(get_mac_devName(m.data()), "--");
	std::string longname(100, 'L');
	EXPECT_EQ(set_mac_devName(m.data(), longname.data()), 0);
	EXPECT_EQ(std::string(get_mac_devName(m.data())), std::string(64, 'L'));
	EXPECT_EQ(check_duplicate_mac(m.data()), 1);
	EXPECT_EQ(check_duplicate_mac(other.data()), 0);
	// The zero MAC is no device; NULL is refused.
	EXPECT_EQ(set_mac_status(zero.data(), 1), -1);
	EXPECT_EQ(check_duplicate_mac(zero.data()), 0);
	EXPECT_EQ(set_mac_status(nullptr, 1), -1);
	// A null address gives -1 and not the policy answer that an unknown device gets.
	EXPECT_EQ(get_mac_status(nullptr), -1);
	EXPECT_STREQ(get_mac_devName(nullptr), "--");
	EXPECT_EQ(del_ac_mac_entry(nullptr), -1);
	EXPECT_EQ(del_acl_smallest_order_mac(nullptr), -1);
	EXPECT_EQ(acl_update_mac_order(nullptr), -1);
	EXPECT_EQ(soap_getDeviceListByMode(nullptr, nullptr, 0), -1);
}

TEST_F(Acl, DeleteMovesLaterRecordsDown)
{
	fill(3);
	ac_mac_list[2].schedule = 5;
	Mac mid = mac_of(1);
	EXPECT_EQ(del_ac_mac_entry(mid.data()), 0);
	EXPECT_EQ(std::memcmp(ac_mac_list[1].mac, mac_of(2).data(), 6), 0);
	EXPECT_STREQ(ac_mac_list[1].devName, "dev2");
	// The last record was copied down, so its old place must be cleared, or the device would be
	// listed twice. Everything but the order is reset.
	const ac_mac_entry &freed = ac_mac_list[2];
	EXPECT_EQ(std::memcmp(freed.mac, Mac{}.data(), 6), 0);
	EXPECT_EQ(freed.status, -1);
	EXPECT_EQ(freed.connType, -1);
	EXPECT_EQ(freed.schedule, -1);
	EXPECT_EQ(freed.order, 3); // kept
	EXPECT_EQ(freed.devName[0], '\0');
	Mac absent = mac_of(99);
	// Deleting an unknown device also returns 0, so the result does not tell whether anything was
	// removed.
	EXPECT_EQ(del_ac_mac_entry(absent.data()), 0);
	EXPECT_EQ(std::memcmp(ac_mac_list[1].mac, mac_of(2).data(), 6), 0);

	// All 256 in use: the last record is the one cleared.
	quiet();
	load_ac_mac_list();
	done();
	fill(256);
	Mac first = mac_of(0);
	// The other 255 records move down by one. The last has no record behind it to copy from and
	// must be cleared instead.
	EXPECT_EQ(del_ac_mac_entry(first.data()), 0);
	EXPECT_EQ(std::memcmp(ac_mac_list[0].mac, mac_of(1).data(), 6), 0);
	EXPECT_EQ(ac_mac_list[255].status, -1);
	EXPECT_EQ(std::memcmp(ac_mac_list[255].mac, Mac{}.data(), 6), 0);
}

TEST_F(Acl, FullAt128AndSettersRefuseAt256)
{
	// "Full" means 128 devices, half the table, and is only a hint to evict; the setters go on
	// until all 256 records are taken. Each fill() rewrites the devices already there and adds the
	// rest.
	fill(127);
	EXPECT_EQ(is_acl_list_full(), 0);
	fill(128);
	quiet();
	EXPECT_EQ(is_acl_list_full(), 1);
	EXPECT_NE(done().find("is_acl_list_full:"), std::string::npos);
	fill(256);
	Mac extra = mac_of(1000);
	quiet();
	EXPECT_EQ(set_mac_status(extra.data(), 1), -1);
	EXPECT_EQ(set_mac_connType(extra.data(), 1), -1);
	EXPECT_EQ(set_mac_schedule(extra.data(), 1), -1);
	EXPECT_EQ(set_mac_devName(extra.data(), nullptr), -1);
	std::string msg = done();
	EXPECT_NE(msg.find("set_mac_status("), std::string::npos);
	EXPECT_NE(msg.find(") excessed C_MAX_NUM_AC_RULES 256\n"), std::string::npos);
	EXPECT_EQ(check_duplicate_mac(extra.data()), 0);
	// Known devices still change.
	Mac known = mac_of(255);
	// Changing a listed device needs no free record, so it works with the table at its limit.
	EXPECT_EQ(set_mac_status(known.data(), 0), 0);
}

TEST_F(Acl, RecencyCountersRescale)
{
	fill(3);
	ac_mac_list[0].order = 65535;
	ac_mac_list[1].order = 511;
	ac_mac_list[2].order = 100;
	acl_rule_curr_order = 65535;
	// At the limit of 65535 the orders are divided by 256, rounding down: 65535 gives 255, 511
	// gives 1 and 100 gives 0. The sequence is kept, though close stamps may become equal.
	inc_acl_mac_curr_order();
	EXPECT_EQ(ac_mac_list[0].order, 255);
	EXPECT_EQ(ac_mac_list[1].order, 1);
	EXPECT_EQ(ac_mac_list[2].order, 0);
	EXPECT_EQ(acl_rule_curr_order, 255);
	Mac m = mac_of(2);
	quiet();
	// The stamp is the counter plus one, 255 + 1 = 256, so the device becomes the most recent.
	EXPECT_EQ(acl_update_mac_order(m.data()), 0);
	EXPECT_EQ(done(), "update mac 02:11:22:00:00:02 order->256\n");
	EXPECT_EQ(ac_mac_list[2].order, 256);

	ac_mac_list[0].schedule = 31535999;
	// Five above a multiple, so the division by 123187 must round down to 3.
	ac_mac_list[1].schedule = 123187 * 3 + 5;
	acl_rule_curr_schedule = 31535998;
	// Reaches the limit but leaves the stamps alone; it is the next call, made at the limit, that
	// rescales.
	inc_acl_mac_curr_schedule(); // 31535999: not yet
	EXPECT_EQ(acl_rule_curr_schedule, 31535999);
	EXPECT_EQ(ac_mac_list[0].schedule, 31535999);
	inc_acl_mac_curr_schedule();
	EXPECT_EQ(ac_mac_list[0].schedule, 256); // 31535999 / 123187
	EXPECT_EQ(ac_mac_list[1].schedule, 3);
	EXPECT_EQ(acl_rule_curr_schedule, 256);
	quiet();
	EXPECT_EQ(acl_update_mac_schedule(m.data()), 0);
	EXPECT_EQ(done(), "update mac 02:11:22:00:00:02 schedule->257\n");

	Mac absent = mac_of(50);
	quiet();
	EXPECT_EQ(acl_update_mac_order(absent.data()), -1);
	EXPECT_NE(done().find(" >> mac [02:11:22:00:00:32] not found!\n"), std::string::npos);
	quiet();
	EXPECT_EQ(acl_update_mac_schedule(absent.data()), -1);
	done();
	// Zero counters without stamps give 0.
	quiet();
	load_ac_mac_list();
	done();
	// Dividing the counter itself would give 255. It follows the highest stamp left in the table,
	// and here there is none.
	acl_rule_curr_order = 65535;
	inc_acl_mac_curr_order();
	EXPECT_EQ(acl_rule_curr_order, 0);
}

TEST_F(Acl, EvictionPicksTheLeastRecentFirstOnTies)
{
	fill(4);
	// Records 1 and 2 tie at 3, so the first of them goes. 70000 is above the range of orders and
	// is passed over while another record qualifies.
	int orders[] = {9, 3, 3, 70000};
	for (int i = 0; i < 4; i++) {
		ac_mac_list[i].order = orders[i];
		ac_mac_list[i].schedule = 100 - i;
	}
	ac_mac_list[2].schedule = 31536000; // beyond the range: never picked
	unsigned char out[6];
	quiet();
	EXPECT_EQ(del_acl_smallest_order_mac(out), 0);
	EXPECT_NE(done().find(" >> remove mac[02:11:22:00:00:01] order 3\n"), std::string::npos);
	EXPECT_EQ(std::memcmp(out, mac_of(1).data(), 6), 0);
	EXPECT_EQ(check_duplicate_mac(mac_of(1).data()), 0);
	// Records left: 0 (100), 2 (out of range), 3 (97).
	quiet();
	// The schedules set above were 100, 99, 98 and 97. Device 1 is gone and device 2 now lies
	// outside the range, so 97, device 3, is the smallest left.
	EXPECT_EQ(del_acl_smallest_schedule_mac(), 0);
	EXPECT_NE(done().find(" >> remove mac[02:11:22:00:00:03] schedule 97\n"), std::string::npos);
	EXPECT_EQ(check_duplicate_mac(mac_of(3).data()), 0);

	// None qualifies: record 0. A free record is never chosen.
	quiet();
	load_ac_mac_list();
	done();
	fill(2);
	// Both orders are out of range, so no record qualifies and the choice falls back to record 0.
	ac_mac_list[0].order = 70000;
	ac_mac_list[1].order = 70001;
	quiet();
	del_acl_smallest_order_mac(out);
	done();
	EXPECT_EQ(std::memcmp(out, mac_of(0).data(), 6), 0);
	quiet();
	del_acl_smallest_order_mac(out);
	del_acl_smallest_order_mac(out); // empty table: nothing to remove
	done();
	// The second call removed the last device; the third found none and left the zero address in
	// the output.
	EXPECT_EQ(std::memcmp(out, Mac{}.data(), 6), 0);
}

TEST_F(Acl, UnknownDevicesAndSatellites)
{
	Mac sat = {0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F}, stranger = mac_of(5), zero = {};
	set("soapc_sat_3_mac", "0a:0b:0c:0d:0e:0f");
	set("soapc_sat_3_DeviceInfo_GetInfo_DeviceName", std::string(80, 's'));
	// A stranger is blocked only with access control on and new devices refused. A satellite is
	// allowed even then, as long as the table has no status for it.
	struct Case {
		const char *mode, *new_devices;
		int stranger, sat;
	} cases[] = {
		{"0", "0", 1, 1}, {"", "0", 1, 1}, {"1", "1", 1, 1}, {"1", "", 1, 1}, {"1", "0", 0, 1},
	};
	for (auto &c : cases) {
		SCOPED_TRACE(std::string(c.mode) + "/" + c.new_devices);
		set("access_control_mode", c.mode);
		set("access_all_new_devices", c.new_devices);
		EXPECT_EQ(get_mac_status(stranger.data()), c.stranger);
		EXPECT_EQ(get_mac_status(sat.data()), c.sat);
	}
	// Blocked new devices: the listed status still decides.
	set_mac_status(sat.data(), 0);
	EXPECT_EQ(get_mac_status(sat.data()), 0);
	// The test does not fill the satellite table itself; the calls above did, from the keys
	// numbered 3, which go into record 3. Names there keep 63 characters.
	EXPECT_EQ(ac_satelite_mac_list[3].flag, 1);
	EXPECT_EQ(ac_satelite_mac_list[0].flag, -1);
	EXPECT_EQ(std::string(ac_satelite_mac_list[3].name), std::string(63, 's'));
	EXPECT_EQ(check_is_ac_satelite_mac(zero.data()), 0); // free satellite records are zero
	EXPECT_EQ(check_is_ac_satelite_mac(nullptr), 0);
}

TEST_F(Acl, SatelliteTablesFromNvram)
{
	set("store_satellite_mac", "aa:bb:cc:00:00:01@@garbage@aa:bb:cc:00:00:03" + std::string(40, 'x') + "@");
	EXPECT_EQ(initSatelliteTable(), 0); // no filter device here: the send fails quietly
	// Addresses are separated by '@'. The empty item and the garbage together take up just one
	// record, left at zero, and the x characters behind the last address are ignored.
	EXPECT_EQ(ac_satelite_mac_list[0].mac[5], 1);
	EXPECT_EQ(ac_satelite_mac_list[0].flag, 0);
	EXPECT_EQ(std::memcmp(ac_satelite_mac_list[1].mac, Mac{}.data(), 6), 0);
	EXPECT_EQ(ac_satelite_mac_list[2].mac[5], 3);
	set("store_satellite_mac", "");
	// An emptied key must also clear the addresses of the load before.
	EXPECT_EQ(initSatelliteTable(), 0);
	EXPECT_EQ(ac_satelite_mac_list[0].mac[5], 0);

	set("soapc_sat_1_mac", "02:00:00:00:00:11");
	set("soapc_sat_7_mac", "02:00:00:00:00:77");
	// Here the number in the key name picks the record, so satellites 1 and 7 leave the records
	// between them free.
	EXPECT_EQ(setSatelliteTable(), 0);
	EXPECT_EQ(ac_satelite_mac_list[1].flag, 1);
	EXPECT_EQ(ac_satelite_mac_list[1].mac[5], 0x11);
	EXPECT_EQ(ac_satelite_mac_list[7].mac[5], 0x77);
	EXPECT_EQ(ac_satelite_mac_list[0].flag, 0);
}

TEST_F(Acl, DeviceListByMode)
{
	fill(4); // statuses 0 1 0 1
	Mac claimed = mac_of(9);
	set_mac_connType(claimed.data(), 1); // undecided: not listed
	int counter = 0;
	char text[256] = "";
	// Mode 1 lists the blocked devices, status 0, and mode 0 the allowed ones. The counter and the
	// text both carry on from the caller's values, so the second call numbers from 3 and appends.
	EXPECT_EQ(soap_getDeviceListByMode(&counter, text, 1), 0);
	EXPECT_EQ(counter, 2);
	EXPECT_EQ(std::string(text), "1;" + hex(mac_of(0)) + "@2;" + hex(mac_of(2)) + "@");
	EXPECT_EQ(soap_getDeviceListByMode(&counter, text, 0), 0);
	EXPECT_EQ(counter, 4);
	// An item is a digit, ';', 12 hex digits and '@', 15 characters, so the second call's text
	// starts at 30.
	EXPECT_EQ(std::string(text).substr(30), "3;" + hex(mac_of(1)) + "@4;" + hex(mac_of(3)) + "@");
}

TEST_F(Acl, MalformedNvramEndsParsingWithWhatWasRead)
{
	// A broken entry ends its own key's parsing, and what was read before it stays: the entry
	// followed by ';' is itself dropped, leaving one device. Names are cut by their length, so
	// "3:a:b" gives "a:b", and ':' or '.' inside a name does no harm. A missing length, or one
	// that runs past the key, leaves that name and the later ones empty.
	struct Case {
		const char *what;
		std::string list, names, orders;
		int entries;
		std::vector<std::string> expect_names;
	} cases[] = {
		{"garbage second entry", hex(mac_of(0)) + ":1:GARBAGE", "", "", 1, {""}},
		{"bad separator", hex(mac_of(0)) + ":1:" + hex(mac_of(1)) + ":1;" + hex(mac_of(2)) + ":1.", "", "", 1, {""}},
		{"short tail", hex(mac_of(0)) + ":1:" + hex(mac_of(1)).substr(0, 5), "", "", 1, {""}},
		{"names past the key", hex(mac_of(0)) + ":1:" + hex(mac_of(1)) + ":1.", "2:ab:40:short", "", 2, {"ab", ""}},
		{"names with colons", hex(mac_of(0)) + ":1:" + hex(mac_of(1)) + ":1.", "3:a:b:4:c.d:.", "", 2, {"a:b", "c.d:"}},
		{"name without length", hex(mac_of(0)) + ":1:" + hex(mac_of(1)) + ":1.", "x:ab:2:cd.", "", 2, {"", ""}},
		{"orders stop at -1", hex(mac_of(0)) + ":1:" + hex(mac_of(1)) + ":1.", "", "00007:-0001:", 2, {"", ""}},
		{"huge key", std::string(5000, 'F'), std::string(5000, '9'), std::string(5000, '1'), 0, {}},
	};
	for (auto &c : cases) {
		SCOPED_TRACE(c.what);
		set("ac_mac_list0", c.list);
		set("ac_dev_name0", c.names);
		set("ac_mac_order0", c.orders);
		load();
		int n = 0;
		// Counts up to the first undecided record; the bound keeps it inside the table if all 256
		// are decided.
		while (n < 256 && ac_mac_list[n].status != -1)
			n++;
		EXPECT_EQ(n, c.entries);
		for (size_t i = 0; i < c.expect_names.size(); i++)
			EXPECT_EQ(std::string(ac_mac_list[i].devName), c.expect_names[i]) << i;
	}
	EXPECT_EQ(ac_mac_list[0].order, 0);
	set("ac_mac_list0", hex(mac_of(0)) + ":1:" + hex(mac_of(1)) + ":1.");
	set("ac_mac_order0", "00007:-0001:");
	load();
	EXPECT_EQ(ac_mac_list[0].order, 7);
	EXPECT_EQ(ac_mac_list[1].order, 0);
	// The counter takes the 7 that was read before the negative order ended the parsing.
	EXPECT_EQ(acl_rule_curr_order, 7);
}

TEST_F(Acl, SaveAndLoadOfABusyList)
{
	// Sightings, deletions, evictions and claims as the daemon makes them.
	for (int i = 0; i < 170; i++) {
		Mac m = mac_of(i);
		// Evicts before adding, as the setters themselves never make room. Each device is stamped
		// in its turn, so the one removed is the one seen longest ago.
		if (is_acl_list_full()) {
			unsigned char out[6];
			del_acl_smallest_order_mac(out);
		}
		set_mac_status(m.data(), i % 3 == 0 ? 0 : 1);
		// Every seventh name ends in 70 colons, which is both over the length limit and full of
		// the separator.
		std::string name = "host-" + std::to_string(i) + (i % 7 == 0 ? std::string(70, ':') : "");
		set_mac_devName(m.data(), name.data());
		set_mac_connType(m.data(), i % 2);
		inc_acl_mac_curr_order();
		acl_update_mac_order(m.data());
		if (i % 10 == 5) {
			// Removes devices 2, 12, 22 and so on, which opens gaps in the middle for later
			// records to close. Late in the loop the device may already be gone.
			Mac gone = mac_of(i - 3);
			del_ac_mac_entry(gone.data());
		}
	}
	Mac claimed = mac_of(5000);
	set_mac_schedule(claimed.data(), 9); // claimed, never decided
	quiet();
	done();
	std::vector<ac_mac_entry> decided;
	// Stops at the first free record, since the addresses used here start with a nonzero byte.
	// Undecided records are left out because saving skips them, so decided[i] is what record i
	// must hold after the load.
	for (int i = 0; i < 256 && ac_mac_list[i].mac[0]; i++)
		if (ac_mac_list[i].status != -1)
			decided.push_back(ac_mac_list[i]);
	ASSERT_EQ(decided.size(), 128u); // full: every later sighting evicted one
	save();
	std::memset(ac_mac_list, 0, sizeof ac_mac_list);
	load();
	for (size_t i = 0; i < decided.size(); i++) {
		SCOPED_TRACE(i);
		EXPECT_EQ(std::memcmp(ac_mac_list[i].mac, decided[i].mac, 6), 0);
		EXPECT_EQ(ac_mac_list[i].status, decided[i].status);
		EXPECT_EQ(ac_mac_list[i].connType, decided[i].connType);
		EXPECT_EQ(std::string(ac_mac_list[i].devName), std::string(decided[i].devName).substr(0, 63));
		EXPECT_EQ(ac_mac_list[i].order, decided[i].order);
	}
	EXPECT_EQ(ac_mac_list[decided.size()].status, -1);
	EXPECT_EQ(check_duplicate_mac(claimed.data()), 0);
}

TEST_F(Acl, AllowDecisionWithoutAccessControlAsksNothing)
{
	set("access_control_mode", "0");
	quiet();
	// Passes with -1 for the connection because the answer is given before it is used, and the
	// only output is the function's name.
	EXPECT_EQ(accessCtrl_isAllowedDevice(-1), 1);
	EXPECT_EQ(done(), "accessCtrl_isAllowedDevice\n");
	// A failed request answers with the new-device policy.
	set("access_control_mode", "1");
	for (auto [policy, want] : {std::pair{"0", 0}, std::pair{"1", 1}}) {
		set("access_all_new_devices", policy);
		quiet();
		// Taken apart from stdout because the error text goes to stderr. It has to be collected in
		// each pass, or the next capture would abort. The message proves that the request was
		// tried on descriptor -1 and failed before the policy answered.
		testing::internal::CaptureStderr();
		EXPECT_EQ(accessCtrl_isAllowedDevice(-1), want);
		done();
		EXPECT_NE(testing::internal::GetCapturedStderr().find("Bad file descriptor"), std::string::npos);
	}
}

} // namespace
