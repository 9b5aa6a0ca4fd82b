// Binary Base64: any bytes round-trip, decoding refuses anything but the
// canonical text.
#include "core/base64.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

using zelt::core::base64_decode;
using zelt::core::base64_encode;

namespace {

TEST(Base64Bytes, KnownVectorsAndZeroBytes)
{
	struct Case {
		std::string plain, coded;
	} cases[] = {{"", ""},
		     {"f", "Zg=="},
		     {"fo", "Zm8="},
		     {"foobar", "Zm9vYmFy"},
		     {std::string("\0", 1), "AA=="},
		     {std::string("\0\0\0", 3), "AAAA"},
		     {std::string("a\0b\0", 4), "YQBiAA=="},
		     {"\xFF\xFE\xFD", "//79"}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.coded);
		EXPECT_EQ(base64_encode(c.plain), c.coded);
		auto back = base64_decode(c.coded);
		ASSERT_TRUE(back);
		EXPECT_EQ(*back, c.plain);
	}
}

TEST(Base64Bytes, EveryLengthRoundTrips)
{
	// All three padding cases, with every byte value present.
	std::mt19937 gen(5);
	for (size_t n = 0; n < 300; n++) {
		std::string data(n, '\0');
		for (auto &b : data)
			b = static_cast<char>(gen() & 0xff);
		std::string coded = base64_encode(data);
		EXPECT_EQ(coded.size(), (n + 2) / 3 * 4);
		EXPECT_EQ(coded.find_first_not_of(
				  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
			  std::string::npos);
		auto back = base64_decode(coded);
		ASSERT_TRUE(back) << n;
		EXPECT_EQ(*back, data) << n;
	}
}

TEST(Base64Bytes, MalformedTextIsRefused)
{
	for (const char *bad : {"A", "AB", "ABC", "AB=C", "=AAA", "A===", "====", "Zg=", "Zg==Zg==", "Zm9v\n",
				" Zm9v", "Zm-v", "Zm9v====", "Zh==", "Zm9=", "Zm8A==="}) {
		SCOPED_TRACE(bad);
		EXPECT_FALSE(base64_decode(bad));
	}
	// Nonzero unused bits ("Zh==" would be "f" with stray bits): only the
	// canonical text decodes.
	EXPECT_TRUE(base64_decode("Zg=="));
	EXPECT_TRUE(base64_decode("Zm8="));
	EXPECT_FALSE(base64_decode(std::string("Zm9v\0AAA", 8)));
}

} // namespace
