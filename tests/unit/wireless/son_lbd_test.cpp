// Lines of the NVRAM listing: which become lbd settings, and how.
#include "wireless/son_lbd.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using zelt::wireless::parse_lbd_line;

TEST(LbdLine, NameValueAndSkips)
{
	const std::string name255 = "lbd." + std::string(251, 'n');
	const std::string value255(255, 'v');
	const struct {
		std::string line;
		bool taken;
		std::string name, value, skipped;
	} cases[] = {
		{"lbd.config.Enable=1", true, "lbd.config.Enable", "1", ""},
		{"lbd.a.b='7'", true, "lbd.a.b", "7", ""},
		{"lbd.a.b=''7''", true, "lbd.a.b", "'7'", ""},       // one pair only
		{"lbd.a.b=it's", true, "lbd.a.b", "it's", ""},       // inner apostrophe kept
		{"lbd.a.b='", true, "lbd.a.b", "'", ""},
		{"lbd.a.b=x=y z", true, "lbd.a.b", "x=y z", ""},     // the first '=' splits
		{"ezlbd.x.y=2", true, "ezlbd.x.y", "2", ""},
		{name255 + "=1", true, name255, "1", ""},
		{"lbd.a.b=" + value255, true, "lbd.a.b", value255, ""},
		{"lbd.a.b='" + value255 + "'", true, "lbd.a.b", value255, ""},
		{"lbd.a.b=" + value255 + "v", false, "", "", "skipped lbd.a.b: value over 255 characters"},
		{name255 + "n=1", false, "", "", "skipped a name over 255 characters"},
		{"lbd.a.b=", false, "", "", "skipped lbd.a.b: no value"},
		{"lbd.a.b=''", false, "", "", "skipped lbd.a.b: no value"},
		// Lines of other keys: silent, whatever their value holds.
		{"wla_passphrase=my lbd key", false, "", "", ""},
		{"wla_ssid=lbd.config.Enable=1", false, "", "", ""},
		{"LBD.config.Enable=1", false, "", "", ""},
		{"lbd.config.Enable", false, "", "", ""},
		{"", false, "", "", ""},
		{"=lbd", false, "", "", ""},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.line.substr(0, 60));
		auto r = parse_lbd_line(c.line);
		ASSERT_EQ(r.setting.has_value(), c.taken);
		EXPECT_EQ(r.skipped, c.skipped);
		if (c.taken) {
			EXPECT_EQ(r.setting->name, c.name);
			EXPECT_EQ(r.setting->value, c.value);
			EXPECT_EQ(r.setting->listed, c.line.substr(c.line.find('=') + 1));
		}
	}
}

} // namespace
