// Band and role to interface over the board rows; the wireless-extension
// queries refusing what is no wireless interface (answers: the VM suite).
#include "sandbox.hpp"

#include "zelt_nvram.h"
#include "zelt_shared.h"

#include <cstdlib>
#include <cstring>
#include <linux/wireless.h>
#include <cctype>
#include <string>

using namespace zelt::test;

namespace {

void nv(const char *key, const char *value) { ASSERT_EQ(zeltNvramConfig_set(key, value), 0); }

// The text with each "(<digits>)" as "(N)": report lines carry source lines.
std::string unnumbered(const std::string &text)
{
	std::string out;
	for (size_t i = 0; i < text.size(); ++i) {
		size_t j = i + 1;
		while (text[i] == '(' && j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
			++j;
		if (text[i] == '(' && j > i + 1 && j < text.size() && text[j] == ')') {
			out += "(N)";
			i = j;
		} else {
			out += text[i];
		}
	}
	return out;
}

struct Board {
	const char *id;
	const char *p30, *p31, *p33, *p34, *p35;
};

// Parameters 30, 31, 33, 34, 35 of each board row (1 is the default row).
const Board kBoards[] = {
	{"Q77M758T00_QUENDAL", "ath02", "ath2", "ath0", "ath1", "ath3"},
	{"Q77M734T00_QUENDAL", "ath02", "ath12", "ath0", "ath1", "ath2"},
	{"Q77M781T00_QUENDAL", "ath02", "ath12", "ath0", "ath1", "ath2"},
	{"Q77M805T00_QUENDAL", "ath02", "ath3", "ath0", "ath1", "ath2"},
	{"unknown-board", "ath02", "ath12", "ath0", "ath1", "ath2"},
};

class WlanIfname : public SandboxTest {};

TEST_F(WlanIfname, BandAndRoleOverBoardRows)
{
	for (const Board &b : kBoards) {
		nv("board_id", b.id);
		const struct {
			int band, role;
			const char *want;
		} cases[] = {
			{1, 1, b.p33}, {1, 2, b.p30}, {1, 4, b.p33}, {1, 8, ""}, {1, 16, b.p30},
			{2, 1, b.p34}, {2, 2, b.p31}, {2, 4, b.p34}, {2, 8, ""}, {2, 16, b.p31},
			{4, 1, ""},    {4, 2, ""},    {4, 4, ""},    {4, 16, ""},
			{8, 2, ""},    {16, 2, ""},   {48, 1, ""},   {48, 4, b.p35}, {48, 16, ""},
			{1, 0, ""},    {1, 3, ""},    {1, -1, ""},   {0, 1, ""},     {3, 1, ""},
			{-1, 1, ""},   {32, 1, ""},   {1, 32, ""},
		};
		for (const auto &c : cases) {
			SCOPED_TRACE(std::string(b.id) + " band " + std::to_string(c.band) + " role " +
				     std::to_string(c.role));
			char *got = get_wlan_ifname(c.band, c.role);
			ASSERT_NE(got, nullptr);
			EXPECT_STREQ(got, c.want);
		}
	}
}

TEST_F(WlanIfname, SixGigahertzNamesComeFromTheWirelessState)
{
	nv("board_id", "Q77M734T00_QUENDAL");
	// Without the wireless state: empty, and nothing run.
	clear_logs();
	EXPECT_STREQ(get_wlan_ifname(8, 1), "");
	EXPECT_STREQ(get_wlan_ifname(16, 1), "");
	EXPECT_TRUE(command_log().empty());

	put_file("/etc/config/wireless", "config wifi-iface 'Fh1_2G'\n\toption mode 'ap'\n"
					 "config wifi-iface 'Fh1_5G'\n\toption mode 'ap'\n");
	ASSERT_EQ(std::system("uci -P /var/state set wireless.Fh1_2G.ifname=ath6 && "
			      "uci -P /var/state set wireless.Fh1_5G.ifname=ath7"),
		  0);
	EXPECT_STREQ(get_wlan_ifname(8, 1), "ath6");
	EXPECT_STREQ(get_wlan_ifname(16, 1), "ath7");
	// The text is get_platform_param's buffer.
	EXPECT_EQ(get_wlan_ifname(8, 1), str_buf);
}

TEST_F(WlanIfname, NoInterfaceIsAWritableEmptyText)
{
	char *none = get_wlan_ifname(4, 1);
	ASSERT_NE(none, nullptr);
	none[0] = 'x'; // a careless caller
	EXPECT_STREQ(get_wlan_ifname(4, 1), "");
}

class Wext : public SandboxTest {
protected:
	void SetUp() override
	{
		SandboxTest::SetUp();
		// Router-named interfaces that have no wireless extensions.
		ASSERT_EQ(std::system("/usr/bin/ip link show ath0 >/dev/null 2>&1 || "
				      "/usr/bin/ip link add ath0 type veth peer name ath02"),
			  0);
	}
};

const char *const kRefusedNames[] = {
	"ath0",                // exists, no wireless extensions: the kernel refuses
	"ath9",                // missing
	"",                    // empty
	".", "..", "../ath0", "ath0/", "a/b",
	"ath0123456789012",    // 16 characters: cut, it could name another interface
	"ath0\nath02",
};

TEST_F(Wext, QueriesRefuseWhatIsNoWirelessInterface)
{
	for (const char *name : kRefusedNames) {
		SCOPED_TRACE(name);
		char ssid[40];
		std::memset(ssid, 'x', sizeof ssid);
		EXPECT_EQ(wlan_cli_get_ap_ssid(name, ssid, sizeof ssid), -1);
		if (*name) {
			EXPECT_EQ(ssid[0], '\0');
		}
		EXPECT_EQ(wlan_cli_set_ap_ssid(name, "zelt", 4), -1);
		iwreq req{};
		EXPECT_EQ(iwpriv_ioctl(name, SIOCGIWNAME, &req), -1);
		unsigned char mac[6] = {1, 2, 3, 4, 5, 6};
		testing::internal::CaptureStdout();
		EXPECT_EQ(wlan_cli_get_ap_bssid(name, mac, sizeof mac), -1);
		std::string out = testing::internal::GetCapturedStdout();
		// An empty name is refused before any request, silently.
		EXPECT_EQ(unnumbered(out), *name ? "***wlan_cli_get_ap_bssid(N):ioctl failed!!\n" : "");
		char status[6] = {7, 7, 7, 7, 7, 7};
		put_file("/dev/console", "");
		EXPECT_EQ(wlan_cli_get_conn_status(name, status, sizeof status), -1);
		EXPECT_EQ(unnumbered(read_text("/dev/console")),
			  *name ? "***wlan_cli_get_conn_status(N):ioctl failed!!\n" : "");
		EXPECT_EQ(std::memcmp(mac, "\1\2\3\4\5\6", 6), 0) << "failure wrote the address";
		EXPECT_EQ(std::memcmp(status, "\7\7\7\7\7\7", 6), 0);
	}
}

TEST_F(Wext, ArgumentsAreCheckedBeforeAnyRequest)
{
	unsigned char mac[8] = {9, 9, 9, 9, 9, 9, 9, 9};
	char buf[8] = "keep";
	testing::internal::CaptureStdout();
	EXPECT_EQ(wlan_cli_get_ap_bssid("ath0", mac, 5), -1);
	EXPECT_EQ(wlan_cli_get_ap_bssid("ath0", nullptr, 6), -1);
	EXPECT_EQ(wlan_cli_get_ap_bssid(nullptr, mac, 6), -1);
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
	put_file("/dev/console", "");
	EXPECT_EQ(wlan_cli_get_conn_status("ath0", buf, 5), -1);
	EXPECT_EQ(wlan_cli_get_conn_status("ath0", buf, -1), -1);
	EXPECT_EQ(wlan_cli_get_conn_status("ath0", nullptr, 6), -1);
	EXPECT_EQ(wlan_cli_get_conn_status(nullptr, buf, 6), -1);
	EXPECT_EQ(read_text("/dev/console"), "");
	EXPECT_EQ(mac[0], 9);
	EXPECT_STREQ(buf, "keep");

	EXPECT_EQ(wlan_cli_get_ap_ssid("ath0", buf, 0), -1);
	EXPECT_EQ(wlan_cli_get_ap_ssid("ath0", nullptr, 8), -1);
	EXPECT_EQ(wlan_cli_get_ap_ssid(nullptr, buf, 8), -1);
	EXPECT_STREQ(buf, "keep");
	EXPECT_EQ(wlan_cli_set_ap_ssid("ath0", nullptr, 4), -1);
	EXPECT_EQ(wlan_cli_set_ap_ssid("ath0", "x", 0), -1);
	std::string longest(33, 's');
	EXPECT_EQ(wlan_cli_set_ap_ssid("ath0", longest.c_str(), 33), -1);
	EXPECT_EQ(iwpriv_ioctl("ath0", SIOCGIWNAME, nullptr), -1);
	EXPECT_EQ(iwpriv_ioctl(nullptr, SIOCGIWNAME, nullptr), -1);
}

TEST_F(Wext, DebugSwitchReportsTheRefusedRequest)
{
	nv("DBGP_SHARED", "1");
	unsigned char mac[6];
	testing::internal::CaptureStderr();
	testing::internal::CaptureStdout();
	EXPECT_EQ(wlan_cli_get_ap_bssid("ath0", mac, sizeof mac), -1);
	testing::internal::GetCapturedStdout();
	std::string err = testing::internal::GetCapturedStderr();
	// Asked twice would be reported twice; the first refusal ends it.
	const std::string head = "iw_ioctl(N):iw_ioctl(ath0,0x8b15,0x0):";
	EXPECT_EQ(unnumbered(err).substr(0, head.size()), head);
	EXPECT_GT(err.size(), head.size() + 1) << "no error text";
	EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line";

	// A dotted name is a VLAN interface, not a path: it is asked.
	ASSERT_EQ(std::system("/usr/bin/ip link add eth1.4091 type veth peer name eth1.4092"), 0);
	testing::internal::CaptureStderr();
	testing::internal::CaptureStdout();
	EXPECT_EQ(wlan_cli_get_ap_bssid("eth1.4091", mac, sizeof mac), -1);
	testing::internal::GetCapturedStdout();
	err = testing::internal::GetCapturedStderr();
	EXPECT_EQ(unnumbered(err).rfind("iw_ioctl(N):iw_ioctl(eth1.4091,0x8b15,0x0):", 0), 0u) << err;

	// A missing interface is not asked at all; without the switch, silence.
	testing::internal::CaptureStderr();
	testing::internal::CaptureStdout();
	EXPECT_EQ(wlan_cli_get_ap_bssid("ath9", mac, sizeof mac), -1);
	nv("DBGP_SHARED", "0");
	char ssid[33];
	EXPECT_EQ(wlan_cli_get_ap_ssid("ath0", ssid, sizeof ssid), -1);
	EXPECT_EQ(wlan_cli_get_ap_bssid("ath0", mac, sizeof mac), -1);
	testing::internal::GetCapturedStdout();
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(Wext, AssociationNeedsAWirelessInterface)
{
	nv("board_id", "Q77M734T00_QUENDAL");
	// ath02 (band 1) and ath12 (band 2): one a veth, one missing.
	EXPECT_EQ(wlan_cli_is_assoc(1), 0);
	EXPECT_EQ(wlan_cli_is_assoc(2), 0);
	EXPECT_EQ(wlan_cli_is_assoc(4), 0); // no interface
	EXPECT_EQ(wlan_cli_is_assoc(8), 0);
}

} // namespace
