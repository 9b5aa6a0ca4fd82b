// Lists of the network generators built in fixed buffers.
#include "uci/netgen.hpp"

#include <gtest/gtest.h>

#include <string>

using zelt::uci::BoundedList;

namespace {

TEST(BoundedList, WordsJoinedByOneBlankAndCutAtTheBuffer)
{
	EXPECT_EQ(BoundedList(128).word("eth4").word("eth3").str(), "eth4 eth3");
	EXPECT_EQ(BoundedList(128).word("").word("eth3").str(), "eth3") << "an empty word adds no blank";
	EXPECT_EQ(BoundedList(128).raw("eth5").raw(" ").raw("eth4").str(), "eth5 eth4");
	// size bytes with the terminator: at most size - 1 characters.
	EXPECT_EQ(BoundedList(8).word("eth4").word("eth3").str(), "eth4 et");
	EXPECT_EQ(BoundedList(8).word("eth4").word("eth3").word("eth2").str(), "eth4 et");
	EXPECT_EQ(BoundedList(1).word("eth4").str(), "");
	EXPECT_EQ(BoundedList(0).word("eth4").str(), "");
	BoundedList big(256);
	for (int i = 0; i < 100; i++)
		big.word("eth" + std::to_string(i) + ".4091");
	EXPECT_EQ(big.str().size(), 255u);
	EXPECT_EQ(big.str().substr(0, 19), "eth0.4091 eth1.4091");
}

} // namespace
