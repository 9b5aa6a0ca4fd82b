// Access-control groups: the table's setters and lookups, and the records
// in NVRAM (read through the staging-aware reader).
#include "sandbox.hpp"
#include "zelt_shared.h"
#include "zelt_nvram.h"

#include <cstring>
#include <string>

using namespace zelt::test;

namespace {

// Builds a std::string straight from the getter's result, so the tests rely on an unset or emptied
// key reading as "" and compare with that.
std::string key(int i) { return zeltNvramConfig_get(("ac_group_list" + std::to_string(i)).c_str()); }

class Groups : public SandboxTest {
protected:
	// The group table is a global, so each test has to start by emptying it. The base set-up runs
	// first because the load takes its groups from NVRAM.
	void SetUp() override
	{
		SandboxTest::SetUp();
		load_ac_group_list(); // an empty table
		// Googletest allows one stdout capture at a time. This one lasts until TearDown, so a test
		// of this fixture must not start its own.
		testing::internal::CaptureStdout();
	}
	void TearDown() override { testing::internal::GetCapturedStdout(); }
	std::string members(int id)
	{
		// Room for a full group: 256 addresses of 12 digits, 255 commas and the NUL make 3328 =
		// 256 * 13, with 16 to spare. It must start as an empty string because get_group_mac_list
		// appends.
		char out[256 * 13 + 16] = "";
		get_group_mac_list(id, out);
		return out;
	}
};

TEST_F(Groups, CreatedUnderIndexIdsNineAtMost)
{
	// Ids 100 to 108 are unknown, so each call makes a new group. The id returned is the record's
	// index plus one, not the id asked for: 100 gives 1, 108 gives 9.
	for (int i = 0; i < 9; i++)
		EXPECT_EQ(set_group_name(100 + i, ("g" + std::to_string(i)).c_str()), i + 1) << i;
	EXPECT_EQ(set_group_name(200, "tenth"), -1);
	EXPECT_EQ(set_group_status(200, 1), -1);
	EXPECT_EQ(set_group_mac_list(200, "001122334455"), -1);
	EXPECT_EQ(get_group_index(9), -1);
	// get_group_index turns a record number into the id stored there, so record 3 answers 4. An
	// unused or negative record answers -1.
	EXPECT_EQ(get_group_index(3), 4);
	EXPECT_EQ(get_group_index(50), -1); // record 9
	EXPECT_EQ(get_group_index(-1), -1);
	// Setters on an existing id change that group only.
	EXPECT_EQ(set_group_name(4, "renamed"), 4);
	// Holds the 64 characters a name may keep plus the NUL. get_group_name returns 1 and fills it
	// for a known id, 0 for an unknown one.
	char name[68];
	EXPECT_EQ(get_group_name(4, name), 1);
	EXPECT_STREQ(name, "renamed");
	EXPECT_EQ(get_group_name(77, name), 0);
	// Status 3 keeps an existing status, gives a new group 1.
	EXPECT_EQ(set_group_status(2, 0), 2);
	EXPECT_EQ(set_group_status(2, 3), 2);
	EXPECT_EQ(get_group_status(2), 0);
	// Frees the ninth group, so that the unknown id 55 can create one again; it gets id 9, not 55.
	del_ac_group_entry(9);
	EXPECT_EQ(set_group_status(55, 3), 9);
	EXPECT_EQ(get_group_status(9), 1);
	// Names keep 64 characters; ':' would break the record.
	EXPECT_EQ(set_group_name(1, std::string(80, 'n').c_str()), 1);
	get_group_name(1, name);
	EXPECT_EQ(std::string(name), std::string(64, 'n'));
	// A refused name, with the separator or null, must leave the stored one as it was, which the
	// last check of this test confirms.
	EXPECT_EQ(set_group_name(1, "a:b"), -1);
	EXPECT_EQ(set_group_name(1, nullptr), -1);
	get_group_name(1, name);
	EXPECT_EQ(std::string(name), std::string(64, 'n'));
}

TEST_F(Groups, MemberListsReplaceTheOldOnesAndLookupsIgnoreCase)
{
	// Id 0 belongs to no group, so this creates group 1. The empty item between the two semicolons
	// is skipped, and the items keep their letter case; only the separator changes, from ';' to
	// ',' on output.
	EXPECT_EQ(set_group_mac_list(0, "001122334455;AABBCCDDEEFF;;aabbccddee00"), 1);
	EXPECT_EQ(members(1), "001122334455,AABBCCDDEEFF,aabbccddee00");
	// The bytes of the third item, which was given in lower case, so a lookup that compared
	// upper-case text only would miss it. get_group_by_mac answers with the group's id, 0 when no
	// group has the device.
	const unsigned char m1[6] = {0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0x00};
	EXPECT_EQ(get_group_by_mac(m1), 1);
	EXPECT_EQ(check_mac_by_group(1, m1), 1);
	// A shorter list no longer leaves removed devices in the group.
	EXPECT_EQ(set_group_mac_list(1, "001122334455"), 1);
	EXPECT_EQ(members(1), "001122334455");
	EXPECT_EQ(get_group_by_mac(m1), 0);
	EXPECT_EQ(check_mac_by_group(1, m1), 0);
	// A malformed item refuses the whole list.
	for (const char *bad : {"00112233445", "0011223344556", "00112233445g", "00:11:22:33:44:55", "x;001122334455"})
		EXPECT_EQ(set_group_mac_list(1, bad), -1) << bad;
	EXPECT_EQ(set_group_mac_list(1, nullptr), -1);
	// None of the refused lists above, null included, may have touched the members set before
	// them.
	EXPECT_EQ(members(1), "001122334455");
	// 257 members: 256 kept.
	std::string many;
	for (int i = 0; i < 257; i++) {
		char m[13];
		// Ten hex digits of i and then "00" make 12 characters. For i = 255 this is 00000000FF00,
		// the last one kept; for i = 256 it is 000000010000, the first one dropped. The two byte
		// arrays below are these addresses.
		std::snprintf(m, sizeof m, "%010X00", i);
		many += (i ? ";" : "") + std::string(m);
	}
	ASSERT_EQ(many.size(), 257u * 13 - 1);
	EXPECT_EQ(set_group_mac_list(1, many.c_str()), 1);
	std::string all = members(1);
	// 256 * 12 digits and 255 commas are 3327 characters. The all-zero address made by i = 0 is
	// among them, so it counts as a member like the others.
	EXPECT_EQ(all.size(), 256u * 13 - 1);
	const unsigned char last[6] = {0x00, 0x00, 0x00, 0x00, 0xff, 0x00};
	const unsigned char dropped[6] = {0x00, 0x00, 0x00, 0x01, 0x00, 0x00};
	EXPECT_EQ(check_mac_by_group(1, dropped), 0);
	EXPECT_EQ(check_mac_by_group(1, last), 1);
	// Output is appended to the caller's text.
	char out[256 * 13 + 16] = "prefix:";
	set_group_mac_list(1, "001122334455;00AABBCCDDEE");
	get_group_mac_list(1, out);
	EXPECT_STREQ(out, "prefix:001122334455,00AABBCCDDEE");
	EXPECT_EQ(get_group_by_mac(nullptr), 0);
	EXPECT_EQ(check_mac_by_group(1, nullptr), 0);
}

// The table is empty here, so id 42 is answered by the policy keys. Of these cases only mode "1"
// with new devices "0" blocks; an empty value in either key allows.
TEST_F(Groups, UnknownGroupPolicy)
{
	struct Case {
		const char *mode, *new_devices;
		int want;
	} cases[] = {{"0", "0", 1}, {"", "0", 1}, {"1", "0", 0}, {"1", "1", 1}, {"1", "", 1}};
	for (auto &c : cases) {
		zeltNvramConfig_set("access_control_mode", c.mode);
		zeltNvramConfig_set("access_all_new_devices", c.new_devices);
		EXPECT_EQ(get_group_status(42), c.want) << c.mode << "/" << c.new_devices;
	}
	EXPECT_EQ(get_group_schedule(42), 0);
}

TEST_F(Groups, DeletingMovesTheLastGroupIntoThePlaceAndIdsStayUnique)
{
	// Id 0 is never in use, so each naming call creates the next group and the three get ids 1, 2
	// and 3. Eleven zeros and the id make a 12-digit member that shows later which group moved.
	for (int i = 0; i < 3; i++) {
		set_group_name(0, ("g" + std::to_string(i + 1)).c_str());
		set_group_mac_list(i + 1, ("00000000000" + std::to_string(i + 1)).c_str());
	}
	del_ac_group_entry(1);
	EXPECT_EQ(get_group_index(0), 3); // the third moved to the front
	EXPECT_EQ(get_group_index(1), 2);
	EXPECT_EQ(get_group_index(2), -1);
	EXPECT_EQ(members(3), "000000000003");
	// A new group in record 2 cannot take id 3 (the moved group has it).
	EXPECT_EQ(set_group_name(0, "new"), 1);
	EXPECT_EQ(get_group_index(2), 1);
	del_ac_group_entry(99); // unknown: nothing happens
	del_ac_group_entry(1);  // the last one
	EXPECT_EQ(get_group_index(2), -1);
	EXPECT_EQ(get_group_index(0), 3);
	del_ac_group_entry(2); // the middle one: the last moves in
	EXPECT_EQ(get_group_index(0), 3);
	EXPECT_EQ(get_group_index(1), -1);
	del_ac_group_entry(3);
	EXPECT_EQ(get_group_index(0), -1);
	// With the table empty again, numbering starts at 1.
	EXPECT_EQ(set_group_name(0, "again"), 1);
}

// The record text is id, name, schedule, members and status, joined with ':'. The groups are set
// up with odd values to show which of them saving normalizes.
TEST_F(Groups, SavedRecordsCarryEachGroupsOwnMembersAndLoadBack)
{
	set_group_name(0, "kids");
	set_group_mac_list(1, "001122334455;AABBCCDDEEFF");
	// A status of 5 is accepted by the setter but saved as 1, and the record in memory is changed
	// to 1 as well.
	set_group_status(1, 5);
	set_group_schedule(1, 7);
	set_group_status(0, 0); // group 2: no name, no members
	set_group_mac_list(0, "0A0B0C0D0E0F"); // group 3
	// The negative schedule is saved as 0. This group was created by its member list and never
	// given a status, so its record ends in -1.
	set_group_schedule(3, -1);
	EXPECT_EQ(save_ac_group_list(), 0);
	EXPECT_EQ(key(0), "1:kids:7:001122334455,AABBCCDDEEFF:1");
	// A group without a name is saved under "Group" and its record index, not its id: id 2 sits in
	// record 1 and becomes Group1. After the load below that is its real name.
	EXPECT_EQ(key(1), "2:Group1:0::0");
	EXPECT_EQ(key(2), "3:Group2:0:0A0B0C0D0E0F:-1");
	EXPECT_EQ(key(3), "");
	EXPECT_STREQ(a_c_group_list[1], "2:Group1:0::0");
	EXPECT_EQ(ac_group_list[0].status, 1); // written back into the record
	EXPECT_EQ(ac_group_list[2].schedule, 0);
	EXPECT_EQ(get_group_count(), 3);
	EXPECT_FALSE(zeltNvramConfig_exist("nothing_committed_marker"));

	EXPECT_EQ(load_ac_group_list(), 3);
	char name[68];
	EXPECT_EQ(get_group_name(2, name), 1);
	EXPECT_STREQ(name, "Group1");
	EXPECT_EQ(members(2), "");
	EXPECT_EQ(get_group_status(2), 0);
	EXPECT_EQ(members(1), "001122334455,AABBCCDDEEFF");
	EXPECT_EQ(get_group_schedule(1), 7);

	// No group: every key emptied.
	for (int id : {1, 2, 3})
		del_ac_group_entry(id);
	// Planted in a key that the table has no group for. Saving an empty table still has to clear
	// it, or a later load could bring the group back.
	zeltNvramConfig_set("ac_group_list7", "8:stale:0::1");
	save_ac_group_list();
	for (int i = 0; i < 10; i++)
		EXPECT_EQ(key(i), "") << i;
	EXPECT_EQ(load_ac_group_list(), 0);
}

TEST_F(Groups, TwoHundredFiftySixMembersSurviveSaveAndLoad)
{
	std::string list;
	for (int i = 0; i < 256; i++) {
		char m[13];
		std::snprintf(m, sizeof m, "02000000%04X", i);
		list += (i ? ";" : "") + std::string(m);
	}
	ASSERT_EQ(set_group_mac_list(0, list.c_str()), 1);
	save_ac_group_list();
	// 256 members alone take 3327 characters, more than the 2047 that the in-memory image of a
	// record can hold. Loading must therefore work from the key, since the image has lost the
	// later members.
	std::string stored = key(0);
	EXPECT_GT(stored.size(), 2047u);
	EXPECT_EQ(std::strlen(a_c_group_list[0]), 2047u); // the image is cut, the key is not
	EXPECT_EQ(stored.compare(0, 2047, a_c_group_list[0]), 0);
	EXPECT_EQ(load_ac_group_list(), 1);
	// The address made for i = 255, the last in the list, which is found only if nothing was cut
	// on the way.
	const unsigned char last[6] = {0x02, 0, 0, 0, 0x00, 0xff};
	EXPECT_EQ(check_mac_by_group(1, last), 1);
	EXPECT_EQ(members(1).size(), 256u * 13 - 1);
}

TEST_F(Groups, LoadStopsAtTheFirstEmptyOrMalformedKeyAndTakesStagedValues)
{
	// Id 4 sits in record 0: loading keeps the stored ids and does not renumber them by index.
	zeltNvramConfig_set("ac_group_list0", "4:a:0:001122334455:1");
	zeltNvramConfig_set("ac_group_list1", "5:b:0::0");
	zeltNvramConfig_set("ac_group_list3", "6:c:0::0"); // behind a gap
	// Key 2 is empty, so the load ends after two groups and never reaches key 3.
	EXPECT_EQ(load_ac_group_list(), 2);
	EXPECT_EQ(get_group_index(2), -1);
	// Three keys hold text, though the load above took only two of them.
	EXPECT_EQ(get_group_count(), 3);
	for (int i = 0; i < 10; i++)
		zeltNvramConfig_set(("ac_group_list" + std::to_string(i)).c_str(),
				    (std::to_string(i + 1) + ":n" + std::to_string(i) + ":0::1").c_str());
	EXPECT_EQ(load_ac_group_list(), 9);
	// The load reports nine, yet the tenth key has gone into record 9 too. That is why a new name
	// now gets 0, for no free record, while with nine groups and record 9 unused it got -1.
	EXPECT_EQ(get_group_index(9), 10);
	EXPECT_EQ(set_group_name(99, "more"), 0); // no record free
	EXPECT_EQ(set_group_mac_list(99, "001122334455"), -1);

	// In order: no status field, a schedule that is no number, an id that is no number, one field
	// too many, a negative id and an empty status.
	struct Case {
		const char *value;
	} bad[] = {{"7:x:0:001122334455"}, {"7:x:zero::1"}, {"seven:x:0::1"}, {"7:x:0::1:extra"},
		   {"-1:x:0::1"}, {"7:x:0::"}};
	// Only key 1 is spoiled; the keys around it stay valid. The result of 1 thus shows that a bad
	// record ends the load and is not skipped.
	for (auto &c : bad) {
		zeltNvramConfig_set("ac_group_list1", c.value);
		EXPECT_EQ(load_ac_group_list(), 1) << c.value;
		EXPECT_EQ(get_group_index(1), -1) << c.value;
		EXPECT_EQ(get_group_index(0), 1);
	}
	// Over-long names and members are bounded; stored items are kept as
	// they are.
	zeltNvramConfig_set("ac_group_list1", (std::string("7:") + std::string(300, 'N') + ":0:" +
					       std::string(40, 'm') + ",zz:1")
						      .c_str());
	EXPECT_EQ(load_ac_group_list(), 9);
	char name[68];
	get_group_name(7, name);
	EXPECT_EQ(std::string(name), std::string(64, 'N'));
	// The 40-character item is cut to the 12 of an address, and "zz" stays although the setter
	// would refuse it: loading bounds items but does not check them.
	EXPECT_EQ(members(7), std::string(12, 'm') + ",zz");

	// A staged value wins over NVRAM while a transaction stages; the
	// staging file is only read.
	put_file("/tmp/soap_nvram_temp_save.txt", "\nac_group_list0@^@9:staged:0::1\nac_group_list0@^@8:later:0::1\n");
	// The staging file has two lines for the same key, and the first one wins: record 0 gets id 9,
	// not 8.
	EXPECT_EQ(load_ac_group_list(), 9);
	EXPECT_EQ(get_group_index(0), 9);
	EXPECT_EQ(read_text("/tmp/soap_nvram_temp_save.txt"),
		  "\nac_group_list0@^@9:staged:0::1\nac_group_list0@^@8:later:0::1\n");
	// The plain getter still gives the NVRAM value, so the load must have taken id 9 from the
	// staging file.
	EXPECT_STREQ(zeltNvramConfig_get("ac_group_list0"), "1:n0:0::1");
}

} // namespace
