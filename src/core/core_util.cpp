#include "core/bounded_copy.hpp"
#include "core/c_boundary.hpp"
#include "core/diag.hpp"
#include "core/fd.hpp"
#include "core/read_file.hpp"
#include "core/shell_quote.hpp"

#include <cerrno>
#include <cstdarg>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace zelt {

FilePtr open_file(const char *path, const char *mode)
{
	char m[16];
	// The added 'e' opens the file close-on-exec, so "a" becomes "ae" and programs started later
	// do not inherit the descriptor.
	std::snprintf(m, sizeof m, "%se", mode);
	return FilePtr(std::fopen(path, m));
}

size_t bounded_copy(char *buf, size_t size, std::string_view text)
{
	if (!buf || size == 0)
		return 0;
	size_t n = text.size() < size ? text.size() : size - 1;
	if (n) // an empty view may hold no pointer at all
		std::memmove(buf, text.data(), n);
	buf[n] = '\0';
	return n;
}

std::optional<std::string> read_fd(int fd, size_t limit)
{
	std::string out;
	char chunk[4096];
	while (out.size() < limit) {
		// Each read is clipped to what the limit leaves: with a limit of 5,000, a full first read
		// of 4,096 is followed by one of at most 904. Reaching the limit is no error, so the text
		// may be incomplete.
		size_t want = std::min(sizeof chunk, limit - out.size());
		ssize_t n = ::read(fd, chunk, want);
		if (n < 0) {
			if (errno == EINTR)
				continue;
			return std::nullopt;
		}
		if (n == 0)
			break;
		out.append(chunk, static_cast<size_t>(n));
	}
	return out;
}

std::optional<std::string> read_file(const char *path, size_t limit)
{
	if (!path)
		return std::nullopt;
	UniqueFd fd(::open(path, O_RDONLY | O_CLOEXEC));
	if (!fd)
		return std::nullopt;
	return read_fd(fd.get(), limit);
}

std::optional<std::string> read_first_line(const char *path, size_t limit)
{
	auto text = read_file(path, limit);
	if (!text)
		return std::nullopt;
	auto nl = text->find('\n');
	if (nl != std::string::npos)
		text->resize(nl);
	return text;
}

int write_file_atomic(const char *path, std::string_view data, unsigned mode)
{
	if (!path || !*path)
		return -EINVAL;
	// The temporary file lies beside the target, because rename can only replace a file within one
	// filesystem. Readers then see either the old contents or the new.
	std::string tmp = std::string(path) + ".XXXXXX";
	UniqueFd fd(::mkstemp(tmp.data()));
	if (!fd)
		return -errno;
	// The error number is passed by value, so unlink cannot change the errno being reported.
	auto fail = [&](int err) {
		::unlink(tmp.c_str());
		return -err;
	};
	size_t off = 0;
	while (off < data.size()) {
		ssize_t n = ::write(fd.get(), data.data() + off, data.size() - off);
		if (n < 0) {
			if (errno == EINTR)
				continue;
			return fail(errno);
		}
		off += static_cast<size_t>(n);
	}
	// mkstemp creates the file with mode 0600, so the wanted mode is set here. The data is synced
	// before the rename, so that the new name does not reach the disk ahead of its contents.
	if (::fchmod(fd.get(), mode) != 0 || ::fsync(fd.get()) != 0)
		return fail(errno);
	// release() gives up ownership first; otherwise the destructor would close the same descriptor
	// number again.
	if (::close(fd.release()) != 0)
		return fail(errno);
	if (::rename(tmp.c_str(), path) != 0)
		return fail(errno);
	return 0;
}

void diag(FILE *out, const char *func, int line, const char *fmt, ...)
{
	if (!out)
		return;
	va_list ap;
	va_start(ap, fmt);
	std::fprintf(out, "%s(%d) ", func, line);
	std::vfprintf(out, fmt, ap);
	va_end(ap);
	std::fflush(out);
}

void diag_console(const char *func, int line, const char *fmt, ...)
{
	FilePtr con = open_file("/dev/console", "a");
	if (!con)
		return;
	va_list ap;
	va_start(ap, fmt);
	std::fprintf(con.get(), "%s(%d) ", func, line);
	std::vfprintf(con.get(), fmt, ap);
	va_end(ap);
}

void console_printf(const char *fmt, ...)
{
	FilePtr con = open_file("/dev/console", "a");
	if (!con)
		return;
	va_list ap;
	va_start(ap, fmt);
	std::vfprintf(con.get(), fmt, ap);
	va_end(ap);
}

void report_exception(const char *func, const char *what) noexcept
{
	std::fprintf(stderr, "%s: internal error: %s\n", func, what);
}

void append_shell_quoted(std::string &out, std::string_view value)
{
	out.reserve(out.size() + value.size() + 2);
	out += '\'';
	for (char c : value) {
		// Nothing can be escaped inside single quotes, so the word is closed, an escaped quote
		// added and the word reopened: it's becomes 'it'\''s'.
		if (c == '\'')
			out += "'\\''";
		else
			out += c;
	}
	out += '\'';
}

std::string shell_quote(std::string_view value)
{
	std::string out;
	append_shell_quoted(out, value);
	return out;
}

} // namespace zelt
