// nvram (also fnvram): the settings store for shells and firmware scripts.
//   nvram get KEY        the value and a line end ("" for an absent key)
//   nvram set KEY=VALUE  split at the first '=': VALUE may contain '='
//   nvram unset KEY
//   nvram commit         make the current state durable
//   nvram show           key=value lines in key order, values as they are
// Bad input prints the usage line on standard error, exits 1 and touches
// nothing: the arguments are checked before the store is opened.
#include "zelt_nvram.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int usage()
{
	std::fputs("usage: nvram get KEY | set KEY=VALUE | unset KEY | commit | show\n", stderr);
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
	if (argc < 2)
		return usage();
	std::string verb = argv[1];
	const char *arg = argc > 2 ? argv[2] : nullptr;

	if (verb == "get" && argc == 3 && *arg) {
		std::fputs(zeltNvramConfig_get(arg), stdout);
		std::fputc('\n', stdout);
		return finish(0);
	}
	if (verb == "set" && argc == 3) {
		const char *eq = std::strchr(arg, '=');
		std::string key = eq ? std::string(arg, eq) : "";
		if (!valid_key(key))
			return usage();
		if (zeltNvramConfig_set(key.c_str(), eq + 1) != 0) {
			std::fprintf(stderr, "nvram: cannot set %s\n", key.c_str());
			return 1;
		}
		return 0;
	}
	if (verb == "unset" && argc == 3 && valid_key(arg)) {
		if (zeltNvramConfig_unset(arg) != 0) {
			std::fprintf(stderr, "nvram: cannot unset %s\n", arg);
			return 1;
		}
		return 0;
	}
	if (verb == "commit" && argc == 2) {
		if (zeltNvramConfig_save() != 0) {
			std::fputs("nvram: commit failed\n", stderr);
			return 1;
		}
		return 0;
	}
	if (verb == "show" && argc == 2) {
		if (zeltNvramConfig_foreach(print_entry, nullptr) < 0)
			return finish(1);
		return finish(0);
	}
	return usage();
}
