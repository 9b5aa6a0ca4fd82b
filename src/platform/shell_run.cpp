#include "platform/shell_run.hpp"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace zelt::platform {

int run_shell_line(const std::string &line)
{
	// The argument vector is built before the spawn; the child only execs.
	char sh[] = "sh";
	char dash_c[] = "-c";
	std::string copy = line;
	char *argv[] = {sh, dash_c, copy.data(), nullptr};
	pid_t pid;
	if (::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, environ) != 0)
		return -1;
	int status = 0;
	while (::waitpid(pid, &status, 0) < 0) {
		if (errno != EINTR)
			return -1;
	}
	return status;
}

} // namespace zelt::platform
