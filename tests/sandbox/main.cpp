// Sandbox tests refuse to run on the host: their commands (killall, reboot,
// ifconfig, rm -rf /tmp/...) must only ever reach a throwaway router.
#include "sandbox.hpp"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
	bool listing = false;
	for (int i = 1; i < argc; i++)
		listing |= std::strcmp(argv[i], "--gtest_list_tests") == 0;
	if (!listing && !zelt::test::in_sandbox()) {
		std::fprintf(stderr, "%s: sandbox tests run only inside the router sandbox "
				     "(build/bin/zelt-sandbox %s)\n", argv[0], argv[0]);
		return 2;
	}
	::testing::InitGoogleTest(&argc, argv);
	return RUN_ALL_TESTS();
}
