// Small pieces the device lists share: MAC parsing and printing, NVRAM
// reads, the wired decision, line reads of /proc tables and tool output.
#pragma once
#include "core/diag.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelt::devices {

using Mac = std::array<unsigned char, 6>;

// "%02X:%02X:%02X:%02X:%02X:%02X" as sscanf reads it (either case, one or
// two digits per part; text after the sixth part is not looked at).
std::optional<Mac> scan_mac(const char *text);
// Upper-case colon form.
std::string mac_text(const unsigned char *mac);
bool mac_is_zero(const unsigned char *mac);
// Six hex pairs joined by ":" or 12 hex digits, nothing else.
bool is_mac_text(const char *text);

std::string nvram(const char *key);

// Lines of a text, each without its line end; a last line without one is
// kept whole.
std::vector<std::string_view> split_lines(std::string_view text);
// Whitespace-separated words.
std::vector<std::string_view> words(std::string_view text);

// The tracking module's verdict on an interface name: wired or Wi-Fi.
bool is_wired_ifname(std::string_view ifname);

// A name the kernel can take for an interface (1-15 characters, no "/" or
// blank, not "." or "..").
bool is_ifname(const char *name);

// The interface of a band and role, "" when none.
std::string wlan_ifname(int band, int role);

// printf to /dev/console (zelt::console_printf of core/diag.hpp) and appended to /tmp/dbg_log.
void echo_console_log(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// Interprets the network-order address as its dotted text.
std::string ip_text(uint32_t ip);

} // namespace zelt::devices
