#pragma once
#include <string>

namespace zelt::test {
// The source tree (fixtures live under tests/fixtures) and the build tree.
// Inside the sandbox they are remapped through ZELT_SRC / ZELT_BUILD.
std::string source_dir();
std::string binary_dir();
// Replaces this process with one of the project's programs (execv), through
// the target's emulator in a cross build (no binfmt handler is needed).
// argv[0] is passed on as the program's own name. Returns only on failure.
void exec_program(const std::string &path, char *const argv[]);
} // namespace zelt::test
