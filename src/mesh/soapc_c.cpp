// Starting SOAP-client actions once at a time, and waiting for one.
#include "mesh/soapc.hpp"

#include "core/c_boundary.hpp"
#include "core/child.hpp"
#include "core/command.hpp"
#include "core/read_file.hpp"
#include "core/run.hpp"
#include "time/timezone.hpp"
#include "zelt/satellite.h"
#include "zelt/timezone.h"
#include "zelt_nvram.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace zelt::mesh {
namespace {

constexpr const char *kClient = "/usr/sbin/soapc";
constexpr const char *kSetListFile = "/tmp/tmp_app_grep_log3";
constexpr size_t kPsLimit = 256 * 1024;
constexpr size_t kPsLine = 256;

char s_code_text[12]; // any int, sign included

template <typename F>
bool any_line(std::string_view text, F &&fn)
{
	for (std::string_view line : fgets_lines(text, kPsLine)) {
		line = line.substr(0, line.find('\0'));
		if (fn(line))
			return true;
	}
	return false;
}

bool code_running(const char *code)
{
	auto out = run_capture("ps | grep soapc |grep -v qzFifo | grep -v grep", kPsLimit);
	if (!out)
		return false;
	return any_line(out->text, [&](std::string_view l) { return runs_client_code(l, code); });
}

const char *name_of(const char *code)
{
	const char *name = action_name(time::parse_int(code));
	return name ? name : code;
}

bool start_client(int code)
{
	ChildSpec child_opts;
	child_opts.program = kClient;
	child_opts.argv = {kClient, std::to_string(code)};
	child_opts.detach = true;
	child_opts.new_session = true;
	child_opts.default_signals = true;
	Child c = Child::spawn(child_opts);
	if (!c.ok())
		return false;
	c.wait();
	return true;
}

} // namespace
} // namespace zelt::mesh

using namespace zelt;
using namespace zelt::mesh;

extern "C" {

ZELT_API char *getSoapcName(int code)
{
	if (const char *name = action_name(code))
		return const_cast<char *>(name);
	std::snprintf(s_code_text, sizeof s_code_text, "%d", code);
	return s_code_text;
}

ZELT_API int check_soapc_index_running(const char *code)
{
	if (!code || !*code)
		return 0;
	return c_boundary(0, [&] {
		if (!code_running(code))
			return 0;
		std::printf("\nsopac %s(%s) is running\n\n", name_of(code), code);
		return 1;
	});
}

ZELT_API int hook_soapc(int code)
{
	if (code < 1 || code > 9998)
		return 0;
	return c_boundary(0, [&] {
		std::string text = std::to_string(code);
		if (check_soapc_index_running(text.c_str())) {
			std::printf("\rsame soapc %s [%s] is running, ignore this call!!\r\n",
				    getSoapcName(code), text.c_str());
			return 1;
		}
		start_client(code);
		return 0;
	});
}

ZELT_API int check_set_soapc(void)
{
	return c_boundary(0, [] {
		run_whole(Command("ps |grep soapc | grep -v grep | grep -v soapc_log > ").text(kSetListFile));
		auto text = read_file(kSetListFile, kPsLimit);
		::unlink(kSetListFile);
		if (!text)
			return 0;
		return any_line(*text, [](std::string_view l) { return runs_setting_client(l); }) ? 1 : 0;
	});
}

ZELT_API int setSoapRouterFire(const char *value)
{
	if (!value)
		return 0;
	zeltNvramConfig_set("soapc_sat_router_fire", value);
	::sleep(4);
	for (int i = 0; i < 9; ++i) {
		if (zeltNvramConfig_match("soapc_action", "0"))
			return 1;
		if (i < 8)
			::sleep(1);
	}
	return 0;
}

ZELT_API int IsTimeout(long start, long limit)
{
	long long passed;
	if (__builtin_sub_overflow(static_cast<long long>(sys_uptime()), static_cast<long long>(start), &passed))
		return start < 0 ? 1 : 0;
	return passed > static_cast<long long>(limit) ? 1 : 0;
}

} // extern "C"
