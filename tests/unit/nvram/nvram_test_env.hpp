// Helpers of the NVRAM store tests. The store reads its paths in each
// process, so every scenario runs in a forked child pointed at a fresh
// folder; the test process itself never opens a store.
#pragma once

#include "test_paths.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace zelt::test::nvram {

// A fresh folder for one store: live file and persistent image paths.
struct StoreDir {
	std::string path;
	StoreDir()
	{
		char tmpl[] = "/tmp/zelt_nvram_test.XXXXXX";
		const char *p = ::mkdtemp(tmpl);
		path = p ? p : "";
	}
	~StoreDir()
	{
		std::error_code ec;
		if (!path.empty())
			std::filesystem::remove_all(path, ec);
	}
	StoreDir(const StoreDir &) = delete;
	StoreDir &operator=(const StoreDir &) = delete;

	// Each "boot" of the unit gets its own live file over the same image.
	std::string live(const std::string &boot = "0") const { return path + "/live." + boot; }
	std::string image() const { return path + "/flash/nvram.img"; }
};

inline std::string describe(int status)
{
	if (WIFEXITED(status))
		return "exit status " + std::to_string(WEXITSTATUS(status));
	if (WIFSIGNALED(status))
		return "killed by signal " + std::to_string(WTERMSIG(status));
	return "status " + std::to_string(status);
}

inline bool exited_ok(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

inline void point_store_at(const std::string &live, const std::string &image)
{
	::setenv("ZELT_NVRAM_LIVE", live.c_str(), 1);
	::setenv("ZELT_NVRAM_IMAGE", image.c_str(), 1);
}

// Starts body in a child whose store uses live and image; returns its pid.
// The child's test failures are printed by the child and make it exit 1.
inline pid_t start_child(const std::string &live, const std::string &image,
			 const std::function<void()> &body)
{
	std::fflush(stdout);
	std::fflush(stderr);
	pid_t pid = ::fork();
	if (pid == 0) {
		bool failed_before = ::testing::Test::HasFailure();
		point_store_at(live, image);
		body();
		std::fflush(stdout);
		std::fflush(stderr);
		::_exit(::testing::Test::HasFailure() && !failed_before ? 1 : 0);
	}
	return pid;
}

inline int wait_child(pid_t pid)
{
	int status = -1;
	while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
	}
	return status;
}

inline int in_child(const std::string &live, const std::string &image,
		    const std::function<void()> &body)
{
	return wait_child(start_child(live, image, body));
}

#define EXPECT_CHILD_OK(status_expr)                                                      \
	do {                                                                              \
		int st_ = (status_expr);                                                  \
		EXPECT_TRUE(::zelt::test::nvram::exited_ok(st_))                          \
			<< "scenario child: " << ::zelt::test::nvram::describe(st_);     \
	} while (0)

// Standard error of this process goes to path from here on.
inline void stderr_to(const std::string &path)
{
	std::fflush(stderr);
	int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
	if (fd >= 0) {
		::dup2(fd, 2);
		::close(fd);
	}
}

inline std::string slurp(const std::string &path)
{
	std::string out;
	if (FILE *f = std::fopen(path.c_str(), "rb")) {
		char buf[65536];
		size_t n;
		while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
			out.append(buf, n);
		std::fclose(f);
	}
	return out;
}

inline void spit(const std::string &path, const std::string &data)
{
	if (FILE *f = std::fopen(path.c_str(), "wb")) {
		std::fwrite(data.data(), 1, data.size(), f);
		std::fclose(f);
	}
}

inline bool exists(const std::string &path)
{
	struct stat st;
	return ::lstat(path.c_str(), &st) == 0;
}

// A one-way pipe to hand a byte from one process to another.
struct Signal {
	int fd[2] = {-1, -1};
	Signal() { (void)!::pipe(fd); }
	~Signal()
	{
		::close(fd[0]);
		::close(fd[1]);
	}
	void post(char c = '.') { (void)!::write(fd[1], &c, 1); }
	char wait()
	{
		char c = 0;
		while (::read(fd[0], &c, 1) < 0 && errno == EINTR) {
		}
		return c;
	}
};

// Runs the built nvram program (or its fnvram name) on the store in dir.
struct ToolRun {
	int status;
	std::string out, err;
};

inline ToolRun run_tool(const StoreDir &dir, const std::vector<std::string> &args,
			const std::string &name = "nvram")
{
	std::string prog = binary_dir() + "/bin/" + name;
	std::string out = dir.path + "/tool.out", err = dir.path + "/tool.err";
	std::vector<char *> argv{const_cast<char *>(name.c_str())};
	for (const auto &a : args)
		argv.push_back(const_cast<char *>(a.c_str()));
	argv.push_back(nullptr);
	std::fflush(stdout);
	pid_t pid = ::fork();
	if (pid == 0) {
		point_store_at(dir.live(), dir.image());
		int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0)
			::_exit(126);
		exec_program(prog, argv.data());
		::_exit(127);
	}
	int status = wait_child(pid);
	return {status, slurp(out), slurp(err)};
}

} // namespace zelt::test::nvram
