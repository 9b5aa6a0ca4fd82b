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

// Returns the status of system() as it is, not a decoded exit code. A command that could not be
// formatted gives 0, the same as a successful run.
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
	int len = std::vsnprintf(cmd, sizeof cmd, fmt, ap);
	va_end(ap);
	// A cut line could act on a shorter path or word than the caller's.
	if (len < 0 || static_cast<size_t>(len) >= sizeof cmd) {
		std::fprintf(stderr, "SYSTEM: command of %d characters not run: it does not fit %zu bytes\n", len,
			     sizeof cmd);
		return 0;
	}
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
			// The order matters: the pid is read from the file, so the file may be removed only
			// afterwards.
			zelt::run_whole(zelt::Command("kill $(cat ").quoted(path).text(")"));
			zelt::run_whole(zelt::Command("rm -f ").quoted(path));
			return 0;
		});
	}
	std::free(path);
	return 0;
}

} // extern "C"

// doSystem silently cuts a longer text, and half a command could do something else. A line of
// 1,279 characters runs, one of 1,280 is refused.
int zelt::run_whole(const Command &line)
{
	if (line.str().size() >= static_cast<size_t>(kDoSystemMax)) {
		std::fprintf(stderr, "%s: command of %zu characters not run: it would be cut\n", __func__,
			     line.str().size());
		return -1;
	}
	// The line goes in as an argument, so a '%' in it is not taken for a directive.
	return doSystem("%s", line.c_str());
}
