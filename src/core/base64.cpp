// Base64 with the RFC 4648 alphabet and '=' padding.
#include "core/base64.hpp"
#include "zelt/text.h"

#include <cstddef>

namespace zelt::core {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int value_of(char c)
{
	if (c >= 'A' && c <= 'Z')
		return c - 'A';
	if (c >= 'a' && c <= 'z')
		return c - 'a' + 26;
	if (c >= '0' && c <= '9')
		return c - '0' + 52;
	if (c == '+')
		return 62;
	if (c == '/')
		return 63;
	return -1;
}

} // namespace

std::string base64_encode(std::string_view bytes)
{
	std::string out;
	out.reserve((bytes.size() + 2) / 3 * 4);
	const auto *in = reinterpret_cast<const unsigned char *>(bytes.data());
	size_t n = bytes.size(), i = 0;
	for (; i + 2 < n; i += 3) {
		unsigned int v = in[i] << 16 | in[i + 1] << 8 | in[i + 2];
		out += kAlphabet[v >> 18];
		out += kAlphabet[v >> 12 & 63];
		out += kAlphabet[v >> 6 & 63];
		out += kAlphabet[v & 63];
	}
	if (i < n) {
		unsigned int v = in[i] << 16 | (i + 1 < n ? in[i + 1] << 8 : 0);
		out += kAlphabet[v >> 18];
		out += kAlphabet[v >> 12 & 63];
		out += i + 1 < n ? kAlphabet[v >> 6 & 63] : '=';
		out += '=';
	}
	return out;
}

std::optional<std::string> base64_decode(std::string_view text)
{
	if (text.size() % 4 != 0)
		return std::nullopt;
	size_t pad = 0;
	if (!text.empty() && text.back() == '=')
		pad = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
	std::string out;
	out.reserve(text.size() / 4 * 3);
	for (size_t i = 0; i < text.size(); i += 4) {
		bool last = i + 4 == text.size();
		size_t real = last ? 4 - pad : 4;
		unsigned int v = 0;
		for (size_t k = 0; k < 4; k++) {
			int d = k < real ? value_of(text[i + k]) : 0;
			if (d < 0)
				return std::nullopt;
			v = v << 6 | static_cast<unsigned int>(d);
		}
		// The bits a short last group leaves unused must be zero, so
		// one text decodes to one byte string only.
		if ((real == 2 && (v & 0xFFFF)) || (real == 3 && (v & 0xFF)))
			return std::nullopt;
		out += static_cast<char>(v >> 16);
		if (real > 2)
			out += static_cast<char>(v >> 8 & 255);
		if (real > 3)
			out += static_cast<char>(v & 255);
	}
	return out;
}

} // namespace zelt::core

using namespace zelt::core;

extern "C" {

char *base64enc(const char *text, char *out, int out_size)
{
	if (!text || !out || !*text)
		return out;
	if (out_size > 0)
		out[0] = '\0';
	// A group goes out only when its four characters and the terminator
	// fit: its output position must lie before out_size - 4.
	const auto *in = reinterpret_cast<const unsigned char *>(text);
	long pos = 0;
	for (; in[0] && pos < static_cast<long>(out_size) - 4; pos += 4) {
		unsigned int b0 = in[0], b1 = in[1], b2 = b1 ? in[2] : 0;
		out[pos] = kAlphabet[b0 >> 2];
		out[pos + 1] = kAlphabet[(b0 & 3) << 4 | b1 >> 4];
		out[pos + 2] = b1 ? kAlphabet[(b1 & 15) << 2 | b2 >> 6] : '=';
		out[pos + 3] = b1 && b2 ? kAlphabet[b2 & 63] : '=';
		out[pos + 4] = '\0';
		in += !b1 ? 1 : !b2 ? 2 : 3;
	}
	return out;
}

int base64val(char c)
{
	if (c >= 'A' && c <= 'Z')
		return c - 'A';
	if (c >= 'a' && c <= 'z')
		return c - 'a' + 26;
	if (c >= '0' && c <= '9')
		return c - '0' + 52;
	if (c == '+')
		return 62;
	if (c == '/')
		return 63;
	return 0;
}

char *base64decode(char *text)
{
	if (!text)
		return text;
	// In place: three bytes out for every four read, so the writer never
	// overtakes the reader.
	char *in = text, *out = text;
	while (in[0] && in[1] && in[2] && in[3]) {
		unsigned int v = static_cast<unsigned int>(base64val(in[0])) << 18 |
				 static_cast<unsigned int>(base64val(in[1])) << 12 |
				 static_cast<unsigned int>(base64val(in[2])) << 6 |
				 static_cast<unsigned int>(base64val(in[3]));
		char b0 = static_cast<char>(v >> 16), b1 = static_cast<char>(v >> 8 & 255),
		     b2 = static_cast<char>(v & 255);
		if (in[3] == '=')
			b2 = 0;
		if (in[2] == '=')
			b1 = 0;
		out[0] = b0;
		out[1] = b1;
		out[2] = b2;
		out += 3;
		in += 4;
	}
	*out = '\0';
	return text;
}

} // extern "C"
