// Shell-command runners: doSystem, SYSTEM, doKillPid.
#include "core/c_boundary.hpp"
#include "core/command.hpp"
#include "zelt/exec.h"
#include "zelt/fmt.h"
#include "zelt_nvram.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kDoSystemMax = 1280; // 1,279 characters and the terminator
constexpr size_t kSystemMax = 2048;

int do_system_v(const char *fmt, va_list ap)
{
	char *cmd = nullptr;
	if (fmtValloc(&cmd, kDoSystemMax, fmt, ap) < 0 || !cmd)
		return 0;
	trace(0, "%s\n", cmd);
	int status = std::system(cmd);
	std::free(cmd);
	return status;
}

} // namespace

extern "C" {

ZELT_API int doSystem(const char *fmt, ...)
{
	if (!fmt)
		return 0;
	va_list ap;
	va_start(ap, fmt);
	int status = do_system_v(fmt, ap);
	va_end(ap);
	return status;
}

ZELT_API int SYSTEM(const char *fmt, ...)
{
	if (!fmt)
		return 0;
	char cmd[kSystemMax];
	va_list ap;
	va_start(ap, fmt);
	std::vsnprintf(cmd, sizeof cmd, fmt, ap);
	va_end(ap);
	if (zeltNvramConfig_match("system_dbg", "1")) {
		std::printf("system: %s <", cmd);
		std::fflush(stdout);
	}
	std::system(cmd);
	usleep(1);
	return 0;
}

ZELT_API int doKillPid(const char *fmt, ...)
{
	if (!fmt)
		return 0;
	char *path = nullptr;
	va_list ap;
	va_start(ap, fmt);
	int n = fmtValloc(&path, kDoSystemMax, fmt, ap);
	va_end(ap);
	if (n < 0 || !path)
		return 0;
	struct stat st;
	if (stat(path, &st) == 0) {
		// The path is one quoted word; $( ) rather than backquotes, inside
		// which a backquote in the path would end the substitution.
		c_boundary(0, [&] {
			doSystem("%s", zelt::Command("kill $(cat ").quoted(path).text(")").c_str());
			doSystem("%s", zelt::Command("rm -f ").quoted(path).c_str());
			return 0;
		});
	}
	std::free(path);
	return 0;
}

} // extern "C"
