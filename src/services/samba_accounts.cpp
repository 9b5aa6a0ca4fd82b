// The file-sharing account database kept across reboots: packed, gzip'd and
// Base64-encoded into one NVRAM value, unpacked again at start.
#include "services/settings.hpp"

#include "core/base64.hpp"
#include "core/c_boundary.hpp"
#include "core/command.hpp"
#include "core/diag.hpp"
#include "core/read_file.hpp"
#include "zelt/addr.h"
#include "zelt/services.h"
#include "zelt_nvram.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zelt::services {
namespace {

constexpr const char *kPasswd = "/tmp/samba/private/passwd";
constexpr const char *kSmbConf = "/tmp/samba/private/smb.conf";
constexpr const char *kScratch = "/tmp/.samba_passwd2";
constexpr const char *kTar = "/tmp/pwd.tar";
constexpr const char *kTarGz = "/tmp/pwd.tar.gz";
constexpr const char *kPdbedit = "/usr/local/samba/pdbedit";
constexpr const char *kPassdb = "/usr/local/samba/private/passdb.tdb";
constexpr const char *kSecrets = "/usr/local/samba/private/secrets.tdb";
constexpr const char *kValueKey = "tdb_base64";
constexpr size_t kValueMax = 4096;
constexpr size_t kArchiveMax = kValueMax / 4 * 3; // 3,072 bytes encode to 4,096

// Files removed when the call ends, however it ends.
class Scratch {
public:
	~Scratch()
	{
		for (const auto &p : paths_)
			::unlink(p.c_str());
	}
	void add(const char *path) { paths_.emplace_back(path); }

private:
	std::vector<std::string> paths_;
};

bool exists(const char *path)
{
	struct stat st;
	return ::lstat(path, &st) == 0;
}

bool ok(int status) { return status == 0; }

std::string smb_conf()
{
	std::string group = nv("smb_group_name", 63), host = nv("smb_host_name");
	std::string ip = nv("lan_ipaddr"), mask = nv("lan_netmask");
	Lines l;
	l.add("[global]").add("security = user").add("printable = no");
	l.add("workgroup = " + (group.empty() ? std::string("WORKGROUP") : group));
	if (!host.empty()) {
		l.add("netbios name = " + host);
		l.add("server string = " + host);
	}
	if (!ip.empty() && !mask.empty())
		l.add("interfaces = " + ip + "/" + mask);
	for (const char *s : {"use sendfile = yes", "load printers = no", "printing = bsd",
			      "printcap name = /dev/null", "show add printer wizard = no", "disable spoolss = yes",
			      "log level = 0", "max log size = 500", "log file = /var/samba.log",
			      "max connections = 15", "admin users = admin", "map to guest = bad user",
			      "follow symlinks = no", "passdb backend = tdbsam"})
		l.add(s);
	return l.str();
}

// pdbedit reads the password and its repetition from the scratch file
// (0600); the password is never on a command line.
void add_account(const std::string &name, const std::string &password)
{
	if (write_file_atomic(kScratch, password + "\n" + password + "\n", 0600) != 0) {
		ZELT_DIAG(stderr, "cannot write %s\n", kScratch);
		return;
	}
	// pdbedit fails for an account that exists already: no error here.
	run_whole(Command(kPdbedit).text(" -a ").quoted(name).text(" -t < ").text(kScratch).text(" "));
}

// Runs a fixed line with the account archive created private (0600).
int run_private(const char *line)
{
	mode_t old = ::umask(077);
	int status = run_whole(Command(line));
	::umask(old);
	return status;
}

int backup(const char *user, const char *password)
{
	// A name with a leading '-' would reach pdbedit as an option.
	char prepared[32];
	if (!*user || *user == '-' || input_vali_getstrtosys(user, prepared, sizeof prepared) != 0)
		return -1;
	Scratch scratch;
	if (!exists(kPasswd) &&
	    write_file_atomic(kPasswd, "admin:x:0:0:admin:/:/bin/sh\nguest:x:0:0:guest:/:/bin/sh\n") != 0)
		std::printf("[jaxo-dbg]%s: no files!\n", kPasswd);
	if (!exists(kSmbConf)) {
		if (write_file_atomic(kSmbConf, smb_conf()) == 0)
			scratch.add(kSmbConf);
		else
			std::printf("[jaxo-dbg]%s: no files!\n", kSmbConf);
	}
	{
		// Only while adding the accounts.
		Scratch accounts;
		accounts.add(kScratch);
		add_account("guest", "");
		add_account(user, password);
	}

	// A stale archive would make gzip refuse and be stored instead.
	scratch.add(kTar);
	scratch.add(kTarGz);
	::unlink(kTar);
	::unlink(kTarGz);
	if (!ok(run_private("/bin/tar -cf /tmp/pwd.tar /usr/local/samba/private/passdb.tdb "
			    "/usr/local/samba/private/secrets.tdb")) ||
	    !ok(run_private("/bin/gzip /tmp/pwd.tar"))) {
		ZELT_DIAG(stderr, "packing the account files failed\n");
		return -1;
	}
	auto archive = read_file(kTarGz, kArchiveMax + 1);
	if (!archive || archive->empty()) {
		ZELT_DIAG(stderr, "%s missing\n", kTarGz);
		return -1;
	}
	if (archive->size() > kArchiveMax) {
		ZELT_DIAG(stderr, "account archive over %zu bytes: not kept\n", kArchiveMax);
		zeltNvramConfig_set(kValueKey, "");
		return -1;
	}
	return zeltNvramConfig_set(kValueKey, core::base64_encode(*archive).c_str()) == 0 ? 0 : -1;
}

int restore()
{
	std::string_view value = zeltNvramConfig_get(kValueKey);
	if (value.empty())
		return -1;
	auto archive = core::base64_decode(value);
	if (!archive) {
		ZELT_DIAG(stderr, "%s does not decode\n", kValueKey);
		return -1;
	}
	Scratch scratch;
	scratch.add(kScratch);
	if (write_file_atomic(kScratch, *archive, 0600) != 0)
		return -1;
	// Only the two account files, whatever else the value names.
	Command line("/bin/tar -xzf ");
	line.text(kScratch).text(" -C / ").text(kPassdb + 1).text(" ").text(kSecrets + 1);
	return ok(run_whole(line)) ? 0 : -1;
}

} // namespace
} // namespace zelt::services

extern "C" {

ZELT_API int samba_tdb_backup(const char *user, const char *password)
{
	if (!user || !password)
		return -1;
	return c_boundary(-1, [&] { return zelt::services::backup(user, password); });
}

ZELT_API int samba_tdb_restore(void)
{
	return c_boundary(-1, [] { return zelt::services::restore(); });
}

} // extern "C"
