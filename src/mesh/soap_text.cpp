// Text helpers of the transaction handlers: appending a line to a file and
// escaping double quotes in place.
#include "mesh/stage.hpp"

#include "core/c_boundary.hpp"
#include "zelt/soapconf.h"

#include <cstring>
#include <string>

namespace {

constexpr size_t kEscapedMax = 1024;

} // namespace

extern "C" {

ZELT_API int append_string(const char *path, const char *text)
{
	if (!path || !text)
		return -1;
	return c_boundary(-1, [&] {
		FILE *raw = std::fopen(path, "ae");
		if (!raw)
			return -1;
		zelt::FilePtr f(raw);
		size_t len = std::strlen(text);
		size_t n = std::fwrite(text, 1, len, f.get());
		std::fputc('\n', f.get());
		if (n < len)
			zelt::mesh::report_short_append(__func__, __LINE__, len, static_cast<long>(n));
		return 0;
	});
}

ZELT_API int convertEscapeChar(char *text)
{
	if (!text)
		return 0;
	size_t len = ::strnlen(text, kEscapedMax);
	if (len >= kEscapedMax)
		return 0;
	char out[kEscapedMax + 1];
	size_t n = 0;
	int whole = 1;
	for (size_t i = 0; i < len; ++i) {
		size_t need = text[i] == '"' ? 2 : 1;
		if (n + need > kEscapedMax) {
			whole = 0; // cut before the character (or the pair)
			break;
		}
		if (text[i] == '"')
			out[n++] = '\\';
		out[n++] = text[i];
	}
	std::memcpy(text, out, n);
	text[n] = '\0';
	return whole;
}

} // extern "C"
