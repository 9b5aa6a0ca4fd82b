#include "store.hpp"

#include "image.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <pthread.h>

namespace zelt::nvram {

namespace {

// Replaced texts stay allocated for a while: callers commonly hold one get's
// pointer across the next get (two gets as arguments of one printf) while
// another process may change that key in between.
constexpr size_t kRetireKeep = 64;
constexpr size_t kRetireMin = 8;
constexpr size_t kRetireBytes = size_t{1} << 20;

// The journal is rewritten once it is this many times the live data.
constexpr uint64_t kCompactFactor = 4;
constexpr uint64_t kCompactSlack = 256 << 10;

constexpr const char *kDefaultLive = "/tmp/.zelt_nvram";
constexpr const char *kDefaultImage = "/overlay/nvram/zelt_nvram.img";

Store *g_store;

std::string env_or(const char *name, const char *fallback)
{
	const char *v = std::getenv(name);
	return v && *v ? v : fallback;
}

long coarse_seconds()
{
	struct timespec ts;
	::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts); // vDSO: no system call
	return long(ts.tv_sec);
}

} // namespace

Store &Store::instance()
{
	// Never destroyed: other libraries' exit handlers may still read settings.
	static Store *store = [] {
		g_store = new Store();
		::pthread_atfork(nullptr, nullptr, &Store::on_fork_child);
		return g_store;
	}();
	return *store;
}

Store::Store()
	: live_path_(env_or("ZELT_NVRAM_LIVE", kDefaultLive)),
	  image_path_(env_or("ZELT_NVRAM_IMAGE", kDefaultImage))
{
}

// The child shares the parent's descriptor and mapping: it opens its own at
// its next call and reads the journal again. It also reads the paths again,
// so a child started with other ZELT_NVRAM_* settings uses those.
void Store::on_fork_child()
{
	if (g_store)
		g_store->forked_ = g_store->reload_ = true;
}

void Store::catch_up(bool retry_now)
{
	for (int round = 0; round < 64; ++round) {
		if (reload_ || !live_ || live_->stale()) {
			if (!reattach(retry_now))
				return;
			continue;
		}
		advance();
		return;
	}
}

// Applies what other processes appended since our last look at this file.
void Store::advance()
{
	uint64_t len = live_->length();
	if (len == offset_)
		return;
	if (len < offset_) { // a journal never shrinks in place
		report_damage(offset_, len);
		load_whole();
		return;
	}
	auto data = live_->read(offset_, len);
	Records parsed = data ? parse_records(*data, true) : Records{{}, false};
	apply(parsed.records, false);
	if (!parsed.complete)
		report_damage(offset_, len);
	offset_ = len;
}

bool Store::reattach(bool retry_now)
{
	if (!live_ && !reload_ && !retry_now && coarse_seconds() < next_retry_)
		return false;
	if (forked_) {
		forked_ = false;
		live_path_ = env_or("ZELT_NVRAM_LIVE", kDefaultLive);
		image_path_ = env_or("ZELT_NVRAM_IMAGE", kDefaultImage);
	}
	auto next = LiveFile::open(live_path_, image_path_);
	if (!next) {
		// Readers go on with the last state they saw and try again once a
		// second (writers at every call), not at every get.
		live_.reset();
		reload_ = false;
		next_retry_ = coarse_seconds() + 1;
		return false;
	}
	live_ = std::move(next);
	reload_ = false;
	load_whole();
	return true;
}

void Store::load_whole()
{
	uint64_t len = live_->length();
	auto data = live_->read(0, len);
	Records parsed = data ? parse_records(*data, true) : Records{{}, false};
	apply(parsed.records, true);
	if (!parsed.complete)
		report_damage(0, len);
	offset_ = len;
}

// Applies records in journal order, last one per key winning. With whole,
// the records are the full state: keys they do not name are removed.
// Unchanged values keep their storage either way.
void Store::apply(const std::vector<Record> &records, bool whole)
{
	std::unordered_map<std::string_view, std::optional<std::string_view>> last;
	last.reserve(records.size());
	for (const Record &r : records)
		last[r.key] = r.value;
	if (whole) {
		for (auto it = map_.begin(); it != map_.end();) {
			auto item = *it;
			auto n = last.find(item.first);
			if (n == last.end() || !n->second) {
				live_bytes_ -= record_size(item.first, item.second.view());
				retire(std::move(item.second));
				it = map_.erase(it);
				++generation_;
			} else {
				++it;
			}
		}
	}
	for (const auto &[key, value] : last) {
		if (value)
			put(key, *value);
		else
			erase(key);
	}
}

void Store::report_damage(uint64_t from, uint64_t to)
{
	NVRAM_DIAG("live store %s: journal damaged between bytes %llu and %llu; skipped",
		   live_path_.c_str(), (unsigned long long)from, (unsigned long long)to);
	needs_compact_ = true;
}

void Store::put(std::string_view key, std::string_view value)
{
	Value *cur = map_.find(key);
	if (!cur) {
		map_.insert(key, Value(value));
	} else {
		if (cur->view() == value)
			return;
		Value next(value);
		live_bytes_ -= record_size(key, cur->view());
		retire(std::exchange(*cur, std::move(next)));
	}
	live_bytes_ += record_size(key, value);
	++generation_;
}

void Store::erase(std::string_view key)
{
	Value *cur = map_.find(key);
	if (!cur)
		return;
	live_bytes_ -= record_size(key, cur->view());
	retire(std::move(*cur));
	map_.erase(key);
	++generation_;
}

void Store::retire(Value &&v)
{
	retired_bytes_ += v.size() + 1;
	retired_.push_back(std::move(v));
	while (retired_.size() > kRetireKeep ||
	       (retired_.size() > kRetireMin && retired_bytes_ > kRetireBytes)) {
		retired_bytes_ -= retired_.front().size() + 1;
		retired_.pop_front();
	}
}

int Store::write(std::string_view key, std::optional<std::string_view> value)
{
	for (int round = 0; round < 64; ++round) {
		sync(true);
		if (!live_)
			return -1;
		std::optional<Compacted> next;
		{
			ByteLock lock(live_->fd(), kWriteLockByte);
			if (!lock)
				return -1;
			if (!still_current())
				continue; // replaced while we waited: take the new file's lock
			advance(); // writers that went before us
			const Value *cur = map_.find(key);
			bool present = cur != nullptr;
			if (value ? present && cur->view() == *value : !present)
				return 0;
			size_t after = live_bytes_ + (value ? record_size(key, *value) : 0) -
				       (present ? record_size(key, cur->view()) : 0);
			if (after > kMaxLiveBytes) {
				NVRAM_DIAG("store full: %s not set", std::string(key).c_str());
				return -1;
			}
			std::string rec;
			append_record(rec, key, value);
			uint64_t at = offset_;
			if (!live_->write_at(at, rec)) {
				NVRAM_DIAG("cannot write %s: %s", live_path_.c_str(), std::strerror(errno));
				return -1;
			}
			live_->publish(at + rec.size());
			try {
				if (value)
					put(key, *value);
				else
					erase(key);
			} catch (...) {
				reload_ = true; // published, but our cache missed it
				throw;
			}
			offset_ = at + rec.size();
			if (needs_compact_ || offset_ > kCompactFactor * live_bytes_ + kCompactSlack)
				next = compact();
		}
		// Both locks are released before the old descriptor is closed. Others
		// may have appended to the new file already: we go on from what we
		// wrote, which is what map_ holds.
		if (next) {
			live_ = std::move(next->file);
			offset_ = next->length;
			needs_compact_ = false;
		}
		return 0;
	}
	return -1;
}

// Under a lock of live_: false when live_ is stale. A compaction that was
// killed between its rename and marking the old file stale leaves a file
// that the live path no longer names; it is marked stale here, so that its
// readers and writers move on to the current file.
bool Store::still_current()
{
	if (!live_->stale() && !live_->named_by(live_path_))
		live_->mark_stale();
	return !live_->stale();
}

// Called under the write lock with map_ up to date: writes the live keys to
// a new file, renames it over the live path and marks the old file stale.
std::optional<Store::Compacted> Store::compact()
{
	ByteLock save_lock(live_->fd(), kSaveLockByte); // a commit in progress ends first
	if (!save_lock)
		return std::nullopt;
	std::string journal;
	journal.reserve(live_bytes_);
	for (const auto &[key, value] : map_)
		append_record(journal, key, value.view());
	auto next = LiveFile::replace(live_path_, journal);
	if (!next)
		return std::nullopt;
	live_->mark_stale();
	return Compacted{std::move(*next), journal.size()};
}

int Store::save()
{
	for (int round = 0; round < 64; ++round) {
		sync(true);
		if (!live_)
			return -1;
		// Commits are serialised, and no compaction swaps the file meanwhile,
		// so a later commit always writes a later state.
		ByteLock lock(live_->fd(), kSaveLockByte);
		if (!lock)
			return -1;
		if (!still_current())
			continue;
		advance();
		std::vector<std::pair<std::string_view, std::string_view>> entries;
		entries.reserve(map_.size());
		for (const auto &[key, value] : map_)
			entries.emplace_back(key, value.view());
		std::sort(entries.begin(), entries.end());
		return write_image(image_path_, encode_image(entries)) ? 0 : -1;
	}
	return -1;
}

std::vector<std::pair<std::string, std::string>> Store::sorted_copy()
{
	sync();
	std::vector<std::pair<std::string, std::string>> out;
	out.reserve(map_.size());
	for (const auto &[key, value] : map_)
		out.emplace_back(key, std::string(value.view()));
	std::sort(out.begin(), out.end());
	return out;
}

} // namespace zelt::nvram
