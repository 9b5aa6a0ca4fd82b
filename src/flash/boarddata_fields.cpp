// The fixed fields of the board data.
#include "flash/boarddata_io.hpp"

#include "core/c_boundary.hpp"
#include "core/shell_quote.hpp"
#include "zelt/boarddata.h"
#include "zelt/exec.h"
#include "zelt/platform.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace zelt::flash {
namespace {

// n bytes from off into out, never past the image's end.
void copy_from(const Image &img, size_t off, void *out, size_t n)
{
	// off must not exceed kImageSize, or the subtraction wraps and the limit is lost.
	std::memcpy(out, img.data() + off, std::min(n, kImageSize - off));
}

// The 32-byte text field from src: what src holds up to 32 characters, the
// rest NUL.
void put_text32(Image &img, size_t off, const char *src)
{
	// A text of 32 characters or more fills the field and leaves no NUL in it. Clearing first
	// removes the tail of a longer earlier value.
	size_t n = strnlen(src, 32);
	std::memset(img.data() + off, 0, 32);
	std::memcpy(img.data() + off, src, n);
}

} // namespace
} // namespace zelt::flash

using namespace zelt;
using namespace zelt::flash;

extern "C" {

ZELT_API int bd_read_board_id(char *out, int size)
{
	if (!out || size <= 0)
		return -1;
	return c_boundary(-1, [&] {
		return with_image([&](const Image &img) {
			// Copies size - 1 raw bytes rather than stopping at the id's NUL; a size above 65 also
			// brings in bytes of the fields behind the id.
			copy_from(img, kBoardIdOff, out, static_cast<size_t>(size - 1));
			// The offset is 0, so at most the whole image was copied and the NUL goes right behind
			// it. A size of 10 puts it at out[9], a size of 70000 at out[65536].
			out[std::min<size_t>(size - 1, kImageSize)] = '\0';
			return 0;
		});
	});
}

ZELT_API int bd_write_board_id(const char *text)
{
	if (!text)
		return -1;
	size_t len = std::strlen(text);
	// At most 63 characters, so that the NUL copied below still fits into the 64-byte field.
	if (len > kBoardIdSize - 1) {
		std::printf("Board ID too long. Max %d chars!\n", static_cast<int>(kBoardIdSize));
		return -1;
	}
	return c_boundary(-1, [&] {
		return update_image([&](Image &img) {
			// Only the text and its NUL are replaced; bytes of a longer earlier id stay behind the
			// NUL.
			std::memcpy(img.data() + kBoardIdOff, text, len + 1);
			return true;
		});
	});
}

ZELT_API int bd_read_eth_mac(unsigned char *first, unsigned char *second)
{
	if (!first || !second)
		return -1;
	return c_boundary(-1, [&] {
		return with_image([&](const Image &img) {
			// Both addresses are six raw bytes, not text, so each buffer must hold six bytes and
			// gets no terminator.
			std::memcpy(first, img.data() + kMac1Off, kMacSize);
			std::memcpy(second, img.data() + kMac2Off, kMacSize);
			return 0;
		});
	});
}

ZELT_API int bd_write_eth_mac(const unsigned char *first, const unsigned char *second)
{
	if (!first || !second)
		return -1;
	return c_boundary(-1, [&] {
		// Both addresses change in one update, under one lock and with one image write, so no
		// other writer gets in between them.
		return update_image([&](Image &img) {
			std::memcpy(img.data() + kMac1Off, first, kMacSize);
			std::memcpy(img.data() + kMac2Off, second, kMacSize);
			return true;
		});
	});
}

ZELT_API int bd_read_sn(char *out, int size)
{
	if (!out || size < 0)
		return -1;
	return c_boundary(-1, [&] {
		return with_image([&](const Image &img) {
			// Never more than size bytes plus the terminator the contract
			// gives room for.
			size_t n = std::min<size_t>(kSnSize, static_cast<size_t>(size));
			std::memcpy(out, img.data() + kSnOff, n);
			// A 32-character serial number has no NUL in the image, so the end is always set here.
			out[n] = '\0';
			return 0;
		});
	});
}

ZELT_API int bd_write_sn(const char *text)
{
	if (!text)
		return -1;
	size_t len = std::strlen(text);
	// All 32 bytes may be used: the field is stored without a NUL when it is full.
	if (len > kSnSize) {
		std::printf("serial number too long. Max %d chars!\n", static_cast<int>(kSnSize));
		return -1;
	}
	return c_boundary(-1, [&] {
		return update_image([&](Image &img) {
			// Clears what a longer earlier number would leave behind the new one.
			std::memset(img.data() + kSnOff, 0, kSnSize);
			std::memcpy(img.data() + kSnOff, text, len);
			// The boot loader's copy changes only once the image was read.
			if (is_423_Series())
				SYSTEM("fw_setenv serial_number %s", shell_quote(text).c_str());
			return true;
		});
	});
}

ZELT_API int bd_read_pin(char *out, int size)
{
	// size counts characters, as for bd_read_sn: out holds size + 1 bytes,
	// so the eight digits and their terminator fit from size 8 on. Nothing
	// goes past out[8] whatever the size.
	if (!out || size < static_cast<int>(kPinSize))
		return -1;
	return c_boundary(-1, [&] {
		return with_image([&](const Image &img) {
			const unsigned char *pin = img.data() + kPinOff;
			for (size_t i = 0; i < kPinSize; i++) {
				if (pin[i] < '0' || pin[i] > '9') {
					std::printf("PIN number not found!\n");
					return -1;
				}
			}
			std::memcpy(out, pin, kPinSize);
			out[kPinSize] = '\0';
			return 0;
		});
	});
}

ZELT_API int bd_write_pin(const char *text)
{
	// Passing wps_pin_ok also proves the length of eight, which the fixed-size copy below depends
	// on. The PIN is stored without a NUL.
	if (!text || !wps_pin_ok(text))
		return -1;
	return c_boundary(-1, [&] {
		return update_image([&](Image &img) {
			std::memcpy(img.data() + kPinOff, text, kPinSize);
			return true;
		});
	});
}

ZELT_API int bd_read_hwver(char *out, int n)
{
	if (!out || n < 0)
		return -1;
	return c_boundary(-1, [&] {
		return with_image([&](const Image &img) {
			// Copies n raw bytes and adds no terminator. The field is 32 bytes long, so a larger n
			// runs on into the bundle data at offset 150.
			copy_from(img, kHwverOff, out, static_cast<size_t>(n));
			return 0;
		});
	});
}

ZELT_API int bd_read_hwver_other(char *out, int n)
{
	if (!out || n < 0)
		return -1;
	return c_boundary(-1, [&] {
		return with_image([&](const Image &img) {
			// As in bd_read_hwver, raw bytes without a terminator, here from offset 160.
			copy_from(img, kHwverOtherOff, out, static_cast<size_t>(n));
			return 0;
		});
	});
}

ZELT_API int bd_write_hwver(const char *src)
{
	if (!src)
		return -1;
	return c_boundary(-1, [&] {
		return update_image([&](Image &img) {
			// A longer src is cut to 32 characters without an error.
			put_text32(img, kHwverOff, src);
			return true;
		});
	});
}

ZELT_API int bd_write_hwver_other(const char *src)
{
	if (!src)
		return -1;
	return c_boundary(-1, [&] {
		return update_image([&](Image &img) {
			put_text32(img, kHwverOtherOff, src);
			return true;
		});
	});
}

ZELT_API int bd_read_bundle_data(void *out, int size)
{
	if (!out || size < 2)
		return -1;
	return c_boundary(-1, [&] {
		return with_image([&](const Image &img) {
			// get_u16 fixes the byte order in the image, while out receives the machine's own
			// order. The memcpy lets out be unaligned.
			uint16_t v = get_u16(img, kBundleOff);
			std::memcpy(out, &v, sizeof v);
			return 0;
		});
	});
}

ZELT_API int bd_write_bundle_data(const void *src)
{
	if (!src)
		return -1;
	uint16_t v;
	// src must hold two bytes in the machine's own order, which is what bd_read_bundle_data
	// delivers.
	std::memcpy(&v, src, sizeof v);
	return c_boundary(-1, [&] {
		return update_image([&](Image &img) {
			put_u16(img, kBundleOff, v);
			return true;
		});
	});
}

ZELT_API int bd_read_bundle_dev_type(void)
{
	return c_boundary(0, [&] {
		// Takes the high byte of the bundle value, the one at offset 151. A byte is 0 to 255, so a
		// negative result can only be with_image's failure, reported as 0.
		int v = with_image([&](const Image &img) { return static_cast<int>(img[kBundleOff + 1]); });
		return v < 0 ? 0 : v;
	});
}

} // extern "C"
