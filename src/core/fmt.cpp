/*
 * Turns a printf-style format and its arguments into text held by an FmtOutput. fmt_format reads
 * each directive into a Conversion and hands the value to put_number or put_padded_text, and all
 * their characters pass through fmt_put, the one place that checks room and grows the block. Once
 * the output is full, further characters are dropped while the format is still read to its end.
 * The count therefore tells what was stored, not what the full text would have needed. The text
 * has no reliable terminator until fmt_terminate has run.
 */
#include "core/fmt.hpp"

#include <cstdlib>
#include <cstring>

namespace zelt::core {

namespace {

// Widths and precisions beyond this are pointless (no text grows that far)
// and would overflow the arithmetic.
constexpr int64_t kMaxField = 1 << 30;

struct Conversion {
	bool left = false, plus = false, space = false, alt = false, zero = false;
	int64_t width = 0;
	int64_t precision = -1; // -1: none
	bool half = false;      // 'h'
};

// A negative n writes nothing, so callers may pass a width already used up. Stopping at the first
// refusal keeps a huge width from looping on after the output is full.
bool repeat(FmtOutput &out, char c, int64_t n)
{
	for (; n > 0; n--)
		if (!fmt_put(out, c))
			return false;
	return true;
}

void put_text(FmtOutput &out, const char *s, size_t len)
{
	for (size_t i = 0; i < len; i++)
		if (!fmt_put(out, s[i]))
			return;
}

// The order is spaces, prefix, zero padding, precision zeros, digits, so a sign stays in front of
// the zeros. "%+06d" with 42 has two digits and a one-character prefix, pad is 6 - 2 - 1 = 3, and
// the text is "+00042". With '-' the padding is spaces at the end, even if '0' is given too.
void put_number(FmtOutput &out, const Conversion &sp, uint64_t value, unsigned base, bool upper,
		const char *prefix)
{
	const char *set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
	char digits[32];
	int nd = 0;
	// Digits come out lowest first and are written backwards below. The do-while gives the value 0
	// its one digit.
	do {
		digits[nd++] = set[value % base];
		value /= base;
	} while (value);
	int64_t zeros = sp.precision > nd ? sp.precision - nd : 0;
	size_t plen = std::strlen(prefix);
	int64_t pad = sp.width - nd - zeros - static_cast<int64_t>(plen);
	if (pad < 0)
		pad = 0;

	if (!sp.left && !sp.zero && !repeat(out, ' ', pad))
		return;
	put_text(out, prefix, plen);
	if (!sp.left && sp.zero && !repeat(out, '0', pad))
		return;
	if (!repeat(out, '0', zeros))
		return;
	while (nd > 0)
		if (!fmt_put(out, digits[--nd]))
			return;
	if (sp.left)
		repeat(out, ' ', pad);
}

void put_padded_text(FmtOutput &out, const Conversion &sp, const char *s, size_t len)
{
	int64_t pad = sp.width - static_cast<int64_t>(len);
	if (!sp.left && !repeat(out, ' ', pad))
		return;
	put_text(out, s, len);
	if (sp.left)
		repeat(out, ' ', pad);
}

// Applied after every digit, so the next step is at most ten times 2^30 plus 9, which int64_t
// holds easily.
int64_t clamp_field(int64_t v) { return v > kMaxField ? kMaxField : v; }

} // namespace

bool fmt_put(FmtOutput &out, char c)
{
	// One byte is kept back for the terminator. An empty growing output has size 0, so its first
	// character lands here and allocates the first block.
	if (out.count >= out.size - 1) {
		if (!out.growing)
			return false;
		int32_t cap = out.limit > kFmtStep ? out.limit : kFmtStep;
		// Growth stops when a whole step no longer fits: with limit 100 the block stays at 64
		// bytes and holds 63 characters. Subtracting from cap avoids overflow in out.size +
		// kFmtStep.
		if (out.size > cap - kFmtStep)
			return false;
		int32_t grown = out.size + kFmtStep;
		char *p = static_cast<char *>(std::realloc(out.text, static_cast<size_t>(grown)));
		// A failed realloc leaves the old block valid, and out still points to it.
		if (!p)
			return false;
		out.text = p;
		out.size = grown;
	}
	out.text[out.count] = c;
	// A NUL is not counted, so the next character overwrites it.
	if (c)
		out.count++;
	return true;
}

bool fmt_terminate(FmtOutput &out)
{
	if (out.growing && out.size <= 0) {
		// Nothing was produced: the result is still a block of its own.
		char *p = static_cast<char *>(std::realloc(out.text, kFmtStep));
		if (!p)
			return false;
		out.text = p;
		out.size = kFmtStep;
		out.count = 0;
	}
	if (!out.text)
		return false;
	if (out.size > 0)
		out.text[out.count] = '\0';
	return true;
}

void fmt_format(FmtOutput &out, const char *fmt, va_list args)
{
	if (!fmt)
		return;
	// Works on a copy, so the caller's list is not advanced and the caller still ends it.
	va_list ap;
	va_copy(ap, args);
	const char *p = fmt;
	while (*p) {
		if (*p != '%') {
			fmt_put(out, *p++);
			continue;
		}
		p++;
		Conversion sp;
		for (bool more = true; more;) {
			switch (*p) {
			case '-': sp.left = true; break;
			case '+': sp.plus = true; break;
			case ' ': sp.space = true; break;
			case '#': sp.alt = true; break;
			case '0': sp.zero = true; break;
			// This continue belongs to the for loop: it skips the p++ below, so the first
			// character that is not a flag stays unread.
			default: more = false; continue;
			}
			p++;
		}
		if (*p == '*') {
			int w = va_arg(ap, int);
			if (w < 0) {
				sp.left = true;
				// Widened before the sign change, because negating the smallest int would
				// overflow.
				sp.width = -static_cast<int64_t>(w);
			} else {
				sp.width = w;
			}
			sp.width = clamp_field(sp.width);
			p++;
		} else {
			while (*p >= '0' && *p <= '9')
				sp.width = clamp_field(sp.width * 10 + (*p++ - '0'));
		}
		if (*p == '.') {
			p++;
			if (*p == '*') {
				int pr = va_arg(ap, int);
				sp.precision = pr < 0 ? -1 : clamp_field(pr);
				p++;
			} else {
				sp.precision = 0;
				while (*p >= '0' && *p <= '9')
					sp.precision = clamp_field(sp.precision * 10 + (*p++ - '0'));
			}
			// As in C, a precision cancels '0': "%06.4d" with 42 gives two spaces and "0042".
			if (sp.precision >= 0)
				sp.zero = false;
		}
		if (*p == 'h') {
			sp.half = true;
			p++;
		} else if (*p == 'l') {
			p++;
		}
		char conv = *p;
		if (!conv)
			break; // a directive cut off by the end of the format ends the output
		p++;
		switch (conv) {
		case 'd':
		case 'i': {
			int v = va_arg(ap, int);
			if (sp.half)
				v = static_cast<short>(v);
			// Negated as an unsigned 64-bit value, so the smallest int yields 2147483648 without
			// signed overflow.
			uint64_t mag = v < 0 ? 0u - static_cast<uint64_t>(static_cast<int64_t>(v))
					     : static_cast<uint64_t>(v);
			const char *prefix = v < 0 ? "-" : sp.plus ? "+" : sp.space ? " " : "";
			put_number(out, sp, mag, 10, false, prefix);
			break;
		}
		case 'u':
		case 'o':
		case 'x':
		case 'X': {
			unsigned v = va_arg(ap, unsigned);
			if (sp.half)
				v = static_cast<unsigned short>(v);
			const char *prefix = "";
			// The value 0 gets no prefix: "%#x" prints "0".
			if (sp.alt && v && conv == 'o')
				prefix = "0";
			else if (sp.alt && v && conv == 'x')
				prefix = "0x";
			else if (sp.alt && v && conv == 'X')
				prefix = "0X";
			unsigned base = conv == 'u' ? 10 : conv == 'o' ? 8 : 16;
			put_number(out, sp, v, base, conv == 'X', prefix);
			break;
		}
		case 'p': {
			auto v = reinterpret_cast<uintptr_t>(va_arg(ap, void *));
			put_number(out, sp, v, 16, false, "0x");
			break;
		}
		case 'c': {
			char ch = static_cast<char>(va_arg(ap, int));
			put_padded_text(out, sp, &ch, 1);
			break;
		}
		case 's':
		case 'S': {
			const char *s = va_arg(ap, const char *);
			size_t len;
			if (!s) {
				s = "(null)";
				len = 6;
			} else if (sp.alt) {
				// Counted text: the first byte is the length.
				len = static_cast<unsigned char>(s[0]);
				s++;
			} else {
				// With a precision, no byte beyond it is read, so the text then needs no
				// terminator.
				len = sp.precision >= 0 ? strnlen(s, static_cast<size_t>(sp.precision))
							: std::strlen(s);
			}
			// Still needed for "(null)" and counted text, whose lengths were set without the
			// precision: "%.3s" with a null pointer prints "(nu".
			if (sp.precision >= 0 && len > static_cast<size_t>(sp.precision))
				len = static_cast<size_t>(sp.precision);
			put_padded_text(out, sp, s, len);
			break;
		}
		case 'n':
			if (sp.half) {
				if (short *q = va_arg(ap, short *))
					*q = static_cast<short>(out.count);
			} else if (int *q = va_arg(ap, int *)) {
				*q = out.count;
			}
			break;
		default:
			// Unknown conversions (also %%, %f, the second 'l' of %lld)
			// print themselves and take no argument.
			fmt_put(out, conv);
			break;
		}
	}
	va_end(ap);
}

} // namespace zelt::core
