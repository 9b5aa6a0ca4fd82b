#include "image.hpp"

#include "files.hpp"
#include "format.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace zelt::nvram {

namespace {
// Largest image a full store can produce, with room for the record heads.
constexpr size_t kMaxImageBytes = kImageHead + kMaxLiveBytes;
} // namespace

ImageLoad load_image(const std::string &path)
{
	ImageLoad out;
	auto data = read_whole(path, kMaxImageBytes);
	if (!data) {
		if (errno == ENOENT)
			return out;
		out.damage = errno == EFBIG ? "too long" : "unreadable";
		if (errno != EFBIG)
			NVRAM_DIAG("cannot read %s: %s", path.c_str(), std::strerror(errno));
		return out;
	}
	ImageCheck check = check_image(*data);
	if (check.damage) {
		out.damage = check.damage;
		return out;
	}
	// The checked payload is a view into data, which ends with this function, so it is copied out.
	out.payload.assign(check.payload);
	return out;
}

void keep_damaged_aside(const std::string &path, const char *damage)
{
	if (auto bad = keep_aside(path))
		NVRAM_DIAG("persistent image %s is damaged (%s): kept as %s, the store starts empty",
			   path.c_str(), damage, bad->c_str());
	else
		NVRAM_DIAG("persistent image %s is damaged (%s), the store starts empty", path.c_str(),
			   damage);
}

bool write_image(const std::string &path, std::string_view data)
{
	std::string dir = parent_dir(path);
	if (make_dirs(dir) != 0) {
		NVRAM_DIAG("cannot create %s: %s", dir.c_str(), std::strerror(errno));
		return false;
	}
	std::string tmp = path + ".tmp";
	Fd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
	bool ok = bool(fd);
	// Settings include passphrases: the image is readable by its owner only,
	// also when an older .tmp had other modes.
	ok = ok && ::fchmod(fd.get(), 0600) == 0 && write_all(fd.get(), data) &&
	     ::fsync(fd.get()) == 0;
	// Closed by hand so that an error from close stops the commit before the rename; release()
	// keeps the destructor from closing the descriptor again.
	ok = ok && ::close(fd.release()) == 0;
	ok = ok && ::rename(tmp.c_str(), path.c_str()) == 0;
	// The first failing step skips the rest, so errno still belongs to it here and path has not
	// been replaced.
	if (!ok) {
		NVRAM_DIAG("cannot commit %s: %s", path.c_str(), std::strerror(errno));
		::unlink(tmp.c_str());
		return false;
	}
	// The new image already has its final name here; false means that the rename may not survive a
	// power cut.
	if (!sync_dir(dir)) {
		NVRAM_DIAG("cannot sync %s: %s", dir.c_str(), std::strerror(errno));
		return false;
	}
	return true;
}

} // namespace zelt::nvram
