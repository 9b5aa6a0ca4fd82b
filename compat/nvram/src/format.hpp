// Byte formats of the NVRAM store and the small helpers its files share.
//
// A record is a u32 key length, a u32 value length, the key and the value
// (little endian, no terminators). In the live journal a value length of
// kTombstone marks an unset key. The persistent image is
//   "ZNVR" | u32 version | u32 payload length | u32 CRC32 of the payload
// followed by the payload: one record per key, keys in byte order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelt::nvram {

constexpr size_t kMaxKey = 255;
constexpr size_t kMaxValue = size_t{1} << 20;
// Keys, values and record heads of all live keys together.
constexpr size_t kMaxLiveBytes = size_t{32} << 20;
constexpr size_t kRecordHead = 8;
constexpr uint32_t kTombstone = 0xffffffffu;

constexpr uint32_t kImageMagic = 0x52564e5a; // "ZNVR" as little-endian bytes
constexpr uint32_t kImageVersion = 1;
constexpr size_t kImageHead = 16;

// A key is 1..kMaxKey bytes without NUL, '=' or a line end: `nvram show`
// prints key=value lines and `nvram set` splits at the first '='.
bool valid_key(std::string_view key);
// A value is at most kMaxValue bytes without NUL; line ends are allowed.
bool valid_value(std::string_view value);

// Bytes a key and its value take in a record.
inline size_t record_size(std::string_view key, std::string_view value)
{
	return kRecordHead + key.size() + value.size();
}

uint32_t crc32(std::string_view data);

// Appends one record; no value means a tombstone.
void append_record(std::string &out, std::string_view key, std::optional<std::string_view> value);

struct Record {
	std::string_view key;
	std::optional<std::string_view> value; // empty: the key was unset
};

// Splits data into records (views into data). Stops at the first record that
// is cut short or carries an invalid key or value (complete is then false);
// tombstones only when allowed.
struct Records {
	std::vector<Record> records;
	bool complete = true;
};
Records parse_records(std::string_view data, bool allow_tombstones);

// The image of the given entries, which must be sorted by key.
std::string encode_image(const std::vector<std::pair<std::string_view, std::string_view>> &sorted);

// Checks an image; on success its payload (a journal without tombstones),
// else why it is damaged.
struct ImageCheck {
	std::string_view payload;
	const char *damage = nullptr;
};
ImageCheck check_image(std::string_view data);

// Diagnostics on standard error as "function(line) message".
void diag(const char *func, int line, const char *fmt, ...) __attribute__((format(printf, 3, 4)));

} // namespace zelt::nvram

#define NVRAM_DIAG(...) ::zelt::nvram::diag(__func__, __LINE__, __VA_ARGS__)
