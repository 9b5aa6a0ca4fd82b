// Router-VM test program. Outside the VM every test skips with a message; a
// suite filter that selects no test fails, so a misspelt suite never passes.
#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char **argv)
{
	::testing::InitGoogleTest(&argc, argv);
	int rc = RUN_ALL_TESTS();
	if (::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
		std::fprintf(stderr, "%s: no test matches the filter\n", argv[0]);
		return 1;
	}
	return rc;
}
