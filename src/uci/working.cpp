// The working context: one libuci context held between w_init and w_exit,
// changed in memory and written by w_commit.
#include "core/c_boundary.hpp"
#include "uci/context.hpp"
#include "zelt/uciwrap.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <uci.h>
#include <unistd.h>

namespace zelt::uci {

namespace {

uci_context *g_work = nullptr;
constexpr int kNoMem = UCI_ERR_MEM;

// Looks up "tuple" or "tuple=value" (a copy) in the working context.
int look_up(uci_ptr &ptr, std::string &text)
{
	ptr = uci_ptr{};
	return uci_lookup_ptr(g_work, &ptr, text.data(), true);
}

std::string joined(const char *tuple, const char *value)
{
	return std::string(tuple) + "=" + value;
}

// Sets "text" (a tuple with its value) in the working context.
int set_text(std::string text)
{
	uci_ptr ptr;
	int rc = look_up(ptr, text);
	if (rc != UCI_OK)
		return rc;
	return uci_set(g_work, &ptr);
}

int count_type(const char *package, const std::string &type)
{
	uci_package *p = uci_lookup_package(g_work, package);
	if (!p)
		return 0;
	int n = 0;
	uci_element *e;
	uci_foreach_element(&p->sections, e)
		n += type == uci_to_section(e)->type;
	return n;
}

// @stype[N] of a missing entry: append sections of stype until index N
// exists, then set the option.
int create_indexed(uci_ptr *ptr)
{
	std::string sec = ptr->section;
	size_t lb = sec.find('['), rb = sec.find(']');
	if (lb == std::string::npos || rb == std::string::npos || rb < lb)
		return UCI_ERR_INVAL;
	std::string stype = sec.substr(1, lb - 1);
	std::string num = sec.substr(lb + 1, rb - lb - 1);
	if (stype.size() >= 128 || num.size() >= 32)
		return UCI_ERR_INVAL;
	long n = std::strtol(num.c_str(), nullptr, 10);
	std::string package = ptr->package, option = ptr->option ? ptr->option : "";
	std::string value = ptr->value ? ptr->value : "";
	int count = count_type(package.c_str(), stype);
	long add = 0;
	if (n == -1 && count == 0)
		add = 1;
	else if (n >= count)
		add = n - count + 1;
	else if (n < -1 && -n > count)
		return UCI_ERR_NOTFOUND; // no such index and none can be made
	for (long i = 0; i < add; i++) {
		int rc = zeltUciConfig_w_add_section(package.c_str(), stype.c_str());
		if (rc != UCI_OK)
			return rc;
	}
	if (option.empty())
		return UCI_OK;
	return set_text(package + "." + sec + "." + option + "=" + value);
}

} // namespace

} // namespace zelt::uci

using namespace zelt::uci;

extern "C" {

ZELT_API int zeltUciConfig_w_init(void)
{
	if (g_work)
		return 0;
	g_work = open_context();
	if (!g_work) {
		std::fprintf(stderr, "Out of memory\n\r");
		return 1;
	}
	return 0;
}

ZELT_API int zeltUciConfig_w_set_config_dir(const char *dir)
{
	if (!dir || !g_work)
		return 1;
	struct stat st;
	if (::stat(dir, &st) != 0 && ::mkdir(dir, 0775) != 0 && errno != EEXIST)
		return 1;
	return uci_set_confdir(g_work, dir) == UCI_OK ? 0 : 1;
}

ZELT_API int zeltUciConfig_w_get_value(const char *tuple, char *buf, int size)
{
	if (!g_work || !tuple || !buf)
		return 2;
	if (size <= 0)
		return 1;
	return c_boundary(kNoMem, [&] {
		std::memset(buf, 0, static_cast<size_t>(size));
		size_t cap = static_cast<size_t>(size);
		std::string text = tuple;
		uci_ptr ptr;
		int rc = look_up(ptr, text);
		if (rc != UCI_OK)
			return rc;
		if (!(ptr.flags & UCI_LOOKUP_COMPLETE)) {
			g_work->err = UCI_ERR_NOTFOUND;
			return static_cast<int>(UCI_ERR_NOTFOUND);
		}
		switch (ptr.last->type) {
		case UCI_TYPE_SECTION:
			// A type that does not fit is reported, not cut.
			if (std::strlen(ptr.s->type) >= cap)
				return 1;
			std::strcpy(buf, ptr.s->type);
			return 0;
		case UCI_TYPE_OPTION:
			break;
		default:
			return 0;
		}
		if (ptr.o->type == UCI_TYPE_STRING) {
			if (cap <= std::strlen(ptr.o->v.string))
				return 1;
			std::strcpy(buf, ptr.o->v.string);
			return 0;
		}
		// Every item, the last included, is followed by a blank.
		size_t used = 0;
		uci_element *e;
		uci_foreach_element(&ptr.o->v.list, e) {
			size_t len = std::strlen(e->name);
			if (cap <= used + len + 1)
				return 1;
			std::memcpy(buf + used, e->name, len);
			buf[used + len] = ' ';
			used += len + 1;
		}
		return 0;
	});
}

ZELT_API int zeltUciConfig_w_set_value(const char *tuple, const char *value)
{
	if (!g_work || !tuple || !value)
		return 2;
	return c_boundary(kNoMem, [&] { return set_text(joined(tuple, value)); });
}

ZELT_API int zeltUciConfig_w_add_value(const char *tuple, const char *value)
{
	if (!g_work || !tuple || !value)
		return 2;
	return c_boundary(kNoMem, [&] {
		std::string text = joined(tuple, value);
		uci_ptr ptr;
		int rc = look_up(ptr, text);
		return rc != UCI_OK ? rc : uci_add_list(g_work, &ptr);
	});
}

ZELT_API int zeltUciConfig_w_add_section(const char *package, const char *type)
{
	if (!g_work || !package || !type)
		return 2;
	return c_boundary(kNoMem, [&] {
		std::string text = package;
		uci_ptr ptr;
		int rc = look_up(ptr, text);
		if (rc != UCI_OK)
			return rc;
		uci_section *s = nullptr;
		return uci_add_section(g_work, ptr.p, type, &s);
	});
}

ZELT_API int create_new_key(struct uci_ptr *lookup, const char *type)
{
	if (!g_work || !lookup || !lookup->package || !lookup->section)
		return 2;
	return c_boundary(kNoMem, [&] {
		std::string package = lookup->package;
		std::string path = std::string(g_work->confdir) + "/" + package;
		struct stat st;
		if (::stat(path.c_str(), &st) != 0) {
			// Readable by the daemons, writable by its owner only.
			int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
			if (fd < 0 && errno != EEXIST)
				return static_cast<int>(UCI_ERR_IO);
			if (fd >= 0)
				::close(fd);
		}
		if (lookup->section[0] == '@')
			return create_indexed(lookup);
		std::string sec = package + "." + lookup->section;
		std::string value = lookup->value ? lookup->value : "";
		if (lookup->s) {
			// The section is there, only the option is missing: set it
			// and leave the section's type and other options alone.
			if (!lookup->option)
				return set_text(sec + "=" + value);
			return set_text(sec + "." + lookup->option + "=" + value);
		}
		if (type) {
			int rc = set_text(sec + "=" + type);
			if (rc != UCI_OK || !lookup->option)
				return rc;
			return set_text(sec + "." + lookup->option + "=" + value);
		}
		// Without a type only a two-part tuple can make its section (of
		// type value); an option of a section of unknown type is not made.
		if (lookup->option)
			return static_cast<int>(UCI_ERR_NOTFOUND);
		return set_text(sec + "=" + value);
	});
}

ZELT_API int zeltUciConfig_w_set_new_value(const char *tuple, const char *type, const char *value)
{
	if (!g_work || !tuple || !value)
		return 2;
	return c_boundary(kNoMem, [&] {
		std::string text = joined(tuple, value);
		uci_ptr ptr;
		int rc = look_up(ptr, text);
		if (rc == UCI_OK && (ptr.flags & UCI_LOOKUP_COMPLETE))
			return uci_set(g_work, &ptr);
		// Only a missing package file (NOTFOUND) or a missing entry goes
		// on to be created; a malformed tuple is reported.
		if ((rc != UCI_OK && rc != UCI_ERR_NOTFOUND) || !ptr.section)
			return rc != UCI_OK ? rc : g_work->err;
		return create_new_key(&ptr, type);
	});
}

ZELT_API int zeltUciConfig_w_delete_key(const char *tuple)
{
	if (!g_work || !tuple)
		return 2;
	return c_boundary(kNoMem, [&] {
		std::string text = tuple;
		uci_ptr ptr;
		int rc = look_up(ptr, text);
		return rc != UCI_OK ? rc : uci_delete(g_work, &ptr);
	});
}

ZELT_API int zeltUciConfig_w_delete_section(const char *tuple)
{
	return zeltUciConfig_w_delete_key(tuple);
}

ZELT_API int zeltUciConfig_w_delete_value(const char *tuple, const char *value)
{
	if (!g_work || !tuple || !value)
		return 2;
	return c_boundary(kNoMem, [&] {
		std::string text = joined(tuple, value);
		uci_ptr ptr;
		int rc = look_up(ptr, text);
		return rc != UCI_OK ? rc : uci_del_list(g_work, &ptr);
	});
}

ZELT_API int zeltUciConfig_w_commit(const char *package)
{
	if (!g_work)
		return 2;
	return c_boundary(kNoMem, [&] {
		if (package)
			return commit_step(g_work, package);
		char **list = nullptr;
		int rc = uci_list_configs(g_work, &list);
		if (rc != UCI_OK) {
			UCI_REPORT("list config error.\n");
			return rc;
		}
		for (char **n = list; *n; n++) {
			int r = commit_step(g_work, *n);
			if (r != UCI_OK)
				rc = r;
		}
		std::free(list);
		return rc;
	});
}

ZELT_API int zeltUciConfig_w_update(const char *package)
{
	if (!g_work)
		return 2;
	return c_boundary(kNoMem, [&] {
		if (!package) {
			while (!uci_list_empty(&g_work->root))
				uci_unload(g_work, uci_to_package(list_to_element(g_work->root.next)));
			return 0;
		}
		std::string text = package;
		uci_ptr ptr;
		int rc = look_up(ptr, text);
		if (rc != UCI_OK)
			return rc;
		return uci_unload(g_work, ptr.p);
	});
}

ZELT_API int zeltUciConfig_w_exit(void)
{
	uci_free_context(g_work);
	g_work = nullptr;
	return 0;
}

} // extern "C"
