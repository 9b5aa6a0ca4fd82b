// Points the NVRAM store of the unit-test program at a fresh temp dir, before the
// first NVRAM call, and removes it at the end. Environment values set earlier
// (by the caller or another test file) are kept.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class TempNvram : public ::testing::Environment {
public:
	void SetUp() override
	{
		char tmpl[] = "/tmp/zelt-nvram-unit-XXXXXX";
		ASSERT_NE(mkdtemp(tmpl), nullptr);
		dir_ = tmpl;
		setenv("ZELT_NVRAM_LIVE", (dir_ + "/live").c_str(), 0);
		setenv("ZELT_NVRAM_IMAGE", (dir_ + "/image").c_str(), 0);
	}
	void TearDown() override
	{
		std::error_code ec;
		std::filesystem::remove_all(dir_, ec);
	}

private:
	std::string dir_;
};

[[maybe_unused]] auto *const g_env = ::testing::AddGlobalTestEnvironment(new TempNvram);

} // namespace
