// The unit's flash kind, cached for every process in POSIX shared memory,
// and eMMC partition paths by name.
#include "core/bounded_copy.hpp"
#include "core/c_boundary.hpp"
#include "core/fd.hpp"
#include "zelt/flash.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace zelt::flash {
namespace {

// detect_partition_type creates this object once and get_partition_type only opens it, so
// detection has to run before the first query.
constexpr const char *kShmName = "/partition_check_shm";
constexpr int kOpenAttempts = 11;

// The 4-byte object mapped shared; unmapped on scope exit.
class SharedWord {
public:
	// A failed mapping leaves word_ null, so callers test get() before using it. The descriptor
	// stays with the caller, and the mapping outlives its closing.
	explicit SharedWord(int fd)
	{
		void *p = ::mmap(nullptr, sizeof(int32_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
		if (p != MAP_FAILED)
			word_ = static_cast<int32_t *>(p);
	}
	~SharedWord()
	{
		if (word_)
			::munmap(word_, sizeof(int32_t));
	}
	// A copy would unmap the same address a second time.
	SharedWord(const SharedWord &) = delete;
	SharedWord &operator=(const SharedWord &) = delete;
	int32_t *get() const { return word_; }

private:
	int32_t *word_ = nullptr;
};

} // namespace
} // namespace zelt::flash

using namespace zelt;
using namespace zelt::flash;

extern "C" {

ZELT_API int detect_partition_type(void)
{
	return c_boundary(-1, [&] {
		// O_EXCL lets only one caller create the object. A second call fails with EEXIST, returns
		// -1 and leaves the stored answer alone.
		UniqueFd fd(::shm_open(kShmName, O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600));
		if (!fd) {
			std::perror("shm_open()");
			return -1;
		}
		// A new object has size 0, and touching its mapping before it is sized raises SIGBUS. The
		// added bytes are zero, so a reader arriving before the store below sees 0.
		if (::ftruncate(fd.get(), sizeof(int32_t)) != 0) {
			std::perror("ftruncate()");
			return -1;
		}
		SharedWord word(fd.get());
		if (!word.get()) {
			std::perror("mmap()");
			return -1;
		}
		// Whether this device opens is the entire test: any failure to open it is stored as 0, not
		// eMMC.
		UniqueFd mmc(::open("/dev/mmcblk0", O_RDONLY | O_CLOEXEC));
		std::atomic_thread_fence(std::memory_order_seq_cst);
		// The atomic store means a reader in another process sees either the initial 0 or the
		// final value.
		__atomic_store_n(word.get(), mmc ? 1 : 0, __ATOMIC_SEQ_CST);
		std::atomic_thread_fence(std::memory_order_seq_cst);
		return 0;
	});
}

ZELT_API int get_partition_type(void)
{
	return c_boundary(-1, [&] {
		UniqueFd fd;
		for (int attempt = 0; attempt < kOpenAttempts; attempt++) {
			fd.reset(::shm_open(kShmName, O_RDWR | O_CLOEXEC, 0600));
			// Only a missing object is worth another try, in case its creator is just starting.
			// The attempts follow each other without a pause, so this covers a very short gap
			// only.
			if (fd || errno != ENOENT)
				break;
		}
		if (!fd) {
			std::perror("shm_open()");
			return -1;
		}
		// An object cut short (its creator died before sizing it) holds no
		// answer; mapping it would fault on the read.
		off_t size = ::lseek(fd.get(), 0, SEEK_END);
		if (size < static_cast<off_t>(sizeof(int32_t)))
			return 0;
		SharedWord word(fd.get());
		if (!word.get()) {
			std::perror("mmap()");
			return -1;
		}
		std::atomic_thread_fence(std::memory_order_seq_cst);
		int32_t v = __atomic_load_n(word.get(), __ATOMIC_SEQ_CST);
		std::atomic_thread_fence(std::memory_order_seq_cst);
		return v == 1 ? 1 : 0;
	});
}

ZELT_API int get_specified_partition(char *out, int out_length, const char *name)
{
	if (!name || !*name)
		return 0;
	int type = get_partition_type();
	// 0 and -1 go straight back with out untouched. Only a return of 1 means that a path was
	// built.
	if (type != 1)
		return type;
	return c_boundary(-1, [&] {
		char path[128];
		std::snprintf(path, sizeof path, "/dev/mmcblk0p%d", shared_get_mmc_index(name));
		if (out && out_length > 0)
			bounded_copy(out, static_cast<size_t>(out_length), path);
		return 1;
	});
}

} // extern "C"
