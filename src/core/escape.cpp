// Escaping of user text for HTML, JavaScript, JSON and shell lines, and the
// HTML unescaping. Each result is built whole, then copied back into the
// caller's buffer; nothing is ever read or written past its size (a text
// without a terminator inside its buffer ends at the buffer's end).
#include "core/bounded_copy.hpp"
#include "core/c_boundary.hpp"
#include "core/fd.hpp"

#include "zelt/text.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace zelt::core {
namespace {

constexpr int kNoMemory = -2;

// The bytes written as "&#NN;" (all two-digit codes).
constexpr std::string_view kNumericSet = " \"#&'();\\";

// Appends item when it still fits into size bytes with the terminator.
bool append_fitting(std::string &out, std::string_view item, size_t size)
{
	if (out.size() + item.size() + 1 > size)
		return false;
	out += item;
	return true;
}

// The caller's text as far as its buffer of size bytes holds it.
std::string_view in_buffer(const char *text, size_t size) { return {text, strnlen(text, size)}; }

std::string xss_escape(std::string_view text, size_t size)
{
	std::string out;
	for (size_t i = 0; i < text.size(); i++) {
		char c = text[i], num[8];
		std::string_view item;
		if (c == '<') {
			item = "&lt;";
		} else if (c == '>') {
			item = "&gt;";
		} else if (kNumericSet.find(c) != std::string_view::npos) {
			std::snprintf(num, sizeof num, "&#%02d;", c);
			item = num;
		} else {
			item = text.substr(i, 1);
		}
		if (!append_fitting(out, item, size))
			break;
	}
	return out;
}

std::string xss_unescape(std::string_view text)
{
	std::string out;
	out.reserve(text.size());
	for (size_t i = 0; i < text.size();) {
		if (text[i] == '&') {
			std::string_view rest = text.substr(i);
			if (rest.starts_with("&lt;") || rest.starts_with("&gt;")) {
				out += rest[1] == 'l' ? '<' : '>';
				i += 4;
				continue;
			}
			// "&#NN;" for the nine numeric codes only.
			if (rest.size() >= 5 && rest[1] == '#' && rest[4] == ';' &&
			    std::isdigit(static_cast<unsigned char>(rest[2])) &&
			    std::isdigit(static_cast<unsigned char>(rest[3]))) {
				char c = static_cast<char>((rest[2] - '0') * 10 + (rest[3] - '0'));
				if (kNumericSet.find(c) != std::string_view::npos) {
					out += c;
					i += 5;
					continue;
				}
			}
		}
		out += text[i++];
	}
	return out;
}

// The two notes of convert_string_prevent_js, exactly as the web handlers'
// console logs have always shown them.
void js_note(const char *what, const char *text)
{
	FilePtr con = open_file("/dev/console", "a");
	if (con)
		std::fprintf(con.get(), "%s - the size of %s is not enough to %s\n",
			     "convert_string_prevent_js", text, what);
}

} // namespace
} // namespace zelt::core

using namespace zelt::core;

extern "C" {

int convert_string_prevent_xss(char *text, int size)
{
	if (!text || size <= 0 || !*text)
		return -1;
	return c_boundary(kNoMemory, [&] {
		auto usize = static_cast<size_t>(size);
		std::string_view in = in_buffer(text, usize);
		std::string out;
		if (in.find_first_not_of(' ') == std::string_view::npos)
			append_fitting(out, "&nbsp;", usize); // "" when it does not fit
		else
			out = xss_escape(in, usize);
		zelt::bounded_copy(text, usize, out);
		return 0;
	});
}

int convert_xss_string_back(char *text)
{
	if (!text)
		return 0;
	return c_boundary(0, [&] {
		std::string out = xss_unescape(text);
		// Unescaping only shortens the text.
		std::memcpy(text, out.c_str(), out.size() + 1);
		return 1;
	});
}

int convert_string_prevent_js(char *text, int size)
{
	if (!text || size <= 0)
		return -1;
	return c_boundary(kNoMemory, [&] {
		auto usize = static_cast<size_t>(size);
		std::string_view in = in_buffer(text, usize);
		std::string out;
		const char *note = nullptr;
		for (size_t i = 0; i < in.size(); i++) {
			char c = in[i];
			bool special = c == '"' || c == '\'' || c == '\\';
			char pair[2] = {'\\', c};
			std::string_view item = special ? std::string_view(pair, 2) : in.substr(i, 1);
			if (!append_fitting(out, item, usize)) {
				note = special ? "convert remaining special characters for js"
					       : "add remaining characters";
				break;
			}
		}
		if (note)
			js_note(note, std::string(in).c_str());
		zelt::bounded_copy(text, usize, out);
		return 0;
	});
}

int convert_string(char *text, int size)
{
	if (!text || size <= 0 || !*text)
		return -1;
	return c_boundary(kNoMemory, [&] {
		auto usize = static_cast<size_t>(size);
		std::string_view in = in_buffer(text, usize);
		std::string out;
		// Every byte written, the backslashes included, counts against
		// size; texts longer than 256 characters are handled whole.
		for (size_t i = 0; i < in.size();) {
			size_t step = in[i] == '\\' && i + 1 < in.size() && in[i + 1] == '\\' ? 2 : 1;
			if (!append_fitting(out, in.substr(i, 1), usize))
				break;
			i += step;
		}
		zelt::bounded_copy(text, usize, out);
		return 0;
	});
}

int convert_ascii_string(const char *src, char *dst)
{
	if (!src || !dst)
		return -1;
	char *o = dst;
	for (const char *p = src; *p; p++) {
		if (*p == '"' || *p == '`' || *p == '\\' || *p == '$')
			*o++ = '\\';
		*o++ = *p;
	}
	*o = '\0';
	return 0;
}

int convert_string_prevent_json_parse_error(char *text, int size)
{
	if (!text || size <= 0 || !*text)
		return -1;
	for (char *p = text; p < text + size && *p; p++) {
		if (std::iscntrl(static_cast<unsigned char>(*p)))
			*p = ' ';
	}
	return 0;
}

} // extern "C"
