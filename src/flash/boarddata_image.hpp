// The board-data image: fixed field offsets, the tagged-record area, and the
// checks of each record type. Pure functions over a 65,536-byte image.
#pragma once
#include "core/internal.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelt::flash {

constexpr size_t kImageSize = 65536;
using Image = std::array<unsigned char, kImageSize>;

constexpr size_t kBoardIdOff = 0, kBoardIdSize = 64;
constexpr size_t kMac1Off = 64, kMac2Off = 70, kMacSize = 6;
constexpr size_t kSnOff = 76, kSnSize = 32;
constexpr size_t kPinOff = 108, kPinSize = 8;
constexpr size_t kRegionOff = 116;
constexpr size_t kHwverOff = 118, kHwverSize = 32;
constexpr size_t kBundleOff = 150;
constexpr size_t kHwverOtherOff = 160;
constexpr size_t kRecordArea = 0x8000;
constexpr uint32_t kRecordMagic = 0xBD0D0BBD;
constexpr int kFirstType = 1, kLastType = 12;

uint16_t get_u16(const Image &img, size_t off);
void put_u16(Image &img, size_t off, uint16_t v);
uint32_t get_u32(const unsigned char *p);

// The payload of the first valid record of type (raw, before read checks).
std::optional<std::string_view> find_record(const Image &img, int type);

// Rebuilds the record area with data as type's payload and every other
// type's stored payload (empty when none), followed by the end marker.
// false ("No room to add last magic" printed) when it does not fit; img is
// then unchanged.
bool rewrite_records(Image &img, int type, std::string_view data);

// The write check of a record type for the text (message printed when it
// fails); true for types without one.
bool record_write_ok(int type, const char *text);
// The read check of a record type over the text read back.
bool record_read_ok(int type, const char *text);

// The record type of an SSID or passphrase set (2, 3, anything else: 1).
int ssid_type(int set);
int passphrase_type(int set);

// WPS PIN: eight digits whose weighted sum is divisible by ten. The message
// of the first failed check is printed.
bool wps_pin_ok(const char *text);

} // namespace zelt::flash
