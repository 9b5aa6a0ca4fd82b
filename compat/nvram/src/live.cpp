#include "live.hpp"

#include "format.hpp"
#include "image.hpp"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <utility>

namespace zelt::nvram {

namespace {

constexpr off_t kDataOffset = sizeof(LiveHeader);

// A complete live file (header, then journal) under a temporary name.
Fd write_temp(const std::string &tmp, std::string_view journal)
{
	Fd fd(::open(tmp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
	if (!fd) {
		NVRAM_DIAG("cannot create %s: %s", tmp.c_str(), std::strerror(errno));
		return fd;
	}
	LiveHeader h;
	std::memset(&h, 0, sizeof h);
	h.magic = kLiveMagic;
	h.version = kLiveVersion;
	h.length = journal.size();
	std::string_view head(reinterpret_cast<const char *>(&h), sizeof h);
	if (!write_all(fd.get(), head, 0) || !write_all(fd.get(), journal, kDataOffset)) {
		NVRAM_DIAG("cannot write %s: %s", tmp.c_str(), std::strerror(errno));
		::unlink(tmp.c_str());
		return Fd();
	}
	return fd;
}

// First process after boot: the live store starts as the committed state.
// The file is complete before link() gives it its name; link fails for all
// but one of several first processes, and the others use the winner's file.
void create_from_image(const std::string &path, const std::string &image)
{
	ImageLoad img = load_image(image);
	make_dirs(parent_dir(path));
	std::string tmp = path + "." + std::to_string(::getpid()) + ".new";
	::unlink(tmp.c_str());
	Fd fd = write_temp(tmp, img.payload);
	if (!fd)
		return;
	int rc = ::link(tmp.c_str(), path.c_str());
	int err = errno;
	::unlink(tmp.c_str());
	if (rc == 0 && img.damage)
		keep_damaged_aside(image, img.damage);
	else if (rc != 0 && err != EEXIST)
		NVRAM_DIAG("cannot create %s: %s", path.c_str(), std::strerror(err));
}

// A live file that cannot be used is moved to <path>.bad (when path still
// names it), so that the next open rebuilds the store from the image.
void set_aside(int fd, const std::string &path, const char *why)
{
	struct stat mine, named;
	bool same = ::fstat(fd, &mine) == 0 && ::stat(path.c_str(), &named) == 0 &&
		    mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
	std::optional<std::string> bad;
	if (same && (bad = keep_aside(path)))
		NVRAM_DIAG("live store %s is unusable (%s): kept as %s, starting again from the "
			   "committed state", path.c_str(), why, bad->c_str());
	else if (same)
		NVRAM_DIAG("live store %s is unusable (%s): %s", path.c_str(), why,
			   std::strerror(errno));
}

} // namespace

std::optional<LiveFile> LiveFile::open(const std::string &path, const std::string &image)
{
	for (int attempt = 0; attempt < 8; ++attempt) {
		Fd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
		if (fd) {
			if (auto live = attach(std::move(fd), path))
				return live;
			continue;
		}
		if (errno != ENOENT) {
			NVRAM_DIAG("cannot open %s: %s", path.c_str(), std::strerror(errno));
			return std::nullopt;
		}
		create_from_image(path, image);
	}
	NVRAM_DIAG("cannot open the live store %s", path.c_str());
	return std::nullopt;
}

std::optional<LiveFile> LiveFile::replace(const std::string &path, std::string_view journal)
{
	std::string tmp = path + ".compact";
	::unlink(tmp.c_str()); // left by a compaction that was killed; we hold the lock
	Fd fd = write_temp(tmp, journal);
	if (!fd)
		return std::nullopt;
	if (::rename(tmp.c_str(), path.c_str()) != 0) {
		NVRAM_DIAG("cannot replace %s: %s", path.c_str(), std::strerror(errno));
		::unlink(tmp.c_str());
		return std::nullopt;
	}
	return attach(std::move(fd), path);
}

std::optional<LiveFile> LiveFile::attach(Fd fd, const std::string &path)
{
	struct stat st;
	if (::fstat(fd.get(), &st) != 0) {
		NVRAM_DIAG("cannot stat %s: %s", path.c_str(), std::strerror(errno));
		return std::nullopt;
	}
	const char *bad = nullptr;
	if (!S_ISREG(st.st_mode))
		bad = "not a regular file";
	else if (st.st_uid != ::geteuid())
		bad = "owned by another user"; // /tmp is writable by everyone
	else if (st.st_size < kDataOffset)
		bad = "shorter than its header";
	LiveFile live;
	if (!bad) {
		void *map = ::mmap(nullptr, sizeof(LiveHeader), PROT_READ | PROT_WRITE, MAP_SHARED,
				   fd.get(), 0);
		if (map == MAP_FAILED) {
			NVRAM_DIAG("cannot map %s: %s", path.c_str(), std::strerror(errno));
			return std::nullopt;
		}
		live.hdr_ = static_cast<LiveHeader *>(map);
		// Writers publish a length only after its bytes are written: the
		// length is loaded first, the size taken after it.
		uint64_t len = live.length();
		if (live.hdr_->magic != kLiveMagic || live.hdr_->version != kLiveVersion)
			bad = "bad magic or version";
		else if (::fstat(fd.get(), &st) != 0 || len > uint64_t(st.st_size - kDataOffset))
			bad = "journal length past the end of the file";
	}
	if (bad) {
		set_aside(fd.get(), path, bad);
		return std::nullopt;
	}
	live.fd_ = std::move(fd);
	live.dev_ = st.st_dev;
	live.ino_ = st.st_ino;
	return live;
}

LiveFile::LiveFile(LiveFile &&o) noexcept
	: fd_(std::move(o.fd_)), hdr_(std::exchange(o.hdr_, nullptr)), dev_(o.dev_), ino_(o.ino_)
{
}

LiveFile &LiveFile::operator=(LiveFile &&o) noexcept
{
	if (this != &o) {
		if (hdr_)
			::munmap(hdr_, sizeof(LiveHeader));
		fd_ = std::move(o.fd_);
		hdr_ = std::exchange(o.hdr_, nullptr);
		dev_ = o.dev_;
		ino_ = o.ino_;
	}
	return *this;
}

LiveFile::~LiveFile()
{
	if (hdr_)
		::munmap(hdr_, sizeof(LiveHeader));
}

void LiveFile::publish(uint64_t length)
{
	std::atomic_ref<uint64_t>(hdr_->length).store(length, std::memory_order_release);
}

void LiveFile::mark_stale()
{
	std::atomic_ref<uint32_t>(hdr_->stale).store(1, std::memory_order_release);
}

bool LiveFile::named_by(const std::string &path) const
{
	struct stat st;
	return ::stat(path.c_str(), &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_;
}

std::optional<std::string> LiveFile::read(uint64_t from, uint64_t to) const
{
	struct stat st;
	if (to < from || ::fstat(fd_.get(), &st) != 0 || uint64_t(st.st_size) < kDataOffset + to)
		return std::nullopt;
	return read_exact(fd_.get(), kDataOffset + off_t(from), size_t(to - from));
}

bool LiveFile::write_at(uint64_t at, std::string_view records)
{
	return write_all(fd_.get(), records, kDataOffset + off_t(at));
}

} // namespace zelt::nvram
