// Paths of the source and build trees, for tests that need fixture files.
#include "test_paths.hpp"

#include <cstdlib>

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

} // namespace zelt::test
