// Staged NVRAM assignments: set, look up and commit "key@^@value" lines.
#include "mesh/stage.hpp"

#include "core/c_boundary.hpp"
#include "zelt/soapconf.h"
#include "zelt_nvram.h"

#include <cstring>
#include <string>

namespace zelt::mesh {

namespace {

// Longest line content a reader accepts: below kMaxLine with its line end.
constexpr size_t kMaxContent = kMaxLine - 2;

bool has_line_end(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// A key or value that would stage other keys or be split by the readers.
bool stageable(std::string_view key, std::string_view value)
{
	if (key.empty() || key.size() >= kMaxKey || key.find(kSeparator) != std::string_view::npos)
		return false;
	if (has_line_end(key) || has_line_end(value))
		return false;
	std::string_view shown = value.empty() ? kNullValue : value;
	return key.size() + kSeparator.size() + shown.size() + 1 < kMaxLine;
}

int stage(std::string_view key, std::string_view value)
{
	if (!stageable(key, value))
		return -1;
	std::string line;
	line.reserve(key.size() + value.size() + 12);
	line.append(key).append(kSeparator).append(value.empty() ? kNullValue : value).push_back('\n');
	// One write per line: concurrent stagers do not interleave inside it.
	long n = append_bytes(kNvramStage, line, false);
	if (n < 0)
		return -1;
	if (static_cast<size_t>(n) < line.size())
		report_short_append("set_nvram_val", __LINE__, line.size(), n);
	return 0;
}

} // namespace

} // namespace zelt::mesh

using namespace zelt::mesh;

extern "C" {

char nvramval_line[1024];
int name_len;

ZELT_API int set_nvram_val(const char *key, const char *value)
{
	if (!key || !value)
		return -1;
	if (!staging_open())
		return zeltNvramConfig_set(key, value);
	return c_boundary(-1, [&] { return stage(key, value); });
}

ZELT_API char *get_nvram_val(const char *key)
{
	std::memset(nvramval_line, 0, sizeof nvramval_line);
	if (!key) {
		name_len = 0;
		return nvramval_line;
	}
	size_t key_len = std::strlen(key);
	name_len = static_cast<int>(key_len + kSeparator.size());
	auto staged = c_boundary(static_cast<char *>(nullptr), [&]() -> char * {
		LineReader in(kNvramStage, kMaxContent);
		if (!in.ok())
			return nullptr;
		while (auto line = in.next()) {
			if (line->size() < key_len + kSeparator.size() ||
			    line->compare(0, key_len, key) != 0 ||
			    line->compare(key_len, kSeparator.size(), kSeparator) != 0)
				continue;
			std::memcpy(nvramval_line, line->data(), line->size());
			nvramval_line[line->size()] = '\0';
			char *value = nvramval_line + key_len + kSeparator.size();
			if (kNullValue == value)
				*value = '\0';
			return value;
		}
		nvramval_line[0] = '\0';
		return nullptr;
	});
	return staged ? staged : zeltNvramConfig_get(key);
}

ZELT_API void commit_nvram_val(void)
{
	c_boundary(0, [] {
		LineReader in(kNvramStage, kMaxContent);
		if (!in.ok())
			return 0;
		while (auto line = in.next()) {
			size_t sep = line->find(kSeparator);
			if (sep == std::string_view::npos || sep == 0)
				continue;
			std::string key(line->substr(0, sep));
			std::string_view value = line->substr(sep + kSeparator.size());
			if (value == kNullValue)
				value = {};
			zeltNvramConfig_set(key.c_str(), std::string(value).c_str());
		}
		zeltNvramConfig_save();
		return 0;
	});
}

} // extern "C"
