// A caller's buffer of a given size with guard bytes after it, to prove
// that a function writes nothing past the size it was given.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace zelt::test {

class GuardedBuffer {
public:
	static constexpr char kGuard = '\x7E';
	static constexpr size_t kGuardLen = 16;

	// size bytes holding text (cut to fit, unterminated if it fills them),
	// then the guard.
	GuardedBuffer(size_t size, const std::string &text) : size_(size), mem_(size + kGuardLen, kGuard)
	{
		for (size_t i = 0; i < size; i++)
			mem_[i] = i < text.size() ? text[i] : '\0';
	}
	char *data() { return mem_.data(); }
	int size() const { return static_cast<int>(size_); }
	bool guard_intact() const
	{
		for (size_t i = size_; i < mem_.size(); i++) {
			if (mem_[i] != kGuard)
				return false;
		}
		return true;
	}
	std::string text() const { return std::string(mem_.data(), strnlen(mem_.data(), size_)); }

private:
	size_t size_;
	std::vector<char> mem_;
};

} // namespace zelt::test
