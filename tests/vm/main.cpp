// Router-VM test program. Outside the VM every test skips with a message; a
// suite filter that selects no test fails, so a misspelt suite never passes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char **argv)
{
	// The guest's own NVRAM store, fresh for this program (the host's / is
	// read-only in the guest, so the default image folder does not exist).
	if (const char *vm = std::getenv("ZELT_VM"); vm && std::string(vm) == "1") {
		char dir[] = "/tmp/zelt-vm-nvram.XXXXXX";
		if (mkdtemp(dir)) {
			setenv("ZELT_NVRAM_LIVE", (std::string(dir) + "/live").c_str(), 1);
			setenv("ZELT_NVRAM_IMAGE", (std::string(dir) + "/image").c_str(), 1);
		}
		// The shell tools the library's command lines use are the router's
		// (busybox applets) ahead of the host's.
		char bin[] = "/tmp/zelt-vm-bin.XXXXXX";
		if (mkdtemp(bin)) {
			for (const char *tool : {"grep", "awk", "sed", "cat", "seq", "dd", "rm", "df"})
				(void)!symlink("/bin/busybox", (std::string(bin) + "/" + tool).c_str());
			const char *path = std::getenv("PATH");
			setenv("PATH", (std::string(bin) + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
		}
	}
	::testing::InitGoogleTest(&argc, argv);
	int rc = RUN_ALL_TESTS();
	if (::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
		std::fprintf(stderr, "%s: no test matches the filter\n", argv[0]);
		return 1;
	}
	return rc;
}
