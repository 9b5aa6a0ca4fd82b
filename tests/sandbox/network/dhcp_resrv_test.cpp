// DHCP reservations, /etc/ethers and the escaped device names.
#include "sandbox.hpp"

#include "zelt_shared.h"
#include "zelt_nvram.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace zelt::test;

namespace {

uint32_t a(const char *t) { return inet_addr(t); }

class Reservations : public SandboxTest {
protected:
	void SetUp() override
	{
		SandboxTest::SetUp();
		::unlink("/etc/ethers");
		::rmdir("/etc/ethers");
	}
	static void set(const char *k, const std::string &v) { zeltNvramConfig_set(k, v.c_str()); }
	static std::string get(const char *k) { return zeltNvramConfig_get(k); }

	int reserved(std::vector<std::string> *macs = nullptr, std::vector<std::string> *ips = nullptr)
	{
		// Exactly the 253 slots a caller provides: AddressSanitizer sees a
		// write past them.
		auto m = std::make_unique<char[][128]>(253), i = std::make_unique<char[][128]>(253);
		testing::internal::CaptureStdout();
		int n = getReservedAddr(m.get(), i.get());
		out_ = testing::internal::GetCapturedStdout();
		for (int k = 0; k < n; k++) {
			if (macs)
				macs->push_back(m[k]);
			if (ips)
				ips->push_back(i[k]);
		}
		return n;
	}
	std::string out_;
};

TEST_F(Reservations, CountsDifferAndOnlyPairsMove)
{
	set("dhcp_resrv_mac", "00:11:22:33:44:55 00:11:22:33:44:66  00:11:22:33:44:77");
	set("dhcp_resrv_ip", "192.168.1.10 192.168.1.11");
	std::vector<std::string> macs, ips;
	EXPECT_EQ(reserved(&macs, &ips), 2);
	EXPECT_EQ(out_, "getReservedAddr: reserved mac and ip not match\n");
	EXPECT_EQ(macs, (std::vector<std::string>{"00:11:22:33:44:55", "00:11:22:33:44:66"}));
	EXPECT_EQ(ips, (std::vector<std::string>{"192.168.1.10", "192.168.1.11"}));

	testing::internal::CaptureStdout();
	lanCgiChangeReserveIp(a("10.0.0.1"), a("255.255.255.0"), a("255.255.255.0"));
	testing::internal::GetCapturedStdout();
	EXPECT_EQ(get("dhcp_resrv_ip"), "10.0.0.10 10.0.0.11");

	EXPECT_EQ(getReservedAddr(nullptr, nullptr), -1);
}

TEST_F(Reservations, EveryEntryMovesAndBadOnesStay)
{
	set("dhcp_resrv_mac", "m1 m2 m3 m4 m5");
	set("dhcp_resrv_ip", "192.168.1.10 nohost 0.0.0.0 255.255.255.255 $(reboot)");
	lanCgiChangeReserveIp(a("10.0.0.1"), a("255.255.255.0"), a("255.255.255.0"));
	EXPECT_EQ(get("dhcp_resrv_ip"), "10.0.0.10 nohost 10.0.0.0 10.0.0.255 $(reboot)");

	// Past the 253 slots: the slots stop there, the move takes them all.
	std::string macs, ips;
	for (int i = 0; i < 300; i++) {
		macs += "m" + std::to_string(i) + " ";
		ips += "192.168." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1) + " ";
	}
	set("dhcp_resrv_mac", macs);
	set("dhcp_resrv_ip", ips);
	EXPECT_EQ(reserved(), 253);
	lanCgiChangeReserveIp(a("10.0.0.1"), a("255.255.0.0"), a("255.255.0.0"));
	std::string moved = get("dhcp_resrv_ip");
	EXPECT_NE(moved.find("10.0.1.50"), std::string::npos);                 // entry 299
	EXPECT_EQ(moved.substr(moved.rfind(' ') + 1), "10.0.1.50");

	// An entry longer than a slot is cut to 127 characters there.
	set("dhcp_resrv_mac", std::string(300, 'm'));
	set("dhcp_resrv_ip", "1.2.3.4");
	std::vector<std::string> got;
	EXPECT_EQ(reserved(&got), 1);
	EXPECT_EQ(got.at(0), std::string(127, 'm'));
	EXPECT_TRUE(command_log().empty());
}

TEST_F(Reservations, EthersFile)
{
	EXPECT_EQ(init_ip_resrv(), 0);
	EXPECT_TRUE(file_exists("/etc/ethers"));
	EXPECT_EQ(read_text("/etc/ethers"), "");

	set("dhcp_resrv_mac", "00:11:22:33:44:55 '$(reboot)'");
	set("dhcp_resrv_ip", "192.168.1.10 192.168.1.11;id");
	EXPECT_EQ(init_ip_resrv(), 1);
	EXPECT_EQ(read_text("/etc/ethers"),
		  "00:11:22:33:44:55    192.168.1.10\n'$(reboot)'    192.168.1.11;id\n");
	EXPECT_TRUE(command_log().empty());

	// A line break inside an entry would forge a line of its own.
	set("dhcp_resrv_mac", "aa\n00:00:00:00:00:01 bb");
	set("dhcp_resrv_ip", "1.1.1.1 2.2.2.2");
	EXPECT_EQ(init_ip_resrv(), 1);
	EXPECT_EQ(read_text("/etc/ethers"), "bb    2.2.2.2\n");
}

TEST_F(Reservations, EthersInPlaceOfADirectory)
{
	ASSERT_EQ(::mkdir("/etc/ethers", 0755), 0);
	set("dhcp_resrv_mac", "00:11:22:33:44:55");
	set("dhcp_resrv_ip", "192.168.1.10");
	testing::internal::CaptureStderr();
	int rc = init_ip_resrv();
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_EQ(rc, EISDIR);
	EXPECT_EQ(err, std::string("/etc/ethers: ") + std::strerror(EISDIR) + "\n");
	struct stat st {};
	EXPECT_EQ(::stat("/etc/ethers", &st), 0);
	EXPECT_TRUE(S_ISDIR(st.st_mode));
}

std::string filtered(const std::string &s)
{
	char buf[128] = {};
	std::strncpy(buf, s.c_str(), 127);
	filter_devname(buf);
	return buf;
}

std::string restored(const std::string &s)
{
	char buf[128] = {};
	std::strncpy(buf, s.c_str(), 127);
	restore_devname(buf);
	return buf;
}

TEST_F(Reservations, DeviceNameEscapes)
{
	struct Case {
		std::string plain, escaped;
	} cases[] = {
		{"a|b\\c", "a\\vb\\\\c"},
		{"plain name", "plain name"},
		{"||", "\\v\\v"},
		{"$(reboot)`id`'\"", "$(reboot)`id`'\""},
		{"", ""},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.plain);
		EXPECT_EQ(filtered(c.plain), c.escaped);
		EXPECT_EQ(restored(c.escaped), c.plain);
	}
	// A backslash before another character stays, that character is read on.
	EXPECT_EQ(restored("a\\xb"), "a\\xb");
	EXPECT_EQ(restored("a\\\\\\v"), "a\\|");
	EXPECT_EQ(restored("end\\"), "end\\");
	// Cut at 127 characters, never between the two of a pair.
	EXPECT_EQ(filtered(std::string(126, 'x') + "|"), std::string(126, 'x'));
	EXPECT_EQ(filtered(std::string(125, 'x') + "|"), std::string(125, 'x') + "\\v");
	EXPECT_EQ(filtered(std::string(127, 'x')), std::string(127, 'x'));
	// A full buffer without a terminator in its 128 bytes is read to its end.
	char full[128];
	std::memset(full, 'y', sizeof full);
	restore_devname(full);
	EXPECT_EQ(std::string(full), std::string(127, 'y'));
	filter_devname(nullptr);
	restore_devname(nullptr);
}

TEST_F(Reservations, DeviceNamesFromNvram)
{
	auto slots = std::make_unique<char[][128]>(253);
	set("dhcp_devname", "a\\vb|c\\\\d|phone|" + std::string(200, 'n'));
	ASSERT_EQ(getDevname(slots.get()), 4);
	EXPECT_STREQ(slots[0], "a|b");
	EXPECT_STREQ(slots[1], "c\\d");
	EXPECT_STREQ(slots[2], "phone");
	EXPECT_EQ(std::string(slots[3]), std::string(127, 'n'));

	std::string many;
	for (int i = 0; i < 300; i++)
		many += "n" + std::to_string(i) + "|";
	set("dhcp_devname", many);
	EXPECT_EQ(getDevname(slots.get()), 253);
	EXPECT_STREQ(slots[252], "n252");
	EXPECT_EQ(getDevname(nullptr), -1);
}

} // namespace
