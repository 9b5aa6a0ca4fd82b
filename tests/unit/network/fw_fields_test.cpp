// Strict reading of firewall table records and the address move.
#include "network/fw_fields.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <optional>
#include <string>
#include <vector>

using namespace zelt::network;

namespace {

constexpr FieldForm kMixed[] = {{Kind::Int}, {Kind::Uint}, {Kind::Text, 5}, {Kind::Hex}, {Kind::Rest, 10}};
constexpr FieldForm kWordEnd[] = {{Kind::Int}, {Kind::Word, 4}};

std::optional<std::vector<std::string>> texts(std::string_view rec, std::span<const FieldForm> layout)
{
	auto f = scan_strict(rec, ';', layout);
	if (!f)
		return std::nullopt;
	std::vector<std::string> out;
	for (auto &v : *f)
		out.push_back(v.text);
	return out;
}

TEST(FwFields, ReadsWholeFieldsOrRefusesTheRecord)
{
	using V = std::vector<std::string>;
	struct Case {
		const char *rec;
		std::optional<V> want;
	} cases[] = {
		{"1;2;abc;1a;x y;z", V{"1", "2", "abc", "0000001a", "x y;z"}},
		{" -7;+3;abcde;ABCDEF01;r", V{"-7", "3", "abcde", "abcdef01", "r"}},
		{"1;-1;a;0; r ", V{"1", "4294967295", "a", "00000000", " r "}},  // %u wraps as strtoul
		{"1;2;abcdef;1a;r", std::nullopt},          // text past its width: refused, not cut
		{"1;2;;1a;r", std::nullopt},                // empty text
		{"1x;2;a;1a;r", std::nullopt},              // trailing text after a number
		{"2147483648;2;a;1a;r", std::nullopt},      // beyond int
		{"1;4294967296;a;1a;r", std::nullopt},      // beyond 32 bits
		{"1;2;a;123456789;r", std::nullopt},        // nine hex digits
		{"1;2;a;0x1a;r", std::nullopt},
		{"1;2;a;1a;   ", std::nullopt},             // a rest of blanks only
		{"1;2;a;1a;12345678901", std::nullopt},     // rest past its width
		{"1;2;a;1a", std::nullopt},                 // missing field
		{"", std::nullopt},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.rec);
		EXPECT_EQ(texts(c.rec, kMixed), c.want);
	}
}

TEST(FwFields, LastFieldsAndTrailingSeparator)
{
	using V = std::vector<std::string>;
	constexpr FieldForm kTwoInts[] = {{Kind::Int}, {Kind::Int}};
	EXPECT_EQ(texts("1;2", kTwoInts), (V{"1", "2"}));
	EXPECT_EQ(texts("1;2;", kTwoInts), (V{"1", "2"}));   // one closing ';' is no field
	EXPECT_EQ(texts("1;2;;", kTwoInts), std::nullopt);
	EXPECT_EQ(texts("1;2;3", kTwoInts), std::nullopt);   // an extra field would be lost
	EXPECT_EQ(texts("1; abcd", kWordEnd), (V{"1", "abcd"}));
	EXPECT_EQ(texts("1;ab cd", kWordEnd), std::nullopt); // a word, read whole
	EXPECT_EQ(texts("1;abcde", kWordEnd), std::nullopt);
}

TEST(FwFields, AddressesParseAsInetAtonAndMove)
{
	uint32_t ip = inet_addr("10.0.0.1"), mask = inet_addr("255.255.255.0");
	struct Case {
		const char *text;
		std::optional<std::string> want;
	} cases[] = {
		{"192.168.1.50", "10.0.0.50"},
		{"192.168.1.001", "10.0.0.1"},
		{"0.0.0.0", "0.0.0.0"},
		{"255.255.255.255", "255.255.255.255"},  // kept, not taken for garbage
		{"192.168.1.x", std::nullopt},
		{"", std::nullopt},
		{"1.2.3.4.5", std::nullopt},
		{"192.168.1.5 rest", std::nullopt},  // inet_aton would drop " rest"
		{"192.168.1", "10.0.0.1"},          // a.b.c: c is the last 16 bits
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(move_dotted(c.text, ip, mask), c.want);
	}
	// The host part comes from under the old mask, not the new one.
	EXPECT_EQ(dotted(move_host(inet_addr("192.168.1.50"), inet_addr("10.0.1.1"), mask)), "10.0.1.50");
	EXPECT_EQ(dotted(move_host_all(0, ip, mask)), "10.0.0.0");
}

} // namespace
