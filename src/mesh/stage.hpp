// The staging files of a configuration transaction and the line reader both
// of their readers share.
#pragma once
#include "core/internal.hpp"
#include "core/fd.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zelt::mesh {

inline constexpr const char *kNvramStage = "/tmp/soap_nvram_temp_save.txt";
inline constexpr const char *kCommandStage = "/tmp/soap_system_cmd.txt";
inline constexpr std::string_view kSeparator = "@^@";
inline constexpr std::string_view kNullValue = "<<NULL>>";
inline constexpr std::string_view kRestartMarker = "convert_wlan_params";

// Staged lines, line end included, stay below this; keys below kMaxKey.
inline constexpr size_t kMaxLine = 1024;
inline constexpr size_t kMaxKey = 128;

// Reads a file line by line. A line longer than the limit (without its line
// end) is skipped whole, so no reader ever sees a piece of one as a line.
class LineReader {
public:
	LineReader(const char *path, size_t max_len);
	bool ok() const { return file_ != nullptr; }
	// The next line without "\n" (nor a "\r" before it); nullopt at the end.
	std::optional<std::string_view> next();

private:
	FilePtr file_;
	size_t max_;
	std::string line_;
};

// Appends data with one write to an existing file (never created), or, with
// create, to a file made with mode 0600. The bytes written, or -1 when the
// file cannot be opened.
long append_bytes(const char *path, std::string_view data, bool create);

// "func(line)Append string failed(expected:written)!!" on the console.
void report_short_append(const char *func, int line, size_t expected, long written);

// True when the NVRAM staging file exists: a transaction is open.
bool staging_open();

} // namespace zelt::mesh
