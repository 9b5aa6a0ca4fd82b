// Device names: NetBIOS node status, DHCP leases, the DHCP sniffer, the
// access-control list; the sorted device list and the page's table.
#include "devices_support.hpp"

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

using namespace zelt::test;

namespace {

class Names : public SandboxTest {
protected:
	void SetUp() override
	{
		SandboxTest::SetUp();
		own_proc();
	}
};

// A node-status reply: 56 bytes of header and answer, the count, entries.
struct NbName {
	std::string name; // padded with spaces to 15
	unsigned char suffix;
	unsigned char flags0;
};
std::string nb_reply(const std::vector<NbName> &names, int claimed = -1)
{
	std::string r(56, '\0');
	r[0] = 0, r[1] = 1, r[2] = '\x84';
	r += static_cast<char>(claimed >= 0 ? claimed : static_cast<int>(names.size()));
	for (const auto &n : names) {
		std::string e = n.name;
		e.resize(15, ' ');
		e += static_cast<char>(n.suffix);
		e += static_cast<char>(n.flags0);
		e += '\0';
		r += e;
	}
	return r;
}

// Answers node-status queries on UDP port 137 of some addresses with the
// reply the test gives each; records every query.
class NbResponder {
public:
	// stranger: a reply to a query at one address comes from another.
	explicit NbResponder(std::map<std::string, std::string> replies,
			     std::pair<std::string, std::string> stranger = {})
		: replies_(std::move(replies)), stranger_(std::move(stranger))
	{
		if (!stranger_.first.empty()) {
			stranger_fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
			sockaddr_in a{};
			a.sin_family = AF_INET;
			a.sin_port = htons(137);
			a.sin_addr.s_addr = inet_addr(stranger_.second.c_str());
			EXPECT_EQ(bind(stranger_fd_, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
		}
		for (auto &[ip, reply] : replies_) {
			int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
			sockaddr_in a{};
			a.sin_family = AF_INET;
			a.sin_port = htons(137);
			a.sin_addr.s_addr = inet_addr(ip.c_str());
			EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a), 0) << ip;
			fds_.push_back({fd, ip});
		}
		thread_ = std::thread([this] { run(); });
	}
	~NbResponder()
	{
		stop_ = true;
		thread_.join();
		for (auto &f : fds_)
			close(f.first);
		if (stranger_fd_ >= 0)
			close(stranger_fd_);
	}
	std::vector<std::pair<std::string, std::string>> queries()
	{
		std::lock_guard<std::mutex> g(mu_);
		return queries_;
	}

private:
	void run()
	{
		while (!stop_) {
			std::vector<pollfd> p;
			for (auto &f : fds_)
				p.push_back({f.first, POLLIN, 0});
			if (poll(p.data(), p.size(), 20) <= 0)
				continue;
			for (size_t i = 0; i < p.size(); i++) {
				if (!(p[i].revents & POLLIN))
					continue;
				char buf[512];
				sockaddr_in from{};
				socklen_t fl = sizeof from;
				ssize_t n = recvfrom(p[i].fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&from), &fl);
				if (n < 0)
					continue;
				{
					std::lock_guard<std::mutex> g(mu_);
					queries_.push_back({fds_[i].second, std::string(buf, static_cast<size_t>(n))});
				}
				const std::string &r = replies_[fds_[i].second];
				int out = fds_[i].second == stranger_.first ? stranger_fd_ : p[i].fd;
				if (!r.empty())
					sendto(out, r.data(), r.size(), 0, reinterpret_cast<sockaddr *>(&from), fl);
			}
		}
	}
	std::map<std::string, std::string> replies_;
	std::pair<std::string, std::string> stranger_;
	int stranger_fd_ = -1;
	std::vector<std::pair<int, std::string>> fds_;
	std::mutex mu_;
	std::vector<std::pair<std::string, std::string>> queries_;
	std::atomic<bool> stop_{false};
	std::thread thread_;
};

attached_dev dev_at(const char *ip, const char *mac, int wired = 1)
{
	attached_dev d{};
	d.ip = ip ? inet_addr(ip) : 0;
	memcpy(d.mac, mac_bytes(mac).data(), 6);
	d.wired = wired;
	return d;
}

const std::string kQuery = std::string("\x00\x01\x00\x10\x00\x01\x00\x00\x00\x00\x00\x00\x20"
				       "CKAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\x00\x00\x21\x00\x01",
				       50);

TEST_F(Names, NetbiosNodeStatusNames)
{
	std::string huge = nb_reply({{"BIG", 0x00, 0x04}});
	huge.resize(3000, 'z');
	NbResponder nb({
		{"127.0.0.2", nb_reply({{"WORKGROUP", 0x00, 0x84}, {"LAPTOP", 0x20, 0x04}, {"LAPTOP", 0x00, 0x04}})},
		{"127.0.0.3", nb_reply({{"MY PC", 0x00, 0x04}})},
		{"127.0.0.4", nb_reply({{"FIFTEENCHARSXYZ", 0x00, 0x04}})},
		{"127.0.0.5", ""}, // silent
		{"127.0.0.6", nb_reply({{"CUT", 0x00, 0x04}}, 1).substr(0, 57 + 10)}, // entry not whole
		{"127.0.0.7", nb_reply({{"GROUPONLY", 0x00, 0x80}})},
		{"127.0.0.8", nb_reply({{"A", 0x00, 0x04}}, 9)},  // claims nine entries
		{"127.0.0.9", huge},
		{"127.0.0.10", nb_reply({{"STRANGER", 0x00, 0x04}})},
	}, {"127.0.0.10", "127.0.0.11"});
	std::vector<attached_dev> dev = {
		dev_at("127.0.0.2", "aa:00:00:00:00:02"), dev_at("127.0.0.3", "aa:00:00:00:00:03"),
		dev_at("127.0.0.4", "aa:00:00:00:00:04"), dev_at("127.0.0.5", "aa:00:00:00:00:05"),
		dev_at("127.0.0.6", "aa:00:00:00:00:06"), dev_at("127.0.0.7", "aa:00:00:00:00:07"),
		dev_at("127.0.0.8", "aa:00:00:00:00:08"), dev_at(nullptr, "aa:00:00:00:00:00"),
		dev_at("127.0.0.9", "aa:00:00:00:00:09"), dev_at("127.0.0.10", "aa:00:00:00:00:10"),
	};
	char names[10][64];
	for (auto &n : names)
		strcpy(n, "--");
	testing::internal::CaptureStdout();
	ASSERT_EQ(soap_getDeviceName(dev.data(), names, 10), 0);
	std::string out = testing::internal::GetCapturedStdout();
	EXPECT_STREQ(names[0], "LAPTOP");
	EXPECT_STREQ(names[1], "MY");                // cut at the inner space
	EXPECT_STREQ(names[2], "FIFTEENCHARSXYZ");
	EXPECT_STREQ(names[3], "--");
	EXPECT_STREQ(names[4], "--");
	EXPECT_STREQ(names[5], "--");
	EXPECT_STREQ(names[6], "A");
	EXPECT_STREQ(names[7], "--");
	EXPECT_STREQ(names[8], "BIG");
	EXPECT_STREQ(names[9], "--"); // its answer came from another address
	EXPECT_NE(out.find("deviceNme: LAPTOP\n"), std::string::npos);
	EXPECT_NE(out.find("(0) 0x200007f aa:00:00:00:00:02\n"), std::string::npos);
	// One query per device with an address, each exactly the 50 bytes.
	auto q = nb.queries();
	ASSERT_EQ(q.size(), 9u);
	for (auto &[ip, bytes] : q) {
		SCOPED_TRACE(ip);
		EXPECT_EQ(bytes, kQuery);
	}
	EXPECT_EQ(soap_getDeviceName(nullptr, names, 1), -1);
}

TEST_F(Names, LeaseSnifferAndAclNames)
{
	std::vector<attached_dev> dev = {dev_at("192.168.1.2", "aa:00:00:00:00:02"),
					 dev_at("192.168.1.3", "aa:00:00:00:00:03"),
					 dev_at("192.168.1.4", "aa:00:00:00:00:02")};
	char names[3][64] = {"--", "--", "--"};
	put_file("/tmp/udhcpd.leases", lease("aa:00:00:00:00:02", "192.168.1.2", 0, "phone") +
					       lease("aa:00:00:00:00:03", "192.168.1.3", 100, "") +
					       lease("aa:00:00:00:00:03", "192.168.1.3", 100, std::string(64, 'n')));
	getDevNameFromDhcpd(dev.data(), names, 3);
	EXPECT_STREQ(names[0], "phone");        // expiry not consulted
	EXPECT_EQ(std::string(names[1]), std::string(63, 'n'));
	EXPECT_STREQ(names[2], "--");           // only the first device with the MAC
	remove_path("/tmp/udhcpd.leases");
	testing::internal::CaptureStderr();
	getDevNameFromDhcpd(dev.data(), names, 3);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "/tmp/udhcpd.leases: No such file or directory\n");

	// The sniffer: every matching entry of the exported table; the last wins.
	put_proc("/proc/devname_dhcp", lease("aa:00:00:00:00:02", "0.0.0.0", 0, "first") +
					       lease("aa:00:00:00:00:02", "0.0.0.0", 0, "second") +
					       std::string(30, 'x'));
	memcpy(devices, dev.data(), 3 * sizeof(attached_dev));
	strcpy(deviceName[0], "--");
	strcpy(deviceName[2], "--");
	update_wlan_devname(2);
	EXPECT_STREQ(deviceName[0], "second");
	EXPECT_STREQ(deviceName[2], "--"); // beyond the count
	char out[5] = "";
	const unsigned char mac[6] = {0xaa, 0, 0, 0, 0, 2};
	getDevNameFromDHCPSniffer(mac, out, sizeof out);
	EXPECT_STREQ(out, "seco");
	drop_proc("/proc/devname_dhcp");
	testing::internal::CaptureStderr();
	update_wlan_devname(2);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unable to open '/proc/devname_dhcp' for reading");

	// The access-control list, by the capital MAC text.
	unsigned char m[6] = {0xaa, 0xbb, 0xcc, 0, 0, 1};
	char name[] = "living-room tv";
	ASSERT_EQ(set_mac_status(m, 1), 0);
	ASSERT_EQ(set_mac_devName(m, name), 0);
	ASSERT_EQ(save_ac_mac_list(), 0);
	memset(ac_mac_list, 0, sizeof ac_mac_list);
	char acl_name[65] = "unchanged";
	EXPECT_EQ(cgi_getDevNameFromACL(acl_name, "aa:bb:cc:00:00:01"), 0);
	EXPECT_STREQ(acl_name, "unchanged");
	EXPECT_EQ(cgi_getDevNameFromACL(acl_name, "AA:BB:CC:00:00:01"), 0);
	EXPECT_STREQ(acl_name, "living-room tv");
	EXPECT_EQ(cgi_getDevNameFromACL(nullptr, "AA:BB:CC:00:00:01"), 0);
}

TEST_F(Names, SortTablePasses)
{
	set("lan_ipaddr", "192.168.1.1");
	set("lan_netmask", "255.255.255.0");
	std::vector<attached_dev> dev = {
		dev_at("192.168.1.2", "aa:00:00:00:00:02", 1),  // wired in the LAN: pass 1
		dev_at("10.9.9.9", "aa:00:00:00:00:03", 1),     // wired outside: left out
		dev_at(nullptr, "aa:00:00:00:00:04", 1),        // wired, no address
		dev_at("192.168.1.5", "bb:00:00:00:00:01", 0),  // Wi-Fi, also a station
		dev_at("192.168.1.6", "bb:00:00:00:00:02", 0),  // Wi-Fi, also a station, no name
		dev_at("192.168.1.7", "cc:00:00:00:00:01", 0),  // Wi-Fi, no station: appended
		dev_at("192.168.1.8", "00:00:00:00:00:00", 0),  // all-zero MAC: skipped
		dev_at("192.168.1.9", "bb:00:00:00:00:03", 1),  // wired but a station: not in pass 1
	};
	char names[8][64] = {"desk", "far", "stale", "tablet", "", "tv", "zero", "wired-sta"};
	sta_dev sta[3]{};
	const char *sta_macs[] = {"bb:00:00:00:00:01", "bb:00:00:00:00:02", "bb:00:00:00:00:03"};
	const char *sta_names[] = {"sta-one", "sta-two", "sta-three"};
	for (int i = 0; i < 3; i++) {
		memcpy(sta[i].mac, mac_bytes(sta_macs[i]).data(), 6);
		strcpy(sta[i].name, sta_names[i]);
		sta[i].ip = 0x01020304;
	}
	dev_sort_entry out[16];
	memset(out, 0x5c, sizeof out);
	int n = getDevInfo2SortTable(8, 3, dev.data(), sta, names, out);
	struct Want {
		const char *ip, *mac, *name;
		int type;
	} want[] = {
		{"192.168.1.2", "aa:00:00:00:00:02", "desk", 1},
		{"0.0.0.0", "aa:00:00:00:00:04", "--", 1},
		{"192.168.1.5", "bb:00:00:00:00:01", "tablet", 0},
		{"192.168.1.6", "bb:00:00:00:00:02", "sta-two", 0},
		{"0.0.0.0", "bb:00:00:00:00:03", "sta-three", 0},
		{"192.168.1.7", "cc:00:00:00:00:01", "tv", 0},
	};
	ASSERT_EQ(n, 6);
	for (int i = 0; i < n; i++) {
		SCOPED_TRACE(i);
		EXPECT_EQ(out[i].ip, inet_addr(want[i].ip));
		EXPECT_EQ(std::string(reinterpret_cast<char *>(out[i].mac), 6), mac_bytes(want[i].mac));
		EXPECT_STREQ(out[i].name, want[i].name);
		EXPECT_EQ(out[i].conn_type, want[i].type);
		for (unsigned char b : out[i].caller)
			ASSERT_EQ(b, 0x5c); // the caller's bytes
	}
	EXPECT_STREQ(names[2], "--");
	EXPECT_EQ(out[6].ip, 0x5c5c5c5cu);
	EXPECT_EQ(getDevInfo2SortTable(0, 0, nullptr, nullptr, nullptr, out), 0);
	static_assert(sizeof(dev_sort_entry) == 128 && offsetof(dev_sort_entry, conn_type) == 76);
	static_assert(sizeof(attached_dev) == 28 && sizeof(sta_dev) == 116);
}

std::string attadev_line(uint32_t host_order_ip, int i)
{
	char buf[64];
	snprintf(buf, sizeof buf, "%08X AA:00:00:00:%02X:%02X eth1\n", host_order_ip, i >> 8, i & 0xff);
	return buf;
}

TEST_F(Names, GetDeviceInfoEndToEnd)
{
	set("board_id", "Q77M734T00_QUENDAL");
	// 127.0.0.3, then 127.0.0.2, then one without an address.
	put_proc("/proc/net/attadev", attadev_line(0x7f000003, 3) + attadev_line(0x7f000002, 2) +
					      attadev_line(0, 1) + attadev_line(0x7f000004, 4));
	NbResponder nb({{"127.0.0.2", nb_reply({{"NBNAME2", 0, 0}})},
			{"127.0.0.3", nb_reply({{"NBNAME3", 0, 0}})},
			{"127.0.0.4", nb_reply({{"NBNAME4", 0, 0}})}});
	put_file("/tmp/udhcpd.leases", lease("aa:00:00:00:00:03", "127.0.0.3", 1, "lease3") +
					       lease("aa:00:00:00:00:04", "127.0.0.4", 1, "lease4"));
	put_proc("/proc/devname_dhcp", lease("aa:00:00:00:00:04", "0.0.0.0", 0, "sniffed4"));
	int nd = -1, ns = -1;
	testing::internal::CaptureStdout();
	ASSERT_EQ(GetDeviceInfo(&nd, &ns, devices, deviceName, devices_sta, 0), 0);
	testing::internal::GetCapturedStdout();
	ASSERT_EQ(nd, 4);
	EXPECT_EQ(ns, 0);
	const char *want_ip[] = {"127.0.0.2", "127.0.0.3", "127.0.0.4", "0.0.0.0"};
	const char *want_name[] = {"NBNAME2", "lease3", "sniffed4", "--"};
	for (int i = 0; i < 4; i++) {
		SCOPED_TRACE(i);
		EXPECT_EQ(devices[i].ip, inet_addr(want_ip[i]));
		EXPECT_STREQ(deviceName[i], want_name[i]);
	}

	// Nothing attached: the station count is left alone.
	put_proc("/proc/net/attadev", "");
	ns = 77;
	testing::internal::CaptureStdout();
	ASSERT_EQ(GetDeviceInfo(&nd, &ns, devices, deviceName, devices_sta, 1), 0);
	testing::internal::GetCapturedStdout();
	EXPECT_EQ(nd, 0);
	EXPECT_EQ(ns, 77);
	EXPECT_EQ(GetDeviceInfo(nullptr, &ns, devices, deviceName, devices_sta, 0), -1);
}

TEST_F(Names, GetDeviceInfoKeepsTheFirst256Sorted)
{
	set("board_id", "Q77M734T00_QUENDAL");
	// 300 devices, last octet descending over 10.0.x.y; every tenth has no address.
	std::string table;
	for (int i = 0; i < 300; i++) {
		uint32_t ip = i % 10 == 9 ? 0 : 0x0a000000u | uint32_t((i % 3) << 8) | uint32_t(250 - i % 250);
		table += attadev_line(ip, i);
	}
	put_proc("/proc/net/attadev", table);
	int nd = 0, ns = 0;
	testing::internal::CaptureStdout();
	auto start = std::chrono::steady_clock::now();
	ASSERT_EQ(GetDeviceInfo(&nd, &ns, devices, deviceName, devices_sta, 1), 0);
	auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
	testing::internal::GetCapturedStdout();
	std::printf("GetDeviceInfo, 256 of 300 devices: %lld ms\n", static_cast<long long>(ms.count()));
	ASSERT_EQ(nd, 256);
	// Exactly the first 256 lines, by their MAC's index.
	std::vector<int> seen(300, 0);
	for (int i = 0; i < 256; i++)
		seen[devices[i].mac[4] << 8 | devices[i].mac[5]]++;
	for (int i = 0; i < 300; i++)
		ASSERT_EQ(seen[i], i < 256 ? 1 : 0) << i;
	auto key = [](const attached_dev &d) {
		const auto *b = reinterpret_cast<const unsigned char *>(&d.ip);
		return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
	};
	int zeros = 0;
	for (int i = 0; i < 256; i++) {
		if (!devices[i].ip) {
			zeros++;
			continue;
		}
		ASSERT_EQ(zeros, 0) << "an address after address 0 at " << i;
		if (i) {
			ASSERT_LE(key(devices[i - 1]), key(devices[i])) << i;
		}
		EXPECT_STREQ(deviceName[i], "--");
	}
	EXPECT_EQ(zeros, 25);
}

TEST_F(Names, NewDevicesIntoTheAccessControlList)
{
	set("board_id", "Q77M734T00_QUENDAL");
	put_proc("/proc/net/attadev", "C0A80102 AA:00:00:00:00:02 eth1\nC0A80103 AA:00:00:00:00:03 ath0\n");
	unsigned char known[6] = {0xaa, 0, 0, 0, 0, 2};
	char name[] = "known";
	ASSERT_EQ(set_mac_status(known, 0), 0);
	ASSERT_EQ(set_mac_devName(known, name), 0);
	ASSERT_EQ(save_ac_mac_list(), 0);
	testing::internal::CaptureStdout();
	EXPECT_EQ(soap_saveAttachedDevStatus(), 0);
	testing::internal::GetCapturedStdout();
	memset(ac_mac_list, 0, sizeof ac_mac_list);
	load_ac_mac_list();
	unsigned char fresh[6] = {0xaa, 0, 0, 0, 0, 3};
	EXPECT_EQ(get_mac_status(known), 0);
	EXPECT_STREQ(get_mac_devName(known), "known");
	EXPECT_EQ(get_mac_status(fresh), 1);
	EXPECT_STREQ(get_mac_devName(fresh), "--");
	EXPECT_EQ(get_mac_connType(fresh), 0);
}

} // namespace
