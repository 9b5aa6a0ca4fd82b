// The ODM message-FIFO tool: start it, and ask whether it already serves a name.
#include "core/c_boundary.hpp"
#include "core/command.hpp"
#include "core/run.hpp"
#include "zelt/firmware.h"

#include <cstdio>
#include <string>

namespace {

// The tool's own command buffer holds 63 characters.
constexpr size_t kLineMax = 63;

} // namespace

extern "C" {

ZELT_API void initial_qzfifo(const char *a, const char *b, unsigned n)
{
	c_boundary(0, [&] {
		zelt::Command line("qzFifo ");
		line.quoted(a).text(" ").quoted(b);
		if (n)
			line.text(" ").number(n);
		line.text(" &");
		if (line.str().size() > kLineMax) {
			std::fprintf(stderr, "%s: command of %zu characters not run\n", "initial_qzfifo", line.str().size());
			return 0;
		}
		return zelt::run_whole(line);
	});
}

ZELT_API int qzfifo_is_running_or_not(const char *name)
{
	if (!name)
		return 0;
	return c_boundary(0, [&] {
		std::string cmd = zelt::Command("ps | grep qzFifo | grep ").quoted(name).str();
		auto out = zelt::run_capture(cmd, 64 * 1024);
		if (!out) {
			std::printf("%s(%d) Failed to run command\n", "qzfifo_is_running_or_not", __LINE__);
			return 0;
		}
		for (std::string_view line : zelt::fgets_lines(out->text, 256)) {
			if (line.find(cmd) != std::string_view::npos)
				continue;
			std::printf("%s(%d) Already monitor by %.*s\n", "qzfifo_is_running_or_not", __LINE__,
				    static_cast<int>(line.size()), line.data());
			return 1;
		}
		return 0;
	});
}

} // extern "C"
