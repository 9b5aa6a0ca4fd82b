// The access-control table's internals: record helpers and the NVRAM text
// codec (pure, unit-tested).
#pragma once
#include "core/internal.hpp"
#include "zelt/access.h"

#include <optional>
#include <string>
#include <string_view>

namespace zelt::access {

inline constexpr int kMaxRules = C_MAX_NUM_AC_RULES;
inline constexpr int kFullAt = 128;          // "full" although 256 records exist
inline constexpr int kListKeys = 8;
inline constexpr int kPerKey = 32;
inline constexpr size_t kEntryLen = 15;      // "AABBCCDDEEFF:3:"
inline constexpr size_t kOrderLen = 6;       // "00042:"
inline constexpr size_t kImageLen = 512;     // one NVRAM key image, terminator included
inline constexpr size_t kNameKeyMax = kImageLen - 1;
inline constexpr int kOrderLimit = 65536;
inline constexpr int kScheduleLimit = 31536000;

bool is_zero_mac(const unsigned char *mac);
bool same_mac(const unsigned char *a, const unsigned char *b);
// Records in use: the prefix before the first all-zero MAC.
int in_use();
// Index of the first record in use with the MAC, or -1.
int find_in_use(const unsigned char *mac);
void clear_record(ac_mac_entry &e);

// State digit of a record and back.
int state_digit(int status, int conn_type);
void digit_state(int digit, int &status, int &conn_type);

struct ParsedEntry {
	unsigned char mac[6];
	int digit;
	bool last;   // separator "."
};
// One 15-character list entry; nullopt when malformed.
std::optional<ParsedEntry> parse_entry(std::string_view text);
std::string format_entry(const unsigned char *mac, int digit, bool last);

// A name as stored: "len:name" (at most 63 characters, line ends blanked).
std::string format_name(std::string_view name);
struct ParsedName {
	std::string name;     // at most 63 characters
	size_t next;          // where the separator after the name is
};
// The name entry starting at pos; nullopt when it is not "len:" followed by
// that many characters and a separator.
std::optional<ParsedName> parse_name(std::string_view key, size_t pos);

// "%05d:" of a stamp; nullopt for five characters that are not a stamp
// ("-0001" included, which ends the orders).
std::string format_order(int order);
std::optional<int> parse_order(std::string_view text);

// Debug trace of the load into /tmp/dbg_log.
void dbg_log(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// Sends a satellite table to the kernel filter.
int send_satellites(ac_satelite_mac *table);

} // namespace zelt::access
