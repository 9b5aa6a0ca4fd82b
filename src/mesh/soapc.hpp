// The SOAP client's action vocabulary and the reading of process lists for
// a running client: pure text functions.
#pragma once
#include "core/internal.hpp"

#include <string_view>

namespace zelt::mesh {

// The name of an action code, or nullptr for a code without one.
const char *action_name(int code);

// True when the ps line shows the client: a word whose program name is
// "soapc" (any folder), and the code as the word right after it. So a PID,
// a sleeper's argument or "100" inside "1003" never match.
bool runs_client_code(std::string_view ps_line, std::string_view code);

// True when the line shows the client with any configuration-setting code.
bool runs_setting_client(std::string_view ps_line);

} // namespace zelt::mesh
