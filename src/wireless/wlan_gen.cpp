// The mesh access-point generation of the wireless package and its small
// steps: NSS offload files, airtime fairness, the manufacturing script and
// the boot-time dialect conversion.
#include "core/c_boundary.hpp"
#include "core/diag.hpp"
#include "core/fd.hpp"
#include "zelt/exec.h"
#include "zelt/platform.h"
#include "zelt/uciwrap.h"
#include "zelt/wireless_dialect.h"
#include "zelt/wireless_gen.h"
#include "zelt/wireless_son.h"
#include "zelt_nvram.h"

#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace zelt::wireless {
namespace {

constexpr const char *kCreatedFlag = "/tmp/.wireless.created";
constexpr const char *kBase = "/etc/kivo/wireless.kivo_base.uci";
constexpr const char *kBase8 = "/etc/kivo/wireless.kivo8_base.uci";
constexpr const char *kMfgScript = "/usr/sbin/config_mfg_wifi_util.sh";

bool is(const char *key, const char *text) { return zeltNvramConfig_match(key, text); }

// Seeds the package from the board's base file once per boot. The flag is
// set only after an import that worked, so a failed seeding is retried by
// the next generation.
void seed_once()
{
	if (::access(kCreatedFlag, F_OK) == 0)
		return;
	const bool eight = is("board_id", "Q77M734T00_QUENDAL") || is("board_id", "Q77M745T00_QUENDAL");
	const char *base = eight ? kBase8 : kBase;
	if (::access(base, R_OK) != 0) {
		ZELT_DIAG(stderr, "%s missing: the wireless package was not seeded\n", base);
		return;
	}
	int status = eight ? doSystem("uci import < /etc/kivo/wireless.kivo8_base.uci")
			   : doSystem("uci import < /etc/kivo/wireless.kivo_base.uci");
	if (status != 0) {
		ZELT_DIAG(stderr, "importing %s failed (status %d)\n", base, status);
		return;
	}
	int fd = ::open(kCreatedFlag, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
	if (fd < 0) {
		ZELT_DIAG(stderr, "cannot create %s\n", kCreatedFlag);
		return;
	}
	::fchmod(fd, 0644);
	::close(fd);
}

void run_mesh_tool()
{
	char tool[] = "/usr/sbin/wifimeshconfig";
	char arg[] = "map";
	char *const argv[] = {tool, arg, nullptr};
	int status = _eval_daemon(argv, ">/dev/console", 0, nullptr, 0);
	if (status != 0)
		ZELT_DIAG(stderr, "%s map ended with status %d\n", tool, status);
}

int generate()
{
	load_qcawifi_boardData();
	if (is("te_test_mode", "1")) {
		config_mfg_wifi(is("te_test_sta", "1") ? 1 : 0);
	} else {
		seed_once();
		set_wlan_nss_wifi_olcfg();
		run_mesh_tool();
		int next = config_wlan_param_ezmesh_2g_ap(0, 0);
		next = config_wlan_param_ezmesh_5gl_ap(1, next);
		next = config_wlan_param_ezmesh_5gh_ap(2, next);
		if (get_platform_is_6E())
			config_wlan_param_ezmesh_6g_ap(3, next);
	}
	config_ezmesh_params();
	return 0;
}

int nss_files()
{
	if (is("wireless.qcawifi.nss_wifi_olcfg.skipped", "1"))
		return 0;
	if (is("wireless.qcawifi.nss_wifi_olcfg", "0")) {
		doSystem("rm -f /lib/wifi/wifi_nss_hk_olnum");
		doSystem("rm -f /lib/wifi/wifi_nss_olcfg");
		doSystem("rm -f /lib/wifi/wifi_nss_olnum");
		return doSystem("rm -f /lib/wifi/wifi_nss_override");
	}
	zeltUciConfig_set("wireless.qcawifi", "qcawifi");
	zeltUciConfig_set("wireless.qcawifi.nss_wifi_olcfg", "7");
	doSystem("echo 3 > /lib/wifi/wifi_nss_hk_olnum");
	doSystem("echo 7 > /lib/wifi/wifi_nss_olcfg");
	doSystem("echo 3 > /lib/wifi/wifi_nss_olnum");
	return doSystem("echo 0 > /lib/wifi/wifi_nss_override");
}

int mfg(int station)
{
	if (::access(kMfgScript, F_OK) != 0) {
		ZELT_DIAG(stderr, "%s missing\n", kMfgScript);
		return -1;
	}
	// "hwver" is one argument whatever it holds: no shell sees it.
	std::string hwver = zeltNvramConfig_get("hwver");
	char sh[] = "sh";
	std::string script = kMfgScript;
	char role_sta[] = "sta", role_ap[] = "ap";
	char *const argv[] = {sh, script.data(), hwver.data(), station ? role_sta : role_ap, nullptr};
	return _eval(argv, nullptr, 0, nullptr);
}

} // namespace
} // namespace zelt::wireless

using namespace zelt::wireless;

extern "C" {

ZELT_API int convert_wlan_params(void)
{
	return c_boundary(0, [] { return generate(); });
}

ZELT_API int convert_wlan_params_boot(void)
{
	return c_boundary(0, [] {
		if (zelt::FilePtr con = zelt::open_file("/dev/console", "a"))
			std::fputs("==> Call DRVN nvram to QNDL nvrame.\n", con.get());
		convert_nvram_to_qndl_nvram();
		return 0;
	});
}

ZELT_API int set_wlan_nss_wifi_olcfg(void)
{
	return c_boundary(-1, [] { return nss_files(); });
}

ZELT_API int set_wlan_atf(void)
{
	return c_boundary(1, [] {
		zeltUciConfig_set("wireless.qcawifi", "qcawifi");
		return zeltUciConfig_set("wireless.qcawifi.atf_mode", zeltNvramConfig_get("enable_atf_qca"));
	});
}

ZELT_API int config_mfg_wifi(int station)
{
	return c_boundary(-1, [&] { return mfg(station); });
}

} // extern "C"
