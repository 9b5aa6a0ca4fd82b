/*
 * Turns keys and values into record bytes and back, and wraps a full set of records in the checked
 * image header. Encoding runs from encode_image through append_record; checking runs from
 * check_image through crc32 to parse_records, so records are parsed only after the header and
 * checksum match. Parsed keys, values and payloads are views, so the input buffer must outlive
 * them.
 */
#include "format.hpp"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace zelt::nvram {

namespace {

// Each entry is the CRC of one byte value worked through its eight bits, lowest bit first, so
// crc32 can take a whole byte per step. The table is built at compile time.
constexpr std::array<uint32_t, 256> make_crc_table()
{
	std::array<uint32_t, 256> t{};
	for (uint32_t i = 0; i < 256; ++i) {
		uint32_t c = i;
		for (int k = 0; k < 8; ++k)
			c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
		t[i] = c;
	}
	return t;
}
constexpr auto kCrcTable = make_crc_table();

void put_u32(std::string &out, uint32_t v)
{
	char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
	out.append(b, 4);
}

uint32_t get_u32(const char *p)
{
	// Read as unsigned: a byte such as 0xff in a signed char would be sign-extended and spoil the
	// upper bits.
	auto u = reinterpret_cast<const unsigned char *>(p);
	return uint32_t(u[0]) | uint32_t(u[1]) << 8 | uint32_t(u[2]) << 16 | uint32_t(u[3]) << 24;
}

} // namespace

bool valid_key(std::string_view key)
{
	// The explicit length of 3 keeps the NUL in the search set; without it the view would end
	// before that byte.
	return !key.empty() && key.size() <= kMaxKey &&
	       key.find_first_of(std::string_view("=\n\0", 3)) == std::string_view::npos;
}

bool valid_value(std::string_view value)
{
	return value.size() <= kMaxValue && value.find('\0') == std::string_view::npos;
}

uint32_t crc32(std::string_view data)
{
	uint32_t c = 0xffffffffu;
	for (unsigned char b : data)
		c = kCrcTable[(c ^ b) & 0xff] ^ (c >> 8);
	return c ^ 0xffffffffu;
}

void append_record(std::string &out, std::string_view key, std::optional<std::string_view> value)
{
	put_u32(out, uint32_t(key.size()));
	// An empty value is written as length 0 and an unset key as kTombstone, so the two stay
	// distinct when read back.
	put_u32(out, value ? uint32_t(value->size()) : kTombstone);
	out.append(key);
	if (value)
		out.append(*value);
}

Records parse_records(std::string_view data, bool allow_tombstones)
{
	Records out;
	size_t pos = 0;
	while (pos < data.size()) {
		// Cleared before each record and set again only once that record is accepted, so every
		// early return reports incomplete data while keeping the records before it. Empty data
		// skips the loop and counts as complete.
		out.complete = false;
		if (data.size() - pos < kRecordHead)
			return out;
		uint32_t klen = get_u32(data.data() + pos);
		uint32_t vlen = get_u32(data.data() + pos + 4);
		pos += kRecordHead;
		bool tomb = vlen == kTombstone;
		// Lengths are bounded before they are added or used, so a corrupt length cannot cause an
		// overflow or a read past the data.
		if ((tomb && !allow_tombstones) || klen > kMaxKey || (!tomb && vlen > kMaxValue))
			return out;
		// For key "ab" and value "xyz" this is 5, and with the head the record takes 13 bytes.
		size_t need = size_t(klen) + (tomb ? 0 : vlen);
		if (data.size() - pos < need)
			return out;
		Record r{data.substr(pos, klen), std::nullopt};
		if (!tomb)
			r.value = data.substr(pos + klen, vlen);
		if (!valid_key(r.key) || (r.value && !valid_value(*r.value)))
			return out;
		out.records.push_back(r);
		out.complete = true;
		pos += need;
	}
	return out;
}

std::string encode_image(const std::vector<std::pair<std::string_view, std::string_view>> &sorted)
{
	std::string payload;
	size_t total = 0;
	for (const auto &[k, v] : sorted)
		total += record_size(k, v);
	payload.reserve(total);
	for (const auto &[k, v] : sorted)
		append_record(payload, k, v);
	std::string out;
	out.reserve(kImageHead + payload.size());
	put_u32(out, kImageMagic);
	put_u32(out, kImageVersion);
	// The length excludes the 16-byte header: a payload of 13 bytes makes an image of 29.
	put_u32(out, uint32_t(payload.size()));
	put_u32(out, crc32(payload));
	out += payload;
	return out;
}

ImageCheck check_image(std::string_view data)
{
	if (data.size() < kImageHead)
		return {{}, "shorter than its header"};
	if (get_u32(data.data()) != kImageMagic)
		return {{}, "bad magic"};
	if (get_u32(data.data() + 4) != kImageVersion)
		return {{}, "unknown version"};
	// Must match exactly, so both a cut file and one with extra bytes at the end are rejected.
	if (get_u32(data.data() + 8) != data.size() - kImageHead)
		return {{}, "length does not match the file size"};
	std::string_view payload = data.substr(kImageHead);
	if (get_u32(data.data() + 12) != crc32(payload))
		return {{}, "bad checksum"};
	// An image holds only present keys, so a tombstone here makes the record malformed.
	Records parsed = parse_records(payload, false);
	if (!parsed.complete)
		return {{}, "malformed record"};
	// Written in strict key order: a repeated or misplaced key is damage.
	const auto &r = parsed.records;
	for (size_t i = 1; i < r.size(); ++i)
		if (!(r[i - 1].key < r[i].key))
			return {{}, "keys out of order"};
	return {payload, nullptr};
}

void diag(const char *func, int line, const char *fmt, ...)
{
	// Longer messages are cut to 511 characters.
	char msg[512];
	va_list ap;
	va_start(ap, fmt);
	std::vsnprintf(msg, sizeof msg, fmt, ap);
	va_end(ap);
	std::fprintf(stderr, "%s(%d) %s\n", func, line, msg);
	std::fflush(stderr);
}

} // namespace zelt::nvram
