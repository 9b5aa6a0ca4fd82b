// Runs one shell line with /bin/sh -c and waits for it. Callers quote every
// outside value with shell_quote.
#pragma once
#include "core/internal.hpp"

#include <string>

namespace zelt::flash {

// The wait status of the shell, or -1 when it could not be started.
int run_shell(const std::string &line);

} // namespace zelt::flash
