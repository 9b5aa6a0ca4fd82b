// Token lists and numbered keys: getTokens, split_str, config_nvram_list, racat.
#include "core/bounded_copy.hpp"
#include "core/c_boundary.hpp"
#include "core/list.hpp"

#include "zelt/list.h"
#include "zelt_nvram.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace zelt::core {

std::vector<std::string_view> tokenize(std::string_view text, std::string_view seps)
{
	std::vector<std::string_view> out;
	size_t pos = 0;
	// pos stops on the separator after a token, or at the end of the text, where the search finds
	// nothing and the loop ends. With empty seps the whole text is one token.
	while ((pos = text.find_first_not_of(seps, pos)) != std::string_view::npos) {
		size_t end = text.find_first_of(seps, pos);
		if (end == std::string_view::npos)
			end = text.size();
		out.push_back(text.substr(pos, end - pos));
		pos = end;
	}
	return out;
}

namespace {

constexpr size_t kTokenText = 16383;
constexpr size_t kTokenSlot = 128;
constexpr size_t kListValue = 255;
constexpr size_t kRacat = 64;

// Shared by all calls of racat: a result must be used or copied before the next call.
char g_racat[kRacat];

// The new value of a token list, or nullopt when nothing changes.
std::optional<std::string> edit_list(std::string_view value, std::string_view item,
				     std::string_view sep, bool add, size_t max)
{
	auto tokens = tokenize(value.substr(0, kTokenText), sep);
	// Only the first max tokens are compared. For "a b c" with max 2, "c" counts as absent: adding
	// appends a second one, and removing changes nothing. With max 0 no item is ever found.
	size_t compared = std::min(tokens.size(), max);
	bool present = false;
	for (size_t i = 0; i < compared; i++)
		present |= tokens[i] == item;
	std::string out;
	if (add) {
		if (present)
			return std::nullopt;
		// Adding keeps the old value byte for byte, while removing rebuilds it from the tokens, so
		// runs of separators shrink: "a  b c" without "b" becomes "a c". sep splits as a set of
		// characters but is joined in as a whole string.
		out.assign(value);
		if (!value.empty())
			out.append(sep);
		out.append(item);
		return out;
	}
	if (!present)
		return std::nullopt;
	for (size_t i = 0; i < tokens.size(); i++) {
		if (i < compared && tokens[i] == item)
			continue;
		if (!out.empty())
			out.append(sep);
		out.append(tokens[i]);
	}
	return out;
}

} // namespace
} // namespace zelt::core

using namespace zelt::core;

extern "C" {

ZELT_API char *racat(const char *prefix, int i)
{
	std::snprintf(g_racat, sizeof g_racat, "%s%1d", prefix ? prefix : "", i);
	return g_racat;
}

ZELT_API int getTokens(const char *text, const char *seps, char (*slots)[128], int max)
{
	if (max < 1)
		return 0;
	return c_boundary(0, [&] {
		std::vector<std::string_view> tokens;
		if (text && seps)
			tokens = tokenize(std::string_view(text).substr(0, kTokenText), seps);
		int stored = 0;
		for (auto tok : tokens) {
			if (stored == max)
				break;
			// Without slots the call just counts the tokens, still up to max.
			if (slots)
				zelt::bounded_copy(slots[stored], kTokenSlot, tok);
			stored++;
		}
		// Unused slots are emptied so that no old text is left in them.
		if (slots)
			for (int i = stored; i < max; i++)
				slots[i][0] = '\0';
		return stored;
	});
}

// Splits in place: the pointers in out lead into text, whose separators after tokens become
// terminators. out needs room for every token, which is at most one for every two characters,
// rounded up. Empty arguments leave *count untouched.
ZELT_API void split_str(char *text, const char *seps, char **out, int *count)
{
	if (!text || !*text || !seps || !*seps || !out || !count)
		return;
	int n = 0;
	char *p = text;
	for (;;) {
		p += std::strspn(p, seps);
		if (!*p)
			break;
		out[n++] = p;
		p += std::strcspn(p, seps);
		// The last token already ends at the text's own terminator; stepping past it would leave
		// the text.
		if (!*p)
			break;
		*p++ = '\0';
	}
	*count = n;
}

// op 1 adds, op 0 removes. The result is 1 only when a changed value was stored; an item already
// there, or one not found for removal, gives 0.
ZELT_API int config_nvram_list(const char *key, const char *item, const char *sep, int op, int max)
{
	if (!key || !item || !*item || !sep || (op != 0 && op != 1))
		return 0;
	return c_boundary(0, [&] {
		size_t limit = max > 0 ? static_cast<size_t>(max) : 0;
		auto next = edit_list(zeltNvramConfig_get(key), item, sep, op == 1, limit);
		// A value over 255 characters is refused whole, so the stored list stays as it was instead
		// of ending in a cut token.
		if (!next || next->size() > kListValue)
			return 0;
		return zeltNvramConfig_set(key, next->c_str()) == 0 ? 1 : 0;
	});
}

} // extern "C"
