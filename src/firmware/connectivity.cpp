// Reachability pings of the firmware check.
#include "firmware/firmware.hpp"

#include "cloud/settings.hpp"
#include "core/c_boundary.hpp"
#include "core/command.hpp"
#include "core/fd.hpp"
#include "core/read_file.hpp"
#include "zelt/firmware.h"

#include <cstdio>
#include <unistd.h>

namespace zelt::firmware {

namespace {

constexpr const char *kResolvConf = "/tmp/dns/resolv.conf";
constexpr const char *kPingTest = "/tmp/ping_test";
constexpr const char *kPingLimit = "/tmp/ping_test_limit";

// A count file whose first line, trimmed, starts with "1".
bool replied(std::optional<std::string> first)
{
	return first && trim_spaces(*first).starts_with('1');
}

// Puts the resolver file back as it was, byte for byte (or removes it when
// there was none).
void restore(const char *path, const std::optional<std::string> &before)
{
	if (before)
		write_file_atomic(path, *before);
	else
		::unlink(path);
}

int ping_check()
{
	::unlink(kPingTest);
	auto before = read_file(kResolvConf);
	if (FilePtr f = open_file(kResolvConf, "a")) {
		std::fputs("options timeout:1\noptions attempts:1\n", f.get());
	}
	run_whole(Command("ping -c 1 -W 1 ")
			  .quoted(cloud::setting(cloud::Setting::PingHost))
			  .text(" | grep -c time > ")
			  .text(kPingTest));
	restore(kResolvConf, before);
	auto first = read_first_line(kPingTest);
	if (!first) {
		std::printf("Unable to open file\n");
		return -1;
	}
	std::printf("This is the line:::%s::::\n", first->c_str());
	return replied(first) ? 0 : -1;
}

int limit_ping_check(int family)
{
	std::string host = cloud::setting(cloud::Setting::PingLimitHost);
	Command ping = Command(family == 4 ? "ping -4 -c 1 " : "ping -6 -c 1 ")
			       .quoted(host)
			       .text(" | grep -c time > ")
			       .text(kPingLimit);
	::unlink(kPingLimit);
	run_whole(ping);
	for (int attempt = 2; attempt <= 6; attempt++) {
		auto first = read_first_line(kPingLimit);
		if (first && !first->empty())
			break;
		if (attempt >= 3) {
			if (!first)
				std::printf("ping of %s: no result file, attempt %d\n", host.c_str(), attempt);
			else
				std::printf("ping of %s: empty result, attempt %d\n", host.c_str(), attempt);
		}
		run_whole(ping);
		::sleep(1);
	}
	return replied(read_first_line(kPingLimit)) ? 0 : -1;
}

} // namespace

} // namespace zelt::firmware

extern "C" {

ZELT_API int ping_ckeck(void)
{
	return c_boundary(-1, [] { return zelt::firmware::ping_check(); });
}

ZELT_API int limit_ping_ckeck(int family)
{
	return c_boundary(-1, [&] { return zelt::firmware::limit_ping_check(family); });
}

} // extern "C"
