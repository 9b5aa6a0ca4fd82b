// Trimming, control-character removal and run replacement.
#include "core/bounded_copy.hpp"
#include "core/c_boundary.hpp"

#include "zelt/text.h"

#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

namespace zelt::core {
namespace {

inline bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Shifts text[from, to) to the front and terminates it.
void move_front(char *text, size_t from, size_t to)
{
	// The source and target overlap, which memcpy would not allow. The terminator is written only
	// after the move, because it may land on a byte that still had to be moved.
	std::memmove(text, text + from, to - from);
	text[to - from] = '\0';
}

} // namespace
} // namespace zelt::core

using namespace zelt::core;

extern "C" {

int trimstr(char *text, int length)
{
	if (!text || length <= 0)
		return -1;
	// Without a NUL in the first length bytes and with nothing to trim, the terminator lands on
	// text[length], so the buffer needs length + 1 bytes.
	size_t end = strnlen(text, static_cast<size_t>(length));
	size_t start = 0;
	while (start < end && is_space(text[start]))
		start++;
	while (end > start && is_space(text[end - 1]))
		end--;
	move_front(text, start, end);
	return 0;
}

char *trimwhitespace(char *text)
{
	if (!text || !*text)
		return text;
	// Only the space character is trimmed here; tabs and line ends stay, unlike in trimstr.
	size_t end = std::strlen(text), start = 0;
	while (start < end && text[start] == ' ')
		start++;
	while (end > start && text[end - 1] == ' ')
		end--;
	move_front(text, start, end);
	return text;
}

int removeControlCharacters(char *text)
{
	if (!text)
		return -1;
	for (; *text; text++) {
		// Tabs and line ends count as control characters too. The text keeps its length.
		if (std::iscntrl(static_cast<unsigned char>(*text)))
			*text = ' ';
	}
	return 0;
}

int replaceString(char *text, int size, const char *pattern, const char *replacement)
{
	if (!text || !pattern || !replacement || size <= 0)
		return -1;
	if (!*pattern)
		return 0;
	return c_boundary(-1, [&] {
		// The view stops before the NUL, which strchr would otherwise find as pattern's own
		// terminator.
		std::string_view in(text, strnlen(text, static_cast<size_t>(size)));
		std::string out;
		// pattern is a set of characters, and a whole run of them becomes one replacement: "a-+b"
		// with "+-" and "_" gives "a_b". The result grows in out because a long replacement would
		// overwrite input not yet read.
		for (size_t i = 0; i < in.size();) {
			if (std::strchr(pattern, in[i])) {
				out += replacement;
				while (i < in.size() && std::strchr(pattern, in[i]))
					i++;
			} else {
				out += in[i++];
			}
		}
		zelt::bounded_copy(text, static_cast<size_t>(size), out);
		return 0;
	});
}

} // extern "C"
