// The tracking table, the probe candidates and the merged device list.
#include "devices_support.hpp"

using namespace zelt::test;

namespace {

class Attach : public SandboxTest {
protected:
	void SetUp() override
	{
		SandboxTest::SetUp();
		own_proc();
	}
};

std::string attadev_line(const char *ip_hex, const char *mac, const char *ifname)
{
	return std::string(ip_hex) + " " + mac + " " + ifname + "\n";
}

TEST_F(Attach, WiredFlagByInterfaceOnOneAndFivePortBoards)
{
	struct Case {
		const char *ifname;
		int one_port, five_port; // enable_vlan off
		int vlan_on;             // either board, "enable_vlan" = "enable"
	} cases[] = {
		{"eth1", 1, 1, 1},  {"eth4", 1, 1, 1},   {"tap", 1, 1, 1},  {"vtap", 1, 1, 1},
		{"vlan2", 1, 1, 1}, {"vlan5", 0, 0, 1},  {"ath0", 0, 0, 0}, {"eth0", 0, 1, -1},
		{"eth2", 0, 1, -1}, {"mld0", 0, 0, 0},
	};
	std::string table;
	for (const auto &c : cases)
		table += attadev_line("C0A80102", "AA:BB:CC:DD:EE:01", c.ifname);
	put_proc("/proc/net/attadev", table);
	for (const char *board : {"Q77M734T00_QUENDAL", "Q77M758T00_QUENDAL"})
		for (const char *vlan : {"", "enable"}) {
			set("board_id", board);
			set("enable_vlan", vlan);
			bool five = std::string(board) == "Q77M758T00_QUENDAL";
			attached_dev dev[16];
			ASSERT_EQ(get_attach_dev(dev, 16), 10);
			for (size_t i = 0; i < std::size(cases); i++) {
				const Case &c = cases[i];
				SCOPED_TRACE(std::string(board) + " vlan=" + vlan + " " + c.ifname);
				int want = five ? c.five_port : c.one_port;
				if (*vlan && c.vlan_on >= 0)
					want = c.vlan_on;
				EXPECT_EQ(dev[i].wired, want);
				EXPECT_STREQ(dev[i].ifname, c.ifname);
			}
		}
}

TEST_F(Attach, TrackingTableRecordsCapacityAndBadLines)
{
	put_proc("/proc/net/attadev",
		 attadev_line("C0A80102", "aa:bb:cc:dd:ee:01", "eth1") + "garbage line\n" +
			 attadev_line("C0A80103", "AA:BB:CC:DD:EE:02", "ath0_long_interface_name") +
			 "C0A80104 nomac eth1\n" + std::string(5000, 'x') + "\n" +
			 attadev_line("C0A80105", "AA:BB:CC:DD:EE:03", "eth1"));
	set("board_id", "Q77M734T00_QUENDAL");
	attached_dev dev[4];
	memset(dev, 0x5a, sizeof dev);
	ASSERT_EQ(get_attach_dev(dev, 2), 2);
	EXPECT_EQ(dev[0].ip, ip4("192.168.1.2"));
	EXPECT_EQ(std::string(reinterpret_cast<char *>(dev[0].mac), 6), mac_bytes("aa:bb:cc:dd:ee:01"));
	EXPECT_EQ(dev[1].ip, ip4("192.168.1.3"));
	EXPECT_STREQ(dev[1].ifname, "ath0_long"); // nine characters and the terminator
	EXPECT_EQ(dev[2].wired, 0x5a5a5a5a);       // past the capacity: untouched
	EXPECT_EQ(get_attach_dev(dev, 4), 3);
	EXPECT_EQ(dev[2].ip, ip4("192.168.1.5"));

	EXPECT_EQ(get_attach_dev(nullptr, 4), 0);
	EXPECT_EQ(get_attach_dev(dev, 0), 0);
	drop_proc("/proc/net/attadev");
	testing::internal::CaptureStderr();
	EXPECT_EQ(get_attach_dev(dev, 4), 0);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "/proc/net/attadev: No such file or directory\n");
}

TEST_F(Attach, CandidatesFromArpLeasesAndTrackingTable)
{
	set("lan_ifname", "br-lan");
	put_proc("/proc/net/arp",
		 "IP address       HW type     Flags       HW address            Mask     Device\n"
		 "192.168.1.10     0x1         0x2         aa:00:00:00:00:10     *        br-lan\n"
		 "192.168.1.11     0x1         0x2         aa:00:00:00:00:11     *        eth0\n"
		 "192.168.1.12     0x1         0x0         00:00:00:00:00:00     *        br-lan\n"
		 "broken line\n");
	put_file("/tmp/udhcpd.leases", lease("aa:00:00:00:00:20", "192.168.1.20", 3600, "one") +
					       lease("aa:00:00:00:00:21", "192.168.1.21", 0, "free") +
					       lease("aa:00:00:00:00:10", "192.168.1.10", 3600, "dup") +
					       std::string(40, '\x01')); // a torn tail
	put_proc("/proc/net/attadev", attadev_line("C0A8011E", "AA:00:00:00:00:30", "eth1") +
					      attadev_line("C0A80114", "AA:00:00:00:00:99", "eth1"));
	struct Want {
		const char *ip, *mac;
	};
	auto check = [](const attached_dev *dev, int n, std::vector<Want> want) {
		ASSERT_EQ(n, static_cast<int>(want.size()));
		for (int i = 0; i < n; i++) {
			SCOPED_TRACE(i);
			EXPECT_EQ(dev[i].ip, ip4(want[i].ip));
			EXPECT_EQ(std::string(reinterpret_cast<const char *>(dev[i].mac), 6), mac_bytes(want[i].mac));
		}
	};
	attached_dev dev[8];
	check(dev, get_arp_dev(dev, 8),
	      {{"192.168.1.10", "aa:00:00:00:00:10"},
	       {"192.168.1.12", "00:00:00:00:00:00"},
	       {"192.168.1.20", "aa:00:00:00:00:20"},
	       {"192.168.1.30", "aa:00:00:00:00:30"}});
	check(dev, get_arp_dev2(dev, 8, 1),
	      {{"192.168.1.30", "aa:00:00:00:00:30"}, {"192.168.1.20", "aa:00:00:00:00:99"}});
	check(dev, get_arp_dev(dev, 3),
	      {{"192.168.1.10", "aa:00:00:00:00:10"},
	       {"192.168.1.12", "00:00:00:00:00:00"},
	       {"192.168.1.20", "aa:00:00:00:00:20"}});
	// Missing sources contribute nothing.
	drop_proc("/proc/net/arp");
	remove_path("/tmp/udhcpd.leases");
	testing::internal::CaptureStderr();
	check(dev, get_arp_dev(dev, 8),
	      {{"192.168.1.30", "aa:00:00:00:00:30"}, {"192.168.1.20", "aa:00:00:00:00:99"}});
	testing::internal::GetCapturedStderr();
}

// Frames as the veth peer reads them: target address of each ARP request.
std::vector<uint32_t> probe_targets(const std::vector<std::string> &frames)
{
	std::vector<uint32_t> out;
	for (const auto &f : frames) {
		if (f.size() < 42 || f[21] != 1)
			continue;
		uint32_t t;
		memcpy(&t, f.data() + 38, 4);
		out.push_back(t);
	}
	return out;
}

TEST_F(Attach, MergedListProbesCandidatesAndAddsStations)
{
	veth("lan0", "peer0", "02:11:22:33:44:55");
	ArpSniffer sniff("peer0");
	set("lan_ifname", "lan0");
	set("lan_hwaddr", "02:11:22:33:44:55");
	set("lan_ipaddr", "192.168.1.1");
	set("lan_netmask", "255.255.255.0");
	set("board_id", "Q77M734T00_QUENDAL");
	put_proc("/proc/net/arp",
		 "IP address       HW type     Flags       HW address            Mask     Device\n"
		 "192.168.1.10     0x1         0x2         aa:00:00:00:00:10     *        lan0\n"
		 "192.168.1.1      0x1         0x2         aa:00:00:00:00:01     *        lan0\n"
		 "10.0.0.5         0x1         0x2         aa:00:00:00:00:05     *        lan0\n");
	put_file("/tmp/udhcpd.leases", lease("aa:00:00:00:00:20", "192.168.1.20", 60, "x") +
					       lease("aa:00:00:00:00:00", "0.0.0.0", 60, ""));
	put_proc("/proc/net/attadev", attadev_line("C0A8011E", "AA:00:00:00:00:30", "eth1"));
	put_proc("/proc/net/delatta", "");
	// ath0 lists the tracked device again and a station with a lease; ath1
	// one without any address.
	script_fake("wlanconfig",
		    "ADDR               AID CHAN TXRATE RXRATE RSSI MINRSSI\n"
		    "aa:00:00:00:00:30    1   36  866M  780M   40\n"
		    "aa:00:00:00:00:20    2   36  300M  200M   30\n"
		    "aa:00:00:00:00:40    3  149  100M  100M   20\n",
		    0, "[ \"$1\" = ath0 ] || { cat /sandbox/fakes/none 2>/dev/null; exit 0; }");

	attached_dev dev[8];
	testing::internal::CaptureStdout();
	int n = get_bdg_dev(dev, 8);
	std::string out = testing::internal::GetCapturedStdout();
	ASSERT_EQ(n, 3);
	EXPECT_EQ(dev[0].ip, ip4("192.168.1.30"));
	EXPECT_EQ(dev[0].wired, 1);
	EXPECT_EQ(dev[1].ip, ip4("192.168.1.20")); // borrowed from the lease
	EXPECT_EQ(dev[1].wired, 0);
	EXPECT_STREQ(dev[1].ifname, "ath0");
	EXPECT_EQ(dev[2].ip, 0u);
	EXPECT_NE(out.find("found dev aa:00:00:00:00:30\n"), std::string::npos);
	EXPECT_NE(out.find("add dev aa:00:00:00:00:20\n"), std::string::npos);
	EXPECT_EQ(out.find("add dev aa:00:00:00:00:40"), std::string::npos);

	// Three probes for each candidate in the subnet; none for the router,
	// the outside address or address 0.
	auto targets = probe_targets(sniff.frames());
	std::map<uint32_t, int> per;
	for (uint32_t t : targets)
		per[t]++;
	EXPECT_EQ(per, (std::map<uint32_t, int>{{ip4("192.168.1.10"), 3},
						 {ip4("192.168.1.20"), 3},
						 {ip4("192.168.1.30"), 3}}));

	// Capacity: the tracked device only.
	EXPECT_EQ(get_bdg_dev2(dev, 1, 1), 1);
}

} // namespace
