// Helpers of the link and port tests: interfaces in the sandbox's network
// namespace, fixture files over /proc and /sys in a child's own mount
// namespace, and descriptor counts.
#pragma once

#include "sandbox.hpp"

#include <functional>
#include <map>
#include <string>
#include <vector>
#include <cerrno>
#include <chrono>
#include <dirent.h>
#include <fstream>
#include <sched.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;


namespace zelt::test::link {

// Runs /usr/bin/ip with the arguments (no shell); true on exit status 0.
inline bool ip(const std::vector<std::string> &args)
{
	std::vector<char *> argv{const_cast<char *>("ip")};
	for (const auto &a : args)
		argv.push_back(const_cast<char *>(a.c_str()));
	argv.push_back(nullptr);
	pid_t pid;
	if (posix_spawn(&pid, "/usr/bin/ip", nullptr, nullptr, argv.data(), environ) != 0)
		return false;
	int status = 0;
	waitpid(pid, &status, 0);
	return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Waits up to 5 s for a file's first line to become want.
inline bool wait_first_line(const std::string &path, const std::string &want)
{
	for (int i = 0; i < 100; i++) {
		std::ifstream f(path);
		std::string line;
		std::getline(f, line);
		if (line == want)
			return true;
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
	}
	return false;
}

// Open descriptors of this process.
inline int open_fds()
{
	int n = 0;
	if (DIR *d = opendir("/proc/self/fd")) {
		while (readdir(d))
			n++;
		closedir(d);
	}
	return n - 3; // ".", ".." and the folder's own descriptor
}

inline bool mkdirs(const std::string &path)
{
	for (size_t at = 1; at != std::string::npos; at = path.find('/', at + 1))
		mkdir(path.substr(0, at).c_str(), 0755);
	return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

// Runs fn in a forked child whose mount namespace has a tmpfs over each
// folder of mounts (files: path below it -> content; a tmpfs works over
// /proc entries where a bind mount is refused) and returns what fn returned,
// or {-999, status} when the child failed.
inline std::vector<int> with_files(const std::map<std::string, std::map<std::string, std::string>> &mounts,
			    const std::function<std::vector<int>()> &fn)
{
	int p[2];
	if (pipe(p) != 0)
		return {-999};
	pid_t pid = fork();
	if (pid == 0) {
		close(p[0]);
		if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
			_exit(2);
		for (const auto &[dir, files] : mounts) {
			if (mount("fixture", dir.c_str(), "tmpfs", 0, "mode=0755") != 0)
				_exit(3);
			for (const auto &[name, content] : files) {
				std::string path = dir + "/" + name;
				mkdirs(path.substr(0, path.rfind('/')));
				std::ofstream(path) << content;
			}
		}
		std::vector<int> out = fn();
		ssize_t n = write(p[1], out.data(), out.size() * sizeof(int));
		_exit(n == static_cast<ssize_t>(out.size() * sizeof(int)) ? 0 : 4);
	}
	close(p[1]);
	std::vector<int> out;
	int v;
	while (read(p[0], &v, sizeof v) == static_cast<ssize_t>(sizeof v))
		out.push_back(v);
	close(p[0]);
	int status = 0;
	waitpid(pid, &status, 0);
	if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
		return {-999, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
	return out;
}

} // namespace zelt::test::link
