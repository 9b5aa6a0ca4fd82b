#pragma once
#include <string>

namespace zelt::test {
// The source tree (fixtures live under tests/fixtures) and the build tree.
// Inside the sandbox they are remapped through ZELT_SRC / ZELT_BUILD.
std::string source_dir();
std::string binary_dir();
} // namespace zelt::test
