/*
 * Drives the sandbox through plain files and reads back what ran there. Tests script a fake by
 * writing files named after the tool, then check the two logs, which hold one record per line with
 * backslash escapes. A record is therefore cut into lines and fields before it is unescaped. The
 * fixture's SetUp empties NVRAM, then the temporary folders, then the logs and scripts, so scripts
 * must be written after it has run.
 */
#include "sandbox.hpp"

#include "zelt_nvram.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace zelt::test {
namespace {

constexpr const char *kCommandLog = "/sandbox/log/commands.log";
constexpr const char *kFakeLog = "/sandbox/log/fakes.log";
constexpr const char *kFakeDir = "/sandbox/fakes/";

// Backslash-n and backslash-t become newline and tab; before another character the backslash is
// dropped, so a doubled one gives one. A lone backslash at the end is kept.
std::string unescape(const std::string &s)
{
	std::string out;
	for (size_t i = 0; i < s.size(); i++) {
		if (s[i] == '\\' && i + 1 < s.size()) {
			char c = s[++i];
			out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
		} else {
			out += s[i];
		}
	}
	return out;
}

std::vector<std::string> lines_of(const char *path)
{
	std::vector<std::string> out;
	std::ifstream in(path);
	std::string line;
	while (std::getline(in, line))
		out.push_back(line);
	return out;
}

// An escape pair is copied whole and decoded only after the cut, so a tab inside an argument does
// not split it. An empty record still gives one empty field.
std::vector<std::string> split_tabs(const std::string &rec)
{
	std::vector<std::string> out;
	std::string cur;
	for (size_t i = 0; i < rec.size(); i++) {
		if (rec[i] == '\\' && i + 1 < rec.size()) {
			cur += rec[i];
			cur += rec[++i];
		} else if (rec[i] == '\t') {
			out.push_back(unescape(cur));
			cur.clear();
		} else {
			cur += rec[i];
		}
	}
	out.push_back(unescape(cur));
	return out;
}

} // namespace

// Both the variable and the log folder are required, because SetUp goes on to delete /tmp.
bool in_sandbox()
{
	const char *s = std::getenv("ZELT_SANDBOX");
	return s && std::strcmp(s, "1") == 0 && access("/sandbox/log", F_OK) == 0;
}

std::vector<std::string> command_log()
{
	std::vector<std::string> out;
	for (auto &l : lines_of(kCommandLog))
		out.push_back(unescape(l));
	return out;
}

// A call without arguments adds an empty vector, so the result's size is the number of calls.
std::vector<std::vector<std::string>> fake_calls(const std::string &tool)
{
	std::vector<std::vector<std::string>> out;
	for (auto &l : lines_of(kFakeLog)) {
		auto f = split_tabs(l);
		if (!f.empty() && f[0] == tool)
			out.emplace_back(f.begin() + 1, f.end());
	}
	return out;
}

// An argument with a space looks like two here; use fake_calls() where the boundaries matter.
std::vector<std::string> fake_log()
{
	std::vector<std::string> out;
	for (auto &l : lines_of(kFakeLog)) {
		auto f = split_tabs(l);
		std::string joined;
		for (auto &a : f)
			joined += (joined.empty() ? "" : " ") + a;
		out.push_back(joined);
	}
	return out;
}

void script_fake(const std::string &tool, const std::string &out, int status,
		 const std::string &snippet)
{
	std::string base = kFakeDir + tool;
	put_file(base + ".out", out);
	put_file(base + ".rc", std::to_string(status) + "\n");
	// Without the unlink, a snippet from an earlier script would still be there for the fake.
	if (snippet.empty())
		unlink((base + ".sh").c_str());
	else
		put_file(base + ".sh", snippet + "\n");
}

void clear_logs()
{
	std::ofstream(kCommandLog, std::ios::trunc);
	std::ofstream(kFakeLog, std::ios::trunc);
	std::error_code ec;
	for (auto &e : fs::directory_iterator(kFakeDir, ec))
		fs::remove(e.path(), ec);
	std::ofstream("/dev/console", std::ios::trunc);
}

void put_file(const std::string &path, const std::string &content, mode_t mode)
{
	std::error_code ec;
	fs::create_directories(fs::path(path).parent_path(), ec);
	std::ofstream f(path, std::ios::binary | std::ios::trunc);
	f << content;
	// Closing flushes the content before the file can be run or read.
	f.close();
	chmod(path.c_str(), mode);
}

std::string read_text(const std::string &path)
{
	std::ifstream f(path, std::ios::binary);
	std::stringstream ss;
	ss << f.rdbuf();
	return ss.str();
}

bool file_exists(const std::string &path) { return access(path.c_str(), F_OK) == 0; }

void place_fake(const std::string &path)
{
	std::error_code ec;
	fs::create_directories(fs::path(path).parent_path(), ec);
	// create_symlink fails on an existing path, so the old program goes first.
	fs::remove(path, ec);
	fs::create_symlink("/zelt/build/bin/zelt-sandbox-fake", path, ec);
	EXPECT_FALSE(ec) << "cannot place a fake at " << path << ": " << ec.message();
}

void remove_path(const std::string &path)
{
	std::error_code ec;
	fs::remove_all(path, ec);
}

void reset_nvram()
{
	// Keys are gathered first and unset afterwards, so the store does not change during the walk.
	std::vector<std::string> keys;
	zeltNvramConfig_foreach(
		[](const char *key, const char *, void *ctx) {
			static_cast<std::vector<std::string> *>(ctx)->push_back(key);
			return 0;
		},
		&keys);
	for (auto &k : keys)
		zeltNvramConfig_unset(k.c_str());
	zeltNvramConfig_save();
}

void SandboxTest::SetUp()
{
	// A failed ASSERT returns from SetUp before anything is deleted.
	ASSERT_TRUE(in_sandbox()) << "sandbox tests run only inside zelt-sandbox";
	// Fresh router state: no NVRAM (live and committed), empty /tmp and
	// /var/run, empty logs. NVRAM first: its live store lives in /tmp.
	reset_nvram();
	std::error_code ec;
	for (const char *dir : {"/tmp", "/var/run", "/var/state"})
		for (auto &e : fs::directory_iterator(dir, ec))
			fs::remove_all(e.path(), ec);
	clear_logs();
}

} // namespace zelt::test
