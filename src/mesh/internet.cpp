// Whether the unit reaches the Internet, and the security service's state.
#include "core/c_boundary.hpp"
#include "core/command.hpp"
#include "core/run.hpp"
#include "services/settings.hpp"
#include "zelt/satellite.h"
#include "zelt_nvram.h"

#include <cerrno>
#include <cstdio>
#include <netdb.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace zelt::mesh {
namespace {

using services::Endpoint;

constexpr int kResolveTries = 3;
constexpr useconds_t kResolvePause = 500 * 1000;
constexpr unsigned kCheckPause = 3;

// An address setting that holds none.
bool no_address(const char *key)
{
	const char *v = zeltNvramConfig_get(key);
	return !*v || std::string_view(v) == "0.0.0.0";
}

bool resolves(const std::string &host)
{
	struct addrinfo hints = {};
	hints.ai_flags = AI_PASSIVE;
	hints.ai_family = AF_UNSPEC;
	hints.ai_socktype = SOCK_STREAM;
	for (int i = 0; i < kResolveTries; ++i) {
		struct addrinfo *res = nullptr;
		int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &res);
		if (res)
			::freeaddrinfo(res);
		if (rc == 0)
			return true;
		if (rc != EAI_AGAIN || i + 1 == kResolveTries)
			return false;
		::usleep(kResolvePause);
	}
	return false;
}

int speedtest_status()
{
	bool reach = false;
	if (zeltNvramConfig_match("enable_ap_mode", "1"))
		reach = !no_address("lan_ipaddr") && resolves(services::endpoint(Endpoint::SpeedtestHost));
	else if (!no_address("wan_ipaddr"))
		reach = resolves(services::endpoint(Endpoint::SpeedtestHost));
	else if (zeltNvramConfig_match("ipv6_proto", "dslite"))
		reach = *zeltNvramConfig_get("ipv6_wan_ipaddr") && *zeltNvramConfig_get("ipv6_dslite_aftr");
	else
		reach = zeltNvramConfig_match("ipv6_proto", "ipv6_plus") && zeltNvramConfig_match("v6plus_status", "1");
	return reach ? 1 : 0;
}

// A host setting as one shell word; an empty text for a value that would
// read as an option of the tool (that check then fails).
std::string host_word(Endpoint which)
{
	std::string host = services::endpoint(which);
	return !host.empty() && host[0] == '-' ? std::string() : host;
}

int internet_status()
{
	const Command checks[] = {
		Command("ping -4 -c 4 ").quoted(host_word(Endpoint::InternetCheckHost)),
		Command("ping -4 -c 4 ").quoted(host_word(Endpoint::InternetCheckDns1)),
		Command("ping -4 -c 4 ").quoted(host_word(Endpoint::InternetCheckDns2)),
		Command("nslookup ").quoted(host_word(Endpoint::InternetCheckHost)),
		Command("nslookup ").quoted(host_word(Endpoint::SearchHost)),
		Command("htmlget"),
	};
	size_t n = sizeof checks / sizeof checks[0];
	for (size_t i = 0; i < n; ++i) {
		int status = run_whole(checks[i]);
		if (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
			std::printf("%s success.\n", checks[i].c_str());
			return 0;
		}
		std::printf("%s Failed...\n", checks[i].c_str());
		std::fflush(stdout);
		if (i + 1 < n)
			::sleep(kCheckPause);
	}
	return -1;
}

// First line of a d2 query, at most 7 characters (an 8-byte fgets).
std::optional<std::string> d2_value(const char *line)
{
	auto out = run_capture(line, 4096);
	if (!out) {
		std::perror("popen error");
		return std::nullopt;
	}
	return out->text.substr(0, std::min(out->text.find('\n'), size_t{7}));
}

int gardex_status()
{
	// The brackets are quoted: unquoted they are a glob pattern.
	auto active = d2_value("d2 -s 'gardexstatus[0].activateState'");
	if (!active)
		return -1;
	auto protect = d2_value("d2 -s 'gardexstatus[0].protectionStatus'");
	if (!protect)
		return -1;
	if (active->compare(0, 5, "false") == 0)
		return 1;
	if (protect->compare(0, 4, "true") == 0)
		return 2;
	return 0;
}

} // namespace
} // namespace zelt::mesh

using namespace zelt;

extern "C" {

ZELT_API int getSpeedtestInternetStatus(void)
{
	return c_boundary(0, [] { return mesh::speedtest_status(); });
}

ZELT_API int check_internet_status(void)
{
	return c_boundary(-1, [] { return mesh::internet_status(); });
}

ZELT_API int getGardexStatus(void)
{
	return c_boundary(-1, [] { return mesh::gardex_status(); });
}

} // extern "C"
