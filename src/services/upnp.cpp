// The UPnP/NAT-PMP daemon's configuration and a TCP reachability test.
#include "services/settings.hpp"

#include "core/c_boundary.hpp"
#include "core/read_file.hpp"
#include "zelt/platform.h"
#include "zelt/services.h"
#include "zelt_nvram.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <netdb.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace zelt::services {
namespace {

constexpr const char *kConf = "/tmp/miniupnpd.conf";
constexpr const char *kUuidSource = "/proc/sys/kernel/random/uuid";
constexpr size_t kUuidLen = 36;

std::string ext_ifname()
{
	std::string proto = nv("wan_proto");
	if (proto == "pppoe" || proto == "l2tp" || proto == "pptp")
		return nv("pppoe_ifname");
	if (nv_is("bond_wan", "1"))
		return "bond0";
	return nv("wan_ifname");
}

// Minutes to seconds, as a decimal int: what atoi reads, kept within int.
long long notify_seconds()
{
	long long minutes = std::strtoll(zeltNvramConfig_get("upnp_advert_period"), nullptr, 10);
	constexpr long long kMax = INT_MAX / 60, kMin = INT_MIN / 60;
	minutes = minutes > kMax ? kMax : minutes < kMin ? kMin : minutes;
	return minutes * 60;
}

// The device's UUID, made once from the kernel's and kept in NVRAM.
std::string uuid()
{
	std::string id = nv("miniupnpd_uuid", kUuidLen);
	if (!id.empty())
		return id;
	id = std::string(first_line(read_file(kUuidSource, kUuidLen).value_or("")));
	if (!id.empty()) {
		zeltNvramConfig_set("miniupnpd_uuid", id.c_str());
		zeltNvramConfig_save();
	}
	return id;
}

std::string config()
{
	const char *model = get_platform_upnp_param(0);
	std::string friendly = nv("friendly_name");
	std::string c;
	c += "ext_ifname=" + ext_ifname() + "\n";
	c += "listening_ip=" + nv("lan_ifname") + "\n\n";
	c += "port=5000\n\n";
	c += "secure_mode=no\n\n";
	c += "system_uptime=yes\n\n";
	c += "notify_interval=" + std::to_string(notify_seconds()) + "\n\n";
	c += "clean_ruleset_interval=600\n\n";
	c += "uuid=" + uuid() + "\n\n";
	c += "model_number=" + nv("hwver") + "\n\n";
	c += "presentation_url=" + endpoint(Endpoint::UpnpPresentation) + "\n";
	c += "enable_natpmp=yes\n";
	c += "friendly_name=" + friendly + " (Gateway)\n";
	c += "manufacturer_name=QUENDAL, Inc.\n";
	c += "manufacturer_url=" + endpoint(Endpoint::UpnpManufacturer) + "\n";
	c += "model_name=" + std::string(first_line(model ? model : "")) + "\n";
	c += "model_url=" + endpoint(Endpoint::UpnpModel) + "\n";
	c += "model_description=QUENDAL " + friendly + " 802.11be Wireless Router\n\n";
	c += "adv_ttl=" + nv("upnp_advert_ttl") + "\n\n";
	return c;
}

int connect_once(const char *host, const char *service)
{
	addrinfo hints{};
	hints.ai_family = AF_UNSPEC;
	hints.ai_socktype = SOCK_STREAM;
	addrinfo *res = nullptr;
	if (int rc = getaddrinfo(host, service, &hints, &res); rc != 0) {
		std::fprintf(stderr, "getaddrinfo: %s\n", gai_strerror(rc));
		return 2;
	}
	int result = 0;
	int fd = ::socket(res->ai_family, res->ai_socktype | SOCK_CLOEXEC, res->ai_protocol);
	if (fd < 0) {
		result = errno;
	} else {
		if (::connect(fd, res->ai_addr, res->ai_addrlen) != 0)
			result = errno;
		::close(fd);
	}
	freeaddrinfo(res);
	return result;
}

} // namespace
} // namespace zelt::services

extern "C" {

ZELT_API int miniupnpd_make_config_file(void)
{
	return c_boundary(0, [] {
		zelt::write_file_atomic(zelt::services::kConf, zelt::services::config());
		return 0;
	});
}

ZELT_API int check_connection(const char *host, const char *service)
{
	if (!host || !service)
		return -1;
	return c_boundary(-1, [&] { return zelt::services::connect_once(host, service); });
}

} // extern "C"
