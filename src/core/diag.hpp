// Diagnostics: one-line texts that begin with "function(line)".
//   ZELT_DIAG(stream, fmt, ...)   writes "func(line) " + message to a FILE*.
//   ZELT_CONSOLE(fmt, ...)        the same to /dev/console, opened per message.
#pragma once
#include "core/internal.hpp"

#include <cstdio>

namespace zelt {

void diag(FILE *out, const char *func, int line, const char *fmt, ...)
	__attribute__((format(printf, 4, 5)));
void diag_console(const char *func, int line, const char *fmt, ...)
	__attribute__((format(printf, 3, 4)));
// A message as formatted, without the prefix, to /dev/console (opened per message).
void console_printf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

} // namespace zelt

#define ZELT_DIAG(out, ...) ::zelt::diag((out), __func__, __LINE__, __VA_ARGS__)
#define ZELT_CONSOLE(...) ::zelt::diag_console(__func__, __LINE__, __VA_ARGS__)
