// Reading the switch tools' port lines: link texts and per-port values.
//   link_text("port:4 link:up speed:2500baseT full-duplex") -> "2500M/Full"
#pragma once
#include "core/internal.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace zelt::network {

inline constexpr const char *kLinkDown = "Link Down";

// "%dM/Full", "%dM/Half" or "Link Down" from a port's line. A line without
// "link:down" and without a known speed word is a 10M link; an empty line
// (no listing for the port) is down.
std::string link_text(std::string_view line);

// get_lan_status's reading of a line: kind 0 link, 1 speed code, 2 duplex.
int port_value(int kind, std::string_view line);

// The first line of a shell command's output as fgets(buf, size) reads it;
// nullopt (errno set) when the command cannot be started.
std::optional<std::string> first_output_line(const std::string &line, size_t size);

// The first line of a file as fgets(buf, size) reads it (the line end kept);
// nullopt when it cannot be opened.
std::optional<std::string> first_file_line(const char *path, size_t size);

// The shell line "swconfig dev switch0 show|grep port:N".
std::string switch_show_grep(int port);

} // namespace zelt::network
