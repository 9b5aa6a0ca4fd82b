// Case handling and case-insensitive comparison over single-byte texts.
#include "zelt/text.h"

#include <cctype>
#include <cstdint>
#include <cstring>

namespace zelt::core {
namespace {

// The cast matters: a negative char handed to tolower would be undefined.
inline int lower(char c) { return std::tolower(static_cast<unsigned char>(c)); }

// Compares at most n characters; NULL reads as "".
int compare_nocase(const char *a, const char *b, size_t n)
{
	if (!a)
		a = "";
	if (!b)
		b = "";
	// The callers that pass SIZE_MAX rely on the NUL check inside to end the loop.
	for (size_t i = 0; i < n; i++) {
		int ca = lower(a[i]), cb = lower(b[i]);
		if (ca != cb)
			return ca > cb ? 1 : -1;
		// Both characters are equal here, so one zero means both texts ended together. A shorter
		// text has already differed at its NUL and sorts first.
		if (ca == 0)
			return 0;
	}
	return 0;
}

void map_case(char *text, size_t n, int (*fn)(int))
{
	if (!text)
		return;
	for (size_t i = 0; i < n && text[i]; i++)
		text[i] = static_cast<char>(fn(static_cast<unsigned char>(text[i])));
}

} // namespace
} // namespace zelt::core

using namespace zelt::core;

extern "C" {

int strlwr(char *text)
{
	map_case(text, SIZE_MAX, ::tolower);
	return 0;
}

void strToLower(char *text) { map_case(text, SIZE_MAX, ::tolower); }

void strToUpper(char *text) { map_case(text, SIZE_MAX, ::toupper); }

void convert2upper(char *text, int n)
{
	// Checked before the cast, which would turn a negative n into a huge count.
	if (n > 0)
		map_case(text, static_cast<size_t>(n), ::toupper);
}

int stricmp(const char *a, const char *b) { return compare_nocase(a, b, SIZE_MAX); }

int strnicmp(const char *a, const char *b, size_t n) { return compare_nocase(a, b, n); }

char *stristr(const char *haystack, const char *needle)
{
	// An empty haystack gives null even for an empty needle; with a non-empty haystack, an empty
	// needle matches at once.
	if (!haystack || !needle || !*haystack)
		return nullptr;
	size_t nlen = std::strlen(needle);
	for (const char *p = haystack; *p; p++) {
		if (compare_nocase(p, needle, nlen) == 0)
			return const_cast<char *>(p);
	}
	return nullptr;
}

int get_str_char_cnt(const char *haystack, const char *needle)
{
	// An empty needle would match at the same place forever in the loop below.
	if (!haystack || !needle || !*needle)
		return 0;
	size_t nlen = std::strlen(needle);
	int count = 0;
	// Steps over the whole match, so overlaps are not counted: "aa" in "aaa" counts once.
	for (const char *p = std::strstr(haystack, needle); p; p = std::strstr(p + nlen, needle))
		count++;
	return count;
}

} // extern "C"
