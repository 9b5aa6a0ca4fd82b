#include "mesh/stage.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelt::mesh {

LineReader::LineReader(const char *path, size_t max_len) : file_(open_file(path, "r")), max_(max_len)
{
}

std::optional<std::string_view> LineReader::next()
{
	if (!file_)
		return std::nullopt;
	char chunk[1024];
	for (;;) {
		line_.clear();
		bool too_long = false, any = false;
		while (std::fgets(chunk, sizeof chunk, file_.get())) {
			any = true;
			size_t n = std::strlen(chunk);
			bool end = n > 0 && chunk[n - 1] == '\n';
			if (end)
				n--;
			if (line_.size() + n > max_ + 1)
				too_long = true; // read on to the line end, keep nothing
			else if (!too_long)
				line_.append(chunk, n);
			if (end)
				break;
		}
		if (!any)
			return std::nullopt;
		if (!line_.empty() && line_.back() == '\r')
			line_.pop_back();
		if (too_long || line_.size() > max_)
			continue;
		return std::string_view(line_);
	}
}

long append_bytes(const char *path, std::string_view data, bool create)
{
	int flags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | (create ? O_CREAT : 0);
	UniqueFd fd(::open(path, flags, 0600));
	if (!fd)
		return -1;
	size_t off = 0;
	while (off < data.size()) {
		ssize_t n = ::write(fd.get(), data.data() + off, data.size() - off);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			break;
		off += static_cast<size_t>(n);
	}
	return static_cast<long>(off);
}

void report_short_append(const char *func, int line, size_t expected, long written)
{
	FilePtr con = open_file("/dev/console", "a");
	if (con)
		std::fprintf(con.get(), "%s(%d)Append string failed(%zu:%ld)!!\r\n", func, line, expected,
			     written);
}

bool staging_open()
{
	struct stat st;
	return ::stat(kNvramStage, &st) == 0;
}

} // namespace zelt::mesh
