// Shared pieces of the wireless status and restart code.
#pragma once
#include "core/internal.hpp"

#include <string>
#include <string_view>

namespace zelt::wireless {

// A name that may build a /sys path: non-empty, no '/', not "." or "..".
bool sys_name_ok(std::string_view name);
// The interface's run-time PHY mode ("" when none).
std::string runtime_mode(const char *ifname);
// Platform parameter index as an owned text (get_platform_param reuses its buffer).
std::string platform_text(int index);
// The leading decimal of text as atoi reads it, held to the int range (0
// when there is none).
int decimal(const char *text);
// Runs a fixed line, or one whose outside parts were quoted, through the shell.
int shell(const std::string &line);
// One message to /dev/console, opened per message.
void console_printf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

} // namespace zelt::wireless
