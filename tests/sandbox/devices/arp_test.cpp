// ARP requests and replies on a veth pair, ARP table lookups, the uplink
// gateway and the switch-port checks.
#include "devices_support.hpp"

#include <thread>

using namespace zelt::test;

namespace {

class Arp : public SandboxTest {
protected:
	void SetUp() override
	{
		SandboxTest::SetUp();
		own_proc();
	}
};

const char *kArpHeader = "IP address       HW type     Flags       HW address            Mask     Device\n";

TEST_F(Arp, RequestSendsTheSixtyByteFrameAndRefusesBadArguments)
{
	veth("lan0", "peer0", "02:11:22:33:44:55");
	ArpSniffer sniff("peer0");
	EXPECT_EQ(arp_request("lan0", "192.168.1.1", "192.168.1.77", "255.255.255.0"), 0);
	auto frames = sniff.frames();
	ASSERT_EQ(frames.size(), 1u);
	std::string want = std::string(6, '\xff') + mac_bytes("02:11:22:33:44:55") +
			   std::string("\x08\x06\x00\x01\x08\x00\x06\x04\x00\x01", 10) +
			   mac_bytes("02:11:22:33:44:55") + std::string("\xc0\xa8\x01\x01", 4) +
			   std::string(6, '\0') + std::string("\xc0\xa8\x01\x4d", 4) + std::string(18, '\0');
	EXPECT_EQ(frames[0], want);

	struct Case {
		const char *ifname, *own, *target, *mask;
		int want;
	} cases[] = {
		{nullptr, "192.168.1.1", "192.168.1.2", "255.255.255.0", -1},
		{"", "192.168.1.1", "192.168.1.2", "255.255.255.0", -1},
		{"lan0", nullptr, "192.168.1.2", "255.255.255.0", -1},
		{"lan0", "192.168.1.1", "", "255.255.255.0", -1},
		{"lan0", "192.168.1.1", "192.168.1.2", "mask", -1},
		{"lan0", "192.168.1.1", "192.168.1.2; reboot", "255.255.255.0", -1},
		{"lan0", "1.2.3", "192.168.1.2", "255.255.255.0", -1},
		{"nosuch0", "192.168.1.1", "192.168.1.2", "255.255.255.0", -1},
		// Valid, but not sent: the router itself and an address outside.
		{"lan0", "192.168.1.1", "192.168.1.1", "255.255.255.0", 0},
		{"lan0", "192.168.1.1", "192.168.2.9", "255.255.255.0", 0},
	};
	testing::internal::CaptureStderr();
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.ifname ? c.ifname : "(null)") + " " + (c.target ? c.target : ""));
		EXPECT_EQ(arp_request(c.ifname, c.own, c.target, c.mask), c.want);
	}
	testing::internal::GetCapturedStderr();
	EXPECT_TRUE(sniff.frames().empty());
}

// Answers ARP requests for one address on the peer, once per request.
class Responder {
public:
	Responder(const std::string &ifname, const char *ip, const char *mac, int ignore_first = 0)
		: sniff_(ifname), ip_(ip4(ip)), mac_(mac_bytes(mac)), ignore_(ignore_first)
	{
		thread_ = std::thread([this] { run(); });
	}
	~Responder()
	{
		stop_ = true;
		thread_.join();
	}
	int requests() const { return requests_; }

private:
	void run()
	{
		while (!stop_) {
			pollfd p{sniff_.fd(), POLLIN, 0};
			if (poll(&p, 1, 50) <= 0)
				continue;
			char f[2048];
			ssize_t n = recv(sniff_.fd(), f, sizeof f, 0);
			if (n < 42 || f[21] != 1 || memcmp(f + 38, &ip_, 4) != 0)
				continue;
			if (++requests_ <= ignore_)
				continue;
			std::string r(60, '\0');
			r.replace(0, 6, std::string(f + 6, 6));
			r.replace(6, 6, mac_);
			r.replace(12, 8, std::string("\x08\x06\x00\x01\x08\x00\x06\x04", 8));
			r[21] = 2;
			r.replace(22, 6, mac_);
			r.replace(28, 4, std::string(f + 38, 4));
			r.replace(32, 10, std::string(f + 22, 10));
			send(sniff_.fd(), r.data(), r.size(), 0);
		}
	}
	ArpSniffer sniff_;
	uint32_t ip_;
	std::string mac_;
	int ignore_;
	std::atomic<bool> stop_{false};
	std::atomic<int> requests_{0};
	std::thread thread_;
};

TEST_F(Arp, CheckArpReturnsTheRepliersMac)
{
	veth("lan0", "peer0", "02:11:22:33:44:55");
	const unsigned char own[6] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
	unsigned char out[6] = {};
	{
		Responder r("peer0", "192.168.1.50", "aa:bb:cc:00:11:22", 1); // the first asked in vain
		EXPECT_EQ(check_arp("lan0", ip4("192.168.1.1"), ip4("192.168.1.50"), own, out), 1);
		EXPECT_EQ(std::string(reinterpret_cast<char *>(out), 6), mac_bytes("aa:bb:cc:00:11:22"));
		EXPECT_EQ(r.requests(), 2);
	}
	{
		Responder r("peer0", "192.168.1.51", "aa:bb:cc:00:11:23");
		memset(out, 0, sizeof out);
		EXPECT_EQ(check_arp("lan0", 0, ip4("192.168.1.51"), own, out), 1); // no sender address
		EXPECT_EQ(std::string(reinterpret_cast<char *>(out), 6), mac_bytes("aa:bb:cc:00:11:23"));
	}
	const unsigned char zero[6] = {};
	EXPECT_EQ(check_arp("lan0", 0, ip4("192.168.1.51"), zero, out), 0);
	EXPECT_EQ(check_arp(nullptr, 0, ip4("192.168.1.51"), own, out), 0);
	EXPECT_EQ(check_arp("lan0", 0, ip4("192.168.1.51"), own, nullptr), 0);
}

TEST_F(Arp, CheckArpGivesUpAfterThreeSilentTries)
{
	veth("lan0", "peer0", "02:11:22:33:44:55");
	const unsigned char own[6] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
	unsigned char out[6] = {1, 2, 3, 4, 5, 6};
	Responder r("peer0", "192.168.1.60", "aa:bb:cc:00:11:22", 3);
	EXPECT_EQ(check_arp("lan0", ip4("192.168.1.1"), ip4("192.168.1.60"), own, out), 0);
	EXPECT_EQ(r.requests(), 3);
	EXPECT_EQ(out[0], 1);
}

TEST_F(Arp, TableLookupMatchesWholeAddresses)
{
	put_proc("/proc/net/arp", std::string(kArpHeader) +
					  "192.168.1.10     0x1 0x2 aa:00:00:00:00:10 * br-lan\n"
					  "192.168.1.1      0x1 0x0 00:00:00:00:00:00 * br-lan\n"
					  "192.168.1.100    0x1 0x2 aa:00:00:00:01:00 * br-lan\n");
	struct Case {
		const char *ip;
		int want;
		const char *mac;
	} cases[] = {
		{"192.168.1.10", 0, "aa:00:00:00:00:10"},
		{"192.168.1.100", 0, "aa:00:00:00:01:00"},
		{"192.168.1.1", -1, "unchanged"},  // incomplete entry
		{"192.168.1.", -1, "unchanged"},   // a prefix is not the address
		{"10.0.0.1", -1, "unchanged"},
		{"", -1, "unchanged"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.ip);
		char out[18] = "unchanged";
		EXPECT_EQ(arp_table_lookup(c.ip, out), c.want);
		EXPECT_STREQ(out, c.mac);
	}
	char out[18];
	EXPECT_EQ(arp_table_lookup(nullptr, out), -1);
	EXPECT_EQ(arp_table_lookup("192.168.1.10", nullptr), -1);
}

TEST_F(Arp, UplinkGatewayMacByMode)
{
	put_proc("/proc/net/arp", std::string(kArpHeader) +
					  "10.0.0.1         0x1 0x2 aa:00:00:00:00:01 * eth0\n"
					  "10.0.0.2         0x1 0x2 aa:00:00:00:00:02 * eth0\n"
					  "10.0.0.3         0x1 0x0 00:00:00:00:00:00 * eth0\n");
	struct Case {
		const char *ap_mode, *apmode_gw, *dhcp_serv;
		const char *want;
	} cases[] = {
		{"0", "10.0.0.2", "10.0.0.1", "aa:00:00:00:00:01"},
		{"1", "10.0.0.2", "10.0.0.1", "aa:00:00:00:00:02"},
		{"0", "", "10.0.0.1\n", "aa:00:00:00:00:01"}, // a trailing non-digit is dropped
		{"0", "", "10.0.0.3", nullptr},               // all-zero entry
		{"0", "", "", nullptr},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.ap_mode) + " " + c.dhcp_serv);
		set("enable_ap_mode", c.ap_mode);
		set("apmode_gateway", c.apmode_gw);
		set("dhcp_serv_ip", c.dhcp_serv);
		char out[32] = "";
		char *r = getUplinkGatewayMac(out, sizeof out);
		if (c.want) {
			EXPECT_EQ(r, out);
			EXPECT_STREQ(out, c.want);
		} else {
			EXPECT_EQ(r, nullptr);
		}
	}
	set("enable_ap_mode", "0");
	set("dhcp_serv_ip", "10.0.0.1");
	char small[6];
	EXPECT_EQ(getUplinkGatewayMac(small, sizeof small), small);
	EXPECT_STREQ(small, "aa:00");
	EXPECT_EQ(getUplinkGatewayMac(nullptr, 8), nullptr);

	clear_logs();
	set("SYS_DBGP", "1");
	char out[32];
	getUplinkGatewayMac(out, sizeof out);
	std::string con = read_text("/dev/console");
	EXPECT_EQ(con.rfind("[SYS_DBGP]getUplinkGatewayMac(", 0), 0u) << con;
	EXPECT_NE(con.find("):uplinkGatewayIp = 10.0.0.1, mac = aa:00:00:00:00:01\n[SYS_DBGP]"
			   "getUplinkGatewayMac("),
		  std::string::npos);
	EXPECT_NE(con.find("):uplinkGatewayMac = aa:00:00:00:00:01\n"), std::string::npos);
}

TEST(HitPort, SharedValidPorts)
{
	struct Case {
		const char *board, *base, *dev;
		int want;
	} cases[] = {
		{"Q77M734T00_QUENDAL", "1,2", "3,2", 1},
		{"Q77M734T00_QUENDAL", "1", "2", 0},
		{"Q77M758T00_QUENDAL", "7,1", "7", 0},  // WAN port 5: 7 is no port
		{"Q77M758T00_QUENDAL", "5", "4,5", 1},
		{"Q77M758T00_QUENDAL", "0", "0", 0},
		{"Q77M758T00_QUENDAL", "", "", 0},
		{"Q77M758T00_QUENDAL", "2,", ",2", 1},
		{"Q77M758T00_QUENDAL", "x,3", "3x", 0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.board) + " " + c.base + " / " + c.dev);
		zeltNvramConfig_set("board_id", c.board);
		EXPECT_EQ(hitport(c.base, c.dev), c.want);
	}
	EXPECT_EQ(hitport(nullptr, "1"), 0);
}

TEST_F(Arp, UplinkCheckReadsTheSwitchTable)
{
	set("board_id", "Q77M758T00_QUENDAL");
	const char *table =
		"[addr]:aa-00-00-00-00-01 [fid]:1 [static]:no [dest_port]:5\n"
		"some other line\n"
		"[ADDR]:bb-00-00-00-00-02 [fid]:1 [static]:no [dest_port]:5\n"
		"[addr]:cc-00-00-00-00-03 [fid]:1 [static]:no [dest_port]:2\n";
	script_fake("ssdk_sh", table);
	// Without eth0 nothing is asked.
	EXPECT_EQ(device_is_connected_to_uplink("aa:00:00:00:00:01", "aa:00:00:00:00:01"), 0);
	EXPECT_TRUE(fake_calls("ssdk_sh").empty());

	veth("eth0", "peer0");
	struct Case {
		const char *gw, *dev;
		int want;
	} cases[] = {
		{"aa:00:00:00:00:01", "AA:00:00:00:00:01", 1},
		{"AA:00:00:00:00:01", "aa:00:00:00:00:02", 0}, // "[ADDR]" is no "[addr]" line
		{"aa:00:00:00:00:01", "cc:00:00:00:00:03", 0},
		{"aa:00:00:00:00:01", "dd:00:00:00:00:04", 0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.gw) + " " + c.dev);
		EXPECT_EQ(device_is_connected_to_uplink(c.gw, c.dev), c.want);
	}
	EXPECT_EQ(fake_calls("ssdk_sh").back(), (std::vector<std::string>{"fdb", "entry", "show"}));
	EXPECT_EQ(device_is_connected_to_uplink(nullptr, "a"), 0);
	EXPECT_EQ(has_ethernet(), 1);
}

} // namespace
