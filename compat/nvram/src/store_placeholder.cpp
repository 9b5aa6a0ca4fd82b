// Placeholder in-process store until the shared store lands.
#include "zelt_nvram.h"

#include <cstring>
#include <map>
#include <string>

namespace {
// Keeps settings in one sorted map inside the process, built on first use; the C functions work on
// it directly, and nothing outlives the process.
std::map<std::string, std::string> &kv()
{
	static std::map<std::string, std::string> m;
	return m;
}
char empty[1];
} // namespace

extern "C" {
char *zeltNvramConfig_get(const char *key)
{
	auto it = key ? kv().find(key) : kv().end();
	if (it == kv().end()) {
		empty[0] = 0;
		return empty;
	}
	// Points into the map's own string: changes to other keys leave it valid, but setting or
	// unsetting this key can invalidate it.
	return it->second.data();
}
int zeltNvramConfig_set(const char *key, const char *value)
{
	if (!key || !*key || !value)
		return -1;
	kv()[key] = value;
	return 0;
}
int zeltNvramConfig_match(const char *key, const char *text)
{
	return text && std::strcmp(zeltNvramConfig_get(key), text) == 0;
}
int zeltNvramConfig_invmatch(const char *key, const char *text)
{
	// An absent key gives 0 here, whereas match compares it as empty text.
	return zeltNvramConfig_exist(key) && !zeltNvramConfig_match(key, text);
}
int zeltNvramConfig_exist(const char *key) { return key && kv().count(key); }
int zeltNvramConfig_unset(const char *key)
{
	if (key)
		kv().erase(key);
	return 0;
}
int zeltNvramConfig_read(const char *key, char *buf, int size)
{
	if (!buf || size <= 0)
		return -1;
	const char *v = zeltNvramConfig_get(key);
	std::strncpy(buf, v, size - 1);
	buf[size - 1] = 0;
	// The full length, even when the copy was cut: size 4 with "abcdef" leaves "abc" and returns
	// 6.
	return (int)std::strlen(v);
}
int zeltNvramConfig_save(void) { return 0; }
int zeltNvramConfig_foreach(int (*fn)(const char *, const char *, void *), void *ctx)
{
	int n = 0;
	for (auto &[k, v] : kv()) {
		++n;
		if (fn && fn(k.c_str(), v.c_str(), ctx))
			break;
	}
	return n;
}
}
