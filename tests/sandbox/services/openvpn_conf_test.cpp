// The VPN server configurations and client profiles written from NVRAM.
#include "services_support.hpp"

#include "zelt/services.h"

#include <string>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace zelt::test;

namespace {

using Lines = std::vector<std::string>;

// Has one call, openvpn_make_config_file, write five files from NVRAM and the certificate files:
// the TUN and TAP server configurations, two client files for TAP and a phone profile for TUN. The
// fixture stores a baseline; tests either compare whole files with the golden lists or change a
// few keys and look for single lines. Later tests cover copying of certificates, values with line
// ends in them, and links or folders standing where a file should go.
constexpr const char *kTun = "/tmp/server_tun.conf";
constexpr const char *kTap = "/tmp/server_tap.conf";
constexpr const char *kClient1 = "/tmp/client1.ovpn";
constexpr const char *kClient2 = "/tmp/client2.conf";
constexpr const char *kPhone = "/tmp/smart_phone.ovpn";

class OpenvpnConf : public SandboxTest {
protected:
	void SetUp() override
	{
		SandboxTest::SetUp();
		// TUN and TAP get different protocols and ports, and each WAN type its own address, so a
		// line in the output shows which key it came from.
		nv_set({{"openvpn_tun_ipaddr", "10.8.0.1"},
			{"openvpn_tun_netmask", "255.255.255.0"},
			{"openvpn_protocol_tun", "udp"},
			{"openvpn_service_port_tun", "12974"},
			{"openvpn_protocol", "tcp"},
			{"openvpn_service_port", "12973"},
			{"openvpn_redirectGW", "all"},
			{"openvpn_route_delay", "5"},
			{"hwver", "KXD613"},
			{"lan_ipaddr", "192.168.1.1"},
			{"lan_netmask", "255.255.255.0"},
			{"wan_proto", "dhcp"},
			{"wan_ipaddr", "203.0.113.7"},
			{"pppoe_localip", "198.51.100.2"},
			{"pptp_user_ip", "198.51.100.3"},
			{"l2tp_user_ip", "198.51.100.4"},
			{"ddns_quendal_hostname", "myhome"},
			{"ddns_hostname", "me.example.org"},
			{"wan_dns", "9.9.9.9 1.1.1.1"}});
	}
};

const Lines kTunGolden = {
	"dh /tmp/openvpn_run/dh1024.pem", "ca /tmp/openvpn_run/ca.crt", "cert /tmp/openvpn_run/server.crt",
	"key /tmp/openvpn_run/server.key", "dev tun", "server 10.8.0.0 255.255.255.0", "proto udp", "port 12974",
	"keepalive 10 120", "sndbuf 393216", "rcvbuf 393216", "push \"sndbuf 393216\"", "push \"rcvbuf 393216\"",
	"verb 0", "mute 5", "log-append /tmp/openvpn_log_tun", "status /tmp/openvpn-status_tun.log",
	"writepid /tmp/openvpnd_tun.pid", "mtu-disc yes", "topology subnet", "script-security 2",
	"data-ciphers AES-128-CBC", "auth sha1", "tls-server", "client-to-client", "duplicate-cn",
	"allow-compression yes", "compress lz4", "fast-io", "push \"route 192.168.1.0 255.255.255.0\"",
	"push \"redirect-gateway\"", "push \"dhcp-option DNS 10.8.0.1\""};

const Lines kTapGolden = {
	"dh /tmp/openvpn_run/dh1024.pem", "ca /tmp/openvpn_run/ca.crt", "cert /tmp/openvpn_run/server.crt",
	"key /tmp/openvpn_run/server.key", "dev tap", "server-bridge", "proto tcp", "port 12973", "keepalive 10 120",
	"sndbuf 0", "rcvbuf 0", "push \"sndbuf 393216\"", "push \"rcvbuf 393216\"", "verb 0", "mute 5",
	"log-append /tmp/openvpn_log_tap", "status /tmp/openvpn-status_tap.log", "writepid /tmp/openvpnd_tap.pid",
	"mtu-disc yes", "topology subnet", "script-security 2", "data-ciphers AES-128-CBC", "auth sha1",
	"tls-server", "client-to-client", "duplicate-cn", "allow-compression yes", "compress lz4", "fast-io",
	"push \"route 192.168.1.0 255.255.255.0\"", "push \"route-delay 5\"",
	"push \"route 64.0.0.0 192.0.0.0 192.168.1.1\"", "push \"route 32.0.0.0 224.0.0.0 192.168.1.1\"",
	"push \"route 16.0.0.0 240.0.0.0 192.168.1.1\"", "push \"route 8.0.0.0 248.0.0.0 192.168.1.1\"",
	"push \"route 4.0.0.0 252.0.0.0 192.168.1.1\"", "push \"route 2.0.0.0 254.0.0.0 192.168.1.1\"",
	"push \"route 1.0.0.0 255.0.0.0 192.168.1.1\"", "push \"redirect-gateway def1\""};

// The TAP port 12973 and the plain dhcp WAN address make up the remote line. Certificates are
// named here, not embedded as in the phone profile.
const Lines kClient1Golden = {"client", "dev tap", "proto tcp", "sndbuf 0", "rcvbuf 0", "push \"sndbuf 393216\"",
			      "push \"rcvbuf 393216\"", "dev-node QUENDAL-VPN", "remote 203.0.113.7 12973",
			      "resolv-retry infinite", "nobind", "persist-key", "persist-tun", "ca ca.crt",
			      "cert client.crt", "key client.key", "data-ciphers AES-128-CBC",
			      "allow-compression asym", "compress lz4", "verb 0"};

// Takes its list by value, so the shared golden list stays whole.
Lines without(Lines l, const std::string &line)
{
	std::erase(l, line);
	return l;
}

TEST_F(OpenvpnConf, FilesLineByLine)
{
	// Only the phone profile reads these; two lines in ca.crt show that a file is copied line for
	// line.
	put_file("/tmp/openvpn/ca.crt", "CA LINE 1\nCA LINE 2\n");
	put_file("/tmp/openvpn/client.crt", "CLIENT CERT\n");
	put_file("/tmp/openvpn/client.key", "CLIENT KEY\n");
	ASSERT_EQ(openvpn_make_config_file(), 0);
	EXPECT_EQ(file_lines(kTun), kTunGolden);
	EXPECT_EQ(file_lines(kTap), kTapGolden);
	EXPECT_EQ(file_lines(kClient1), kClient1Golden);
	// The second client file differs from the first by the dev-node line alone.
	EXPECT_EQ(file_lines(kClient2), without(kClient1Golden, "dev-node QUENDAL-VPN"));
	// The phone profile follows the TUN settings, so it has udp and port 12974 where the other
	// clients have tcp and 12973.
	Lines phone = {"client",      "dev tun",     "proto udp",   "remote 203.0.113.7 12974",
		       "resolv-retry infinite", "nobind", "persist-key", "persist-tun",
		       "<ca>",        "CA LINE 1",   "CA LINE 2",   "</ca>",
		       "<cert>",      "CLIENT CERT", "</cert>",     "<key>",
		       "CLIENT KEY",  "</key>",      "data-ciphers AES-128-CBC", "allow-compression asym",
		       "compress lz4", "verb 0"};
	EXPECT_EQ(file_lines(kPhone), phone);
	EXPECT_EQ(read_text(kTun).back(), '\n');
	EXPECT_EQ(mode_of(kPhone), 0600) << "the profile holds the client key";
	EXPECT_EQ(mode_of(kTun), 0644);
	EXPECT_TRUE(command_log().empty()) << "nothing is run";
	EXPECT_TRUE(fake_log().empty());
}

TEST_F(OpenvpnConf, ChoicesTable)
{
	struct Case {
		const char *what;
		std::vector<std::pair<const char *, std::string>> set;
		const char *file;
		// Matched as whole lines: with TUN over TCP, "sndbuf 393216" must be absent although the
		// push line containing the same text is present.
		std::vector<std::string> present, absent;
	} cases[] = {
		{"older model: servers", {{"hwver", "KXD513"}}, kTun,
		 {"data-ciphers-fallback AES-128-CBC", "comp-lzo"},
		 {"data-ciphers AES-128-CBC", "allow-compression yes", "compress lz4"}},
		{"older model: TAP server", {{"hwver", "KXD413"}}, kTap,
		 {"data-ciphers-fallback AES-128-CBC", "comp-lzo"}, {"allow-compression yes"}},
		{"older model: clients", {{"hwver", "KXD413"}}, kClient2, {"cipher AES-128-CBC", "comp-lzo"},
		 {"allow-compression asym", "data-ciphers AES-128-CBC"}},
		{"older model: phone", {{"hwver", "KXD513"}}, kPhone, {"cipher AES-128-CBC", "comp-lzo"},
		 {"allow-compression asym"}},
		{"model codes compare exactly", {{"hwver", "KXD413v2"}}, kTun, {"data-ciphers AES-128-CBC"}, {"comp-lzo"}},
		{"lower case is another model", {{"hwver", "kxd513"}}, kClient1, {"allow-compression asym"}, {"comp-lzo"}},
		{"TUN over TCP", {{"openvpn_protocol_tun", "tcp"}}, kTun, {"proto tcp", "sndbuf 0", "rcvbuf 0",
		 "push \"sndbuf 393216\""}, {"proto udp", "sndbuf 393216"}},
		{"\"UDP\" is TCP", {{"openvpn_protocol_tun", "UDP"}}, kPhone, {"proto tcp"}, {"proto udp"}},
		{"TAP over UDP", {{"openvpn_protocol", "udp"}}, kTap, {"proto udp", "sndbuf 393216", "rcvbuf 393216"},
		 {"sndbuf 0"}},
		{"TAP client over UDP", {{"openvpn_protocol", "udp"}}, kClient1, {"proto udp", "sndbuf 393216"},
		 {"sndbuf 0"}},
		{"verbose", {{"action_Start_Capture_When_Boot_Up", "1"}}, kTap, {"verb 5"}, {"verb 0"}},
		{"verbose phone", {{"action_Start_Capture_When_Boot_Up", "1"}}, kPhone, {"verb 5"}, {"verb 0"}},
		{"auto: no redirect (TUN)", {{"openvpn_redirectGW", "auto"}}, kTun, {}, {"push \"redirect-gateway\""}},
		{"auto: no split routes (TAP)", {{"openvpn_redirectGW", "auto"}}, kTap, {},
		 {"push \"redirect-gateway def1\"", "push \"route 1.0.0.0 255.0.0.0 192.168.1.1\""}},
		{"auto: phone DNS", {{"openvpn_redirectGW", "auto"}, {"wan_dns", "  9.9.9.9   1.1.1.1 "}}, kPhone,
		 {"dhcp-option DNS 9.9.9.9", "dhcp-option DNS 1.1.1.1"}, {"dhcp-option DNS "}},
		{"auto: one DNS server", {{"openvpn_redirectGW", "auto"}, {"wan_dns", "9.9.9.9"}}, kPhone,
		 {"dhcp-option DNS 9.9.9.9"}, {}},
		{"auto, empty WAN DNS: no DNS line", {{"openvpn_redirectGW", "auto"}, {"wan_dns", ""}}, kPhone, {},
		 {"dhcp-option DNS ", "dhcp-option DNS"}},
		{"all: phone without DNS", {}, kPhone, {}, {"dhcp-option DNS 9.9.9.9"}},
		{"pppoe remote", {{"wan_proto", "pppoe"}}, kClient1, {"remote 198.51.100.2 12973"}, {}},
		{"pptp remote", {{"wan_proto", "pptp"}}, kPhone, {"remote 198.51.100.3 12974"}, {}},
		{"l2tp remote", {{"wan_proto", "l2tp"}}, kClient2, {"remote 198.51.100.4 12973"}, {}},
		{"maker's DDNS", {{"ddns_enable", "1"}, {"ddns_server", "4"}}, kPhone,
		 {"remote myhome.ddns.quendal.com 12974"}, {}},
		{"maker's DDNS, own domain setting",
		 {{"ddns_enable", "1"}, {"ddns_server", "4"}, {"ddns_quendal_domain", "dyn.example.net"}}, kClient1,
		 {"remote myhome.dyn.example.net 12973"}, {}},
		{"other DDNS", {{"ddns_enable", "1"}, {"ddns_server", "2"}}, kClient1, {"remote me.example.org 12973"}, {}},
		{"DDNS off", {{"ddns_enable", "0"}, {"ddns_server", "4"}}, kClient1, {"remote 203.0.113.7 12973"}, {}},
		{"empty tunnel mask reads as /24", {{"openvpn_tun_netmask", ""}}, kTun, {"server 10.8.0.0 255.255.255.0"}, {}},
		{"tunnel mask /16", {{"openvpn_tun_netmask", "255.255.0.0"}, {"openvpn_tun_ipaddr", "10.9.3.1"}}, kTun,
		 {"server 10.9.0.0 255.255.0.0", "push \"dhcp-option DNS 10.9.3.1\""}, {}},
		{"LAN route", {{"lan_ipaddr", "10.0.5.77"}, {"lan_netmask", "255.255.0.0"}}, kTap,
		 {"push \"route 10.0.0.0 255.255.0.0\"", "push \"route 64.0.0.0 192.0.0.0 10.0.5.77\""}, {}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		// Restores the baseline, so that for instance an older model code from one row does not
		// carry into the next.
		SetUp();
		for (const auto &[k, v] : c.set)
			zeltNvramConfig_set(k, v.c_str());
		ASSERT_EQ(openvpn_make_config_file(), 0);
		auto ls = file_lines(c.file);
		// Needed because a row with only absent lines would otherwise pass on a file that was
		// never written.
		ASSERT_FALSE(ls.empty());
		for (const auto &p : c.present)
			EXPECT_TRUE(has_line(ls, p)) << "missing: " << p;
		for (const auto &a : c.absent)
			EXPECT_FALSE(has_line(ls, a)) << "unexpected: " << a;
	}
}

TEST_F(OpenvpnConf, CertificateBlocksCopyFilesWhole)
{
	// A key larger than 8 KiB, a certificate without its last line end,
	// and a missing file.
	std::string key;
	// Each line has 36 characters plus one to three digits, so the key comes to 11,590 bytes.
	for (int i = 0; i < 300; i++)
		key += "KEYLINE-" + std::to_string(i) + "-ABCDEFGHIJKLMNOPQRSTUVWXYZ\n";
	// Keeps the premise true: a copy that stops after one 8 KiB block has to fail here.
	ASSERT_GT(key.size(), 8191u);
	put_file("/tmp/openvpn/client.key", key);
	// With no line end in the file, the writer has to add one, or the closing tag would end up on
	// the certificate's line.
	put_file("/tmp/openvpn/ca.crt", "CA ONLY LINE");
	ASSERT_EQ(openvpn_make_config_file(), 0);
	std::string phone = read_text(kPhone);
	// Searched as one text, so that a lost, doubled or split line anywhere in the key breaks the
	// match.
	EXPECT_NE(phone.find("<key>\n" + key + "</key>\n"), std::string::npos);
	EXPECT_NE(phone.find("<ca>\nCA ONLY LINE\n</ca>\n"), std::string::npos);
	EXPECT_NE(phone.find("<cert>\n</cert>\n"), std::string::npos) << "missing file: empty block";
}

TEST_F(OpenvpnConf, HostileValuesStayOnTheirLine)
{
	// A line end in a value would add a directive ("up" runs a script).
	nv_set({{"openvpn_service_port_tun", "1194\nup /tmp/evil.sh"},
		{"openvpn_route_delay", "5\r\nscript-security 3"},
		{"ddns_enable", "1"},
		{"ddns_server", "2"},
		{"ddns_hostname", "host\nup /tmp/x"},
		{"lan_netmask", "255.255.255.0\nplugin /tmp/p.so"},
		{"openvpn_redirectGW", "auto"},
		{"wan_dns", "9.9.9.9\ndhcp-option DNS 6.6.6.6"},
		{"openvpn_tun_ipaddr", std::string(2000, '7')}});
	// The call still succeeds: a value is cut at its first line end instead of being refused.
	ASSERT_EQ(openvpn_make_config_file(), 0);
	for (const char *f : {kTun, kTap, kClient1, kClient2, kPhone}) {
		SCOPED_TRACE(f);
		for (const auto &l : file_lines(f)) {
			// rfind with position 0 can only match at the start of the line, so this reads "does
			// not begin with".
			EXPECT_NE(l.rfind("up ", 0), 0u) << l;
			EXPECT_NE(l.rfind("plugin", 0), 0u) << l;
			EXPECT_NE(l.rfind("script-security 3", 0), 0u) << l;
			EXPECT_EQ(l.find('\r'), std::string::npos);
			// The longest line allowed, without its line end.
			EXPECT_LE(l.size(), 511u);
		}
	}
	EXPECT_TRUE(has_line(file_lines(kTun), "port 1194"));
	// A carriage return ends a value as well: "5\r\nscript-security 3" leaves 5.
	EXPECT_TRUE(has_line(file_lines(kTap), "push \"route-delay 5\""));
	// Two cut values meet on this line, the DDNS host name and the TUN port.
	EXPECT_TRUE(has_line(file_lines(kPhone), "remote host 1194"));
	// In "auto" mode the phone profile lists the WAN's DNS servers, but the one after the line end
	// is dropped with the rest of the value.
	EXPECT_FALSE(has_line(file_lines(kPhone), "dhcp-option DNS 6.6.6.6"));
	// The 2,000-character address is cut with its line.
	auto tun = file_lines(kTun);
	// The text before the address takes 22 characters, so 489 sevens remain and the closing quote
	// is lost. The DNS line comes last here because "auto" leaves out only the redirect line
	// before it.
	EXPECT_EQ(tun.back(), ("push \"dhcp-option DNS " + std::string(2000, '7')).substr(0, 511));
}

TEST_F(OpenvpnConf, LinksAndFoldersInPlace)
{
	// A link where a file goes is replaced, its target untouched; a folder
	// there makes that file be skipped, the others still written.
	put_file("/tmp/target", "keep me\n");
	ASSERT_EQ(symlink("/tmp/target", kClient1), 0);
	ASSERT_EQ(symlink("/tmp/target", kTun), 0);
	// A file cannot be renamed over a folder, so this one output cannot be put in place.
	ASSERT_EQ(mkdir(kClient2, 0755), 0);
	// An ordinary old file is replaced whole; the golden comparison below would show any
	// remainder.
	put_file(kTap, "old tap\n");
	// One skipped file does not turn the result into a failure.
	ASSERT_EQ(openvpn_make_config_file(), 0);
	EXPECT_EQ(read_text("/tmp/target"), "keep me\n");
	EXPECT_TRUE(is_regular(kClient1));
	EXPECT_TRUE(is_regular(kTun));
	EXPECT_EQ(file_lines(kClient1), kClient1Golden);
	EXPECT_EQ(file_lines(kTap), kTapGolden);
	EXPECT_FALSE(is_regular(kClient2));
	EXPECT_TRUE(is_regular(kPhone));
	rmdir(kClient2);
	// No stray temp files.
	int temps = 0;
	// A temporary name has something after the extension. Finished names such as client2.conf end
	// there and do not contain ".conf.", so they are not counted.
	for (auto &e : std::filesystem::directory_iterator("/tmp"))
		temps += e.path().filename().string().find(".conf.") != std::string::npos ||
			 e.path().filename().string().find(".ovpn.") != std::string::npos;
	EXPECT_EQ(temps, 0);
}

} // namespace
