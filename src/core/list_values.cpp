// ';' value lists: read, replace, count and delete fields.
#include "core/bounded_copy.hpp"
#include "core/c_boundary.hpp"

#include "zelt/list.h"

#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace zelt::core {
namespace {

constexpr size_t kSetFields = 8;
constexpr size_t kSetFieldLen = 255;
constexpr size_t kSetResult = 2048;

char g_empty[1];
char g_set_result[kSetResult];

// Replaces field n, keeping empty fields, at most kSetFields of them.
std::string replace_field(std::string_view list, size_t n, std::string_view value)
{
	std::array<std::string_view, kSetFields> fields{};
	size_t used = 0;
	for (;;) {
		size_t semi = list.find(';');
		if (used < kSetFields)
			fields[used++] = list.substr(0, semi).substr(0, kSetFieldLen);
		if (semi == std::string_view::npos)
			break;
		list.remove_prefix(semi + 1);
	}
	if (n < kSetFields) {
		fields[n] = value.substr(0, kSetFieldLen);
		used = std::max(used, n + 1);
	}
	std::string out;
	for (size_t i = 0; i < used; i++) {
		if (i)
			out += ';';
		out.append(fields[i]);
	}
	return out;
}

// Blanks the fields of text at the ascending indexes, as the firmware always
// did: field 0 alone loses its own text (its following separator goes at the
// end), any later field loses the separator in front of it.
std::string delete_fields(std::string_view text, const int *idx, int count, char sep)
{
	std::vector<bool> gone(text.size(), false);
	int j = 0;
	bool first_gone = false;
	size_t start = 0;
	for (int field = 0; j < count; field++) {
		size_t end = text.find(sep, start);
		size_t stop = end == std::string_view::npos ? text.size() : end;
		while (j < count && idx[j] < field)
			j++; // out of order or repeated: nothing to remove
		if (j < count && idx[j] == field) {
			size_t from = field == 0 ? start : start - 1;
			for (size_t k = from; k < stop; k++)
				gone[k] = true;
			first_gone |= field == 0;
			j++;
		}
		if (end == std::string_view::npos)
			break;
		start = end + 1;
	}
	if (first_gone) {
		for (size_t k = 0; k < text.size(); k++) {
			if (gone[k])
				continue;
			if (text[k] == sep)
				gone[k] = true;
			break;
		}
	}
	std::string out;
	for (size_t k = 0; k < text.size(); k++)
		if (!gone[k])
			out += text[k];
	return out;
}

} // namespace
} // namespace zelt::core

using namespace zelt::core;

extern "C" {

ZELT_API char *getNthValue(int n, char *text)
{
	if (!text)
		return nullptr;
	if (n < 0)
		return g_empty;
	// strtok over ';' without its hidden state: empty fields vanish and
	// the end of each token read so far is terminated in place.
	char *p = text;
	for (int field = 0;; field++) {
		while (*p == ';')
			p++;
		if (!*p)
			return g_empty;
		char *tok = p;
		while (*p && *p != ';')
			p++;
		if (*p)
			*p++ = '\0';
		if (field == n)
			return tok;
	}
}

ZELT_API char *setNthValue(int n, const char *list, const char *value)
{
	return c_boundary(g_empty, [&] {
		size_t idx = n < 0 ? kSetFields : static_cast<size_t>(n);
		std::string out = replace_field(list ? list : "", idx, value ? value : "");
		zelt::bounded_copy(g_set_result, sizeof g_set_result, out);
		return g_set_result;
	});
}

ZELT_API int getValueCount(const char *text)
{
	if (!text)
		return 0;
	int count = 1;
	if (*text)
		for (const char *p = text + 1; *p; p++)
			count += *p == ';';
	return count;
}

ZELT_API int checkSemicolon(const char *text)
{
	return text && std::strchr(text, ';') ? 1 : 0;
}

ZELT_API int getNthValueSafe(int n, const char *text, char sep, char *buf, int size)
{
	if (!buf || size < 1)
		return -1;
	// A caller that ignores the result reads an empty text, not stale bytes.
	if (!text || n < 0) {
		buf[0] = '\0';
		return -1;
	}
	const char *p = text;
	for (int field = 0; field < n; field++) {
		// sep may be NUL: then the text holds one field only.
		const char *s = sep ? std::strchr(p, sep) : nullptr;
		if (!s) {
			buf[0] = '\0';
			return -1;
		}
		p = s + 1;
	}
	const char *s = sep ? std::strchr(p, sep) : nullptr;
	size_t len = s ? static_cast<size_t>(s - p) : std::strlen(p);
	zelt::bounded_copy(buf, static_cast<size_t>(size), std::string_view(p, len));
	return 0;
}

ZELT_API int deleteNthValueMulti(const int *idx, int count, char *text, char sep)
{
	if (!text || (count > 0 && !idx))
		return -1;
	if (count <= 0)
		return 0;
	return c_boundary(-1, [&] {
		std::string out = delete_fields(text, idx, count, sep);
		// Never longer than the text: fits in place.
		std::memcpy(text, out.c_str(), out.size() + 1);
		return 0;
	});
}

} // extern "C"
