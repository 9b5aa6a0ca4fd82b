// File helpers of the NVRAM store: descriptor owner, whole reads and writes,
// folder creation and sync, and per-process byte-range locks.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unistd.h>

namespace zelt::nvram {

class Fd {
public:
	Fd() = default;
	explicit Fd(int fd) : fd_(fd) {}
	Fd(Fd &&o) noexcept : fd_(o.release()) {}
	Fd &operator=(Fd &&o) noexcept
	{
		if (this != &o)
			reset(o.release());
		return *this;
	}
	Fd(const Fd &) = delete;
	Fd &operator=(const Fd &) = delete;
	~Fd() { reset(); }

	int get() const { return fd_; }
	explicit operator bool() const { return fd_ >= 0; }
	[[nodiscard]] int release()
	{
		int fd = fd_;
		fd_ = -1;
		return fd;
	}
	void reset(int fd = -1)
	{
		if (fd_ >= 0)
			::close(fd_);
		fd_ = fd;
	}

private:
	int fd_ = -1;
};

// Writes all of data at offset (pwrite) or at the file position (off < 0).
bool write_all(int fd, std::string_view data, off_t off = -1);
// Reads exactly len bytes at offset; nullopt on error or a short file.
std::optional<std::string> read_exact(int fd, off_t off, size_t len);
// Whole file, at most limit bytes. nullopt with errno set when it cannot be
// read; errno EFBIG when it is longer than limit.
std::optional<std::string> read_whole(const std::string &path, size_t limit);

// The folder part of a path ("." for a bare name).
std::string parent_dir(const std::string &path);
// Creates path and its missing parents (mode 0755). 0 or -1.
int make_dirs(const std::string &path);
// Makes a rename inside the folder durable.
bool sync_dir(const std::string &dir);
// Moves a damaged file out of the way under a name no earlier one holds:
// <path>.bad, then <path>.bad.1, .2, ... The new name, or nullopt (errno set).
std::optional<std::string> keep_aside(const std::string &path);

// A POSIX record lock on one byte of a file, held until destruction. It
// belongs to the process (a forked child does not share it) and the kernel
// drops it when the process dies.
class ByteLock {
public:
	ByteLock(int fd, off_t byte);
	~ByteLock();
	ByteLock(const ByteLock &) = delete;
	ByteLock &operator=(const ByteLock &) = delete;
	explicit operator bool() const { return fd_ >= 0; }

private:
	int fd_;
	off_t byte_;
};

} // namespace zelt::nvram
