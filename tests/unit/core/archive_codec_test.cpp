// Hex chunks and tar lines of the NVRAM file archive (no tar run here).
#include "core/archive.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace zelt::core;

namespace {

// Covers NUL and bytes above 0x7F. Each byte gives two digits, so offset 496 is byte 248, 0xF8.
// Encoding writes capitals; decoding takes either case.
TEST(ArchiveCodec, HexRoundTripOfEveryByte)
{
	std::string all;
	for (int i = 0; i < 256; i++)
		all += static_cast<char>(i);
	std::string hex = hex_encode(all);
	EXPECT_EQ(hex.size(), 512u);
	EXPECT_EQ(hex.substr(0, 8), "00010203");
	EXPECT_EQ(hex.substr(496), "F8F9FAFBFCFDFEFF");
	EXPECT_EQ(hex_decode(hex).value(), all);
	EXPECT_EQ(hex_decode("abCDef").value(), "\xab\xcd\xef");
	// Empty text decodes to an empty value, which is distinct from the missing value that a
	// refusal returns.
	EXPECT_EQ(hex_decode("").value(), "");
}

// One bad digit or an odd length refuses the whole text, with no partial result.
TEST(ArchiveCodec, InvalidHexIsRefused)
{
	for (const char *bad : {"0", "ABC", "0G", "G0", "00 1", " 001", "0x10", "zz", "1\xff", "--"}) {
		SCOPED_TRACE(bad);
		EXPECT_FALSE(hex_decode(bad).has_value());
	}
}

TEST(ArchiveCodec, KeysAndShellLines)
{
	EXPECT_EQ(chunk_key("cfg", 0), "cfg_0");
	EXPECT_EQ(chunk_key("cfg", 49), "cfg_49");
	// 3584 hex digits carry 1792 bytes, and 50 such chunks, numbered 0 to 49, make 89600.
	EXPECT_EQ(kMaxArchive, 89600u);
	EXPECT_EQ(kChunkHex, 3584u);

	EXPECT_EQ(compress_line("/tmp/FTN.gz", "/etc/my dir"), "tar czvf '/tmp/FTN.gz' '/etc/my dir' ");
	EXPECT_EQ(decompress_line("/tmp/FTN.gz"), "tar xzvf '/tmp/FTN.gz' -C / ");
	EXPECT_EQ(remove_line("/tmp/a;reboot"), "rm -f '/tmp/a;reboot' ");
	EXPECT_EQ(compress_line("/tmp/x", "it's"), "tar czvf '/tmp/x' 'it'\\''s' ");
	// A leading '-' would be an option to tar.
	EXPECT_EQ(compress_line("-x", "--to-command=sh"), "tar czvf './-x' './--to-command=sh' ");
}

} // namespace
