// The UPnP daemon's configuration file and the TCP reachability test.
#include "services_support.hpp"

#include "zelt/services.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zelt::test;

namespace {

// Sets NVRAM keys, has miniupnpd_make_config_file write the daemon's settings to kConf, and reads
// that file back line by line. The fixture lays down one complete set of keys before each test,
// and a test then overrides single keys and generates the file again. Return code, file type and
// NVRAM contents are checked beside the text. The last test leaves the file alone and points
// check_connection at loopback sockets opened by listener.
constexpr const char *kConf = "/tmp/miniupnpd.conf";

class Upnp : public SandboxTest {
protected:
	void SetUp() override
	{
		SandboxTest::SetUp();
		// The two WAN interface names differ on purpose, so the ext_ifname line shows which key
		// was chosen.
		nv_set({{"wan_proto", "dhcp"},
			{"wan_ifname", "eth0"},
			{"pppoe_ifname", "ppp0"},
			{"lan_ifname", "br-lan"},
			{"upnp_advert_period", "30"},
			{"miniupnpd_uuid", "0a1b2c3d-1111-2222-3333-444455556666"},
			{"hwver", "KXD513"},
			{"friendly_name", "Kivo"},
			{"upnp_advert_ttl", "4"}});
	}
};

TEST_F(Upnp, FileLineByLine)
{
	ASSERT_EQ(miniupnpd_make_config_file(), 0);
	// The whole text is compared, so order and blank lines count too. notify_interval is the
	// advert period in minutes times 60, here 30 * 60 = 1800, and the friendly name gains the
	// suffix " (Gateway)".
	EXPECT_EQ(read_text(kConf), "ext_ifname=eth0\n"
				    "listening_ip=br-lan\n\n"
				    "port=5000\n\n"
				    "secure_mode=no\n\n"
				    "system_uptime=yes\n\n"
				    "notify_interval=1800\n\n"
				    "clean_ruleset_interval=600\n\n"
				    "uuid=0a1b2c3d-1111-2222-3333-444455556666\n\n"
				    "model_number=KXD513\n\n"
				    "presentation_url=http://routerlogin.quendal.com/\n"
				    "enable_natpmp=yes\n"
				    "friendly_name=Kivo (Gateway)\n"
				    "manufacturer_name=QUENDAL, Inc.\n"
				    "manufacturer_url=https://www.quendal.com/\n"
				    "model_name=WB7-D\n"
				    "model_url=https://www.quendal.com/kivo/\n"
				    "model_description=QUENDAL Kivo 802.11be Wireless Router\n\n"
				    "adv_ttl=4\n\n");
	EXPECT_EQ(mode_of(kConf), 0644);
	EXPECT_TRUE(command_log().empty()) << "nothing is run";
	EXPECT_TRUE(fake_log().empty());

	// The web addresses are settings.
	nv_set({{"upnp_presentation_url", "http://192.168.1.1/"},
		{"upnp_manufacturer_url", "https://example.com/"},
		{"upnp_model_url", "https://example.com/m"}});
	ASSERT_EQ(miniupnpd_make_config_file(), 0);
	auto ls = file_lines(kConf);
	EXPECT_TRUE(has_line(ls, "presentation_url=http://192.168.1.1/"));
	EXPECT_TRUE(has_line(ls, "manufacturer_url=https://example.com/"));
	EXPECT_TRUE(has_line(ls, "model_url=https://example.com/m"));
}

TEST_F(Upnp, ExternalInterfaceAndInterval)
{
	// The protocol is looked at first: pppoe, l2tp and pptp give ppp0 even with bond_wan at 1.
	// Other protocols give bond0 when bond_wan is 1, else wan_ifname. Matching is case-sensitive,
	// so PPPOE ends at eth0. A period that is no number counts as 0, -2 gives -120, and a huge one
	// is held at 35791394 * 60 = 2147483640, the largest multiple of 60 that fits a 32-bit int.
	struct Case {
		const char *proto, *bond, *line;
		const char *period, *interval;
	} cases[] = {
		{"pppoe", "0", "ext_ifname=ppp0", "1", "notify_interval=60"},
		{"l2tp", "1", "ext_ifname=ppp0", "0", "notify_interval=0"},
		{"pptp", "0", "ext_ifname=ppp0", "", "notify_interval=0"},
		{"dhcp", "1", "ext_ifname=bond0", "junk", "notify_interval=0"},
		{"static", "1", "ext_ifname=bond0", "-2", "notify_interval=-120"},
		{"dhcp", "0", "ext_ifname=eth0", "99999999999", "notify_interval=2147483640"},
		{"PPPOE", "0", "ext_ifname=eth0", "30", "notify_interval=1800"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.proto) + " " + c.period);
		nv_set({{"wan_proto", c.proto}, {"bond_wan", c.bond}, {"upnp_advert_period", c.period}});
		ASSERT_EQ(miniupnpd_make_config_file(), 0);
		auto ls = file_lines(kConf);
		// Stops the test before ls[0] would index an empty vector.
		ASSERT_FALSE(ls.empty());
		EXPECT_EQ(ls[0], c.line);
		EXPECT_TRUE(has_line(ls, c.interval));
	}
}

TEST_F(Upnp, UuidMadeOnceAndKept)
{
	// With the key gone the generator has to make an id and store it back in NVRAM, where the test
	// picks it up.
	zeltNvramConfig_unset("miniupnpd_uuid");
	ASSERT_EQ(miniupnpd_make_config_file(), 0);
	std::string id = nv_get("miniupnpd_uuid");
	// Must be fatal, since id[8] below relies on the length.
	ASSERT_EQ(id.size(), 36u);
	EXPECT_EQ(id[8], '-');
	// committed() searches the image for key and value separately, so the freshly made id is what
	// gives this check its weight.
	EXPECT_TRUE(committed("miniupnpd_uuid", id));
	EXPECT_TRUE(has_line(file_lines(kConf), "uuid=" + id));
	ASSERT_EQ(miniupnpd_make_config_file(), 0);
	EXPECT_EQ(nv_get("miniupnpd_uuid"), id);
	EXPECT_TRUE(has_line(file_lines(kConf), "uuid=" + id));
	// A longer stored value gives its first 36 characters.
	nv_set({{"miniupnpd_uuid", id + "-extra"}});
	// The stored text is now 36 + 6 = 42 characters; has_line compares whole lines, so a leftover
	// suffix would fail.
	ASSERT_EQ(miniupnpd_make_config_file(), 0);
	EXPECT_TRUE(has_line(file_lines(kConf), "uuid=" + id));
}

TEST_F(Upnp, HostileValuesAndFilesInPlace)
{
	// Each value carries a line break followed by text that would read as a directive of its own.
	// The file must keep what stands before the break: "Kivo" still gets its suffix, and
	// lan_ifname ends at br-lan.
	nv_set({{"friendly_name", "Kivo\nsecure_mode=yes"},
		{"lan_ifname", "br-lan\r\nlistening_ip=eth0"},
		{"upnp_advert_ttl", "4\nallow 0-65535 0.0.0.0/0 0-65535"}});
	ASSERT_EQ(miniupnpd_make_config_file(), 0);
	auto ls = file_lines(kConf);
	EXPECT_FALSE(has_line(ls, "secure_mode=yes"));
	EXPECT_FALSE(has_line(ls, "listening_ip=eth0"));
	EXPECT_FALSE(has_line(ls, "allow 0-65535 0.0.0.0/0 0-65535"));
	EXPECT_TRUE(has_line(ls, "friendly_name=Kivo (Gateway)"));
	EXPECT_TRUE(has_line(ls, "listening_ip=br-lan"));

	// A link in place is replaced; a folder leaves everything as it was.
	remove_path(kConf);
	put_file("/tmp/target", "keep\n");
	ASSERT_EQ(symlink("/tmp/target", kConf), 0);
	ASSERT_EQ(miniupnpd_make_config_file(), 0);
	// Writing through the link would have changed the target, and is_regular uses lstat, so a link
	// still in place would fail the next check.
	EXPECT_EQ(read_text("/tmp/target"), "keep\n");
	EXPECT_TRUE(is_regular(kConf));
	remove_path(kConf);
	ASSERT_EQ(mkdir(kConf, 0755), 0);
	// The result is 0 here as well, so 0 alone does not tell that a file was written.
	EXPECT_EQ(miniupnpd_make_config_file(), 0);
	EXPECT_FALSE(is_regular(kConf));
}

// A listening socket on a free loopback port; its port number.
int listener(int family, int &port)
{
	int fd = socket(family, SOCK_STREAM, 0);
	if (fd < 0)
		return -1;
	// Zeroed storage leaves the port at 0, which makes bind pick a free one.
	sockaddr_storage ss{};
	socklen_t len;
	if (family == AF_INET) {
		auto *a = reinterpret_cast<sockaddr_in *>(&ss);
		a->sin_family = AF_INET;
		a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		len = sizeof *a;
	} else {
		auto *a = reinterpret_cast<sockaddr_in6 *>(&ss);
		a->sin6_family = AF_INET6;
		a->sin6_addr = in6addr_loopback;
		len = sizeof *a;
	}
	// getsockname has to follow bind, because the chosen port is not known earlier. Nothing calls
	// accept: the kernel completes connections into the listen backlog by itself.
	if (bind(fd, reinterpret_cast<sockaddr *>(&ss), len) != 0 || listen(fd, 4) != 0 ||
	    getsockname(fd, reinterpret_cast<sockaddr *>(&ss), &len) != 0) {
		close(fd);
		return -1;
	}
	port = ntohs(family == AF_INET ? reinterpret_cast<sockaddr_in *>(&ss)->sin_port
				       : reinterpret_cast<sockaddr_in6 *>(&ss)->sin6_port);
	// The caller owns the descriptor and closes it.
	return fd;
}

TEST_F(Upnp, CheckConnection)
{
	int p4 = 0, p6 = 0;
	int l4 = listener(AF_INET, p4), l6 = listener(AF_INET6, p6);
	ASSERT_GE(l4, 0);
	ASSERT_GE(l6, 0);
	EXPECT_EQ(check_connection("127.0.0.1", std::to_string(p4).c_str()), 0);
	EXPECT_EQ(check_connection("::1", std::to_string(p6).c_str()), 0);
	// Closing the listeners while keeping their port numbers turns the same two calls into refused
	// connections.
	close(l4);
	close(l6);
	EXPECT_EQ(check_connection("127.0.0.1", std::to_string(p4).c_str()), ECONNREFUSED);
	EXPECT_EQ(check_connection("::1", std::to_string(p6).c_str()), ECONNREFUSED);

	testing::internal::CaptureStderr();
	EXPECT_EQ(check_connection("no-such-host.invalid", "80"), 2);
	EXPECT_EQ(check_connection("127.0.0.1", "no-such-service"), 2);
	std::string err = testing::internal::GetCapturedStderr();
	// rfind with position 0 tests for a prefix, so the message must start with the name of the
	// failing lookup call.
	EXPECT_EQ(err.rfind("getaddrinfo: ", 0), 0u) << err;
	EXPECT_EQ(check_connection(nullptr, "80"), -1);
	EXPECT_EQ(check_connection("127.0.0.1", nullptr), -1);
}

} // namespace
