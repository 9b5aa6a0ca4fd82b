// The per-process view of the live store: a cache of every key, kept in
// step with the shared journal. A value's text lives in its own heap block
// that moves only when that key changes, so pointers handed to callers stay
// put while other keys change, rehash or reload.
#pragma once

#include "format.hpp"
#include "key_table.hpp"
#include "live.hpp"

#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zelt::nvram {

class Value {
public:
	Value() = default; // an empty slot of the key table
	explicit Value(std::string_view v) : text_(new char[v.size() + 1]), size_(v.size())
	{
		std::memcpy(text_.get(), v.data(), v.size());
		text_[v.size()] = '\0';
	}
	char *text() const { return text_.get(); }
	size_t size() const { return size_; }
	std::string_view view() const { return {text_.get(), size_}; }

private:
	std::unique_ptr<char[]> text_;
	size_t size_ = 0;
};

class Store {
public:
	static Store &instance();

	// The value of key, or nullptr; catches up with other processes first.
	const Value *find(std::string_view key)
	{
		sync();
		return map_.find(key);
	}
	// Changes whenever the view may have changed (own writes, other
	// processes' records, reloads).
	unsigned long generation()
	{
		sync();
		return generation_;
	}
	// The number of keys.
	size_t size()
	{
		sync();
		return map_.size();
	}
	// Whether the live store is open after catching up (else every get
	// reads the last state seen, or nothing).
	bool readable()
	{
		sync(true);
		return live_.has_value();
	}
	// Sets (value) or unsets (nullopt) key for every process. 0 or -1.
	int write(std::string_view key, std::optional<std::string_view> value);
	// Commits the current state to the persistent image. 0 or -1.
	int save();
	// Every entry, copied, in key order.
	std::vector<std::pair<std::string, std::string>> sorted_copy();

private:
	Store();
	static void on_fork_child();

	bool fresh() const
	{
		return !reload_ && live_ && !live_->stale() && live_->length() == offset_;
	}
	void sync(bool retry_now = false)
	{
		if (!fresh()) {
			++generation_;
			catch_up(retry_now);
		}
	}
	void catch_up(bool retry_now);
	void advance();
	bool reattach(bool retry_now);
	void load_whole();
	void apply(const std::vector<Record> &records, bool whole);
	void report_damage(uint64_t from, uint64_t to);
	void put(std::string_view key, std::string_view value);
	void erase(std::string_view key);
	void retire(Value &&v);
	bool still_current();
	struct Compacted {
		LiveFile file;
		uint64_t length; // journal bytes written, all of map_
	};
	std::optional<Compacted> compact();

	std::string live_path_;
	std::string image_path_;
	std::optional<LiveFile> live_;
	uint64_t offset_ = 0; // journal bytes of live_ applied to map_
	bool reload_ = false; // read the whole journal again (after fork or a failure)
	bool forked_ = false; // read the paths again
	bool needs_compact_ = false; // the journal showed damage: rewrite it
	long next_retry_ = 0; // coarse seconds; readers retry a failed open once a second
	KeyTable<Value> map_;
	size_t live_bytes_ = 0; // record bytes of map_
	unsigned long generation_ = 0;
	std::deque<Value> retired_;
	size_t retired_bytes_ = 0;
};

} // namespace zelt::nvram
