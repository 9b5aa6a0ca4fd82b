// Base64 with the RFC 4648 alphabet and '=' padding.
#include "zelt/text.h"

#include <cstddef>

namespace zelt::core {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

} // namespace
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
