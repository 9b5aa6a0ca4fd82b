// Small helpers of the command-execution sandbox tests.
#pragma once

#include "sandbox.hpp"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace zelt::test {

// A sleeping program that bears the given name (a copy of sleep), started
// by the test itself and ended by PID.
class Sleeper {
public:
	explicit Sleeper(const std::string &name, const std::string &arg = "30")
	{
		path_ = "/tmp/" + name;
		std::filesystem::copy_file("/usr/bin/sleep", path_,
					   std::filesystem::copy_options::overwrite_existing);
		std::vector<char *> argv = {path_.data(), const_cast<char *>(arg.c_str()), nullptr};
		if (posix_spawn(&pid_, path_.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
			pid_ = -1;
			return;
		}
		// posix_spawn may return before the child has exec'd: wait until ps
		// would show it under its new name.
		std::string comm = "/proc/" + std::to_string(pid_) + "/comm";
		for (int i = 0; i < 200; i++) {
			std::ifstream f(comm);
			std::string got;
			std::getline(f, got);
			if (got == name.substr(0, 15))
				break;
			usleep(5000);
		}
	}
	~Sleeper()
	{
		if (pid_ > 0) {
			kill(pid_, SIGKILL);
			waitpid(pid_, nullptr, 0);
		}
	}
	pid_t pid() const { return pid_; }

private:
	std::string path_;
	pid_t pid_ = -1;
};

// Waits until the file exists (true) or the time is up (false).
inline bool wait_for_file(const std::string &path, std::chrono::milliseconds limit)
{
	auto end = std::chrono::steady_clock::now() + limit;
	while (std::chrono::steady_clock::now() < end) {
		if (file_exists(path))
			return true;
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	return file_exists(path);
}

// Puts shell scripts in front of PATH for the rest of the test (commands run
// by the library's shells find them first).
class PathShim {
public:
	PathShim() : old_(std::getenv("PATH") ? std::getenv("PATH") : "")
	{
		setenv("PATH", ("/tmp/shim:" + old_).c_str(), 1);
	}
	~PathShim() { setenv("PATH", old_.c_str(), 1); }
	void script(const std::string &name, const std::string &body)
	{
		put_file("/tmp/shim/" + name, "#!/bin/sh\n" + body + "\n", 0755);
	}

private:
	std::string old_;
};

// Hostile names and texts: none of them may run anything.
inline const std::vector<std::string> &hostile_texts()
{
	static const std::vector<std::string> texts = {
		"x; touch /tmp/pwned",         "$(touch /tmp/pwned)",     "`touch /tmp/pwned`",
		"x' ; touch /tmp/pwned; '",    "x\" ; touch /tmp/pwned; \"", "x\ntouch /tmp/pwned",
		"x; reboot",                   "x && reboot",             "x | reboot",
		"'$(reboot)'",                 "\\'; reboot; '",          "-e reboot",
	};
	return texts;
}

} // namespace zelt::test
