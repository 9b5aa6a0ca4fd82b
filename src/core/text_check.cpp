// Character-class checks and the command-line number check.
#include "zelt/text.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace zelt::core {
namespace {

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

template <typename Pred>
int all_of(const char *text, Pred pred)
{
	if (!text)
		return 0;
	for (; *text; text++) {
		if (!pred(*text))
			return 0;
	}
	return 1;
}

} // namespace
} // namespace zelt::core

using namespace zelt::core;

extern "C" {

int isNumber(const char *text) { return all_of(text, is_digit); }

int isHexDigit(int c)
{
	return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

int isHexString(const char *text)
{
	return all_of(text, [](char c) { return isHexDigit(static_cast<unsigned char>(c)) != 0; });
}

int is_blankLine(const char *text)
{
	if (!text)
		return 1;
	return all_of(text, [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}

int cliStr2NumCheck(char *text, int min, int max)
{
	if (!text || min > max)
		return -1;
	if (*text && !is_digit(*text) && *text != '+')
		*text = '-';
	for (const char *p = *text ? text + 1 : text; *p; p++) {
		if (!is_digit(*p))
			return -1;
	}
	// atoi's value, without its undefined overflow: a number beyond the
	// int range cannot lie inside [min, max] anyway.
	errno = 0;
	long v = std::strtol(text, nullptr, 10);
	if (errno == ERANGE || v < INT_MIN || v > INT_MAX)
		return -1;
	return v >= min && v <= max ? 0 : -1;
}

} // extern "C"
