#include "files.hpp"

#include "format.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace zelt::nvram {

bool write_all(int fd, std::string_view data, off_t off)
{
	size_t done = 0;
	while (done < data.size()) {
		ssize_t n = off < 0 ? ::write(fd, data.data() + done, data.size() - done)
				    : ::pwrite(fd, data.data() + done, data.size() - done,
					       off + off_t(done));
		if (n < 0) {
			if (errno == EINTR)
				continue;
			return false;
		}
		done += size_t(n);
	}
	return true;
}

std::optional<std::string> read_exact(int fd, off_t off, size_t len)
{
	std::string out(len, '\0');
	size_t done = 0;
	while (done < len) {
		ssize_t n = ::pread(fd, out.data() + done, len - done, off + off_t(done));
		if (n < 0) {
			if (errno == EINTR)
				continue;
			return std::nullopt;
		}
		// End of file before len bytes is a failure too, but this path does not set errno.
		if (n == 0)
			return std::nullopt;
		done += size_t(n);
	}
	return out;
}

std::optional<std::string> read_whole(const std::string &path, size_t limit)
{
	Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
	if (!fd)
		return std::nullopt;
	struct stat st;
	if (::fstat(fd.get(), &st) != 0)
		return std::nullopt;
	// Refuses an oversized file before reading it. The loop checks the limit again, since the file
	// can grow after fstat.
	if (size_t(st.st_size) > limit) {
		errno = EFBIG;
		return std::nullopt;
	}
	std::string out;
	char chunk[65536];
	for (;;) {
		ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
		if (n < 0) {
			if (errno == EINTR)
				continue;
			return std::nullopt;
		}
		if (n == 0)
			return out;
		if (out.size() + size_t(n) > limit) {
			errno = EFBIG;
			return std::nullopt;
		}
		out.append(chunk, size_t(n));
	}
}

std::string parent_dir(const std::string &path)
{
	auto slash = path.find_last_of('/');
	if (slash == std::string::npos)
		return ".";
	if (slash == 0)
		return "/";
	return path.substr(0, slash);
}

// Works from the deepest folder upwards until one exists, then creates on the way back: for /a/b/c
// with only /a present, it makes /a/b and then /a/b/c.
int make_dirs(const std::string &path)
{
	struct stat st;
	if (path.empty() || ::stat(path.c_str(), &st) == 0)
		return 0;
	std::string parent = parent_dir(path);
	if (parent != path && parent != "." && make_dirs(parent) != 0)
		return -1;
	// EEXIST counts as success because another process may create the same folder between the stat
	// and the mkdir.
	if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
		return -1;
	return 0;
}

bool sync_dir(const std::string &dir)
{
	Fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
	return fd && ::fsync(fd.get()) == 0;
}

// Blocks until the lock is granted. POSIX drops a process's locks on a file when it closes any
// descriptor of that file, so none may be closed while the lock is held.
ByteLock::ByteLock(int fd, off_t byte) : fd_(-1), byte_(byte)
{
	struct flock fl;
	std::memset(&fl, 0, sizeof fl);
	fl.l_type = F_WRLCK;
	fl.l_whence = SEEK_SET;
	fl.l_start = byte;
	fl.l_len = 1;
	while (::fcntl(fd, F_SETLKW, &fl) != 0) {
		if (errno != EINTR) {
			NVRAM_DIAG("cannot lock the live store: %s", std::strerror(errno));
			return;
		}
	}
	// Set only once the lock is held, so after a failure the object tests false and its destructor
	// unlocks nothing.
	fd_ = fd;
}

ByteLock::~ByteLock()
{
	if (fd_ < 0)
		return;
	struct flock fl;
	std::memset(&fl, 0, sizeof fl);
	fl.l_type = F_UNLCK;
	fl.l_whence = SEEK_SET;
	fl.l_start = byte_;
	fl.l_len = 1;
	::fcntl(fd_, F_SETLK, &fl);
}


std::optional<std::string> keep_aside(const std::string &path)
{
	for (int i = 0; i < 1000; i++) {
		std::string name = path + ".bad" + (i ? "." + std::to_string(i) : "");
		// link() never replaces a file: an earlier one stays as it is.
		if (::link(path.c_str(), name.c_str()) == 0) {
			::unlink(path.c_str());
			return name;
		}
		if (errno == EEXIST)
			continue;
		// A file system without hard links: rename onto a free name.
		struct stat st;
		if (::lstat(name.c_str(), &st) == 0)
			continue;
		if (errno == ENOENT && ::rename(path.c_str(), name.c_str()) == 0)
			return name;
		return std::nullopt;
	}
	errno = EEXIST;
	return std::nullopt;
}

} // namespace zelt::nvram
