// "@" record lists: split, scan by layout, rebuild into a fixed size.
#include "core/record_list.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace zelt::core;

namespace {

// The layout for the scans below: two numbers, then two texts of at most 15 characters.
constexpr Field kRule[] = {{FieldKind::Int}, {FieldKind::Int}, {FieldKind::Text, 15}, {FieldKind::Text, 15}};

// Only "@" matters at this level: a ';' before it stays in the record, and a last record without
// "@" still counts.
TEST(RecordList, SplitDropsEmptyRecords)
{
	struct Case {
		std::string value;
		std::vector<std::string> want;
	} cases[] = {
		{"1;80;ftp@2;443;web@", {"1;80;ftp", "2;443;web"}},
		{"1;80;ftp;@", {"1;80;ftp;"}},
		{"@@a@@b", {"a", "b"}},
		{"", {}},
		{"@@@", {}},
		{"no end", {"no end"}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.value);
		auto got = split_records(c.value);
		EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), c.want);
	}
}

// Just one trailing ';' is taken as an end mark, so "a;;" has two fields, the second empty. An
// empty record still yields one empty field.
TEST(RecordList, SplitFieldsKeepsEmptyFieldsAndOneTrailingSemicolon)
{
	struct Case {
		std::string record;
		std::vector<std::string> want;
	} cases[] = {
		{"1;80;ftp", {"1", "80", "ftp"}}, {"1;80;ftp;", {"1", "80", "ftp"}},
		{"a;;b", {"a", "", "b"}},        {"a;;", {"a", ""}},
		{"", {""}},                      {";", {""}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.record);
		auto got = split_fields(c.record);
		EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), c.want);
	}
}

// The scan stops at the first number that doesn't convert, and the result holds the fields before
// it, so callers must check its size before indexing. "1;2;;" gives 3: the last ';' is an end mark
// and one empty text remains.
TEST(RecordList, ScanByLayout)
{
	struct Case {
		std::string record;
		size_t count;
		std::vector<std::string> text;
	} cases[] = {
		{"1;80;ftp;server", 4, {"1", "80", "ftp", "server"}},
		{"1;80;ftp;server;", 4, {"1", "80", "ftp", "server"}},   // trailing ';' table
		{"1;80;ftp", 3, {"1", "80", "ftp"}},                    // short record
		{"1;x80;ftp;s", 1, {"1"}},                              // not a number: stops
		{"1;80x;ftp;s", 1, {"1"}},
		{"1;;ftp;s", 1, {"1"}},                                 // empty number
		{" -7;+8;a;b", 4, {" -7", "+8", "a", "b"}},
		{"1;2;0123456789abcdefXYZ;s", 4, {"1", "2", "0123456789abcde", "s"}}, // cut to width
		{"1;2;;", 3, {"1", "2", ""}},
		{"1;2;a;b;extra;fields", 4, {"1", "2", "a", "b"}},
		{"99999999999;1;a;b", 0, {}},                          // out of int range
		{"", 0, {}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.record);
		auto r = scan_record(c.record, kRule);
		// This must be an ASSERT, since the loop uses the size to index the expected texts.
		ASSERT_EQ(r.size(), c.count);
		for (size_t i = 0; i < r.size(); i++)
			EXPECT_EQ(r[i].text, c.text[i]) << "field " << i;
	}
	auto r = scan_record(" -7;+8;a;b", kRule);
	// The text keeps the blank and the sign as written; the number is the converted value.
	EXPECT_EQ(r[0].number, -7);
	EXPECT_EQ(r[1].number, 8);
}

TEST(RecordList, WriterLeavesOutRecordsThatDoNotFit)
{
	// Buffer of 20 bytes: at most 19 characters.
	RecordWriter w(20);
	EXPECT_TRUE(w.add({"1", "80", "ftp"}));      // "1;80;ftp@" 9
	// A refused record prints a message to stdout, which is captured to be checked below.
	testing::internal::CaptureStdout();
	EXPECT_FALSE(w.add({"2", "443", "webserver"})); // 15 more: 24, left out
	std::string msg = testing::internal::GetCapturedStdout();
	// A refusal leaves the value as it was, so a shorter record can still follow.
	EXPECT_TRUE(w.add({"3", "22", "ssh"}));      // 18
	EXPECT_FALSE(w.add({"4"}));                  // 20 would need a 21st byte
	EXPECT_TRUE(w.add_joined(""));               // "@" makes 19: exactly full
	EXPECT_EQ(w.value(), "1;80;ftp@3;22;ssh@@");
	EXPECT_EQ(w.skipped(), 2u);
	EXPECT_NE(msg.find("buf size is insufficient!!\n"), std::string::npos) << msg;
	// rfind with position 0 matches only at the start. TestBody is the method GoogleTest makes
	// from a TEST body.
	EXPECT_EQ(msg.rfind("TestBody(", 0), 0u) << "caller's name and line: " << msg;

	RecordWriter semi(64, true);
	std::vector<std::string> fields = {"a", "", "c"};
	EXPECT_TRUE(semi.add(fields));
	EXPECT_TRUE(semi.add({}));
	// With the flag set, a ';' also follows the last field, and a record without fields becomes
	// ";@".
	EXPECT_EQ(semi.value(), "a;;c;@;@");

	RecordWriter none(0);
	testing::internal::CaptureStdout();
	// Size 0 has no room even for a terminator, so a lone "@" is refused too.
	EXPECT_FALSE(none.add_joined(""));
	testing::internal::GetCapturedStdout();
	EXPECT_EQ(none.value(), "");
}

TEST(RecordList, RoundTripOfATable)
{
	RecordWriter w(4096);
	for (int i = 0; i < 10; i++)
		w.add({std::to_string(i), std::to_string(1000 + i), "svc" + std::to_string(i), "host"});
	auto recs = split_records(w.value());
	// The results of add are not checked above; a record left out would show here. Ten records of
	// 17 characters are far below the limit.
	ASSERT_EQ(recs.size(), 10u);
	for (int i = 0; i < 10; i++) {
		auto r = scan_record(recs[i], kRule);
		ASSERT_EQ(r.size(), 4u);
		EXPECT_EQ(r[0].number, i);
		EXPECT_EQ(r[1].number, 1000 + i);
		EXPECT_EQ(r[2].text, "svc" + std::to_string(i));
	}
}

TEST(RecordList, HostileValues)
{
	std::vector<std::string> inputs = {
		std::string(16384, '@'), std::string(16384, ';'), std::string(10240, 'a'),
		"\xff\xfe@\x80;\x81@", std::string(8000, ';') + "@" + std::string(8000, '9'),
	};
	for (const auto &in : inputs) {
		SCOPED_TRACE(in.size());
		for (auto rec : split_records(in)) {
			auto r = scan_record(rec, kRule);
			EXPECT_LE(r.size(), 4u);
			// Fields 2 and 3 are the texts of the layout, so their width limit applies.
			for (size_t i = 2; i < r.size(); i++)
				EXPECT_LE(r[i].text.size(), 15u);
		}
		RecordWriter w(256);
		testing::internal::CaptureStdout();
		w.add_joined(in);
		testing::internal::GetCapturedStdout();
		// Whether the record was taken or refused, the value must leave room for a terminator.
		EXPECT_LT(w.value().size(), 256u);
	}
}

} // namespace
