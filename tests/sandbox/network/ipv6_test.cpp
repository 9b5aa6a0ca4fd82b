// IPv6 in the sandbox: link-local addresses from the kernel's table (live
// and written), name resolution, the DHCP 6rd option.
#include "sandbox.hpp"
#include "zelt_shared.h"
#include "zelt_nvram.h"

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zelt::test;

namespace {

int sh(const std::string &cmd)
{
	int st = std::system(("PATH=/usr/bin:/usr/sbin:$PATH; " + cmd).c_str());
	return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

class Ipv6 : public SandboxTest {};

std::string info_text(const ipv6_ll_info &i)
{
	return std::to_string(i.ifindex) + " " + std::to_string(i.prefix_len) + " " + std::to_string(i.scope) + " " +
	       std::to_string(i.flags) + " " + i.addr;
}

TEST_F(Ipv6, LinkLocalOfALiveInterface)
{
	ASSERT_EQ(sh("ip link add eth0 type veth peer name eth0p && ip link set eth0 addrgenmode none && "
		     "ip link set eth0 up && ip -6 addr add 2001:db8::5/64 dev eth0 nodad && "
		     "ip -6 addr add fe80::211:22ff:fe33:4455/64 dev eth0 nodad"),
		  0);
	int index = std::stoi(read_text("/sys/class/net/eth0/ifindex"));
	ipv6_ll_info info{};
	EXPECT_EQ(get_inet6_link_local_info("eth0", &info), 0);
	EXPECT_EQ(info_text(info), std::to_string(index) + " 64 32 130 fe80:0000:0000:0000:0211:22ff:fe33:4455");
	ipv6_ll_info none;
	std::memset(&none, 0x11, sizeof none);
	none.addr[39] = '\0';
	ipv6_ll_info before = none;
	EXPECT_EQ(get_inet6_link_local_info("eth0p", &none), 0); // no address: unchanged
	EXPECT_EQ(std::memcmp(&none, &before, sizeof none), 0);
	EXPECT_EQ(get_inet6_link_local_info(nullptr, &none), -1);
}

// Runs fn in a child with its own /proc: a tmpfs whose entries link to the
// real proc (mounted at /tmp/realproc), but /proc/net/if_inet6 is the text.
std::string with_if_inet6(const std::string &table, const std::function<std::string()> &fn)
{
	unlink("/tmp/child.out");
	pid_t pid = fork();
	if (pid == 0) {
		namespace fs = std::filesystem;
		if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
			_exit(2);
		fs::create_directories("/tmp/realproc");
		if (mount("proc", "/tmp/realproc", "proc", 0, nullptr) != 0 ||
		    mount("zelt-proc", "/proc", "tmpfs", 0, nullptr) != 0)
			_exit(3);
		std::error_code ec;
		for (auto &e : fs::directory_iterator("/tmp/realproc", ec))
			if (e.path().filename() != "net")
				fs::create_symlink(e.path(), "/proc" / e.path().filename(), ec);
		fs::create_directory("/proc/net");
		for (auto &e : fs::directory_iterator("/tmp/realproc/self/net", ec))
			if (e.path().filename() != "if_inet6")
				fs::create_symlink(e.path(), "/proc/net" / e.path().filename(), ec);
		put_file("/proc/net/if_inet6", table);
		std::string out = fn();
		umount2("/proc", MNT_DETACH);
		put_file("/tmp/child.out", out);
		_exit(0);
	}
	int st = 0;
	waitpid(pid, &st, 0);
	EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
	return read_text("/tmp/child.out");
}

TEST_F(Ipv6, LinkLocalFromAWrittenTable)
{
	std::string table =
		"20010db8000000000000000000000005 02 40 00 80     eth1\n"
		"fe8000000000000000000000000000aa 0a 40 20 80     eth10\n"     // another interface
		"FE80000000000000021122fffe334455 02 40 20 80     eth1\n"      // first link-local, upper case
		"fe800000000000000000000000000bbb 02 40 20 80     eth1\n"
		"garbage line\n";
	auto got = with_if_inet6(table, [] {
		ipv6_ll_info info{};
		get_inet6_link_local_info("eth1", &info);
		return info_text(info);
	});
	EXPECT_EQ(got, "2 64 32 128 FE80:0000:0000:0000:0211:22ff:fe33:4455");
	got = with_if_inet6("fe80000000000000000000000000000 02 40 20 80 eth1\n\n", [] {
		ipv6_ll_info info{};
		std::strcpy(info.addr, "kept");
		get_inet6_link_local_info("eth1", &info);
		return info_text(info);
	});
	EXPECT_EQ(got, "0 0 0 0 kept");
}

TEST_F(Ipv6, NamesResolveToWholeAddressesWithinTheBound)
{
	std::string hosts = read_text("/etc/hosts");
	hosts += "2001:db8::1 alpha\n2001:db8::2 beta\n2001:db8::3 beta\n192.0.2.1 v4only\n";
	std::string many, names;
	for (int i = 0; i < 40; i++) {
		char line[96];
		std::snprintf(line, sizeof line, "2001:db8:aaaa:bbbb:cccc:dddd:eeee:%04x big%d\n", 0x1000 + i, i);
		many += line;
		names += " big" + std::to_string(i);
	}
	put_file("/etc/hosts", hosts + many);
	char out[1200];
	std::memset(out, 'x', sizeof out);
	EXPECT_EQ(get_IPv6_addr("alpha  beta nosuchname v4only", out), 0);
	EXPECT_STREQ(out, "2001:db8::1 2001:db8::2"); // the resolver takes the first line of a name
	char big[1300];
	std::memset(big, 'x', sizeof big);
	EXPECT_EQ(get_IPv6_addr(names.c_str(), big), 0);
	size_t len = std::strlen(big);
	EXPECT_LE(len, 1199u);
	EXPECT_EQ(big[1200], 'x');
	// 40 addresses of 38 characters and a space do not fit; only whole ones do.
	EXPECT_EQ(len % 39, 38u);
	EXPECT_EQ(len, 30u * 39 - 1);
	EXPECT_EQ(get_IPv6_addr("", out), 0);
	EXPECT_STREQ(out, "");
	EXPECT_EQ(get_IPv6_addr("$(reboot)", out), 0);
	EXPECT_TRUE(command_log().empty());
}

std::string option(unsigned mask, unsigned plen, size_t len)
{
	std::string o(len, '\0');
	if (len > 0)
		o[0] = static_cast<char>(mask);
	if (len > 1)
		o[1] = static_cast<char>(plen);
	const unsigned char prefix[8] = {0x20, 0x01, 0x0d, 0xb8, 0x12, 0x34, 0x00, 0x00};
	for (size_t i = 0; i < 8 && 2 + i < len; i++)
		o[2 + i] = static_cast<char>(prefix[i]);
	const unsigned char relay[4] = {192, 0, 2, 77};
	for (size_t i = 0; i < 4 && 18 + i < len; i++)
		o[18 + i] = static_cast<char>(relay[i]);
	return o;
}

TEST_F(Ipv6, SixRdOptionBecomesTheAutomaticRule)
{
	ipv6rd_rule r{};
	EXPECT_EQ(get_6rd_auto_params(&r), 1); // no option file
	put_file("/tmp/udhcpc.ipv6rd", option(14, 32, 22));
	testing::internal::CaptureStdout();
	EXPECT_EQ(get_6rd_auto_params(&r), 0);
	std::string printed = testing::internal::GetCapturedStdout();
	EXPECT_STREQ(r.name, "wan");
	EXPECT_EQ(r.enable, 1);
	EXPECT_EQ(r.mask_len, 14u);
	EXPECT_STREQ(r.prefix, "2001:0db8:1234:0000::/32");
	EXPECT_STREQ(r.relay, "192.0.2.77");
	EXPECT_STREQ(zeltNvramConfig_get("ipv6rd_rule_auto"), "wan;1;14;2001:0db8:1234:0000::/32;192.0.2.77;@");
	EXPECT_EQ(printed, "6rd prefix info:\n IPv4 mask len : 14\n IPv6 prefix   : 2001:0db8:1234:0000::/32\n"
			   " Border relay  : 192.0.2.77\n");

	struct Case {
		std::string data;
		int rc;
		const char *says;
	} cases[] = {
		{option(14, 32, 21), 1, "6rd option is too short! (len=21)\n"},
		{"", 1, "6rd option is too short! (len=0)\n"},
		{option(0, 120, 22), 0, "Invalid 6RD option! IPv4Mask=0, 6rd prefix len=120\n"},
		{option(8, 64, 300), 0, " IPv4 mask len : 8\n"}, // longer options: the first 128 bytes
	};
	for (auto &c : cases) {
		put_file("/tmp/udhcpc.ipv6rd", c.data);
		testing::internal::CaptureStdout();
		EXPECT_EQ(get_6rd_auto_params(&r), c.rc);
		printed = testing::internal::GetCapturedStdout();
		EXPECT_NE(printed.find(c.says), std::string::npos) << printed;
	}
	// The debug file replaces the client's.
	zeltNvramConfig_set("debug_6rd", "1");
	EXPECT_EQ(get_6rd_auto_params(&r), 1);
	put_file("/etc/6rd.bin", option(20, 28, 22));
	testing::internal::CaptureStdout();
	EXPECT_EQ(get_6rd_auto_params(&r), 0);
	testing::internal::GetCapturedStdout();
	EXPECT_EQ(r.mask_len, 20u);
	EXPECT_EQ(get_6rd_auto_params(nullptr), 1);
}

} // namespace
