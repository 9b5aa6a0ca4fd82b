// The store's C entry points: argument checks, then the per-process Store.
// No C++ exception reaches a caller.
#include "zelt_nvram.h"

#include "store.hpp"

#include <cstring>
#include <exception>
#include <string>

namespace zelt::nvram {
namespace {

// The text an absent key reads as. Writable, because callers get a char *
// and some write through it; it is emptied again on every absent read.
char g_absent[1];

char *absent()
{
	g_absent[0] = '\0';
	return g_absent;
}

template <typename R, typename F>
R guarded(const char *func, R fallback, F &&fn) noexcept
{
	try {
		return fn();
	} catch (const std::exception &e) {
		diag(func, __LINE__, "%s", e.what());
	} catch (...) {
		diag(func, __LINE__, "unknown exception");
	}
	return fallback;
}

const Value *lookup(const char *key)
{
	return key ? Store::instance().find(key) : nullptr;
}

} // namespace
} // namespace zelt::nvram

using namespace zelt::nvram;

extern "C" {

char *zeltNvramConfig_get(const char *key)
{
	return guarded(__func__, absent(), [&] {
		const Value *v = lookup(key);
		return v ? v->text() : absent();
	});
}

int zeltNvramConfig_set(const char *key, const char *value)
{
	if (!key || !value)
		return -1;
	return guarded(__func__, -1, [&] {
		// Lengths checked before copying a hostile megabyte text. Copied
		// first: value may point into the store (set(a, get(b))), and
		// catching up with other processes may replace that text.
		size_t klen = strnlen(key, kMaxKey + 1), vlen = strnlen(value, kMaxValue + 1);
		if (klen > kMaxKey || vlen > kMaxValue)
			return -1;
		std::string k(key, klen), v(value, vlen);
		if (!valid_key(k))
			return -1;
		return Store::instance().write(k, v);
	});
}

int zeltNvramConfig_match(const char *key, const char *text)
{
	if (!text)
		return 0;
	return guarded(__func__, 0, [&] {
		const Value *v = lookup(key);
		return std::strcmp(v ? v->text() : "", text) == 0 ? 1 : 0;
	});
}

int zeltNvramConfig_invmatch(const char *key, const char *text)
{
	if (!text)
		return 0;
	return guarded(__func__, 0, [&] {
		const Value *v = lookup(key);
		return v && std::strcmp(v->text(), text) != 0 ? 1 : 0;
	});
}

int zeltNvramConfig_exist(const char *key)
{
	return guarded(__func__, 0, [&] { return lookup(key) ? 1 : 0; });
}

int zeltNvramConfig_unset(const char *key)
{
	if (!key)
		return -1;
	return guarded(__func__, -1, [&] {
		std::string k(key, strnlen(key, kMaxKey + 1));
		if (!valid_key(k))
			return -1;
		return Store::instance().write(k, std::nullopt);
	});
}

int zeltNvramConfig_read(const char *key, char *buf, int size)
{
	if (!buf || size <= 0)
		return -1;
	buf[0] = '\0';
	if (!key)
		return -1;
	return guarded(__func__, -1, [&] {
		const Value *v = lookup(key);
		if (!v)
			return 0;
		size_t n = v->size() < size_t(size) ? v->size() : size_t(size) - 1;
		std::memcpy(buf, v->text(), n);
		buf[n] = '\0';
		return int(v->size());
	});
}

int zeltNvramConfig_save(void)
{
	return guarded(__func__, -1, [] { return Store::instance().save(); });
}

unsigned long zeltNvramConfig_generation(void)
{
	return guarded(__func__, 0UL, [] { return Store::instance().generation(); });
}

int zeltNvramConfig_foreach(int (*fn)(const char *key, const char *value, void *ctx), void *ctx)
{
	return guarded(__func__, -1, [&] {
		if (!Store::instance().readable())
			return -1;
		if (!fn) // the count alone: no copy
			return static_cast<int>(Store::instance().size());
		// A copy: fn may change the store while we walk it.
		auto entries = Store::instance().sorted_copy();
		int n = 0;
		for (const auto &[key, value] : entries) {
			++n;
			if (fn && fn(key.c_str(), value.c_str(), ctx))
				break;
		}
		return n;
	});
}

} // extern "C"
