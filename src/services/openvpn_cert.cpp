// VPN certificates: a new authority, server and client certificate made with
// openssl in the work folder, then installed for the clients and servers.
#include "services/settings.hpp"

#include "core/c_boundary.hpp"
#include "core/command.hpp"
#include "core/diag.hpp"
#include "core/read_file.hpp"
#include "zelt/exec.h"
#include "zelt/services.h"
#include "zelt_nvram.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zelt::services {
namespace {

constexpr const char *kWork = "/tmp/new_opencrt/";

struct Step {
	const char *line;
	std::vector<const char *> outputs; // files of kWork the step makes
	bool may_be_empty = false;         // the certificate index starts empty
};

// Both certificates are signed from the same empty index, so each gets the
// serial that follows serial.start's.
const std::vector<Step> &steps()
{
	static const std::vector<Step> kSteps = {
		{"cp /tmp/new_opencrt/serial.start /tmp/new_opencrt/serial", {"serial"}},
		{"cp /tmp/new_opencrt/index.txt.start /tmp/new_opencrt/index.txt", {"index.txt"}, true},
		{"/usr/bin/openssl req -days 7300 -nodes -new -x509 -keyout /tmp/new_opencrt/ca.key "
		 "-out /tmp/new_opencrt/ca.crt -config /tmp/new_opencrt/openssl.cnf -batch",
		 {"ca.key", "ca.crt"}},
		{"/usr/bin/openssl req -days 7300 -nodes -new -keyout /tmp/new_opencrt/server.key "
		 "-out /tmp/new_opencrt/server.csr -config /tmp/new_opencrt/openssl.cnf -batch",
		 {"server.key", "server.csr"}},
		{"cd /tmp/new_opencrt/ && /usr/bin/openssl ca -days 7300 -in /tmp/new_opencrt/server.csr "
		 "-out /tmp/new_opencrt/server.crt -extensions server -config /tmp/new_opencrt/openssl.cnf -batch",
		 {"server.crt"}},
		{"cp /tmp/new_opencrt/index.txt.start /tmp/new_opencrt/index.txt", {"index.txt"}, true},
		{"/usr/bin/openssl req -days 7300 -nodes -new -keyout /tmp/new_opencrt/client.key "
		 "-out /tmp/new_opencrt/client.csr -config /tmp/new_opencrt/openssl.cnf  -batch",
		 {"client.key", "client.csr"}},
		{"cd /tmp/new_opencrt/ && /usr/bin/openssl ca -days 7300 -in /tmp/new_opencrt/client.csr "
		 "-out /tmp/new_opencrt/client.crt -config /tmp/new_opencrt/openssl.cnf -batch",
		 {"client.crt"}},
	};
	return kSteps;
}

bool present(const std::string &path, bool may_be_empty)
{
	struct stat st;
	return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (may_be_empty || st.st_size > 0);
}

int generate()
{
	for (const auto &s : steps()) {
		// Old outputs go first: a step that fails must not leave the
		// previous run's file looking like its own.
		for (const char *f : s.outputs)
			::unlink((std::string(kWork) + f).c_str());
		if (run_whole(Command(s.line)) != 0) {
			ZELT_DIAG(stderr, "failed: %s\n", s.line);
			return -1;
		}
		for (const char *f : s.outputs)
			if (!present(std::string(kWork) + f, s.may_be_empty)) {
				ZELT_DIAG(stderr, "%s%s missing after: %s\n", kWork, f, s.line);
				return -1;
			}
	}
	return 0;
}

struct Installed {
	const char *name;
	unsigned mode;
};

constexpr Installed kInstalled[] = {
	{"ca.crt", 0644}, {"client.crt", 0644}, {"client.key", 0600}, {"server.crt", 0644}, {"server.key", 0600},
};

int install()
{
	// All five whole first: half a set of certificates is worse than the
	// old set.
	std::vector<std::string> data;
	for (const auto &f : kInstalled) {
		auto text = read_file((std::string(kWork) + f.name).c_str());
		if (!text || text->empty()) {
			ZELT_DIAG(stderr, "%s%s missing or empty\n", kWork, f.name);
			return -1;
		}
		data.push_back(std::move(*text));
	}
	for (const char *dir : {"/tmp/openvpn/", "/tmp/openvpn_run/"}) {
		if (mkdir_p(dir, 0755) != 0)
			return -1;
		for (size_t i = 0; i < data.size(); i++) {
			std::string path = std::string(dir) + kInstalled[i].name;
			if (int err = write_file_atomic(path.c_str(), data[i], kInstalled[i].mode); err != 0) {
				ZELT_DIAG(stderr, "%s: %s\n", path.c_str(), strerror(-err));
				return -1;
			}
		}
	}
	zeltNvramConfig_set("openvpncrt_sha256", "1");
	zeltNvramConfig_save();
	return 0;
}

} // namespace
} // namespace zelt::services

extern "C" {

ZELT_API int openvpnCrtGenerate(void)
{
	return c_boundary(-1, [] { return zelt::services::generate(); });
}

ZELT_API int openvpnCrtBackgroundUpdate(void)
{
	return c_boundary(-1, [] { return zelt::services::install(); });
}

} // extern "C"
