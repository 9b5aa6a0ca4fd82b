// Process and module lookups. Names reach their shell lines as one quoted
// word, so a name such as "x; reboot" is searched for, never run.
#include "core/c_boundary.hpp"
#include "core/command.hpp"
#include "core/read_file.hpp"
#include "core/run.hpp"
#include "zelt/exec.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char *kProcessLs = "/tmp/process_ls";
constexpr const char *kGetPidLog = "/tmp/getPid.log";
constexpr const char *kAppGrepLog = "/tmp/tmp_app_grep_log";
constexpr size_t kOutputLimit = 1 << 20; // ps output of a router fits many times over

bool has(std::string_view line, std::string_view what) { return line.find(what) != std::string_view::npos; }

std::string pid_file(const char *name) { return std::string("/var/run/") + name + ".pid"; }

bool exists(const std::string &path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0;
}

} // namespace

#define SYSUTIL_MSG(fmt, ...) \
	std::fprintf(stderr, "ap/zelt/shared/system_util %s(%d) " fmt, fn, __LINE__, __VA_ARGS__)

extern "C" {

ZELT_API int isPidExist(int pid)
{
	char path[32];
	std::snprintf(path, sizeof path, "/proc/%d", pid);
	struct stat st;
	if (stat(path, &st) == 0)
		return 1;
	return errno == ENOENT ? 0 : 1;
}

ZELT_API int get_pid(const char *name)
{
	if (!name)
		return 0;
	return c_boundary(0, [&] {
		auto line = zelt::read_first_line(pid_file(name).c_str(), 127);
		return line ? std::atoi(line->c_str()) : 0;
	});
}

ZELT_API int getPidFromName(const char *name)
{
	if (!name)
		return -1;
	return c_boundary(-1, [&] {
		auto cmd = zelt::Command("ps | grep ").quoted(name).text(" > ").text(kProcessLs);
		std::system(cmd.c_str());
		auto text = zelt::read_file(kProcessLs, kOutputLimit);
		if (!text)
			return -1;
		// Besides the daemon's own line, ps shows the shell running the
		// pipeline and the grep, but the grep only when it had started by
		// the time ps read the process table: counting three lines would
		// miss a running daemon now and then. The daemon's line is the
		// one with the name that is not part of the pipeline.
		bool running = false;
		for (auto line : zelt::fgets_lines(*text, 128))
			if (has(line, name) && !has(line, "grep"))
				running = true;
		if (!running)
			return -1;
		if (std::string_view(name) == "pppd")
			return 1;
		auto pid = zelt::read_file(pid_file(name).c_str(), 15);
		return pid ? std::atoi(pid->c_str()) : -1;
	});
}

ZELT_API int getPidByName(const char *name)
{
	if (!name)
		return -1;
	const char *fn = __func__;
	return c_boundary(-1, [&] {
		zelt::run_whole(zelt::Command("ps -ww | grep -sw ")
					.quoted(name)
					.text(" | grep -v 'grep' > ")
					.text(kGetPidLog));
		auto text = zelt::read_file(kGetPidLog, kOutputLimit);
		if (!text) {
			SYSUTIL_MSG("fopen failed command=[%s]\n", name);
			return 0;
		}
		for (auto line : zelt::fgets_lines(*text, 256)) {
			if (!has(line, name))
				continue;
			int pid = -1;
			std::string copy(line);
			if (std::sscanf(copy.c_str(), "%d", &pid) != 1)
				pid = -1;
			return pid;
		}
		return -1;
	});
}

ZELT_API int check_app_is_running(const char *name)
{
	if (!name)
		return -1;
	return c_boundary(0, [&] {
		auto cmd = zelt::Command("ps | grep ").quoted(name).text(" > ").text(kAppGrepLog);
		std::system(cmd.c_str());
		auto text = zelt::read_file(kAppGrepLog, kOutputLimit);
		int found = 0;
		if (text)
			for (auto line : zelt::fgets_lines(*text, 256))
				if (has(line, name) && !has(line, "grep")) {
					found = 1;
					break;
				}
		unlink(kAppGrepLog);
		return found;
	});
}

ZELT_API int check_app_is_running_with_param(const char *name, const char *param)
{
	if (!name)
		return -1;
	if (!param)
		param = "";
	return c_boundary(0, [&] {
		auto out = zelt::run_capture(zelt::Command("ps | grep ").quoted(name).str(), kOutputLimit);
		if (!out)
			return 0;
		for (auto line : zelt::fgets_lines(out->text, 512)) {
			if (!has(line, name) || has(line, "grep"))
				continue;
			if (!*param) {
				std::printf("\n%s is running\n\n", name);
				return 1;
			}
			if (has(line, param)) {
				std::printf("\n%s %s is running\n\n", name, param);
				return 1;
			}
		}
		return 0;
	});
}

ZELT_API int check_all_DL_app_exist(void)
{
	return check_app_is_running("ftpc") == 1 || check_app_is_running("wget") == 1 ? 1 : 0;
}

ZELT_API int checkModuleExistence(const char *name)
{
	if (!name)
		return 0;
	const char *fn = __func__;
	return c_boundary(0, [&] {
		auto cmd = zelt::Command("lsmod | grep ").quoted(name).text(" | grep -v '\\-r'");
		auto out = zelt::run_capture(cmd.str(), kOutputLimit);
		if (!out) {
			SYSUTIL_MSG("popen failed command=[%s]\n", cmd.c_str());
			return 0;
		}
		for (auto line : zelt::fgets_lines(out->text, 256))
			if (has(line, name) && !has(line, "grep"))
				return 1;
		SYSUTIL_MSG("can not find module [%s]\n", name);
		return 0;
	});
}

ZELT_API int check_bridge_member(const char *bridge, const char *ifname)
{
	if (!bridge || !ifname)
		return -1;
	return c_boundary(-1, [&] {
		// Built whole: a cut path could name another file and give a wrong answer.
		std::string net = "/sys/class/net/";
		if (!exists(net + bridge + "/bridge")) {
			std::fprintf(stderr, "[sysfs] '%s' is not a bridge device (or does not exist).\n", bridge);
			return -1;
		}
		if (!exists(net + ifname)) {
			std::fprintf(stderr, "[sysfs] interface '%s' does not exist.\n", ifname);
			return -1;
		}
		return exists(net + bridge + "/brif/" + ifname) ? 1 : 0;
	});
}

ZELT_API int path_exists(const char *path)
{
	struct stat st;
	return path && stat(path, &st) == 0 ? 1 : 0;
}

} // extern "C"
