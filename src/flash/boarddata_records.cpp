// The tagged records of the board data: default credentials and flags.
#include "flash/boarddata_io.hpp"

#include "core/c_boundary.hpp"
#include "zelt/boarddata.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace zelt::flash {
namespace {

// Type 0 is excluded because it belongs to the end marker.
bool valid_type(int type)
{
	return type >= kFirstType && type <= kLastType;
}

// The record reader: payload into out (at most size bytes).
int read_record(const Image &img, int type, void *out, int *length_out, int size)
{
	auto payload = find_record(img, type);
	if (!payload)
		return -1;
	// The sign is tested first, since a negative size would turn into a huge one in the cast.
	// Nothing has been copied yet, so out stays as it was on failure.
	if (size < 0 || payload->size() > static_cast<size_t>(size)) {
		std::printf("bd_record_len:%d > buf_size:%d\n", static_cast<int>(payload->size()), size);
		return -1;
	}
	// Copies the raw payload and adds no terminator; read_text does that for texts.
	std::memcpy(out, payload->data(), payload->size());
	if (length_out)
		*length_out = static_cast<int>(payload->size());
	return 0;
}

// A text record from the flash, checked as its type is on reading.
int read_text(int type, char *out, int size)
{
	if (!out || size <= 0)
		return -1;
	return c_boundary(-1, [&] {
		return with_image([&](const Image &img) {
			int len = 0;
			if (read_record(img, type, out, &len, size) != 0)
				return -1;
			// The payload carries its NUL, but the buffer's last byte ends
			// the text whatever was stored.
			if (len < size)
				out[len] = '\0';
			// Both terminators must be in place before record_read_ok, which takes the length with
			// strlen. A payload that fills the buffer exactly loses its last byte here, normally
			// its own NUL.
			out[size - 1] = '\0';
			// A text that fails its check gives -1 but is still in out.
			return record_read_ok(type, out) ? 0 : -1;
		});
	});
}

// A text record (with its NUL) onto the flash, after its write check.
int write_text(int type, const char *text)
{
	// A refused text costs neither the lock nor a flash access.
	if (!text || !record_write_ok(type, text))
		return -1;
	return c_boundary(-1, [&] {
		// The NUL is part of the payload: "abc" is stored as four bytes and an empty text as one.
		std::string_view data(text, std::strlen(text) + 1);
		// When the records do not fit, the false result makes update_image return -1 with nothing
		// written.
		return update_image([&](Image &img) { return rewrite_records(img, type, data); });
	});
}

} // namespace
} // namespace zelt::flash

using namespace zelt;
using namespace zelt::flash;

extern "C" {

// Set 2 reads type 3 and set 3 type 5; any other set number falls back to type 1.
ZELT_API int bd_read_ssid(char *out, int size, int set) { return read_text(ssid_type(set), out, size); }
ZELT_API int bd_write_ssid(const char *text, int set) { return write_text(ssid_type(set), text); }
ZELT_API int bd_read_passphrase(char *out, int size, int set)
{
	return read_text(passphrase_type(set), out, size);
}
ZELT_API int bd_write_passphrase(const char *text, int set)
{
	return write_text(passphrase_type(set), text);
}
// The type numbers from here on must match the cases in record_write_ok and record_read_ok, which
// choose the check by number.
ZELT_API int bd_read_httpsEnable(char *out, int size) { return read_text(7, out, size); }
ZELT_API int bd_write_httpsEnable(const char *text) { return write_text(7, text); }
ZELT_API int bd_read_sso(char *out, int size) { return read_text(8, out, size); }
ZELT_API int bd_write_sso(const char *text) { return write_text(8, text); }
ZELT_API int bd_read_geo(char *out, int size) { return read_text(9, out, size); }
ZELT_API int bd_write_geo(const char *text) { return write_text(9, text); }
// Type 10 has no case in either check, so only the buffer size and the room in the record area
// limit it.
ZELT_API int bd_read_als_lpl_data(char *out, int size) { return read_text(10, out, size); }
ZELT_API int bd_write_als_lpl_data(const char *text) { return write_text(10, text); }
ZELT_API int bd_read_hwrevision(char *out, int size) { return read_text(11, out, size); }
ZELT_API int bd_write_hwrevision(const char *text) { return write_text(11, text); }
ZELT_API int bd_read_xtrim(char *out, int size) { return read_text(12, out, size); }
ZELT_API int bd_write_xtrim(const char *text) { return write_text(12, text); }

ZELT_API int bd_read_record_2(int type, void *out, const void *image, int *length_out, int size)
{
	if (!valid_type(type) || !out || !image || !length_out)
		return -1;
	return c_boundary(-1, [&] {
		auto img = std::make_unique<Image>();
		// Works on the caller's image, not on the flash; image must hold all 65536 bytes. The
		// type's read check is not applied, so the payload comes back as stored.
		std::memcpy(img->data(), image, kImageSize);
		return read_record(*img, type, out, length_out, size);
	});
}

ZELT_API int bd_write_record_2(int type, const void *data, void *image, int length)
{
	// Null data with length 0 is accepted and stores an empty payload.
	if (!valid_type(type) || !image || length < 0 || (!data && length > 0))
		return -1;
	return c_boundary(-1, [&] {
		auto img = std::make_unique<Image>();
		std::memcpy(img->data(), image, kImageSize);
		// data may point into image itself, because the rebuild happens in the copy and image is
		// overwritten only at the end.
		std::string_view payload(static_cast<const char *>(data), static_cast<size_t>(length));
		// The type's write check is not applied here. On failure the caller's image stays as it
		// was.
		if (!rewrite_records(*img, type, payload))
			return -1;
		// Only the caller's image changes; it reaches the flash when the caller passes it to
		// write_board_data.
		std::memcpy(image, img->data(), kImageSize);
		return 0;
	});
}

} // extern "C"
