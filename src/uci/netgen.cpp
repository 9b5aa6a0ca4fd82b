// Shared steps of the network section generators.
#include "uci/netgen.hpp"

#include "zelt/platform.h"
#include "zelt/uciwrap.h"
#include "zelt_nvram.h"

#include <string>

namespace zelt::uci {

std::string nv(const char *key) { return zeltNvramConfig_get(key); }

bool nv_is(const char *key, const char *text) { return zeltNvramConfig_match(key, text) != 0; }

std::string param(int index)
{
	const char *p = get_platform_param(index);
	return p ? std::string(p) : std::string();
}

void set(const std::string &tuple, std::string_view value)
{
	zeltUciConfig_set(tuple.c_str(), std::string(value).c_str());
}

void set_nv(const std::string &tuple, const char *key) { set(tuple, nv(key)); }

void del(const std::string &tuple) { zeltUciConfig_delete(tuple.c_str()); }

void add_list(const std::string &tuple, std::string_view value)
{
	zeltUciConfig_add_list(tuple.c_str(), std::string(value).c_str());
}

bool model_is(const char *model) { return nv_is("hwver", model); }

BoundedList &BoundedList::raw(std::string_view text)
{
	size_t room = size_ > text_.size() + 1 ? size_ - 1 - text_.size() : 0;
	text_.append(text.substr(0, room));
	return *this;
}

BoundedList &BoundedList::word(std::string_view w)
{
	if (!text_.empty())
		raw(" ");
	return raw(w);
}

} // namespace zelt::uci
