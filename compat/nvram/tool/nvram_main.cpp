// nvram (also fnvram): the settings store for shells and firmware scripts.
//   nvram get KEY        the value and a line end ("" for an absent key)
//   nvram set KEY=VALUE  split at the first '=': VALUE may contain '='
//   nvram unset KEY
//   nvram commit         make the current state durable
//   nvram show           key=value lines in key order, values as they are
//   nvram --help         the usage line on standard output, exit 0
// Bad input (a key the store refuses included) prints the usage line on
// standard error, exits 1 and touches nothing: the arguments are checked
// before the store is opened. A store that cannot be read fails get and
// show with a message and exit 1, so "unset" and "unreadable" differ.
#include "zelt_nvram.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char *g_name = "nvram"; // as called: nvram or fnvram

void print_usage(FILE *to)
{
	std::fprintf(to, "usage: %s get KEY | set KEY=VALUE | unset KEY | commit | show\n", g_name);
}

int usage()
{
	print_usage(stderr);
	return 1;
}

// Told apart from an unset key: the store itself could not be read.
int unreadable()
{
	std::fprintf(stderr, "%s: cannot read the settings store\n", g_name);
	return 1;
}

// The store's own key rule (its header): bad keys are bad input, told apart
// from a store that cannot be written.
bool valid_key(const std::string &key)
{
	return !key.empty() && key.size() <= 255 && key.find_first_of("=\n") == std::string::npos;
}

int print_entry(const char *key, const char *value, void *)
{
	std::fputs(key, stdout);
	std::fputc('=', stdout);
	std::fputs(value, stdout);
	std::fputc('\n', stdout);
	return 0;
}

// Output that could not be written is an error too (full disk, closed pipe).
int finish(int rc)
{
	if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
		std::perror("nvram: write");
		return 1;
	}
	return rc;
}

} // namespace

int main(int argc, char **argv)
{
	if (argc > 0 && argv[0]) {
		const char *slash = std::strrchr(argv[0], '/');
		g_name = slash ? slash + 1 : argv[0];
	}
	if (argc < 2)
		return usage();
	std::string verb = argv[1];
	const char *arg = argc > 2 ? argv[2] : nullptr;

	if ((verb == "--help" || verb == "-h") && argc == 2) {
		print_usage(stdout);
		return finish(0);
	}
	if (verb == "get" && argc == 3 && valid_key(arg)) {
		const char *value = zeltNvramConfig_get(arg);
		if (!*value && zeltNvramConfig_foreach(nullptr, nullptr) < 0)
			return unreadable();
		std::fputs(value, stdout);
		std::fputc('\n', stdout);
		return finish(0);
	}
	if (verb == "set" && argc == 3) {
		const char *eq = std::strchr(arg, '=');
		std::string key = eq ? std::string(arg, eq) : "";
		if (!valid_key(key))
			return usage();
		if (zeltNvramConfig_set(key.c_str(), eq + 1) != 0) {
			std::fprintf(stderr, "%s: cannot set %s\n", g_name, key.c_str());
			return 1;
		}
		return 0;
	}
	if (verb == "unset" && argc == 3 && valid_key(arg)) {
		if (zeltNvramConfig_unset(arg) != 0) {
			std::fprintf(stderr, "%s: cannot unset %s\n", g_name, arg);
			return 1;
		}
		return 0;
	}
	if (verb == "commit" && argc == 2) {
		if (zeltNvramConfig_save() != 0) {
			std::fprintf(stderr, "%s: commit failed\n", g_name);
			return 1;
		}
		return 0;
	}
	if (verb == "show" && argc == 2) {
		if (zeltNvramConfig_foreach(print_entry, nullptr) < 0)
			return unreadable();
		return finish(0);
	}
	return usage();
}
