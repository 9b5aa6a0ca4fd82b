// Runs one shell line and waits for it (private to the platform lookups until
// the library's shared command runner takes its place).
#pragma once
#include "core/internal.hpp"

#include <string>

namespace zelt::platform {

// Runs "/bin/sh -c line"; returns the wait status, or -1 when it could not
// be started.
int run_shell_line(const std::string &line);

} // namespace zelt::platform
