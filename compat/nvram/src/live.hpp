// The live store: one journal file (tmpfs on the router) shared by every
// process. It starts with a small header that each process maps; the rest is
// records appended under a lock. A reader learns of changes by one load of
// the published length, so an unchanged store costs no system call.
//
// Locks (POSIX record locks on header bytes, per process):
//   kWriteLockByte  held while appending or compacting;
//   kSaveLockByte   held while committing the image, and by a compaction
//                   before it replaces the file, so commits never interleave.
// A compaction writes the live keys to a new file, renames it over the live
// path and then marks the old file stale; holders of the old file reopen.
#pragma once

#include "files.hpp"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>

namespace zelt::nvram {

struct LiveHeader {
	uint32_t magic;
	uint32_t version;
	uint64_t length; // journal bytes published after the header (atomic)
	uint32_t stale;  // 1 once a compaction has replaced this file (atomic)
	uint32_t reserved[11];
};
static_assert(sizeof(LiveHeader) == 64);

constexpr uint32_t kLiveMagic = 0x4c564e5a; // "ZNVL"
constexpr uint32_t kLiveVersion = 1;
constexpr off_t kWriteLockByte = 0;
constexpr off_t kSaveLockByte = 1;

class LiveFile {
public:
	// Opens the live store at path. When it does not exist yet (first use
	// after boot) it is created from the persistent image, atomically, so
	// that two first processes agree on one file.
	static std::optional<LiveFile> open(const std::string &path, const std::string &image);
	// Writes a new live file holding journal and renames it over path.
	static std::optional<LiveFile> replace(const std::string &path, std::string_view journal);

	LiveFile(LiveFile &&o) noexcept;
	LiveFile &operator=(LiveFile &&o) noexcept;
	~LiveFile();

	// Read at every get: inline, two loads from the shared header.
	uint64_t length() const { return std::atomic_ref<uint64_t>(hdr_->length).load(std::memory_order_acquire); }
	bool stale() const
	{
		return std::atomic_ref<uint32_t>(hdr_->stale).load(std::memory_order_acquire) != 0;
	}
	void publish(uint64_t length);
	void mark_stale();

	// True while path still names this file.
	bool named_by(const std::string &path) const;

	int fd() const { return fd_.get(); }
	dev_t dev() const { return dev_; }
	ino_t ino() const { return ino_; }

	// Journal bytes [from, to); nullopt when the file is shorter.
	std::optional<std::string> read(uint64_t from, uint64_t to) const;
	bool write_at(uint64_t at, std::string_view records);

private:
	LiveFile() = default;
	static std::optional<LiveFile> attach(Fd fd, const std::string &path);

	Fd fd_;
	LiveHeader *hdr_ = nullptr;
	dev_t dev_ = 0;
	ino_t ino_ = 0;
};

} // namespace zelt::nvram
