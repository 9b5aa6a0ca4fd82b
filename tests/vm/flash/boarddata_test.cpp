// Board data on NAND (nandsim, its first block bad) and on eMMC (plain
// files for the partitions), through the library's whole-image writers.
#include "vm.hpp"

#include "zelt/boarddata.h"
#include "zelt/checksum.h"
#include "zelt/flash.h"
#include "zelt_nvram.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zelt::vm {
namespace {

// Runs the board data readers and writers against a partition of either flash kind and checks
// return values as well as raw image bytes. The fixture builds the unit, a simulated NAND chip or
// plain files with uevent entries, and then has the library detect the kind. Tests write single
// fields, fetch the whole 65536-byte image to compare offsets, and read the fields back. The
// stored kind, the partition list in /tmp and the hwver setting outlive a test, so they are
// cleared before each one. The main suite runs once per kind, a smaller one on eMMC only.
constexpr size_t kImage = 65536;

// A file that cannot be opened gives an empty string, so a log that was never created compares
// equal to "".
std::string slurp(const std::string &path)
{
	std::ifstream in(path);
	std::stringstream ss;
	ss << in.rdbuf();
	return ss.str();
}

// The temporary stream is closed at the end of the statement, so the text is in the file before
// the next library call opens it.
void put(const std::string &path, const std::string &text)
{
	std::ofstream(path, std::ios::trunc) << text;
}

// Builds the 8-byte head of a record: four magic bytes, the type, a zero byte, then the length
// with its low byte first. A length of 12 ends in 0c 00; header(0, 0) is the end marker expected
// after record 12.
std::string header(int type, size_t len)
{
	std::string h("\xbd\x0b\x0d\xbd", 4);
	h += static_cast<char>(type);
	h += '\0';
	h += static_cast<char>(len & 0xff);
	h += static_cast<char>(len >> 8);
	return h;
}

enum class Kind { Nand, Emmc };

class BoardData : public VmTest, public ::testing::WithParamInterface<Kind> {
protected:
	void SetUp() override
	{
		VmTest::SetUp();
		if (IsSkipped())
			return;
		// Detection refuses to run while a stored kind exists, and a partition list already in
		// /tmp is used as it is, so leftovers would decide this test's unit.
		shm_unlink("/partition_check_shm");
		unlink("/dev/mmcblk0");
		unlink("/tmp/mmc_parts");
		unlink("/tmp/.board_data.lock");
		zeltNvramConfig_unset("hwver");
		if (GetParam() == Kind::Nand) {
			// board_data: chip blocks 8-11, block 8 bad; 0:APPSBLENV: 12-16.
			ASSERT_TRUE(load_nandsim("8,4,5,4", "8,14"));
			// Names go to the partitions by position. Bad chip block 14 therefore falls in the
			// middle of 0:APPSBLENV, and block 8 is the first of board_data.
			name_mtd({"0:SBL1", "board_data", "0:APPSBLENV", "0:ART"});
		} else {
			// Must come before the mount below, which would otherwise cover /sys/class/block for
			// other processes too.
			isolate_mounts();
			umount2("/sys/class/block", MNT_DETACH);
			ASSERT_EQ(mount("tmpfs", "/sys/class/block", "tmpfs", 0, nullptr), 0);
			// All 0xff is what erased NAND reads as, so the expectations for a fresh unit hold for
			// both kinds.
			place(3, "board_data", std::string(kImage, '\xff'));
			place(12, "0:APPSBLENV", std::string(4096, '\0'));
			// An empty file is enough: detection reports eMMC when /dev/mmcblk0 is there. It has
			// to be in place before the detection below, whose answer is then kept.
			put("/dev/mmcblk0", "");
		}
		ASSERT_EQ(detect_partition_type(), 0);
		ASSERT_EQ(get_partition_type(), GetParam() == Kind::Emmc ? 1 : 0);
	}
	void TearDown() override
	{
		// GoogleTest calls TearDown even when SetUp skipped the test, and outside the VM these
		// paths would be the host's own.
		if (!in_vm())
			return;
		unname_mtd();
		// The NAND setup mounts nothing here, so a failing umount2 is ignored.
		umount2("/sys/class/block", MNT_DETACH);
		shm_unlink("/partition_check_shm");
		for (const char *f : {"/dev/mmcblk0", "/dev/mmcblk0p3", "/dev/mmcblk0p12", "/tmp/mmc_parts"})
			unlink(f);
		zeltNvramConfig_unset("hwver");
	}
	// Fakes one eMMC partition from two files. For slot 3 they are
	// /sys/class/block/mmcblk0p3/uevent, whose PARTNAME line the lookup by name needs, and
	// /dev/mmcblk0p3, which holds the content.
	static void place(int slot, const std::string &name, const std::string &content)
	{
		std::string dir = "/sys/class/block/mmcblk0p" + std::to_string(slot);
		mkdir(dir.c_str(), 0755);
		put(dir + "/uevent", "DEVNAME=mmcblk0p" + std::to_string(slot) +
					     "\nDEVTYPE=partition\nPARTNAME=" + name + "\n");
		put("/dev/mmcblk0p" + std::to_string(slot), content);
	}
	// Reads through the library, so bad blocks are already skipped and an offset means the same on
	// both kinds. It uses EXPECT because a fatal assertion needs a function returning void; after
	// a failed read the caller still gets the buffer.
	static std::string image()
	{
		std::string img(kImage, '\0');
		EXPECT_EQ(read_board_data(img.data()), 0);
		return img;
	}
	// A successful write returns the image size on eMMC but 0 on NAND; a refusal is -1 on both.
	int ok() const { return GetParam() == Kind::Emmc ? 65536 : 0; }
};

TEST_P(BoardData, PartitionOfTheUnit)
{
	char out[64] = "";
	if (GetParam() == Kind::Emmc) {
		EXPECT_EQ(get_boarddata_partition(out, sizeof out), 1);
		EXPECT_STREQ(out, "/dev/mmcblk0p3");
	} else {
		EXPECT_EQ(get_boarddata_partition(out, sizeof out), 0);
		EXPECT_STREQ(out, "board_data");
	}
	std::string img = image();
	EXPECT_EQ(img, std::string(kImage, '\xff'));
	// A blank part holds no PIN: -1 and the message, for any size.
	char pin[9];
	testing::internal::CaptureStdout();
	EXPECT_EQ(bd_read_pin(pin, 8), -1);
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "PIN number not found!\n");
}

TEST_P(BoardData, FixedFieldsWrittenAndReadBack)
{
	ASSERT_EQ(bd_write_board_id("KXD513_BOARD"), ok());
	const unsigned char m1[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
	const unsigned char m2[6] = {0xa0, 0xb1, 0xc2, 0xd3, 0xe4, 0xf5};
	ASSERT_EQ(bd_write_eth_mac(m1, m2), ok());
	std::string sn(32, 'S');
	sn[0] = '7';
	ASSERT_EQ(bd_write_sn(sn.c_str()), ok());
	ASSERT_EQ(bd_write_pin("12345670"), ok());
	ASSERT_EQ(bd_write_hwver("HW-1.0"), ok());
	ASSERT_EQ(bd_write_hwver_other("OTHER-2"), ok());
	const uint16_t bundle = 0x0705;
	ASSERT_EQ(bd_write_bundle_data(&bundle), ok());
	ASSERT_EQ(bd_write_sku_info(7), ok());

	std::string img = image();
	EXPECT_EQ(img.substr(0, 13), std::string("KXD513_BOARD\0", 13));
	EXPECT_EQ(img.substr(64, 12), std::string(reinterpret_cast<const char *>(m1), 6) +
					      std::string(reinterpret_cast<const char *>(m2), 6));
	EXPECT_EQ(img.substr(76, 32), sn) << "32 characters, no terminator";
	EXPECT_EQ(img.substr(108, 8), "12345670");
	EXPECT_EQ(img.substr(116, 2), std::string("\x07\x00", 2));
	EXPECT_EQ(img.substr(118, 32), "HW-1.0" + std::string(26, '\0'));
	EXPECT_EQ(img.substr(150, 2), std::string("\x05\x07", 2));
	EXPECT_EQ(img.substr(160, 32), "OTHER-2" + std::string(25, '\0'));

	char id[64];
	ASSERT_EQ(bd_read_board_id(id, sizeof id), 0);
	EXPECT_STREQ(id, "KXD513_BOARD");
	char id5[5];
	ASSERT_EQ(bd_read_board_id(id5, sizeof id5), 0);
	EXPECT_STREQ(id5, "KXD5");
	unsigned char r1[6], r2[6];
	ASSERT_EQ(bd_read_eth_mac(r1, r2), 0);
	EXPECT_EQ(std::memcmp(r1, m1, 6), 0);
	EXPECT_EQ(std::memcmp(r2, m2, 6), 0);
	char snb[33];
	std::memset(snb, 'X', sizeof snb);
	ASSERT_EQ(bd_read_sn(snb, 32), 0);
	EXPECT_EQ(std::string(snb), sn);
	char snsmall[9];
	ASSERT_EQ(bd_read_sn(snsmall, 8), 0);
	EXPECT_EQ(std::string(snsmall), sn.substr(0, 8));
	// size counts characters: a caller's 9-byte buffer and size 8 is the
	// common read; a larger size never writes past out[8].
	for (int size : {8, 9, 64}) {
		SCOPED_TRACE(size);
		char pin[12];
		std::memset(pin, 'X', sizeof pin);
		ASSERT_EQ(bd_read_pin(pin, size), 0);
		EXPECT_STREQ(pin, "12345670");
		EXPECT_EQ(pin[9], 'X') << "written past the terminator";
	}
	for (int size : {7, 0, -1}) {
		SCOPED_TRACE(size);
		char pin[12];
		std::memset(pin, 'X', sizeof pin);
		EXPECT_EQ(bd_read_pin(pin, size), -1);
		EXPECT_EQ(std::string(pin, sizeof pin), std::string(sizeof pin, 'X')) << "written on refusal";
	}
	char hw[40] = {};
	ASSERT_EQ(bd_read_hwver(hw, 32), 0);
	EXPECT_STREQ(hw, "HW-1.0");
	ASSERT_EQ(bd_read_hwver_other(hw, 8), 0);
	EXPECT_STREQ(hw, "OTHER-2");
	uint16_t b = 0;
	ASSERT_EQ(bd_read_bundle_data(&b, 2), 0);
	EXPECT_EQ(b, 0x0705);
	EXPECT_EQ(bd_read_bundle_data(&b, 1), -1);
	EXPECT_EQ(bd_read_bundle_dev_type(), 7);

	uint16_t code = 0;
	char sku[8], lang[32], wr[4], gmt[8];
	ASSERT_EQ(bd_read_sku_info(&code, sku, 8, lang, 32, wr, 4, gmt, 8), 0);
	EXPECT_EQ(code, 7);
	EXPECT_STREQ(sku, "IN");
	EXPECT_STREQ(lang, "Indic");
	EXPECT_STREQ(wr, "17");
	EXPECT_STREQ(gmt, "55");
	ASSERT_EQ(bd_write_sku_info(20), ok());
	ASSERT_EQ(bd_read_sku_info(&code, sku, 8, lang, 32, wr, 4, gmt, 8), 0);
	EXPECT_EQ(code, 20);
	EXPECT_STREQ(sku, "");
	EXPECT_STREQ(lang, "English");
	EXPECT_STREQ(wr, "5");
	EXPECT_STREQ(gmt, "0");
	EXPECT_EQ(bd_read_sku_info(&code, sku, 7, lang, 32, wr, 4, gmt, 8), -1);
	EXPECT_EQ(bd_read_sku_info(nullptr, sku, 8, lang, 32, wr, 4, gmt, 8), -1);
}

TEST_P(BoardData, RefusedFieldsChangeNothing)
{
	// A valid pin goes in first, so the refused pins below have a stored value they could damage.
	ASSERT_EQ(bd_write_pin("12345670"), ok());
	std::string before = image();
	struct Case {
		const char *what;
		int rc;
	} cases[] = {
		{"board id of 64", bd_write_board_id(std::string(64, 'b').c_str())},
		{"serial of 33", bd_write_sn(std::string(33, 's').c_str())},
		{"pin checksum", bd_write_pin("12345671")},
		{"pin length", bd_write_pin("1234567")},
		{"pin format", bd_write_pin("1234567x")},
		{"ssid of 33", bd_write_ssid(std::string(33, 's').c_str(), 1)},
		{"ssid control char", bd_write_ssid("bad\x01", 2)},
		{"passphrase of 7", bd_write_passphrase("1234567", 1)},
		{"passphrase of 64", bd_write_passphrase(std::string(64, 'p').c_str(), 3)},
		{"https of 10", bd_write_httpsEnable("1234567890")},
		{"sso of 3", bd_write_sso("123")},
		{"geo of 3", bd_write_geo("123")},
		{"hwrevision of 33", bd_write_hwrevision(std::string(33, 'h').c_str())},
		{"xtrim 0x10000", bd_write_xtrim("0x10000")},
		{"NULL text", bd_write_ssid(nullptr, 1)},
	};
	// The writes already ran, in the order listed, while the array was being initialised; this
	// loop only looks at their results.
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(c.rc, -1);
	}
	// Comparing inside EXPECT_TRUE keeps a mismatch from printing two 64 KiB images.
	EXPECT_TRUE(image() == before);
	char pin[9];
	EXPECT_EQ(bd_read_pin(pin, sizeof pin), 0);
	EXPECT_STREQ(pin, "12345670");
}

TEST_P(BoardData, RecordsOfEveryTypeAndTheLayoutAfterAWrite)
{
	std::string ss2 = "Guest Net 2";
	// ssid 2 is stored as record type 3. On an image without records, this one write has to lay
	// out all twelve.
	ASSERT_EQ(bd_write_ssid(ss2.c_str(), 2), ok());
	std::string img = image();
	std::string want;
	// The stored length counts the NUL, 11 + 1 = 12 for this text. The other records are bare
	// heads of length 0, so the expected area is 12 * 8 + 12 bytes and the 8-byte end marker.
	for (int t = 1; t <= 12; t++)
		want += header(t, t == 3 ? ss2.size() + 1 : 0) + (t == 3 ? ss2 + '\0' : "");
	want += header(0, 0);
	EXPECT_EQ(img.substr(0x8000, want.size()), want);
	char out[80];
	ASSERT_EQ(bd_read_ssid(out, sizeof out, 2), 0);
	EXPECT_EQ(std::string(out), ss2);
	// An empty record reads as an empty text (every check but the
	// passphrase's accepts it).
	ASSERT_EQ(bd_read_ssid(out, sizeof out, 1), 0);
	EXPECT_STREQ(out, "");

	// The lambdas capture nothing, so they convert to plain function pointers and the numbered
	// fields fit the same table as the rest. A false reads_back marks a value that the writer
	// accepts but the reader refuses.
	struct Case {
		const char *what;
		int (*write)(const char *);
		int (*read)(char *, int);
		const char *value;
		bool reads_back;
	} cases[] = {
		{"ssid 1", [](const char *t) { return bd_write_ssid(t, 1); },
		 [](char *o, int s) { return bd_read_ssid(o, s, 1); }, "Home", true},
		{"ssid 3", [](const char *t) { return bd_write_ssid(t, 3); },
		 [](char *o, int s) { return bd_read_ssid(o, s, 3); }, "Third ~ SSID", true},
		{"passphrase 1", [](const char *t) { return bd_write_passphrase(t, 1); },
		 [](char *o, int s) { return bd_read_passphrase(o, s, 1); }, "correct horse", true},
		{"passphrase 2", [](const char *t) { return bd_write_passphrase(t, 2); },
		 [](char *o, int s) { return bd_read_passphrase(o, s, 2); }, "12345678", true},
		{"passphrase 3", [](const char *t) { return bd_write_passphrase(t, 3); },
		 [](char *o, int s) { return bd_read_passphrase(o, s, 3); }, "third pass", true},
		{"https", bd_write_httpsEnable, bd_read_httpsEnable, "1", true},
		{"sso", bd_write_sso, bd_read_sso, "1", true},
		{"geo", bd_write_geo, bd_read_geo, "0", true},
		{"als", bd_write_als_lpl_data, bd_read_als_lpl_data, "12,34,56", true},
		{"hwrevision", bd_write_hwrevision, bd_read_hwrevision, "R03", true},
		{"xtrim", bd_write_xtrim, bd_read_xtrim, "0x1F", true},
		{"xtrim 0xFFFF", bd_write_xtrim, bd_read_xtrim, "0xFFFF", false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		ASSERT_EQ(c.write(c.value), ok());
		char buf[80];
		if (c.reads_back) {
			ASSERT_EQ(c.read(buf, sizeof buf), 0);
			EXPECT_STREQ(buf, c.value);
		} else {
			EXPECT_EQ(c.read(buf, sizeof buf), -1);
		}
	}
	// Every earlier record survived the later writes.
	ASSERT_EQ(bd_read_ssid(out, sizeof out, 2), 0);
	EXPECT_EQ(std::string(out), ss2);
	ASSERT_EQ(bd_read_ssid(out, sizeof out, 1), 0);
	EXPECT_STREQ(out, "Home");
	// A buffer too small for the record.
	char tiny[4];
	EXPECT_EQ(bd_read_ssid(tiny, sizeof tiny, 3), -1);
	// The layout is records 1 to 12 in order, then the end marker.
	img = image();
	// Walks by the stored lengths, so a wrong length makes the next magic check fail. "Home" takes
	// 5 bytes with its NUL, which puts record 2 at 0x8000 + 8 + 5 = 0x800d.
	size_t pos = 0x8000;
	for (int t = 1; t <= 12; t++) {
		ASSERT_EQ(img.substr(pos, 4), std::string("\xbd\x0b\x0d\xbd", 4)) << t;
		EXPECT_EQ(static_cast<unsigned char>(img[pos + 4]), t);
		size_t len = static_cast<unsigned char>(img[pos + 6]) | static_cast<unsigned char>(img[pos + 7]) << 8;
		pos += 8 + len;
	}
	EXPECT_EQ(img.substr(pos, 8), header(0, 0));
}

TEST_P(BoardData, StoredTextFailingItsReadCheck)
{
	// Edits the image in memory and stores it whole, which goes round the text checks of the field
	// writers. Only the reader's own check is left to refuse the tab.
	std::string img = image();
	const char bad[] = "tab\there";
	ASSERT_EQ(bd_write_record_2(1, bad, img.data(), sizeof bad), 0);
	ASSERT_EQ(write_board_data(img.data()), ok());
	char out[64];
	EXPECT_EQ(bd_read_ssid(out, sizeof out, 1), -1);
	// A stored text without its NUL still ends inside the buffer.
	std::string img2 = image();
	// Length 8 leaves the NUL out of the record. Type 11 is the one bd_read_hwrevision reads.
	ASSERT_EQ(bd_write_record_2(11, "ABCDEFGH", img2.data(), 8), 0);
	ASSERT_EQ(write_board_data(img2.data()), ok());
	char hw[6];
	std::memset(hw, 'X', sizeof hw);
	EXPECT_EQ(bd_read_hwrevision(hw, sizeof hw), -1) << "8 bytes do not fit 6";
	// Nine bytes hold the eight stored ones and the terminator that the reader has to add.
	char hw9[9];
	ASSERT_EQ(bd_read_hwrevision(hw9, sizeof hw9), 0);
	EXPECT_STREQ(hw9, "ABCDEFGH");
}

TEST_P(BoardData, FullRecordArea)
{
	// The record area is the upper 32768 bytes of the image. 32600 + 32 characters and 13 heads of
	// 8 bytes already take 32736 of them, so 63 more characters cannot fit.
	ASSERT_EQ(bd_write_als_lpl_data(std::string(32600, 'a').c_str()), ok());
	ASSERT_EQ(bd_write_ssid(std::string(32, 's').c_str(), 1), ok());
	std::string before = image();
	// The message tells this refusal apart from other reasons for -1. GetCapturedStdout also ends
	// the capture, so it has to be called.
	testing::internal::CaptureStdout();
	EXPECT_EQ(bd_write_passphrase(std::string(63, 'p').c_str(), 1), -1);
	EXPECT_NE(testing::internal::GetCapturedStdout().find("No room to add last magic"), std::string::npos);
	EXPECT_TRUE(image() == before);
}

TEST_P(BoardData, SecondProcessReadsWhatTheFirstWrote)
{
	ASSERT_EQ(bd_write_sn("SN-FROM-PARENT"), ok());
	ASSERT_EQ(bd_write_ssid("Parent SSID", 1), ok());
	pid_t pid = fork();
	ASSERT_GE(pid, 0);
	// The child reports through its exit status, since failures recorded in its copy of GoogleTest
	// would not reach the parent. _exit keeps it from going on with the remaining tests.
	if (pid == 0) {
		char sn[33], ssid[40];
		bool good = bd_read_sn(sn, 32) == 0 && std::strcmp(sn, "SN-FROM-PARENT") == 0 &&
			    bd_read_ssid(ssid, sizeof ssid, 1) == 0 && std::strcmp(ssid, "Parent SSID") == 0;
		_exit(good ? 0 : 1);
	}
	int st = 0;
	waitpid(pid, &st, 0);
	EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
}

// A field write reads, changes and stores the whole image. Two processes that overlapped would
// each put back the other's old field, so both values survive only if the whole sequence is locked
// between processes.
TEST_P(BoardData, ConcurrentWritersOfDifferentFieldsBothSurvive)
{
	// New values each round keep a field left over from the round before from passing.
	for (int round = 0; round < 4; round++) {
		SCOPED_TRACE(round);
		int go[2];
		ASSERT_EQ(pipe(go), 0);
		std::string id = "BOARD-" + std::to_string(round);
		std::string ssid = "Net-" + std::to_string(round);
		pid_t kids[2];
		for (int k = 0; k < 2; k++) {
			kids[k] = fork();
			ASSERT_GE(kids[k], 0);
			if (kids[k] == 0) {
				// The pipe is the starting gate: read returns once no write end is open any more.
				// A child that kept its own copy of go[1] would wait for itself forever.
				close(go[1]);
				char c;
				(void)!read(go[0], &c, 1);
				// Success is 0 or 65536 depending on the kind, so only -1 becomes a failing exit
				// status.
				int rc = k == 0 ? bd_write_board_id(id.c_str()) : bd_write_ssid(ssid.c_str(), 1);
				_exit(rc == -1 ? 1 : 0);
			}
		}
		close(go[0]);
		close(go[1]); // both start at once
		for (pid_t p : kids) {
			int st = 0;
			waitpid(p, &st, 0);
			EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
		}
		char out[64];
		ASSERT_EQ(bd_read_board_id(out, sizeof out), 0);
		EXPECT_EQ(std::string(out), id);
		ASSERT_EQ(bd_read_ssid(out, sizeof out, 1), 0);
		EXPECT_EQ(std::string(out), ssid);
	}
}

TEST_P(BoardData, SerialNumberReachesTheBootEnvironmentAsOneWord)
{
	// A recording fw_setenv ahead of everything on PATH.
	mkdir("/tmp/zelt-vm-bin", 0755);
	// Logs each argument in brackets and each call on its own line, so a value split into several
	// words would show as extra brackets.
	put("/tmp/zelt-vm-bin/fw_setenv", "#!/bin/sh\nfor a; do printf '[%s]' \"$a\"; done >> /tmp/fw_setenv.log\necho >> /tmp/fw_setenv.log\n");
	chmod("/tmp/zelt-vm-bin/fw_setenv", 0755);
	// The old PATH stays behind the new folder, so other commands are still found.
	std::string path = std::string("/tmp/zelt-vm-bin:") + getenv("PATH");
	setenv("PATH", path.c_str(), 1);
	unlink("/tmp/fw_setenv.log");

	ASSERT_EQ(bd_write_sn("plain"), ok());
	EXPECT_EQ(slurp("/tmp/fw_setenv.log"), "") << "only the KXD423 sets the environment";
	zeltNvramConfig_set("hwver", "KXD423");
	// A shell that parsed this text would split it, create /tmp/pwned and run id. It is 27
	// characters long, so it fits the 32-byte serial field.
	const char *hostile = "a'b; touch /tmp/pwned $(id)";
	ASSERT_EQ(bd_write_sn(hostile), ok());
	// The code reaches the environment as four upper-case hex digits: 0x0A becomes 000A.
	ASSERT_EQ(bd_write_sku_info(0x0A), ok());
	EXPECT_EQ(slurp("/tmp/fw_setenv.log"),
		  std::string("[serial_number][") + hostile + "]\n[region][000A]\n");
	EXPECT_NE(access("/tmp/pwned", F_OK), 0);
	char sn[33];
	ASSERT_EQ(bd_read_sn(sn, 32), 0);
	EXPECT_STREQ(sn, hostile);
}

// The guest's grep is the router's (busybox, see main.cpp): it reads the
// partition's binary bytes as text, where GNU grep would only say that a
// binary file matches.
TEST_P(BoardData, RegionFromTheBootEnvironment)
{
	// region=00021 has five digits and must not count. Of the two lines with exactly four digits
	// the first wins, giving 2 and not 3.
	std::string env = std::string(4, '\x12') + "baudrate=115200\nregion=00021\nregion=0002\nregion=0003\n";
	// 2048 bytes are one NAND page; a write that is not whole pages is refused.
	env.resize(2048, '\0');
	if (GetParam() == Kind::Nand)
		ASSERT_EQ(nand_mtd_write("0:APPSBLENV", env.data(), static_cast<int>(env.size())), 0);
	else
		put("/dev/mmcblk0p12", env);
	EXPECT_EQ(get_env_region(), 2);
	// One digit and five digits both miss the four-digit form, so the result is 0, the value for
	// no region.
	std::string none = "region=2\nregion=00002\n";
	none.resize(2048, '\0');
	if (GetParam() == Kind::Nand)
		ASSERT_EQ(nand_mtd_write("0:APPSBLENV", none.data(), static_cast<int>(none.size())), 0);
	else
		put("/dev/mmcblk0p12", none);
	EXPECT_EQ(get_env_region(), 0);
}

INSTANTIATE_TEST_SUITE_P(Units, BoardData, ::testing::Values(Kind::Nand, Kind::Emmc),
			 [](const auto &info) { return info.param == Kind::Nand ? "Nand" : "Emmc"; });

// A suite name of its own lets these tests be instantiated for eMMC alone.
class BoardDataEmmc : public BoardData {};

TEST_P(BoardDataEmmc, UnreadableImageIsNeverWrittenOver)
{
	// 1000 bytes are less than an image, so the read inside each writer fails. Going on from there
	// would store an image that was never fully read.
	put("/dev/mmcblk0p3", std::string(1000, 'g'));
	EXPECT_EQ(bd_write_board_id("NEW"), -1);
	EXPECT_EQ(bd_write_ssid("NEW", 1), -1);
	EXPECT_EQ(slurp("/dev/mmcblk0p3"), std::string(1000, 'g'));
	char id[64];
	EXPECT_EQ(bd_read_board_id(id, sizeof id), -1);
	// This reader has no -1: a failed read gives 0.
	EXPECT_EQ(bd_read_bundle_dev_type(), 0);
}

TEST_P(BoardDataEmmc, RegionFallsBackToSlot17)
{
	// No partition named 0:APPSBLENV: the environment is read from slot 17.
	std::string dir = "/sys/class/block/mmcblk0p12";
	put(dir + "/uevent", "PARTNAME=other\n");
	// Without this, a list made earlier would still show the old name for slot 12.
	unlink("/tmp/mmc_parts");
	put("/dev/mmcblk0p17", "region=0011\n");
	// The digits are read as hex, so 0011 is 0x11, which is 17.
	EXPECT_EQ(get_env_region(), 0x11);
	// TearDown does not remove slot 17's file, so it goes here.
	unlink("/dev/mmcblk0p17");
}

INSTANTIATE_TEST_SUITE_P(Units, BoardDataEmmc, ::testing::Values(Kind::Emmc),
			 [](const auto &) { return "Emmc"; });

} // namespace
} // namespace zelt::vm
