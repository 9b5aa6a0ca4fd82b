// The persistent image: read and checked when the live store is first
// created after boot, written whole on every commit.
#pragma once

#include <string>
#include <string_view>

namespace zelt::nvram {

struct ImageLoad {
	std::string payload;         // records of the committed state ("" if none)
	const char *damage = nullptr; // why the image cannot be used, else nullptr
};

// Reads and checks the image. A missing image is an empty state; an
// unreadable or damaged one is reported as damage (payload stays empty).
ImageLoad load_image(const std::string &path);

// Moves a damaged image to <path>.bad, so the next commit does not overwrite
// the only copy, and says so on standard error.
void keep_damaged_aside(const std::string &path, const char *damage);

// Commits data as the new image: <path>.tmp in the same folder (created when
// missing), fsync, rename over path, fsync of the folder. After a crash at
// any instant path holds the old or the new image. The caller serialises
// writers (the .tmp name is fixed). Returns false with a report on failure.
bool write_image(const std::string &path, std::string_view data);

} // namespace zelt::nvram
