// RAII owners for descriptors and stdio streams.
//   UniqueFd  move-only descriptor; closes on destruction; release() hands it out.
//   FilePtr   unique_ptr<FILE> that fcloses.
#pragma once
#include "core/internal.hpp"

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace zelt {

class UniqueFd {
public:
	UniqueFd() = default;
	explicit UniqueFd(int fd) : fd_(fd) {}
	UniqueFd(UniqueFd &&o) noexcept : fd_(o.release()) {}
	UniqueFd &operator=(UniqueFd &&o) noexcept
	{
		if (this != &o)
			reset(o.release());
		return *this;
	}
	UniqueFd(const UniqueFd &) = delete;
	UniqueFd &operator=(const UniqueFd &) = delete;
	~UniqueFd() { reset(); }

	int get() const { return fd_; }
	bool valid() const { return fd_ >= 0; }
	explicit operator bool() const { return valid(); }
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

struct Fclose {
	void operator()(FILE *f) const
	{
		if (f)
			std::fclose(f);
	}
};
using FilePtr = std::unique_ptr<FILE, Fclose>;

// fopen with close-on-exec ("e" is appended to the mode).
FilePtr open_file(const char *path, const char *mode);

} // namespace zelt
