// Parental-control DNS: the NVRAM switch-over and back, the flag and
// resolver files, the iptables rule and the DNS forwarder's SIGHUP.
#include "services_support.hpp"

#include "zelt/services.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace zelt::test;
using Words = std::vector<std::string>;

namespace {

constexpr const char *kFlag = "/tmp/opendns.flag";
constexpr const char *kResolv = "/tmp/dns/resolv.conf";
constexpr const char *kHups = "/var/rec/hup";
constexpr const char *kServers = "208.67.222.123 208.67.220.123";

Words rule(const char *op, const std::string &ifname, const std::string &range)
{
	Words w = {"-w", "-t", "nat", op, "PREROUTING"};
	if (std::string(op) == "-I")
		w.push_back("1");
	Words rest = {"-i", ifname, "-p", "udp", "-m", "iprange", "--src-range", range,
		      "--dport", "53", "-j", "REDIRECT", "--to-port", "53"};
	w.insert(w.end(), rest.begin(), rest.end());
	return w;
}

class ParentalDns : public SandboxTest {
protected:
	void SetUp() override
	{
		SandboxTest::SetUp();
		remove_path("/var/rec");
		mkdir("/var/rec", 0755);
		mkdir("/tmp/dns", 0755);
		nv_set({{"ParentalControl", "0"},
			{"wan_dns_sel", "1"},
			{"wan_dns1", "1.2.3.4 5.6.7.8"},
			{"wan_dns", "9.9.9.9 149.112.112.112"},
			{"dhcp_start", "192.168.1.2"},
			{"dhcp_end", "192.168.1.254"},
			{"lan_ifname", "br-lan"}});
		start_forwarder();
	}
	void TearDown() override
	{
		if (pid_ > 0) {
			kill(pid_, SIGKILL);
			waitpid(pid_, nullptr, 0);
		}
	}
	// A stand-in DNS forwarder: a child of the test named dnsmasq that
	// counts its SIGHUPs.
	void start_forwarder()
	{
		pid_ = fork();
		ASSERT_GE(pid_, 0);
		if (pid_ == 0) {
			prctl(PR_SET_NAME, "dnsmasq");
			struct sigaction sa {};
			sa.sa_handler = [](int) {
				int fd = open(kHups, O_WRONLY | O_APPEND | O_CREAT, 0644);
				if (fd >= 0) {
					[[maybe_unused]] ssize_t n = write(fd, "HUP\n", 4);
					close(fd);
				}
			};
			sigaction(SIGHUP, &sa, nullptr);
			int fd = open("/var/rec/ready", O_WRONLY | O_CREAT, 0644);
			close(fd);
			for (;;)
				pause();
		}
		for (int i = 0; i < 200 && !file_exists("/var/rec/ready"); i++)
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		ASSERT_TRUE(file_exists("/var/rec/ready"));
	}
	int hups()
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
		return static_cast<int>(file_lines(kHups).size());
	}
	int enable(int v)
	{
		testing::internal::CaptureStdout();
		testing::internal::CaptureStderr();
		int rc = openDNSParentalEnable(v);
		out_ = testing::internal::GetCapturedStdout();
		err_ = testing::internal::GetCapturedStderr();
		return rc;
	}
	void expect_keys(const char *pc, const char *sel, const std::string &dns1, const std::string &sel_old,
			 const std::string &dns1_old)
	{
		EXPECT_EQ(nv_get("ParentalControl"), pc);
		EXPECT_EQ(nv_get("wan_dns_sel"), sel);
		EXPECT_EQ(nv_get("wan_dns1"), dns1);
		EXPECT_EQ(nv_get("wan_dns_sel_old"), sel_old);
		EXPECT_EQ(nv_get("wan_dns1_old"), dns1_old);
	}
	pid_t pid_ = -1;
	std::string out_, err_;
};

TEST_F(ParentalDns, OnTwiceThenOffTwiceWithUserServers)
{
	const Words ins = rule("-I", "br-lan", "192.168.1.2-192.168.1.254");
	const Words del = rule("-D", "br-lan", "192.168.1.2-192.168.1.254");

	ASSERT_EQ(enable(1), 0) << err_;
	EXPECT_NE(out_.find("enableParentalControl: NewEnable = 1\n"), std::string::npos);
	EXPECT_NE(out_.find("<PARENTAL_CONTROL> dns redirect iptable rule=iptables -w -t nat -I PREROUTING 1 -i "
			    "'br-lan' -p udp  -m iprange --src-range '192.168.1.2-192.168.1.254' --dport 53 -j "
			    "REDIRECT --to-port 53\n"),
		  std::string::npos)
		<< out_;
	EXPECT_EQ(read_text(kFlag), "1");
	expect_keys("1", "1", kServers, "1", "1.2.3.4 5.6.7.8");
	EXPECT_TRUE(committed("wan_dns1_old", "1.2.3.4 5.6.7.8"));
	EXPECT_EQ(read_text(kResolv), "nameserver 208.67.222.123\nnameserver 208.67.220.123\noptions single-request\n");
	EXPECT_EQ(fake_calls("iptables"), (std::vector<Words>{del, ins})) << "one rule, however often turned on";
	EXPECT_EQ(hups(), 1);

	// Again: the saved choice is the user's, not the resolvers.
	ASSERT_EQ(enable(1), 0);
	expect_keys("1", "1", kServers, "1", "1.2.3.4 5.6.7.8");
	EXPECT_EQ(fake_calls("iptables"), (std::vector<Words>{del, ins, del, ins}));
	EXPECT_EQ(hups(), 2);

	clear_logs();
	ASSERT_EQ(enable(0), 0) << err_;
	EXPECT_NE(out_.find("enableParentalControl: NewEnable = 0\n"), std::string::npos);
	EXPECT_NE(out_.find("<PARENTAL_CONTROL> dns redirect iptable rule delete =iptables -w -t nat -D"), std::string::npos);
	EXPECT_EQ(read_text(kFlag), "0");
	expect_keys("0", "1", "1.2.3.4 5.6.7.8", "", "");
	EXPECT_TRUE(committed("wan_dns1", "1.2.3.4 5.6.7.8"));
	EXPECT_EQ(read_text(kResolv), "nameserver 1.2.3.4\nnameserver 5.6.7.8\noptions single-request\n");
	EXPECT_EQ(fake_calls("iptables"), (std::vector<Words>{del}));
	EXPECT_EQ(hups(), 3);

	// Off when off: the DNS keys stay; the rule still goes, the resolver
	// file is still written.
	clear_logs();
	nv_set({{"wan_dns1", "4.4.4.4\nnameserver 6.6.6.6"}});
	remove_path(kResolv);
	ASSERT_EQ(enable(0), 0);
	expect_keys("0", "1", "4.4.4.4\nnameserver 6.6.6.6", "", "");
	EXPECT_EQ(read_text(kResolv), "nameserver 4.4.4.4\noptions single-request\n");
	EXPECT_EQ(fake_calls("iptables"), (std::vector<Words>{del}));
	EXPECT_EQ(hups(), 4);
}

TEST_F(ParentalDns, OffRestoresAutomaticDns)
{
	nv_set({{"wan_dns_sel", "0"}, {"wan_dns1", ""}, {"opendns_servers", "10.0.0.53"}});
	ASSERT_EQ(enable(1), 0);
	expect_keys("1", "1", "10.0.0.53", "0", "");
	EXPECT_EQ(read_text(kResolv), "nameserver 10.0.0.53\noptions single-request\n");
	ASSERT_EQ(enable(0), 0);
	expect_keys("0", "0", "0.0.0.0", "", "");
	EXPECT_EQ(read_text(kResolv), "nameserver 9.9.9.9\nnameserver 149.112.112.112\noptions single-request\n");

	// The second server is cut to 19 characters; no servers, no lines.
	nv_set({{"wan_dns", "9.9.9.9 " + std::string(30, '1') + " 7.7.7.7"}});
	ASSERT_EQ(enable(0), 0);
	EXPECT_EQ(read_text(kResolv), "nameserver 9.9.9.9\nnameserver " + std::string(19, '1') + "\noptions single-request\n");
	nv_set({{"wan_dns", "   "}});
	ASSERT_EQ(enable(0), 0);
	EXPECT_EQ(read_text(kResolv), "options single-request\n");
}

TEST_F(ParentalDns, BadValuesAndUnwritableFilesTouchNothing)
{
	put_file(kFlag, "keep");
	for (int v : {2, -1, 100, 49}) {
		SCOPED_TRACE(v);
		EXPECT_EQ(enable(v), -1);
		EXPECT_EQ(read_text(kFlag), "keep");
		expect_keys("0", "1", "1.2.3.4 5.6.7.8", "", "");
		EXPECT_FALSE(file_exists(kResolv));
	}
	EXPECT_NE(out_.find("enableParentalControl: NewEnable = "), std::string::npos);

	// A folder where the flag goes.
	remove_path(kFlag);
	ASSERT_EQ(mkdir(kFlag, 0755), 0);
	EXPECT_EQ(enable(1), -1);
	expect_keys("0", "1", "1.2.3.4 5.6.7.8", "", "");
	EXPECT_TRUE(fake_calls("iptables").empty());
	EXPECT_EQ(hups(), 0);
	remove_path(kFlag);

	// No folder for the resolver file: the settings are switched and
	// committed, the result is -1 and dnsmasq is left alone.
	remove_path("/tmp/dns");
	EXPECT_EQ(enable(1), -1);
	EXPECT_NE(err_.find("/tmp/dns/resolv.conf: "), std::string::npos) << err_;
	expect_keys("1", "1", kServers, "1", "1.2.3.4 5.6.7.8");
	EXPECT_EQ(hups(), 0);
}

TEST_F(ParentalDns, RedirectRuleWords)
{
	struct Case {
		const char *start, *end, *ifname;
		std::string want_if, want_range;
	} cases[] = {
		{"192.168.1.2", "192.168.1.254", "br-lan", "br-lan", "192.168.1.2-192.168.1.254"},
		{"192.168.1.300", "192.168.1.254", "br-lan", "br-lan", "-192.168.1.254"},
		{"192.168.1.2", "junk; reboot", "br-lan", "br-lan", "192.168.1.2-"},
		{"", "", "", "", "-"},
		{"10.0.0.2", "10.0.0.9", "br-lan; reboot #", "br-lan; reboot ", "10.0.0.2-10.0.0.9"},
		{"10.0.0.2", "10.0.0.9", "$(reboot)", "$(reboot)", "10.0.0.2-10.0.0.9"},
		{"10.0.0.2", "10.0.0.9", "br0\n-j ACCEPT", "br0", "10.0.0.2-10.0.0.9"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.ifname);
		clear_logs();
		nv_set({{"dhcp_start", c.start}, {"dhcp_end", c.end}, {"lan_ifname", c.ifname}});
		testing::internal::CaptureStdout();
		opendns_generate_dns_redirect_rule();
		opendns_delete_dns_redirect_rule();
		std::string out = testing::internal::GetCapturedStdout();
		EXPECT_EQ(fake_calls("iptables"),
			  (std::vector<Words>{rule("-I", c.want_if, c.want_range), rule("-D", c.want_if, c.want_range)}));
		EXPECT_TRUE(fake_calls("reboot").empty());
		EXPECT_NE(out.find("<PARENTAL_CONTROL> dns redirect iptable rule="), std::string::npos);
		EXPECT_NE(out.find("<PARENTAL_CONTROL> dns redirect iptable rule delete ="), std::string::npos);
	}
}

} // namespace
