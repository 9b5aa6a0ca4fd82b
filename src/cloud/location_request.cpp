// Requests to the cloud's device-location service: syncTime (the time and
// the zone offset) and resolve (where the unit's public address is).
// curl runs with the certificate checked; headers and body are handed over
// in 0600 files, so no agent value stands on a command line.
#include "cloud/settings.hpp"
#include "core/c_boundary.hpp"
#include "core/command.hpp"
#include "core/diag.hpp"
#include "core/fd.hpp"
#include "zelt/cloud.h"
#include "zelt_nvram.h"

#include <cjson/cJSON.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelt::cloud {

namespace {

constexpr const char *kWanIpFile = "/tmp/nimbus_wanip_file";

// A 0600 scratch file in /tmp, removed when it goes out of scope.
class ScratchFile {
public:
	explicit ScratchFile(std::string_view content)
	{
		char name[] = "/tmp/nimbus_req.XXXXXX";
		UniqueFd fd(::mkostemp(name, O_CLOEXEC));
		if (!fd)
			return;
		path_ = name;
		size_t off = 0;
		while (off < content.size()) {
			ssize_t n = ::write(fd.get(), content.data() + off, content.size() - off);
			if (n <= 0) {
				::unlink(path_.c_str());
				path_.clear();
				return;
			}
			off += static_cast<size_t>(n);
		}
	}
	~ScratchFile()
	{
		if (!path_.empty())
			::unlink(path_.c_str());
	}
	ScratchFile(const ScratchFile &) = delete;
	ScratchFile &operator=(const ScratchFile &) = delete;
	bool ok() const { return !path_.empty(); }
	const std::string &path() const { return path_; }

private:
	std::string path_;
};

bool has_line_break(std::string_view v)
{
	return v.find_first_of("\r\n") != std::string_view::npos;
}

std::string location_base(Setting env)
{
	return setting(env);
}

// The environment of the advisor URL a unit was set up with.
Setting sync_environment(std::string_view advisor)
{
	if (advisor.find(".dev.") != std::string_view::npos)
		return Setting::LocationDev;
	if (advisor.find(".qa.") != std::string_view::npos)
		return Setting::LocationQa;
	return Setting::LocationProd;
}

// The environment of the claim URL the unit was claimed through.
Setting resolve_environment(std::string_view remote)
{
	if (remote == setting(Setting::ClaimDev))
		return Setting::LocationDev;
	if (remote == setting(Setting::ClaimQa))
		return Setting::LocationQa;
	return Setting::LocationProd;
}

std::string sync_body()
{
	cJSON *o = cJSON_CreateObject();
	if (!o)
		return {};
	cJSON_AddStringToObject(o, "hardwareId", zeltNvramConfig_get("serial_number"));
	cJSON_AddStringToObject(o, "model", zeltNvramConfig_get("hwver"));
	char *text = cJSON_PrintUnformatted(o);
	cJSON_Delete(o);
	std::string body = text ? text : "";
	std::free(text);
	return body;
}

int sync_time_request(const char *file)
{
	struct stat st;
	if (::stat(file, &st) == 0) {
		console_printf("[nimbus] [%s,%d] %s is exist\n", "nimbus_get_wan_info", __LINE__, file);
		return 0;
	}
	char advisor[256] = "";
	getHubagentInformation(3, advisor, sizeof advisor);
	std::string body = sync_body();
	if (body.empty())
		return -1;
	ScratchFile headers("content-type: application/json\n");
	ScratchFile data(body);
	if (!headers.ok() || !data.ok())
		return -1;
	return run_whole(Command("curl -s --connect-timeout 3 -X POST -H @")
				 .quoted(headers.path())
				 .text(" -d @")
				 .quoted(data.path())
				 .text(" -o ")
				 .quoted(file)
				 .text(" ")
				 .quoted(location_base(sync_environment(advisor)) + "/syncTime")
				 .text(" > /dev/null 2>&1"));
}

int resolve_request()
{
	char id[64] = "", code[64] = "", remote[128] = "", fake_ip[64] = "";
	nimbus_get_hubagent_id(id, sizeof id);
	nimbus_get_hubagent_claim_code(code, sizeof code);
	nimbus_get_vanto_remote_url(remote, sizeof remote);
	zeltNvramConfig_read("nimbus_fake_ip", fake_ip, sizeof fake_ip);
	if (!*id || !*code)
		return 0;
	// A line break would end the header and start another one.
	if (has_line_break(id) || has_line_break(code) || has_line_break(fake_ip)) {
		std::fprintf(stderr, "%s: agent value with a line break, no request\n", "nimbus_get_wan_info_from_nimbus");
		return -1;
	}
	std::string hdr = "content-type: application/json\nAuthorization:";
	hdr.append(id).append(":").append(code).append("\n");
	if (*fake_ip)
		hdr.append("x-Consumer-ip: ").append(fake_ip).append("\n");
	ScratchFile headers(hdr);
	if (!headers.ok())
		return -1;
	return run_whole(Command("curl -s --connect-timeout 7 -H @")
				 .quoted(headers.path())
				 .text(" -o ")
				 .text(kWanIpFile)
				 .text(" ")
				 .quoted(location_base(resolve_environment(remote)) + "/resolve")
				 .text(" > /dev/null 2>&1"));
}

} // namespace

} // namespace zelt::cloud

extern "C" {

ZELT_API int nimbus_get_wan_info(const char *file)
{
	if (!file || !*file || !zeltNvramConfig_match("RA_enable", "1"))
		return 0;
	return c_boundary(-1, [&] { return zelt::cloud::sync_time_request(file); });
}

ZELT_API void nimbus_get_wan_info_from_nimbus(void)
{
	c_boundary(0, [] { return zelt::cloud::resolve_request(); });
}

} // extern "C"
