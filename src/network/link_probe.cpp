// Polled WAN operstate, the 10 Gbit/s port's low-speed test and a radio's
// channel width.
#include "network/link_text.hpp"

#include "core/c_boundary.hpp"
#include "core/command.hpp"
#include "core/diag.hpp"
#include "core/run.hpp"

#include "zelt/link.h"
#include "zelt/platform.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <cstring>
#include <unistd.h>

namespace zelt::network {
namespace {

// The WAN operstate file, opened once: each poll is one pread from offset 0
// (a rewound stdio stream would hand back its stale buffer).
int g_operstate_fd = -1;

void close_operstate()
{
	if (g_operstate_fd >= 0)
		::close(g_operstate_fd);
	g_operstate_fd = -1;
}

bool has_nocase(std::string_view line, const char *word)
{
	std::string text(line);
	return ::strcasestr(text.c_str(), word) != nullptr;
}

} // namespace
} // namespace zelt::network

using namespace zelt;
using namespace zelt::network;

extern "C" {

ZELT_API int check_wan_up_status(int close_flag)
{
	if (g_operstate_fd < 0) {
		const char *wan = get_platform_param(19);
		std::string path = std::string("/sys/class/net/") + (wan ? wan : "") + "/operstate";
		g_operstate_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
	}
	int up = 0;
	if (g_operstate_fd >= 0) {
		char c = 0;
		ssize_t n = ::pread(g_operstate_fd, &c, 1, 0);
		up = n == 1 && c == 'u';
		// A file that no longer reads (the interface went away) is opened afresh next time.
		if (n < 0)
			close_operstate();
	}
	if (close_flag)
		close_operstate();
	return up;
}

ZELT_API int need_10G_port_workaround(void)
{
	if (!is_513_Z13_LAN_Series())
		return 0;
	return c_boundary(0, [] {
		Command cmd("ethtool ");
		cmd.quoted(get_platform_param(19)).text(" | grep Speed");
		auto line = first_output_line(cmd.str(), 256);
		if (!line) {
			diag_console("need_10G_port_workaround", __LINE__, "popen failed command=[%s]\n", cmd.c_str());
			return 0;
		}
		sleep(1);
		return line->find("100Mb") != std::string::npos || line->find("10Mb") != std::string::npos ? 1 : 0;
	});
}

ZELT_API int get_iface_htmode(const char *ifname)
{
	if (!ifname)
		return -1;
	return c_boundary(-1, [&] {
		Command cmd("iwpriv ");
		cmd.quoted(ifname).text(" get_mode");
		// The query line is at most 63 characters: a longer name is no radio's.
		std::optional<ShellOutput> out;
		if (cmd.str().size() <= 63)
			out = run_capture(cmd.str(), 64 * 1024);
		else
			errno = ENAMETOOLONG;
		if (!out) {
			std::perror("Get HT mode Error\n");
			return -1;
		}
		int mode = 0;
		for (auto line : fgets_lines(out->text, 255)) {
			if (has_nocase(line, "HE20") || has_nocase(line, "HT20"))
				mode = 0;
			else if (has_nocase(line, "HE40") || has_nocase(line, "HT40"))
				mode = 1;
		}
		return mode;
	});
}

} // extern "C"
