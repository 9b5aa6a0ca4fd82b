// Internals shared by the firmware-state files.
#pragma once
#include "core/internal.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace zelt::firmware {

// The number at the start of the file's first line (as atoi reads it);
// nullopt when the file cannot be read, -1 for an empty first line.
std::optional<int> read_number(const char *path);

// The download code of a download log's text (0x92-0x9E, see the header).
int download_code(std::string_view log);
// The result class of a download code.
int result_class(int code);
// The region folder of the update service for a "sku_name".
const char *update_folder(std::string_view sku, std::string_view gui_region);

// The save path of the FTP routines: c when it starts with '/', else "/a",
// "/b", "/c" of the non-empty parts.
std::string ftp_save_path(std::string_view a, std::string_view b, std::string_view c);
// The ftpc command line of gen_ftpc_cmd; nullopt when user or dir holds a
// character the FTP client's caller refuses.
std::optional<std::string> ftpc_command(std::string_view server, std::string_view dir,
					std::string_view user, std::string_view password,
					std::string_view file, std::string_view save);

// Text without leading and trailing spaces.
std::string_view trim_spaces(std::string_view text);

} // namespace zelt::firmware
