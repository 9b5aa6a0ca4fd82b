// Router-sandbox test fixture. Every sandbox test runs in its own sandbox
// (ctest starts one per test); SandboxTest also resets the state between
// tests when several run in one process: NVRAM emptied, logs and fake
// scripts cleared.
//
// Inside the sandbox:
//   /bin/sh        records each "-c" command line, then runs busybox sh
//   /sandbox/log/commands.log   those command lines, in order
//   /sandbox/bin   recording fakes of the firmware's tools (wlanconfig, reboot, ...)
//   /sandbox/fakes/<tool>.{out,rc,sh}  what a fake prints, its exit status,
//                  and a busybox-sh snippet it runs (for side files)
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <sys/types.h>
#include <vector>

namespace zelt::test {

// True when this process runs inside the router sandbox.
bool in_sandbox();

// Shell lines run through /bin/sh -c since the last clear, oldest first.
std::vector<std::string> command_log();
// The argument vectors (argv[1..]) of each call of a fake tool, oldest first.
std::vector<std::vector<std::string>> fake_calls(const std::string &tool);
// Every fake call of any tool as "tool arg1 arg2 ...", oldest first.
std::vector<std::string> fake_log();
// Scripts a fake: what it prints on standard output, its exit status, and a
// shell snippet it runs before exiting (may be empty).
void script_fake(const std::string &tool, const std::string &out, int status = 0,
		 const std::string &snippet = "");
void clear_logs();

// Writes a file whole, creating its parent folders.
void put_file(const std::string &path, const std::string &content, mode_t mode = 0644);
// The file's content, or "" when it cannot be read.
std::string read_text(const std::string &path);
bool file_exists(const std::string &path);

// Programs at fixed paths. /bin (also /sbin), /usr (/usr/bin, /usr/sbin,
// /lib) are writable overlays and /usr/local, /lib/wifi, /lib/firmware
// empty tmpfs folders, so put_file() places a file or script anywhere.
// place_fake() puts a recording fake at an absolute path: it logs and acts
// under its base name, as script_fake(basename, ...) sets up.
void place_fake(const std::string &path);
// Removes a file, link or folder tree (a program the firmware may lack).
void remove_path(const std::string &path);

// Unsets every NVRAM key (pending and committed state).
void reset_nvram();

class SandboxTest : public ::testing::Test {
protected:
	void SetUp() override;
};

} // namespace zelt::test
