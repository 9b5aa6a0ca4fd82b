// The platform summary for the web interface, parsed back.
#include "zelt/platform.h"
#include "zelt_nvram.h"

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Sets NVRAM values, asks getPlatformConfigJSONForGUI for its text and parses that text back with
// cJSON to compare members, order and values. The text is released with free and the parsed tree
// with cJSON_Delete. Free and Delete attach these calls to unique_ptr, so a fatal assertion that
// leaves the test early still releases both.
struct Free {
	void operator()(char *p) const { std::free(p); }
};
struct Delete {
	void operator()(cJSON *j) const { cJSON_Delete(j); }
};

void nv(const char *key, const char *value) { ASSERT_EQ(zeltNvramConfig_set(key, value), 0); }


TEST(PlatformJson, MembersInOrderWithTheirValues)
{
	// The last row shows the answers without a board ID or model: is6E and isWIFI7 stay 1 and the
	// other flags are 0.
	const struct {
		const char *board_id, *hwver;
		int is6e, is10g, wifi7, new_ip, penta, full5g, shared;
	} cases[] = {
		{"Q77M758T00_QUENDAL", "KXDZ13", 1, 1, 1, 0, 1, 0, 0},
		{"Q77M781T00_QUENDAL", "KXD233", 0, 0, 1, 1, 0, 1, 0},
		{"Q77M792T02_QUENDAL", "KXD423", 1, 0, 1, 1, 0, 1, 1},
		{"Q77M734T00_QUENDAL", "KXD413", 1, 0, 1, 0, 0, 1, 1},
		{"", "", 1, 0, 1, 0, 0, 0, 0},
	};
	// Order matters twice: it is the expected member order, and the seven flags must follow the
	// two texts because the loop below reads names[i + 2] for want[i].
	const char *const names[] = {"hwver",        "serial_number", "is6E",
				     "is10G",        "isWIFI7",       "isNewDefaultIP",
				     "isPentaBand",  "is5GFullBand",  "isSharedPortWANLAN"};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.board_id) + "/" + c.hwver);
		nv("board_id", c.board_id);
		nv("hwver", c.hwver);
		// A quote, a backslash and a line feed all need escaping in JSON, so a value pasted in raw
		// would not parse back to the same text.
		nv("serial_number", "6\"LA\\23\n");
		nv("config_pretty_format", "0");
		std::unique_ptr<char, Free> text(getPlatformConfigJSONForGUI());
		ASSERT_NE(text, nullptr);
		std::unique_ptr<cJSON, Delete> root(cJSON_Parse(text.get()));
		ASSERT_NE(root, nullptr) << text.get();
		ASSERT_TRUE(cJSON_IsObject(root.get()));
		std::vector<std::string> order;
		for (cJSON *m = root->child; m; m = m->next)
			order.emplace_back(m->string);
		// Comparing whole vectors also catches an extra, missing or repeated member.
		EXPECT_EQ(order, std::vector<std::string>(std::begin(names), std::end(names)));
		EXPECT_STREQ(cJSON_GetObjectItem(root.get(), "hwver")->valuestring, c.hwver);
		EXPECT_STREQ(cJSON_GetObjectItem(root.get(), "serial_number")->valuestring, "6\"LA\\23\n");
		const int want[] = {c.is6e, c.is10g, c.wifi7, c.new_ip, c.penta, c.full5g, c.shared};
		for (int i = 0; i < 7; ++i) {
			cJSON *n = cJSON_GetObjectItem(root.get(), names[i + 2]);
			// The flags must be the numbers 0 and 1; JSON true or false fails here.
			ASSERT_TRUE(cJSON_IsNumber(n)) << names[i + 2];
			EXPECT_EQ(n->valueint, want[i]) << names[i + 2];
		}
	}
}

TEST(PlatformJson, PrettyOnlyWhenAsked)
{
	nv("hwver", "KXD513");
	nv("serial_number", "SN1");
	for (const char *pretty : {"1", "0", "", "yes", "11"}) {
		SCOPED_TRACE(pretty);
		nv("config_pretty_format", pretty);
		std::unique_ptr<char, Free> text(getPlatformConfigJSONForGUI());
		ASSERT_NE(text, nullptr);
		std::string s = text.get();
		bool want_pretty = std::string(pretty) == "1";
		// A raw line feed can only come from the formatting, since neither stored value contains
		// one.
		EXPECT_EQ(s.find('\n') != std::string::npos, want_pretty) << s;
		if (!want_pretty) {
			// rfind with position 0 tests for a prefix, which pins the compact form without
			// spaces.
			EXPECT_EQ(s.rfind("{\"hwver\":\"KXD513\",\"serial_number\":\"SN1\",\"is6E\":", 0), 0u) << s;
		}
		std::unique_ptr<cJSON, Delete> root(cJSON_Parse(s.c_str()));
		EXPECT_NE(root, nullptr);
	}
}

} // namespace
