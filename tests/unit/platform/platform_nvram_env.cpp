// The platform tests read NVRAM: give the unit-test process a store of its
// own in a fresh temp folder, before the first NVRAM call.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class PlatformNvramEnv : public ::testing::Environment {
public:
	void SetUp() override
	{
		if (std::getenv("ZELT_NVRAM_LIVE"))
			return; // another suite of this program set a store up
		char tmpl[] = "/tmp/zelt-platform-nvram.XXXXXX";
		if (!mkdtemp(tmpl))
			FAIL() << "no temp folder for the NVRAM store";
		dir_ = tmpl;
		setenv("ZELT_NVRAM_LIVE", (dir_ + "/live").c_str(), 1);
		setenv("ZELT_NVRAM_IMAGE", (dir_ + "/image").c_str(), 1);
	}
	void TearDown() override
	{
		if (!dir_.empty())
			std::filesystem::remove_all(dir_);
	}

private:
	std::string dir_;
};

[[maybe_unused]] ::testing::Environment *const kEnv =
	::testing::AddGlobalTestEnvironment(new PlatformNvramEnv);

} // namespace
