// Switch port lines read into link texts and per-port values.
#include "network/link_text.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace zelt::network;

namespace {

TEST(LinkText, SpeedWordsLongestFirst)
{
	const struct {
		std::string line, want;
	} cases[] = {
		{"port:1 link:up speed:10000baseT full-duplex", "10000M/Full"},
		{"port:1 link:up speed:1000baseT full-duplex", "1000M/Full"},
		{"port:1 link:up speed:100baseT half-duplex", "100M/Half"},
		{"port:1 link:up", "10M/Half"},
		{"port:1 link:down speed:1000baseT full-duplex", "Link Down"},
		{"", "Link Down"},
		{std::string(100000, 'x') + "5000baseT", "5000M/Half"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.line.substr(0, 60));
		EXPECT_EQ(link_text(c.line), c.want);
	}
}

TEST(LinkText, PortValuesOfHostileLines)
{
	const struct {
		std::string line;
		int kind, want;
	} cases[] = {
		{"speed:", 1, 0},
		{"speed:x1000baseT", 1, 0},
		{"speed:99999999999999999999999baseT", 1, 0},
		{"speed:-1000baseT", 1, 0},
		{"speed: 2500baseT", 1, 3}, // blanks before the number, as scanf skips them
		{"link:upx", 0, 1},
		{"LINK:UP", 0, 0},
		{"half-duplex full-duplex", 2, 1},
		{"link:up", -1, 0},
		{"link:up", 3, 0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.line + " kind " + std::to_string(c.kind));
		EXPECT_EQ(port_value(c.kind, c.line), c.want);
	}
}

} // namespace
