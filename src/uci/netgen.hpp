// Shared steps of the network section generators: NVRAM and platform texts
// as owned strings, one-shot UCI writes, and buffer-sized lists.
#pragma once
#include "core/internal.hpp"

#include <string>
#include <string_view>

namespace zelt::uci {

// The NVRAM value of key ("" when unset).
std::string nv(const char *key);
// True when NVRAM key holds exactly text.
bool nv_is(const char *key, const char *text);
// Platform parameter index of the current row ("" where there is none);
// copied, since computed parameters share one buffer.
std::string param(int index);

// One-shot wrapper writes; their failures are reported by the wrapper and
// the generation goes on.
void set(const std::string &tuple, std::string_view value);
void set_nv(const std::string &tuple, const char *key);
void del(const std::string &tuple);
void add_list(const std::string &tuple, std::string_view value);

// True when the model ("hwver") is exactly model.
bool model_is(const char *model);

// A list built in a fixed buffer of size bytes (terminator included): what
// does not fit is cut, as the firmware's readers expect at most size-1.
class BoundedList {
public:
	explicit BoundedList(size_t size) : size_(size) {}
	// Appends word, with one blank before it unless the list is empty.
	BoundedList &word(std::string_view w);
	// Appends text as it is.
	BoundedList &raw(std::string_view text);
	bool empty() const { return text_.empty(); }
	const std::string &str() const { return text_; }

private:
	size_t size_;
	std::string text_;
};

} // namespace zelt::uci
