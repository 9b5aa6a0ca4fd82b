// The store's key table: open addressing with linear probing over a power of
// two of 64-byte slots, each holding the hash, the value and a short key.
// Values move when the table grows, but a Value's text is its own heap
// block, so the texts handed to callers stay put.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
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
	// One cache line: the hash, the value and, for keys of up to kInline
	// bytes (nearly all of a router's), the key itself; a longer key lives
	// in its own block. A lookup of a short key reads this line only.
	static constexpr size_t kInline = 64 - 8 - sizeof(V) - 4;
	struct alignas(64) Slot {
		uint64_t hash = 0; // 0 free, 1 removed, else taken
		V value{};
		// The key, or the address of its heap block: at an offset of a
		// multiple of 8, where leak checkers look for addresses.
		char key[kInline];
		uint32_t key_len = 0;
		bool taken() const { return hash > kRemoved; }
		char *heap() const
		{
			char *p;
			std::memcpy(&p, key, sizeof p);
			return p;
		}
		const char *key_data() const { return key_len <= kInline ? key : heap(); }
		std::string_view key_view() const { return {key_data(), key_len}; }
	};
	static_assert(sizeof(Slot) == 64 && kInline >= 16 && offsetof(Slot, key) % 8 == 0);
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
		Item operator*() const { return {at_->key_view(), at_->value}; }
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
			while (at_ != end_ && !at_->taken())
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
			if (s.taken())
				release_key(s);
	}

	size_t size() const { return size_; }
	iterator begin() { return {slots_.data(), slots_.data() + slots_.size()}; }
	iterator end() { return {slots_.data() + slots_.size(), slots_.data() + slots_.size()}; }

	// The value of key, or nullptr. Valid until the next insert (which may
	// move values; their texts, on the heap, never move).
	V *find(std::string_view key)
	{
		Slot *s = slot_of(key);
		return s ? &s->value : nullptr;
	}
	// Adds key (absent: callers look it up first).
	void insert(std::string_view key, V &&value)
	{
		if ((size_ + removed_ + 1) * 8 > slots_.size() * 7)
			grow();
		Slot &s = free_slot(hash_of(key));
		s.value = std::move(value);
		s.key_len = static_cast<uint32_t>(key.size());
		if (key.size() <= kInline) {
			std::memcpy(s.key, key.data(), key.size());
		} else {
			char *block = new char[key.size()];
			std::memcpy(block, key.data(), key.size());
			std::memcpy(s.key, &block, sizeof block);
		}
		++size_;
	}
	// Removes the entry an iterator is at; the iterator moves on.
	iterator erase(iterator it)
	{
		remove(*it.at_);
		++it;
		return it;
	}
	// Removes key; false when it was absent.
	bool erase(std::string_view key)
	{
		Slot *s = slot_of(key);
		if (!s)
			return false;
		remove(*s);
		return true;
	}

private:
	// Never 0 or 1: those mark free and removed slots.
	static uint64_t hash_of(std::string_view key) { return key_hash(key) | 2; }

	Slot *slot_of(std::string_view key)
	{
		if (slots_.empty())
			return nullptr;
		uint64_t h = hash_of(key);
		// At most 7/8 of the slots are in use: the probe meets a free one.
		for (size_t i = h >> shift_;; i = (i + 1) & mask_) {
			Slot &s = slots_[i];
			if (s.hash == h) {
				if (s.key_len == key.size() && same_bytes(s.key_data(), key.data(), key.size()))
					return &s;
			} else if (s.hash == 0) {
				return nullptr;
			}
		}
	}
	// A free or removed slot on h's probe path, marked taken by h.
	Slot &free_slot(uint64_t h)
	{
		for (size_t i = h >> shift_;; i = (i + 1) & mask_) {
			Slot &s = slots_[i];
			if (!s.taken()) {
				if (s.hash == kRemoved)
					--removed_;
				s.hash = h;
				return s;
			}
		}
	}
	static void release_key(Slot &s)
	{
		if (s.key_len > kInline)
			delete[] s.heap();
		s.key_len = 0;
	}
	void remove(Slot &s)
	{
		release_key(s);
		s.value = V{};
		s.hash = kRemoved;
		--size_;
		++removed_;
	}
	void grow()
	{
		size_t n = 16;
		while (n * 7 < (size_ + 1) * 16) // at most 7/16 in use after growing
			n *= 2;
		std::vector<Slot> old(n);
		old.swap(slots_);
		mask_ = n - 1;
		shift_ = 64 - static_cast<unsigned>(__builtin_ctzll(n));
		removed_ = 0;
		for (Slot &s : old) {
			if (!s.taken())
				continue;
			Slot &to = free_slot(s.hash);
			to.value = std::move(s.value);
			to.key_len = s.key_len;
			std::memcpy(to.key, s.key, kInline); // a long key's block moves with it
			s.key_len = 0;
		}
	}

	std::vector<Slot> slots_;
	size_t mask_ = 0;
	unsigned shift_ = 63; // 64 - log2 of the slot count
	size_t size_ = 0;
	size_t removed_ = 0;
};

} // namespace zelt::nvram
