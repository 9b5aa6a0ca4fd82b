// Files kept in NVRAM: pack with tar, store as hex chunks, restore.
#include "core/archive.hpp"
#include "core/c_boundary.hpp"
#include "core/command.hpp"
#include "core/read_file.hpp"

#include "zelt/archive.h"
#include "zelt/exec.h"
#include "zelt_nvram.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

// The messages of this family carry "[function line]".
#define ARCHIVE_MSG(out, fmt, ...) std::fprintf((out), "[%s %d] " fmt, __func__, __LINE__ __VA_OPT__(,) __VA_ARGS__)

namespace zelt::core {
namespace {

// Runs one shell line whole through doSystem; true when it exited with status 0.
bool run_line(const std::string &line)
{
	// Pending stdio output is written first, so messages printed before the command also appear
	// before the command's own output.
	std::fflush(nullptr);
	int st = run_whole(Command(line));
	// The -1 test comes first because -1 is no wait status: run_whole returns it when the line was
	// too long and nothing ran.
	return st != -1 && WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

// A null path, a missing file and an empty file all give 0, which the callers treat as "not
// there". Sizes beyond INT_MAX are capped because the C entry points return int.
int file_size(const char *path)
{
	struct stat st;
	if (!path || ::stat(path, &st) != 0)
		return 0;
	return st.st_size > INT_MAX ? INT_MAX : static_cast<int>(st.st_size);
}

// Packs path into kArchivePath, reads that archive back and spreads it over the keys prefix_0,
// prefix_1 and so on. Each failure returns -1 before the save at the end, which is reached only
// when every chunk has been set.
int store_chunks(const char *path, const char *prefix)
{
	int size = file_size(path);
	if (size == 0) {
		ARCHIVE_MSG(stderr, "%s not exist\n", path);
		return -1;
	}
	ARCHIVE_MSG(stdout, "%s iFileSize = %d\n", path, size);
	size = FileCompress(path, kArchivePath);
	if (size == 0) {
		ARCHIVE_MSG(stderr, "compress %s fail\n", path);
		return -1;
	}
	ARCHIVE_MSG(stdout, "compress %s iFileSize = %d\n", path, size);
	// The limit is 1,792 * 50 = 89,600 bytes, so the loop below never needs more than kMaxChunks
	// keys, the number restore_chunks is willing to read.
	if (static_cast<size_t>(size) > kMaxArchive) {
		ARCHIVE_MSG(stderr, "compress %s file size (%d) too large, ignore\n", path, size);
		return -1;
	}
	// Asking for one byte more than allowed makes an archive that grew after the size check show
	// up as too large, instead of being cut at the limit and stored as if complete.
	auto data = read_file(kArchivePath, kMaxArchive + 1);
	if (!data) {
		ARCHIVE_MSG(stderr, "open %s fail\n", kArchivePath);
		return -1;
	}
	if (data->size() > kMaxArchive) {
		ARCHIVE_MSG(stderr, "compress %s file size (%zu) too large, ignore\n", path, data->size());
		return -1;
	}
	int n = 0;
	// A 4,000-byte archive gives chunks of 1,792, 1,792 and 416 bytes, stored as 3,584, 3,584 and
	// 832 hex digits; n ends at 3, the first index that may hold an old chunk.
	for (size_t off = 0; off < data->size(); off += kChunkBytes, n++) {
		std::string hex = hex_encode(std::string_view(*data).substr(off, kChunkBytes));
		ARCHIVE_MSG(stdout, "hexRow = %s\n", hex.c_str());
		if (zeltNvramConfig_set(chunk_key(prefix, n).c_str(), hex.c_str()) != 0) {
			ARCHIVE_MSG(stderr, "set %s fail\n", chunk_key(prefix, n).c_str());
			return -1;
		}
	}
	// Chunks of a longer earlier archive would be read back after the new
	// one and corrupt it.
	for (int i = n; i < kMaxChunks && zeltNvramConfig_exist(chunk_key(prefix, i).c_str()); i++)
		zeltNvramConfig_unset(chunk_key(prefix, i).c_str());
	zeltNvramConfig_save();
	return 0;
}

// Returns 0 when no first chunk exists, 1 after a successful unpack, and -1 on failure, with the
// stored chunks left in place.
int restore_chunks(const char *prefix)
{
	if (!zeltNvramConfig_exist(chunk_key(prefix, 0).c_str()))
		return 0;
	std::string archive;
	std::vector<std::string> keys;
	for (int n = 0; n < kMaxChunks; n++) {
		std::string key = chunk_key(prefix, n);
		ARCHIVE_MSG(stdout, "get  sNvramKey = %s \n", key.c_str());
		std::string_view hex = zeltNvramConfig_get(key.c_str());
		// The first empty value marks the end of the archive, so chunks behind a gap are not read.
		if (hex.empty())
			break;
		ARCHIVE_MSG(stdout, "hexRow = %.*s\n", static_cast<int>(std::min(hex.size(), kChunkHex)),
			    hex.data());
		// store_chunks writes at most kChunkHex digits per key, so a longer value is refused just
		// like one with bad digits.
		auto bytes = hex.size() <= kChunkHex ? hex_decode(hex) : std::nullopt;
		if (!bytes) {
			ARCHIVE_MSG(stderr, "%s is not a hex chunk, nothing restored\n", key.c_str());
			return -1;
		}
		archive += *bytes;
		keys.push_back(std::move(key));
	}
	// The file is written only after all chunks have decoded, so a bad chunk leaves an existing
	// archive file untouched. Mode 0600 keeps the contents readable by the owner alone.
	if (write_file_atomic(kArchivePath, archive, 0600) != 0) {
		ARCHIVE_MSG(stderr, "open %s fail\n", kArchivePath);
		return -1;
	}
	if (!FileDecompress(kArchivePath)) {
		ARCHIVE_MSG(stderr, "decompress fail \n");
		return -1;
	}
	ARCHIVE_MSG(stderr, "decompress ok \n");
	// Dropping the keys has to wait for the unpack: until then they are the source for another
	// attempt.
	for (const auto &key : keys)
		zeltNvramConfig_unset(key.c_str());
	return 1;
}

} // namespace
} // namespace zelt::core

using namespace zelt::core;

extern "C" {

ZELT_API int FileExist(const char *path)
{
	return file_size(path);
}

ZELT_API int FileCompress(const char *source, const char *archive)
{
	if (!source || !archive || !*source || !*archive)
		return 0;
	return c_boundary(0, [&] {
		// An older archive is removed first, so its size cannot be taken for the result of this
		// run. The outcome is ignored, since tar's own status decides.
		run_line(remove_line(archive));
		if (!run_line(compress_line(archive, source))) {
			// A partial archive must not be stored as if it were whole.
			ARCHIVE_MSG(stderr, "tar of %s failed\n", source);
			run_line(remove_line(archive));
			return 0;
		}
		return file_size(archive);
	});
}

ZELT_API int FileDecompress(const char *archive)
{
	if (!archive || file_size(archive) == 0) {
		ARCHIVE_MSG(stdout, "file(%s) not exist\n", archive ? archive : "(null)");
		return 0;
	}
	return c_boundary(0, [&] { return run_line(decompress_line(archive)) ? 1 : 0; });
}

ZELT_API int FileToNvram(const char *path, const char *prefix)
{
	if (!path || !prefix)
		return -1;
	return c_boundary(-1, [&] { return store_chunks(path, prefix); });
}

// Removes chunks from index 0 up to the first missing key, at most kMaxChunks of them, and returns
// how many were removed. The save runs even when that number is 0.
ZELT_API int FileToNvram_clear(const char *prefix)
{
	if (!prefix)
		return -1;
	return c_boundary(-1, [&] {
		int n = 0;
		while (n < kMaxChunks && zeltNvramConfig_exist(chunk_key(prefix, n).c_str()))
			zeltNvramConfig_unset(chunk_key(prefix, n++).c_str());
		zeltNvramConfig_save();
		return n;
	});
}

// A null prefix gives 0, the same answer as "nothing stored"; an exception gives -1.
ZELT_API int NvramToFile(const char *prefix)
{
	if (!prefix)
		return 0;
	return c_boundary(-1, [&] { return restore_chunks(prefix); });
}

} // extern "C"
