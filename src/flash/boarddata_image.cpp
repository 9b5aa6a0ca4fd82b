/*
 * Reads, rebuilds and checks a board-data image held in memory, without touching the flash. The
 * record area is a chain of headers and payloads in which a record counts only if another header
 * follows it. find_record searches that chain, and rewrite_records uses it to carry over the other
 * types' payloads while it builds a new chain. The check functions use the same type numbers: the
 * write checks print their reason, the read checks stay silent. Numbers are stored low byte first.
 */
#include "flash/boarddata_image.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace zelt::flash {
namespace {

// Record header: magic, type, payload length.
constexpr size_t kHeader = 8;
// The last position where a header can start.
constexpr size_t kLastScan = 65527;

void put_u32(unsigned char *p, uint32_t v)
{
	for (int i = 0; i < 4; i++)
		p[i] = static_cast<unsigned char>(v >> (8 * i));
}

bool magic_at(const Image &img, size_t pos)
{
	// The range is tested first, so a position near the image's end gives false instead of a read
	// past it.
	return pos + 4 <= kImageSize && get_u32(img.data() + pos) == kRecordMagic;
}

bool printable(const char *text, size_t len)
{
	for (size_t i = 0; i < len; i++) {
		unsigned char c = static_cast<unsigned char>(text[i]);
		if (c < 32 || c > 126)
			return false;
	}
	return true;
}

} // namespace

uint16_t get_u16(const Image &img, size_t off)
{
	// The bytes 34 12 give 0x1234.
	return static_cast<uint16_t>(img[off] | img[off + 1] << 8);
}

void put_u16(Image &img, size_t off, uint16_t v)
{
	img[off] = static_cast<unsigned char>(v);
	img[off + 1] = static_cast<unsigned char>(v >> 8);
}

uint32_t get_u32(const unsigned char *p)
{
	return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
	       static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

std::optional<std::string_view> find_record(const Image &img, int type)
{
	// Moves on by one byte rather than by the stored length, so a damaged length cannot hide the
	// records behind it.
	for (size_t pos = kRecordArea; pos <= kLastScan; pos++) {
		if (!magic_at(img, pos))
			continue;
		int t = get_u16(img, pos + 4);
		size_t len = get_u16(img, pos + 6);
		// A record at 0x8000 with a 5-byte payload needs the next magic at 0x8000 + 8 + 5 =
		// 0x800D.
		size_t next = pos + kHeader + len;
		// Valid only when the next record's magic follows the payload.
		if (next + 8 >= kImageSize || !magic_at(img, next))
			continue;
		if (t == type)
			return std::string_view(reinterpret_cast<const char *>(img.data()) + pos + kHeader, len);
	}
	return std::nullopt;
}

bool rewrite_records(Image &img, int type, std::string_view data)
{
	std::vector<unsigned char> area;
	area.reserve(kImageSize - kRecordArea);
	// Each type gets a record, if need be with length 0. After a rewrite a type never set is
	// therefore found as an empty payload, not as a missing record.
	for (int t = kFirstType; t <= kLastType; t++) {
		std::string_view payload;
		if (t == type) {
			payload = data;
		} else if (auto found = find_record(img, t)) {
			payload = *found;
		}
		unsigned char head[kHeader];
		put_u32(head, kRecordMagic);
		head[4] = static_cast<unsigned char>(t);
		head[5] = 0;
		// Two bytes are enough for the length: a payload too long for them also exceeds the
		// 32768-byte area and is refused below.
		head[6] = static_cast<unsigned char>(payload.size());
		head[7] = static_cast<unsigned char>(payload.size() >> 8);
		area.insert(area.end(), head, head + kHeader);
		area.insert(area.end(), payload.begin(), payload.end());
		if (kRecordArea + area.size() > kImageSize) {
			std::printf("No room to add last magic\n");
			return false;
		}
	}
	// A header of type 0 and length 0. Without its magic, find_record would not accept the last
	// real record.
	unsigned char end[kHeader] = {};
	put_u32(end, kRecordMagic);
	if (kRecordArea + area.size() + kHeader > kImageSize) {
		std::printf("No room to add last magic\n");
		return false;
	}
	area.insert(area.end(), end, end + kHeader);
	// Built aside first: the payloads kept were read from this very area.
	std::memcpy(img.data() + kRecordArea, area.data(), area.size());
	return true;
}

bool record_write_ok(int type, const char *text)
{
	size_t len = std::strlen(text);
	switch (type) {
	// Types 1, 3 and 5 are the SSIDs of the three sets; the passphrase of each set is the type
	// after it.
	case 1:
	case 3:
	case 5:
		if (len > 32) {
			std::printf("Invalid SSID length. Max %d chars!\n", 32);
			return false;
		}
		if (!printable(text, len)) {
			std::printf("Invalid chars in SSID!\n");
			return false;
		}
		return true;
	case 2:
	case 4:
	case 6:
		if (len < 8 || len > 63) {
			std::printf("Invalid Passphrase length. 8 - %d chars!\n", 63);
			return false;
		}
		if (!printable(text, len)) {
			std::printf("Invalid chars in passphrase!\n");
			return false;
		}
		return true;
	case 7:
		if (len > 9) {
			std::printf("Invalid httpsEnable length. Max %d chars!\n", 9);
			return false;
		}
		return true;
	// The flags allow two characters although the message says one: stored
	// records were written under the two-character check.
	case 8:
		if (len > 2) {
			std::printf("Invalid SSO length. Max 1 chars!\n");
			return false;
		}
		return true;
	case 9:
		if (len > 2) {
			std::printf("Invalid geo flag length. Max 1 chars!\n");
			return false;
		}
		return true;
	case 11:
		if (len > 32) {
			std::printf("Invalid hwrevision length.\n");
			return false;
		}
		return true;
	case 12: {
		char *end = nullptr;
		// Base 0 reads "0x10" as 16 and "010" as 8. The limit is on the value, so 65535 passes and
		// 65536 does not.
		unsigned long v = std::strtoul(text, &end, 0);
		if (v >= 65536) {
			std::printf("Invalid xtrim length.\n");
			return false;
		}
		return true;
	}
	default:
		return true;
	}
}

bool record_read_ok(int type, const char *text)
{
	size_t len = std::strlen(text);
	switch (type) {
	case 1:
	case 3:
	case 5:
		return len <= 32 && printable(text, len);
	case 2:
	case 4:
	case 6:
		// The empty record that rewrite_records leaves for a passphrase never set fails here,
		// while an empty SSID passes.
		return len >= 8 && len <= 63 && printable(text, len);
	case 7:
		return len <= 9;
	case 8:
	case 9:
		return len <= 2;
	case 11:
		return len <= 32;
	case 12:
		return len <= 4;
	default:
		return true;
	}
}

int ssid_type(int set)
{
	// Set 1 gives type 1, set 2 type 3 and set 3 type 5.
	return set == 2 ? 3 : set == 3 ? 5 : 1;
}

int passphrase_type(int set)
{
	return ssid_type(set) + 1;
}

bool wps_pin_ok(const char *text)
{
	size_t len = std::strlen(text);
	// Must come first: the loop below reads exactly eight characters.
	if (len != 8) {
		std::printf("length error (%d digits)\n", 8);
		return false;
	}
	int d[8];
	for (int i = 0; i < 8; i++) {
		if (text[i] < '0' || text[i] > '9') {
			std::printf("format error (%d digits)\n", 8);
			return false;
		}
		d[i] = text[i] - '0';
	}
	// For 12345670 this is 3 * (1 + 3 + 5 + 7) + 2 + 4 + 6 + 0 = 60, which passes; any other last
	// digit would fail.
	int sum = 3 * (d[0] + d[2] + d[4] + d[6]) + d[1] + d[3] + d[5] + d[7];
	if (sum % 10 != 0) {
		std::printf("checksum failed!\n");
		return false;
	}
	return true;
}

} // namespace zelt::flash
