/*
 * Checks a record store held in a byte image: laying records out, finding them again, and judging
 * which texts may be written or read for each type. A record is an 8-byte header and its payload,
 * with types 1 to 12 in order and a type 0 header as end marker. The tests build the expected
 * bytes with header and compare them with area, or plant records by hand to see what the reader
 * accepts. The last tests go through the C functions on a caller's image and then through random
 * contents with a fixed seed.
 */
#include "flash/boarddata_image.hpp"
#include "zelt/boarddata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using namespace zelt::flash;

// 0xFF in every byte is what erased flash reads as, so no record is found in it.
std::unique_ptr<Image> blank()
{
	auto img = std::make_unique<Image>();
	img->fill(0xFF);
	return img;
}

// Four magic bytes, the type, a zero, then the payload length in two bytes, low byte first: 20000
// is 0x4E20 and is stored as 0x20, 0x4E. The length must fit in 16 bits.
std::string header(int type, size_t len)
{
	std::string h("\xbd\x0b\x0d\xbd", 4);
	h += static_cast<char>(type);
	h += '\0';
	h += static_cast<char>(len & 0xff);
	h += static_cast<char>(len >> 8);
	return h;
}

// Takes an explicit count because headers and payloads contain NULs.
std::string area(const Image &img, size_t n)
{
	return std::string(reinterpret_cast<const char *>(img.data()) + kRecordArea, n);
}

TEST(BoardRecords, WriteOnBlankAreaLaysOutAllTypesAndEndMarker)
{
	auto img = blank();
	// The terminator is part of the payload, hence the explicit length 8; the stored length counts
	// it too.
	std::string ssid("Guest-2\0", 8);
	ASSERT_TRUE(rewrite_records(*img, 3, ssid));
	std::string want;
	// One write lays out all twelve types, with empty payloads for those not set. With the end
	// marker that makes 13 * 8 + 8 = 112 bytes.
	for (int t = 1; t <= 12; t++)
		want += header(t, t == 3 ? ssid.size() : 0) + (t == 3 ? ssid : "");
	want += header(0, 0);
	EXPECT_EQ(area(*img, want.size()), want);
	EXPECT_EQ(img->at(kRecordArea + want.size()), 0xFF) << "bytes past the end marker changed";
	auto found = find_record(*img, 3);
	ASSERT_TRUE(found);
	EXPECT_EQ(*found, ssid);
	for (int t : {1, 2, 12})
		EXPECT_EQ(find_record(*img, t).value_or("x"), "");
	EXPECT_FALSE(find_record(*img, 0)) << "the end marker is no record";
}

TEST(BoardRecords, RewriteKeepsOtherPayloadsAndReplacesOne)
{
	auto img = blank();
	ASSERT_TRUE(rewrite_records(*img, 1, std::string("first\0", 6)));
	ASSERT_TRUE(rewrite_records(*img, 12, std::string("0x20\0", 5)));
	// Type 1 grows from 6 to 19 bytes, so every later record moves 13 bytes on and the payload of
	// type 12 has to survive the move.
	ASSERT_TRUE(rewrite_records(*img, 1, std::string("a much longer name\0", 19)));
	EXPECT_EQ(find_record(*img, 1).value_or(""), std::string("a much longer name\0", 19));
	EXPECT_EQ(find_record(*img, 12).value_or(""), std::string("0x20\0", 5));
	std::string want = header(1, 19) + std::string("a much longer name\0", 19);
	for (int t = 2; t <= 12; t++)
		want += header(t, t == 12 ? 5 : 0) + (t == 12 ? std::string("0x20\0", 5) : "");
	want += header(0, 0);
	EXPECT_EQ(area(*img, want.size()), want);
}

TEST(BoardRecords, RecordsThatDoNotFitChangeNothing)
{
	auto img = blank();
	ASSERT_TRUE(rewrite_records(*img, 10, std::string(20000, 'a')));
	auto before = *img;
	// Type 10 keeps 20000 bytes; 12750 more for type 11 pass the end.
	testing::internal::CaptureStdout();
	EXPECT_FALSE(rewrite_records(*img, 11, std::string(12750, 'b')));
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "No room to add last magic\n");
	EXPECT_TRUE(*img == before);
	// Exactly filling the area up to the end marker fits.
	size_t room = kImageSize - kRecordArea - 13 * 8 - 20000;
	EXPECT_TRUE(rewrite_records(*img, 11, std::string(room, 'c')));
	testing::internal::CaptureStdout();
	EXPECT_FALSE(rewrite_records(*img, 11, std::string(room + 1, 'c')));
	testing::internal::GetCapturedStdout();
}

TEST(BoardRecords, ReaderNeedsAFollowingMagicInsideTheImage)
{
	auto img = blank();
	std::string rec = header(5, 3) + "abc";
	// Planted 100 bytes into the area, so the reader has to search for the magic and not expect it
	// at the start.
	std::memcpy(img->data() + kRecordArea + 100, rec.data(), rec.size());
	EXPECT_FALSE(find_record(*img, 5)) << "no magic after the payload";
	std::string next = header(0, 0);
	std::memcpy(img->data() + kRecordArea + 100 + rec.size(), next.data(), next.size());
	EXPECT_EQ(find_record(*img, 5).value_or(""), "abc");
	// A record whose follower would sit at the image's end is not valid.
	auto tail = blank();
	// Two headers fill the last 16 bytes, so the follower ends exactly where the image does.
	size_t pos = kImageSize - 16;
	std::string r2 = header(7, 0);
	std::memcpy(tail->data() + pos, r2.data(), 8);
	std::memcpy(tail->data() + pos + 8, r2.data(), 8);
	EXPECT_FALSE(find_record(*tail, 7));
	// A length pointing past the image is skipped, not read.
	auto wild = blank();
	std::string r3 = header(2, 0xFFFF);
	std::memcpy(wild->data() + kRecordArea, r3.data(), 8);
	EXPECT_FALSE(find_record(*wild, 2));
}

TEST(BoardRecords, WriteAndReadChecksPerType)
{
	std::string s32(32, 's'), s33(33, 's'), p63(63, 'p'), p64(64, 'p');
	// Writing and reading are judged separately. For type 12, "0xFFFF" and "65535" may be written
	// yet are refused on reading, while "0x10000" is already refused for writing.
	struct Case {
		int type;
		std::string text;
		bool write_ok, read_ok;
	} cases[] = {
		{1, s32, true, true},        {1, s33, false, false},       {3, "tab\there", false, false},
		{5, "", true, true},         {1, "caf\xc3\xa9", false, false},
		{2, "12345678", true, true}, {2, "1234567", false, false}, {4, p63, true, true},
		{6, p64, false, false},      {2, "pass word~", true, true},
		{7, "123456789", true, true}, {7, "1234567890", false, false},
		{8, "1", true, true},        {8, "12", true, true},        {8, "123", false, false},
		{9, "0", true, true},        {9, "abc", false, false},
		{10, std::string(300, 'x'), true, true},
		{11, s32, true, true},       {11, s33, false, false},
		{12, "0xFFFF", true, false}, {12, "0x10000", false, false}, {12, "65535", true, false},
		{12, "123", true, true},     {12, "junk", true, true},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::to_string(c.type) + " " + c.text);
		testing::internal::CaptureStdout();
		EXPECT_EQ(record_write_ok(c.type, c.text.c_str()), c.write_ok);
		std::string msg = testing::internal::GetCapturedStdout();
		// A message must appear exactly when the write is refused; an accepted text prints
		// nothing.
		EXPECT_EQ(msg.empty(), c.write_ok) << msg;
		EXPECT_EQ(record_read_ok(c.type, c.text.c_str()), c.read_ok);
	}
	// Network names use the odd types 1, 3 and 5 and passphrases the even ones. An index outside
	// the known ones falls back to the first type, 1 or 2.
	EXPECT_EQ(ssid_type(2), 3);
	EXPECT_EQ(ssid_type(3), 5);
	EXPECT_EQ(ssid_type(0), 1);
	EXPECT_EQ(ssid_type(-7), 1);
	EXPECT_EQ(passphrase_type(2), 4);
	EXPECT_EQ(passphrase_type(9), 2);
}

TEST(BoardRecords, WpsPinChecksum)
{
	// Digits are weighted 3, 1, 3, 1 and so on, and the sum must be a multiple of 10: 12345670
	// gives 3 * 16 + 12 = 60, while a final 1 gives 61. Length is judged before format, so
	// "-1234567" with its eight characters is a format error.
	struct Case {
		const char *pin;
		bool ok;
		const char *msg;
	} cases[] = {
		{"12345670", true, ""},
		{"12345671", false, "checksum failed!\n"},
		{"00000000", true, ""},
		{"1234567", false, "length error (8 digits)\n"},
		{"123456789", false, "length error (8 digits)\n"},
		{"1234567a", false, "format error (8 digits)\n"},
		{"", false, "length error (8 digits)\n"},
		{"-1234567", false, "format error (8 digits)\n"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.pin);
		testing::internal::CaptureStdout();
		EXPECT_EQ(wps_pin_ok(c.pin), c.ok);
		EXPECT_EQ(testing::internal::GetCapturedStdout(), c.msg);
	}
}

TEST(BoardRecords, RecordFunctionsOverACallersImage)
{
	auto img = blank();
	const char data[] = "Home-5G";
	// sizeof counts the terminator, so 8 bytes are stored; that is the length the error message
	// below reports against a buffer of 4.
	ASSERT_EQ(bd_write_record_2(1, data, img->data(), sizeof data), 0);
	char out[64];
	int len = 0;
	ASSERT_EQ(bd_read_record_2(1, out, img->data(), &len, sizeof out), 0);
	EXPECT_EQ(len, static_cast<int>(sizeof data));
	EXPECT_STREQ(out, "Home-5G");
	testing::internal::CaptureStdout();
	EXPECT_EQ(bd_read_record_2(1, out, img->data(), &len, 4), -1);
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "bd_record_len:8 > buf_size:4\n");
	for (int bad : {0, 13, -1})
		EXPECT_EQ(bd_read_record_2(bad, out, img->data(), &len, 64), -1);
	EXPECT_EQ(bd_read_record_2(1, nullptr, img->data(), &len, 64), -1);
	EXPECT_EQ(bd_read_record_2(1, out, nullptr, &len, 64), -1);
	EXPECT_EQ(bd_write_record_2(13, data, img->data(), 3), -1);
	EXPECT_EQ(bd_write_record_2(2, nullptr, img->data(), 3), -1);
	EXPECT_EQ(bd_write_record_2(2, data, nullptr, 3), -1);
	// Type 2 was never set, but writing type 1 created an empty record for it, so the read
	// succeeds with length 0.
	EXPECT_EQ(bd_read_record_2(2, out, img->data(), &len, 64), 0);
	EXPECT_EQ(len, 0);
}

} // namespace

namespace {

// A record area of random bytes sprinkled with magics: the reader stays
// inside the image and the writer either fits or changes nothing.
TEST(BoardRecords, SurvivesARandomRecordArea)
{
	unsigned seed = 99;
	// The fixed seed makes a failing round repeatable.
	auto next = [&] { return (seed = seed * 1103515245 + 12345) >> 16; };
	for (int round = 0; round < 200; round++) {
		auto img = std::make_unique<Image>();
		for (auto &b : *img)
			b = static_cast<unsigned char>(next());
		for (int m = 0; m < 50; m++) {
			size_t pos = kRecordArea + next() % (kImageSize - kRecordArea - 4);
			std::memcpy(img->data() + pos, "\xbd\x0b\x0d\xbd", 4);
			// Type bytes run from 0 to 13, which covers the end marker, all valid types and one
			// value past them.
			img->at(std::min(pos + 4, kImageSize - 1)) = static_cast<unsigned char>(next() % 14);
		}
		for (int t = 0; t <= 13; t++) {
			auto r = find_record(*img, t);
			if (r) {
				// The result points into the image and is no copy, so both its ends can be checked
				// against the image's bounds. It is of use only while the image stays unchanged.
				EXPECT_GE(reinterpret_cast<const unsigned char *>(r->data()), img->data() + kRecordArea);
				EXPECT_LE(reinterpret_cast<const unsigned char *>(r->data()) + r->size(),
					  img->data() + kImageSize);
			}
		}
		auto before = *img;
		testing::internal::CaptureStdout();
		bool ok = rewrite_records(*img, 1 + static_cast<int>(next() % 12), "payload");
		testing::internal::GetCapturedStdout();
		if (!ok) {
			EXPECT_TRUE(*img == before);
		} else {
			// Holds whichever type was rewritten, because a successful write lays out type 1 as
			// well, if need be with an empty payload.
			EXPECT_TRUE(find_record(*img, 1).has_value());
		}
	}
}

} // namespace
