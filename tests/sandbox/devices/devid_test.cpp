// The device identification table: file reading, search, choosers, dump.
#include "devices_support.hpp"

#include <cstdlib>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>

using namespace zelt::test;

namespace {

class DevId : public SandboxTest {
protected:
	void TearDown() override
	{
		while (head_) {
			node *next = head_->next;
			free(head_);
			head_ = next;
		}
	}
	node *head_ = nullptr;
};

struct Rec {
	std::string bytes = std::string(DEV_ID_RECORD_SIZE, '\0');
	Rec &text(size_t off, const std::string &t)
	{
		bytes.replace(off, t.size(), t);
		return *this;
	}
	Rec &i32(size_t off, uint32_t v)
	{
		for (int i = 0; i < 4; i++)
			bytes[off + i] = static_cast<char>(v >> (8 * i));
		return *this;
	}
	Rec &i64(size_t off, uint64_t v)
	{
		for (int i = 0; i < 8; i++)
			bytes[off + i] = static_cast<char>(v >> (8 * i));
		return *this;
	}
};

const char *kNand = "/tmp/media/nand/device-identification/devDataStructure";

std::vector<std::string> macs(node *n)
{
	std::vector<std::string> out;
	for (; n; n = n->next)
		out.emplace_back(reinterpret_cast<char *>(n->rec + 889));
	return out;
}

TEST_F(DevId, ReadsWholeRecordsFromTmpBeforeNand)
{
	put_file(kNand, Rec().text(889, "aa:00:00:00:00:01").bytes);
	put_file("/tmp/devDataStructure", Rec().text(889, "aa:00:00:00:00:02").bytes +
						  Rec().text(889, "aa:00:00:00:00:03").bytes + std::string(100, 'x'));
	testing::internal::CaptureStdout();
	ASSERT_EQ(readDevIdTablefromFile(&head_), 0);
	std::string out = testing::internal::GetCapturedStdout();
	EXPECT_EQ(out.rfind("[readDevIdTablefromFile][", 0), 0u);
	EXPECT_NE(out.find("]FILE: /tmp/devDataStructure\n"), std::string::npos);
	EXPECT_EQ(macs(head_), (std::vector<std::string>{"aa:00:00:00:00:02", "aa:00:00:00:00:03"}));
	TearDown();

	remove_path("/tmp/devDataStructure");
	testing::internal::CaptureStdout();
	ASSERT_EQ(readDevIdTablefromFile(&head_), 0);
	EXPECT_NE(testing::internal::GetCapturedStdout().find("]FILE: " + std::string(kNand) + "\n"),
		  std::string::npos);
	EXPECT_EQ(macs(head_), (std::vector<std::string>{"aa:00:00:00:00:01"}));
	TearDown();

	put_file("/tmp/devDataStructure", "");
	testing::internal::CaptureStdout();
	ASSERT_EQ(readDevIdTablefromFile(&head_), 0);
	testing::internal::GetCapturedStdout();
	EXPECT_EQ(head_, nullptr);

	// Missing everywhere: the message on the console and in the log.
	remove_path("/tmp/devDataStructure");
	remove_path(kNand);
	clear_logs();
	testing::internal::CaptureStdout();
	EXPECT_EQ(readDevIdTablefromFile(&head_), -1);
	testing::internal::GetCapturedStdout();
	EXPECT_EQ(head_, nullptr);
	std::string msg = std::string("File: ") + kNand + " not found. \n";
	EXPECT_EQ(read_text("/dev/console"), msg);
	EXPECT_EQ(read_text("/tmp/dbg_log"), msg);
	EXPECT_EQ(readDevIdTablefromFile(nullptr), -1);
}

// A data-segment limit in a forked child: meaningless under the sanitizers'
// allocator and under the emulator (whose own memory the limit counts).
#if !defined(__SANITIZE_ADDRESS__) && !defined(ZELT_UNDER_EMULATOR)
long data_kb()
{
	std::ifstream in("/proc/self/status");
	std::string line;
	while (std::getline(in, line))
		if (line.rfind("VmData:", 0) == 0)
			return std::atol(line.c_str() + 7);
	return -1;
}

// Out of memory part-way: the nodes read so far stay reachable from the
// head for the caller to free, and the result is -1.
TEST_F(DevId, OutOfMemoryLeavesTheNodesReadWithTheCaller)
{
	std::string file;
	for (int i = 0; i < 8000; i++)
		file += Rec().text(889, "node" + std::to_string(i)).bytes;
	put_file("/tmp/devDataStructure", file);
	pid_t pid = fork();
	if (pid == 0) {
		long kb = data_kb();
		rlimit lim{};
		lim.rlim_cur = lim.rlim_max = static_cast<rlim_t>(kb + 3 * 1024) * 1024;
		if (kb < 0 || setrlimit(RLIMIT_DATA, &lim) != 0)
			_exit(10);
		node *head = nullptr;
		int r = readDevIdTablefromFile(&head);
		int n = 0;
		bool ordered = true;
		for (node *p = head; p; p = p->next, n++)
			ordered = ordered && std::string(reinterpret_cast<char *>(p->rec + 889)) ==
						     "node" + std::to_string(n);
		_exit(r == -1 && n > 10 && n < 8000 && ordered ? 0 : 20);
	}
	int st = 0;
	ASSERT_EQ(waitpid(pid, &st, 0), pid);
	ASSERT_TRUE(WIFEXITED(st));
	EXPECT_EQ(WEXITSTATUS(st), 0);
}
#endif

TEST_F(DevId, SearchIsExactAndMovesThePointer)
{
	put_file("/tmp/devDataStructure", Rec().text(889, "aa:00:00:00:00:01").bytes +
						  Rec().text(889, "aa:00:00:00:00:02").bytes +
						  Rec().text(889, std::string(18, 'f')).text(907, "x").bytes);
	testing::internal::CaptureStdout();
	ASSERT_EQ(readDevIdTablefromFile(&head_), 0);
	testing::internal::GetCapturedStdout();
	clear_logs();
	node *pos = head_;
	EXPECT_EQ(searchDevIdNodeByMac(&pos, "aa:00:00:00:00:02"), 0);
	EXPECT_EQ(pos, head_->next);
	EXPECT_EQ(searchDevIdNodeByMac(&pos, "aa:00:00:00:00:01"), -1); // forward only
	EXPECT_EQ(pos, head_->next);
	pos = head_;
	EXPECT_EQ(searchDevIdNodeByMac(&pos, "AA:00:00:00:00:01"), -1); // case counts
	EXPECT_EQ(searchDevIdNodeByMac(&pos, "aa:00:00:00:00:0"), -1);  // whole text
	// An unterminated MAC field ends at its span.
	EXPECT_EQ(searchDevIdNodeByMac(&pos, std::string(18, 'f').c_str()), 0);
	EXPECT_EQ(pos, head_->next->next);
	node *none = nullptr;
	EXPECT_EQ(searchDevIdNodeByMac(&none, "aa:00:00:00:00:01"), -1);
	EXPECT_EQ(read_text("/dev/console"),
		  "find Node mac: aa:00:00:00:00:02Not find the mac: aa:00:00:00:00:01"
		  "Not find the mac: AA:00:00:00:00:01Not find the mac: aa:00:00:00:00:0"
		  "find Node mac: ffffffffffffffffffEmpty List.");
	EXPECT_EQ(searchDevIdNodeByMac(nullptr, "x"), -1);
}

TEST_F(DevId, ChoosersByPriority)
{
	struct Case {
		Rec rec;
		int (*fn)(node *, char *);
		int want;
		const char *text, *console;
	} cases[] = {
		{Rec().text(0, "user").text(856, "host").text(688, "dhcp").text(356, "qndl"),
		 getDeviceNameByPriority, 0, "user", "Device Name: \"user\"."},
		{Rec().text(856, "host").text(688, "dhcp").text(356, "qndl"), getDeviceNameByPriority, 0,
		 "host", "Device Name: \"host\"."},
		{Rec().text(688, "dhcp").text(356, "qndl"), getDeviceNameByPriority, 0, "dhcp", nullptr},
		{Rec().text(356, std::string(64, 'q')), getDeviceNameByPriority, 0, nullptr, nullptr},
		{Rec(), getDeviceNameByPriority, -1, "keep", "Device Name not defined."},
		{Rec().text(68, std::string(100, 'm')).text(520, "fing"), getDeviceModelByPriority, 0,
		 nullptr, nullptr},
		{Rec().text(520, "fing"), getDeviceModelByPriority, 0, "fing", "Device Model: \"fing\"."},
		{Rec(), getDeviceModelByPriority, -1, "keep", "Device Model not defined."},
		{Rec().text(32, "utype").text(420, "qtype"), getDeviceTypeByPriority, 0, "utype", nullptr},
		{Rec().text(420, "qtype"), getDeviceTypeByPriority, 0, "qtype", "Device Type: \"qtype\"."},
		{Rec(), getDeviceTypeByPriority, -1, "keep", "Device type not defined."},
	};
	for (size_t i = 0; i < std::size(cases); i++) {
		SCOPED_TRACE(i);
		const Case &c = cases[i];
		node n{};
		memcpy(n.rec, c.rec.bytes.data(), DEV_ID_RECORD_SIZE);
		char out[65];
		memset(out, 'z', sizeof out);
		strcpy(out, "keep");
		clear_logs();
		EXPECT_EQ(c.fn(&n, out), c.want);
		if (c.text) {
			EXPECT_STREQ(out, c.text);
		}
		if (c.console) {
			EXPECT_EQ(read_text("/dev/console"), c.console);
		}
	}
	// Cuts: 64 characters and the terminator.
	node n{};
	memcpy(n.rec, Rec().text(356, std::string(64, 'q')).bytes.data(), DEV_ID_RECORD_SIZE);
	char out[66];
	memset(out, 'z', sizeof out);
	ASSERT_EQ(getDeviceNameByPriority(&n, out), 0);
	EXPECT_EQ(std::string(out), std::string(64, 'q'));
	EXPECT_EQ(out[65], 'z');
	memcpy(n.rec, Rec().text(68, std::string(100, 'm')).bytes.data(), DEV_ID_RECORD_SIZE);
	ASSERT_EQ(getDeviceModelByPriority(&n, out), 0);
	EXPECT_EQ(std::string(out), std::string(64, 'm'));
	// The type chooser zero-fills its 65 bytes.
	memset(out, 'z', sizeof out);
	memcpy(n.rec, Rec().text(32, "tv").bytes.data(), DEV_ID_RECORD_SIZE);
	ASSERT_EQ(getDeviceTypeByPriority(&n, out), 0);
	EXPECT_EQ(std::string(out, 65), "tv" + std::string(63, '\0'));
	EXPECT_EQ(out[65], 'z');
	EXPECT_EQ(getDeviceNameByPriority(nullptr, out), -1);
	EXPECT_EQ(getDeviceTypeByPriority(&n, nullptr), -1);
}

TEST_F(DevId, DumpPrintsEveryFieldInOrder)
{
	Rec r;
	r.text(0, "uname").text(32, "utype").i32(64, 7).text(68, "umodel").text(356, "qname")
		.text(420, "qtype").i32(452, static_cast<uint32_t>(-2)).text(456, "ftype").text(488, "fbrand")
		.text(520, "fmodel").text(552, "fos").text(584, "fver").text(616, "vendor")
		.text(656, "dvendor").text(688, "dhost").text(721, "dopts").text(856, "host")
		.text(889, "aa:bb:cc:dd:ee:ff").text(907, "192.168.1.9").text(923, "eth1").i32(1004, 1)
		.i64(1008, 0x123456789aULL).text(1080, "qos").i32(1112, 3).text(1116, "usr").i32(1148, 4);
	put_file("/tmp/devDataStructure", r.bytes + Rec().text(0, std::string(32, 'n')).bytes);
	testing::internal::CaptureStdout();
	ASSERT_EQ(readDevIdTablefromFile(&head_), 0);
	testing::internal::GetCapturedStdout();
	clear_logs();
	print_dev_table(head_);
	std::string con = read_text("/dev/console");
	EXPECT_EQ(con, read_text("/tmp/dbg_log"));
	std::string first =
		"==== print_dev_table: node begin ====\n"
		"[srcUsr]\ndevNameByUser: uname\ndevTypeName: utype\ndevTypeIndex: 7\ndevModelByUser: umodel\n"
		"[srcQNDL]\ndevNameByQNDL: qname\ndevTypeName: qtype\ndevTypeIndex: -2\n"
		"[srcFingResult]\ndevTypeByFing: ftype\ndevBrandByFing: fbrand\ndevModelByFing: fmodel\n"
		"devOSByFing: fos\ndevOSVerByFing: fver\ndevMacVendor: vendor\n"
		"[srcDhcp]\ndevDhcpVendor: dvendor\ndevDhcpHostName: dhost\ndevDhcpOpts: dopts\n"
		"[srcBasic]\ndevHostName: host\ndevMacAddr: aa:bb:cc:dd:ee:ff\ndevIpAddr: 192.168.1.9\n"
		"devConnInteface: eth1\ndevConnStat: 1\nlastUpdateTime: 78187493530\n"
		"[srcLegacy]\ndevTypeName(qos): qos\ndevTypeIndex(qos): 3\ndevTypeName(usr): usr\n"
		"devTypeIndex(usr): 4\n"
		"==== print_dev_table: node end ====\n";
	ASSERT_EQ(con.substr(0, first.size()), first);
	// The second node's unterminated name ends at its 32 bytes.
	EXPECT_NE(con.find("devNameByUser: " + std::string(32, 'n') + "\ndevTypeName: \n", first.size()),
		  std::string::npos);
	print_dev_table(nullptr);
}

} // namespace
