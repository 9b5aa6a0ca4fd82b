// The store's key table: open addressing with linear probing over a power of
// two of 16-byte slots (a hash and an entry pointer). An entry is one block:
// its Value, then the key's bytes, so a lookup reads one slot and one entry.
// Entries never move on growth (only slots do), and a Value's text never
// moves with its entry, so pointers handed to callers stay put.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

namespace zelt::nvram {

// A word at a time: the store's keys are short texts ("wl0_ssid"). The
// tail is read with loads that overlap what came before (never through a
// byte copy, which stalls the load that follows it).
inline uint64_t load64(const char *p)
{
	uint64_t w;
	std::memcpy(&w, p, 8);
	return w;
}

inline uint64_t load32(const char *p)
{
	uint32_t w;
	std::memcpy(&w, p, 4);
	return w;
}

// One multiply per word. The table picks slots by the top bits of the
// result, which every input bit reaches through the multiplications.
inline uint64_t key_hash(std::string_view s)
{
	const char *p = s.data();
	size_t n = s.size();
	uint64_t h = 0x9e3779b97f4a7c15ULL ^ n;
	uint64_t tail;
	if (n >= 8) {
		for (size_t i = 0; i + 8 < n; i += 8)
			h = (h ^ load64(p + i)) * 0xbf58476d1ce4e5b9ULL;
		tail = load64(p + n - 8);
	} else if (n >= 4) {
		tail = load32(p) << 32 | load32(p + n - 4);
	} else if (n > 0) {
		tail = static_cast<uint64_t>(static_cast<unsigned char>(p[0])) << 16 |
		       static_cast<uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8 |
		       static_cast<unsigned char>(p[n - 1]);
	} else {
		tail = 0;
	}
	h = (h ^ tail) * 0x94d049bb133111ebULL;
	return h ^ (h >> 47);
}

// Equal texts of equal length n, compared a word at a time with the same
// overlapping loads as the hash (no call for the short keys of the store).
inline bool same_bytes(const char *a, const char *b, size_t n)
{
	if (n >= 8) {
		for (size_t i = 0; i + 8 < n; i += 8)
			if (load64(a + i) != load64(b + i))
				return false;
		return load64(a + n - 8) == load64(b + n - 8);
	}
	if (n >= 4)
		return load32(a) == load32(b) && load32(a + n - 4) == load32(b + n - 4);
	for (size_t i = 0; i < n; i++)
		if (a[i] != b[i])
			return false;
	return true;
}

template <typename V> class KeyTable {
	struct Entry {
		V value;
		size_t key_len;
		const char *key_data() const { return reinterpret_cast<const char *>(this + 1); }
		std::string_view key() const { return {key_data(), key_len}; }
	};
	struct Slot {
		uint64_t hash = 0;
		Entry *entry = nullptr; // nullptr: free (hash 0) or removed (hash 1)
	};
	static constexpr uint64_t kRemoved = 1;

public:
	// What iteration yields: the key and its value.
	struct Item {
		std::string_view first;
		V &second;
	};
	class iterator {
	public:
		iterator(Slot *at, Slot *end) : at_(at), end_(end) { skip(); }
		Item operator*() const { return {at_->entry->key(), at_->entry->value}; }
		iterator &operator++()
		{
			++at_;
			skip();
			return *this;
		}
		bool operator==(const iterator &o) const { return at_ == o.at_; }
		bool operator!=(const iterator &o) const { return at_ != o.at_; }

	private:
		friend class KeyTable;
		void skip()
		{
			while (at_ != end_ && !at_->entry)
				++at_;
		}
		Slot *at_, *end_;
	};

	KeyTable() = default;
	KeyTable(const KeyTable &) = delete;
	KeyTable &operator=(const KeyTable &) = delete;
	~KeyTable()
	{
		for (Slot &s : slots_)
			if (s.entry)
				destroy(s.entry);
	}

	size_t size() const { return size_; }
	iterator begin() { return {slots_.data(), slots_.data() + slots_.size()}; }
	iterator end() { return {slots_.data() + slots_.size(), slots_.data() + slots_.size()}; }

	// The value of key, or nullptr.
	V *find(std::string_view key)
	{
		Slot *s = slot_of(key);
		return s ? &s->entry->value : nullptr;
	}
	// Adds key (absent: callers look it up first).
	void insert(std::string_view key, V &&value)
	{
		if ((size_ + removed_ + 1) * 8 > slots_.size() * 7)
			grow();
		void *mem = ::operator new(sizeof(Entry) + key.size());
		Entry *e = new (mem) Entry{std::move(value), key.size()};
		std::memcpy(reinterpret_cast<char *>(e + 1), key.data(), key.size());
		place(hash_of(key), e);
		++size_;
	}
	// Removes the entry an iterator is at; the iterator moves on.
	iterator erase(iterator it)
	{
		remove(it.at_);
		++it;
		return it;
	}
	// Removes key; false when it was absent.
	bool erase(std::string_view key)
	{
		Slot *s = slot_of(key);
		if (!s)
			return false;
		remove(s);
		return true;
	}

private:
	Slot *slot_of(std::string_view key)
	{
		if (slots_.empty())
			return nullptr;
		uint64_t h = hash_of(key);
		// At most 7/8 of the slots are taken: the probe meets a free one.
		for (size_t i = h >> shift_;; i = (i + 1) & mask_) {
			Slot &s = slots_[i];
			if (s.entry) {
				if (s.hash == h && s.entry->key_len == key.size() &&
				    same_bytes(s.entry->key_data(), key.data(), key.size()))
					return &s;
			} else if (s.hash != kRemoved) {
				return nullptr;
			}
		}
	}
	void remove(Slot *s)
	{
		destroy(s->entry);
		s->entry = nullptr;
		s->hash = kRemoved;
		--size_;
		++removed_;
	}
	// Never 0 or 1: those mark free and removed slots.
	static uint64_t hash_of(std::string_view key) { return key_hash(key) | 2; }
	static void destroy(Entry *e)
	{
		e->~Entry();
		::operator delete(e);
	}
	void place(uint64_t h, Entry *e)
	{
		for (size_t i = h >> shift_;; i = (i + 1) & mask_) {
			if (!slots_[i].entry) {
				if (slots_[i].hash == kRemoved)
					--removed_;
				slots_[i] = {h, e};
				return;
			}
		}
	}
	void grow()
	{
		size_t n = 16;
		while (n * 7 < (size_ + 1) * 16) // at most 7/16 full after growing
			n *= 2;
		std::vector<Slot> old(n);
		old.swap(slots_);
		mask_ = n - 1;
		shift_ = 64 - static_cast<unsigned>(__builtin_ctzll(n));
		removed_ = 0;
		for (Slot &s : old)
			if (s.entry)
				place(s.hash, s.entry);
	}

	std::vector<Slot> slots_;
	size_t mask_ = 0;
	unsigned shift_ = 63; // 64 - log2 of the slot count
	size_t size_ = 0;
	size_t removed_ = 0;
};

} // namespace zelt::nvram
