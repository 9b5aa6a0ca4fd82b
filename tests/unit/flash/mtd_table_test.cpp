/*
 * Checks how a partition name is turned into its number and how write errors are classed. The
 * lookups take the partition listing as text and the error functions take plain error numbers, so
 * the tests need no flash device. Lookups return an optional index, which the tables flatten to -1
 * when nothing matches.
 */
#include "flash/mtd_table.hpp"
#include "flash/nand_io.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

using namespace zelt::flash;

// The numbers jump from 3 to 12, so an answer counted from the line's position would be wrong. One
// name is also the beginning of another, which separates exact matches from partial ones.
const char *kTable = "dev:    size   erasesize  name\n"
		     "mtd0: 00100000 00020000 \"0:SBL1\"\n"
		     "mtd1: 00080000 00020000 \"board_data\"\n"
		     "mtd2: 00080000 00020000 \"0:APPSBLENV\"\n"
		     "mtd3: 00080000 00020000 \"board_data_bak\"\n"
		     "mtd12: 00080000 00020000 \"brcmnand\"\n";

TEST(MtdTable, ExactAndSubstringLookups)
{
	struct Case {
		const char *name;
		int exact, containing;
	} cases[] = {
		{"board_data", 1, 1},     {"board", -1, 1},     {"APPSBLENV", -1, 2},
		{"0:APPSBLENV", 2, 2},    {"board_data_bak", 3, 3}, {"brcmnand", 12, 12},
		{"missing", -1, -1},      {"", -1, -1},          {"mtd", -1, 0},
		{"erasesize", -1, -1},    {"0:SBL1\"", -1, 0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(mtd_index_named(kTable, c.name).value_or(-1), c.exact);
		// The loose search looks at the whole line, not just the quoted name, so "mtd" already
		// matches at index 0. The heading has no index and cannot match.
		EXPECT_EQ(mtd_index_containing(kTable, c.name).value_or(-1), c.containing);
	}
}

TEST(MtdTable, MalformedLinesAndLineLimit)
{
	// The line must begin with "mtd" and a number. A missing closing quote is tolerated, but a
	// number too large for the index is refused.
	EXPECT_FALSE(mtd_index_named("mtdx: 0 0 \"a\"\nmtd: 0 0 \"a\"\n mtd1: \"a\"\n", "a"));
	EXPECT_EQ(mtd_index_named("mtd7: 0 0 \"unterminated\n", "unterminated").value_or(-1), 7);
	EXPECT_FALSE(mtd_index_named("mtd99999999999: 0 0 \"a\"\n", "a"));
	// The brcmnand search reads lines of at most 63 characters.
	std::string longline = "mtd4: 00080000 00020000 \"" + std::string(60, 'x') + "brcmnand\"\n";
	// The name starts after 25 + 60 = 85 characters, beyond the 63 that are read here; without the
	// limit it is found.
	EXPECT_FALSE(mtd_index_containing(longline, "brcmnand", 63));
	EXPECT_EQ(mtd_index_containing(longline, "brcmnand").value_or(-1), 4);
	EXPECT_FALSE(mtd_index_containing("", "a"));
	EXPECT_FALSE(mtd_index_named("mtd1: 0 0 \"a\"", "b"));
}

TEST(MmcParts, LastLineContainingTheName)
{
	std::string parts;
	for (int i = 1; i <= 31; i++) {
		// Every slot gets a line, most with no name, so a match must report the number on its own
		// line.
		parts += "mmcblk0p" + std::to_string(i) + ":";
		if (i == 3)
			parts += "PARTNAME=board_data";
		if (i == 12)
			parts += "PARTNAME=0:APPSBLENV";
		if (i == 17)
			parts += "PARTNAME=rootfs";
		parts += "\n";
	}
	struct Case {
		const char *name;
		int want;
	} cases[] = {
		{"board_data", 3}, {"0:APPSBLENV", 12}, {"APPSBLENV", 12}, {"rootfs", 17},
		{"nothing", -1},   {"", -1},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(mmc_index_containing(parts, c.name).value_or(-1), c.want);
	}
	// A longer name holding the wanted one on a two-digit slot earlier in
	// the file does not hide the wanted slot after it.
	EXPECT_EQ(mmc_index_containing("mmcblk0p12:PARTNAME=0:board_data_x\n"
				       "mmcblk0p3:PARTNAME=board_data\n",
				       "board_data")
			  .value_or(-1),
		  3);
	EXPECT_FALSE(mmc_index_containing("PARTNAME=board_data\n", "board_data"));
}

TEST(MmcParts, GeneratorWritesOneLinePerSlot)
{
	// The command is only inspected as text, never run. Each slot needs its own newline because
	// the lookup works line by line.
	std::string cmd = mmc_index_command();
	EXPECT_NE(cmd.find("seq 1 1 31"), std::string::npos);
	EXPECT_NE(cmd.find("\\n"), std::string::npos);
	EXPECT_EQ(cmd.find("echo -n"), std::string::npos);
	EXPECT_NE(cmd.find("> /tmp/mmc_parts"), std::string::npos);
}

TEST(NandWriteLoop, OnlyEioMovesTheDataToTheNextBlock)
{
	// Only EIO condemns the block. Errors such as EROFS or EINVAL say nothing about its condition,
	// and moving on would mark good blocks bad one after another.
	struct Case {
		int err;
		PageWriteFailure want;
	} cases[] = {
		{EIO, PageWriteFailure::MarkBadAndMoveOn}, {EINVAL, PageWriteFailure::Abort},
		{EROFS, PageWriteFailure::Abort},           {0, PageWriteFailure::Abort},
		{EBADMSG, PageWriteFailure::Abort},         {ENOSPC, PageWriteFailure::Abort},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.err);
		EXPECT_EQ(on_page_write_error(c.err), c.want);
	}
	// Both of these count as a device without unlocking; EIO and EPERM remain real failures.
	EXPECT_TRUE(unlock_unsupported(524));
	EXPECT_TRUE(unlock_unsupported(EOPNOTSUPP));
	EXPECT_FALSE(unlock_unsupported(EIO));
	EXPECT_FALSE(unlock_unsupported(EPERM));
}

} // namespace
