// Paths of the source and build trees, for tests that need fixture files.
#include "test_paths.hpp"

#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace zelt::test {

std::string source_dir()
{
	const char *s = std::getenv("ZELT_SRC");
	return s && *s ? s : ZELT_SOURCE_DIR;
}

std::string binary_dir()
{
	const char *s = std::getenv("ZELT_BUILD");
	return s && *s ? s : ZELT_BINARY_DIR;
}

void exec_program(const std::string &path, char *const argv[])
{
#ifdef ZELT_TARGET_EMULATOR
	std::vector<char *> args = {const_cast<char *>(ZELT_TARGET_EMULATOR), const_cast<char *>("-0"),
				    argv[0], const_cast<char *>(path.c_str())};
	for (int i = 1; argv[i]; i++)
		args.push_back(argv[i]);
	args.push_back(nullptr);
	::execv(ZELT_TARGET_EMULATOR, args.data());
#else
	::execv(path.c_str(), argv);
#endif
}

} // namespace zelt::test
