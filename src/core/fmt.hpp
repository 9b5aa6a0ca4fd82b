// The formatting engine behind fmtAlloc/fmtStatic/fmtRealloc and doSystem.
//   FmtOutput  where characters go: a caller's fixed buffer, or a heap block
//              that grows in 64-byte steps up to max(limit, 64).
//   fmt_format(out, fmt, ap)  formats into it; the caller terminates with
//              fmt_terminate(out) (also allocates the first block when the
//              format produced nothing).
#pragma once
#include "core/internal.hpp"

#include <cstdarg>
#include <cstdint>

namespace zelt::core {

constexpr int32_t kFmtStep = 64;

struct FmtOutput {
	char *text = nullptr;   // heap block (growing) or the caller's buffer
	int32_t size = 0;       // bytes allocated / buffer size
	int32_t limit = 0;      // largest size growing may reach
	int32_t count = 0;      // characters stored so far
	int32_t growing = 0;    // 1: heap block that may grow
};

// Stores one character (a NUL is stored but not counted); dropped when the
// text is full. Returns false when nothing more can be stored.
bool fmt_put(FmtOutput &out, char c);
void fmt_format(FmtOutput &out, const char *fmt, va_list ap);
// Terminates the text after its last character; in growing mode allocates
// the first block if there is none. False when no block could be had.
bool fmt_terminate(FmtOutput &out);

} // namespace zelt::core
