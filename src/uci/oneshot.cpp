// One-shot UCI calls: each opens its own context, does one change, records
// it as a saved change of the package and releases the context.
#include "core/bounded_copy.hpp"
#include "core/c_boundary.hpp"
#include "uci/context.hpp"
#include "zelt/uciwrap.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <uci.h>

namespace zelt::uci {

namespace {

// Lookup texts of these calls went through a 128-byte buffer; one that does
// not fit is refused rather than cut into the name of another entry.
constexpr size_t kTupleMax = 127;
// The section tuples deleteSections builds went through 64 bytes.
constexpr size_t kSectionTupleMax = 63;

// Freeing the context also frees the packages loaded in it, so the pointers in a uci_ptr die with
// the Context. Results must be copied or printed before it goes out of scope.
struct ContextFree {
	void operator()(uci_context *c) const { uci_free_context(c); }
};
using Context = std::unique_ptr<uci_context, ContextFree>;

// Shared by all zeltUciConfig_get calls: the next call overwrites the text an earlier one
// returned.
char g_get_result[ZELT_UCI_GET_SIZE];

// Which report a failed or partial lookup gives.
enum class Lookup { ok, no_entry, no_section };

// libuci splits text in place and leaves ptr pointing into it, so text must be writable and
// outlive ptr. A missing option in an existing section still gives ok; callers that need the whole
// path to exist test UCI_LOOKUP_COMPLETE themselves.
Lookup look_up(uci_context *c, uci_ptr &ptr, std::string &text)
{
	ptr = uci_ptr{};
	if (uci_lookup_ptr(c, &ptr, text.data(), true) != UCI_OK || !ptr.p)
		return Lookup::no_entry;
	if (ptr.section && !ptr.s)
		return Lookup::no_section;
	return Lookup::ok;
}

// The common frame of add_list, delete, del_list: context, bounded lookup
// text, lookup reports, the change, save.
template <typename F>
int change(const char *func, const char *tuple, std::string text, F &&op)
{
	Context c(open_context());
	if (!c) {
		std::fprintf(stderr, "Out of memory\n");
		return 1;
	}
	if (text.size() > kTupleMax)
		return 1;
	uci_ptr ptr;
	switch (look_up(c.get(), ptr, text)) {
	case Lookup::no_entry:
		// Reports print tuple, not text, which the lookup has already split at its dots.
		report(func, __LINE__, "Entry not found %s \n", tuple);
		return 1;
	case Lookup::no_section:
		report(func, __LINE__, "Section not found %s \n ", tuple);
		return 1;
	case Lookup::ok:
		break;
	}
	// op returns a libuci code, or a negative number to refuse without a report; libuci's own
	// codes are not negative, so the two cannot be confused.
	int rc = op(c.get(), ptr);
	if (rc < 0)
		return 1;
	// uci_save records the change in the save directory and leaves the config file alone until a
	// commit. It is skipped when the change itself failed.
	if (rc != UCI_OK || uci_save(c.get(), ptr.p) != UCI_OK) {
		report(func, __LINE__, "save changes failed.\n");
		return 1;
	}
	return 0;
}

// Does not use look_up, because a missing section is no error here: setting "network.guest" to
// "interface" creates that section. A failed lookup returns 3, other failures 1.
int set_or_rename(const char *func, const char *tuple, const char *value, bool rename)
{
	if (!tuple || !value)
		return 1;
	Context c(open_context());
	if (!c) {
		report(func, __LINE__, "Out of memory\n");
		return 1;
	}
	std::string text = tuple;
	uci_ptr ptr{};
	if (uci_lookup_ptr(c.get(), &ptr, text.data(), true) != UCI_OK) {
		report(func, __LINE__, "Entry not found %s \n", tuple);
		return 3;
	}
	// The value bypasses the tuple parser, so it has no length limit here and may itself contain
	// '=' or dots. For a rename it is the new name.
	ptr.value = value;
	int rc = rename ? uci_rename(c.get(), &ptr) : uci_set(c.get(), &ptr);
	if (rc != UCI_OK || uci_save(c.get(), ptr.p) != UCI_OK) {
		report(func, __LINE__, "save changes failed.\n");
		return 1;
	}
	return 0;
}

} // namespace

} // namespace zelt::uci

using namespace zelt::uci;

extern "C" {

// Set only while zeltUciConfig_commit works through the packages.
ZELT_API struct uci_context *ctx = nullptr;

ZELT_API int zeltUciConfig_set(const char *tuple, const char *value)
{
	return c_boundary(1, [&] { return set_or_rename(__func__, tuple, value, false); });
}

ZELT_API int zeltUciConfig_rename(const char *tuple, const char *name)
{
	return c_boundary(1, [&] { return set_or_rename(__func__, tuple, name, true); });
}

// Returns an empty text for a null tuple, a missing entry, a section or a list, so callers cannot
// tell these from an empty option.
ZELT_API char *zeltUciConfig_get(const char *tuple)
{
	// Cleared first, so that a failed lookup does not return the previous call's value.
	g_get_result[0] = '\0';
	c_boundary(0, [&] {
		if (!tuple)
			return 0;
		Context c(open_context());
		if (!c) {
			UCI_REPORT("Out of memory\n");
			return 0;
		}
		std::string text = tuple;
		uci_ptr ptr{};
		if (uci_lookup_ptr(c.get(), &ptr, text.data(), true) == UCI_OK &&
		    (ptr.flags & UCI_LOOKUP_COMPLETE) && ptr.o && ptr.o->type == UCI_TYPE_STRING)
			zelt::bounded_copy(g_get_result, sizeof g_get_result, ptr.o->v.string);
		return 0;
	});
	return g_get_result;
}

// Overwrites the buffer of zeltUciConfig_get, so text must not be a pointer that function
// returned. A missing option matches "".
ZELT_API int zeltUciConfig_match(const char *tuple, const char *text)
{
	if (!text)
		return 0;
	return std::strcmp(zeltUciConfig_get(tuple), text) == 0;
}

// Unlike its neighbours, passes libuci's own code on when loading, adding or saving fails.
ZELT_API int zeltUciConfig_add(const char *package, const char *type)
{
	return c_boundary(1, [&] {
		if (!package || !type)
			return 1;
		Context c(open_context());
		if (!c) {
			std::fprintf(stderr, "Out of memory\n");
			return 1;
		}
		// Cut names would add to another package or another type.
		if (std::strlen(package) > kTupleMax || std::strlen(type) > kTupleMax)
			return 1;
		uci_package *p = nullptr;
		uci_section *s = nullptr;
		int rc = uci_load(c.get(), package, &p);
		if (rc == UCI_OK)
			rc = uci_add_section(c.get(), p, type, &s);
		if (rc != UCI_OK)
			return rc;
		rc = uci_save(c.get(), p);
		if (rc != UCI_OK) {
			UCI_REPORT("save changes failed.\n");
			return rc;
		}
		// The new section is anonymous; its generated name is the only way for the caller to
		// address it, and it must be printed before the context is freed.
		std::printf("%s\n", s->e.name);
		std::fflush(stdout);
		return 0;
	});
}

ZELT_API int zeltUciConfig_add_list(const char *tuple, const char *value)
{
	return c_boundary(1, [&] {
		if (!tuple || !value)
			return 1;
		// The joined text is cut at 127 bytes, which shortens the value
		// only; a tuple that does not fit itself is refused.
		if (std::strlen(tuple) + 1 > kTupleMax)
			return 1;
		// With a 20-byte tuple, '=' takes byte 21 and 106 bytes remain for the value.
		std::string text = std::string(tuple) + "=" + value;
		if (text.size() > kTupleMax)
			text.resize(kTupleMax);
		return change(__func__, tuple, text,
			      [](uci_context *c, uci_ptr &ptr) { return uci_add_list(c, &ptr); });
	});
}

ZELT_API int zeltUciConfig_delete(const char *tuple)
{
	return c_boundary(1, [&] {
		if (!tuple)
			return 1;
		return change(__func__, tuple, tuple, [](uci_context *c, uci_ptr &ptr) {
			// After '=' only a list index is accepted: "=2" goes on to uci_delete, while "=lan" or
			// a bare "=" is refused silently. The cast keeps bytes above 127 valid for isdigit.
			if (ptr.value && !std::isdigit(static_cast<unsigned char>(ptr.value[0])))
				return -1;
			return uci_delete(c, &ptr);
		});
	});
}

// The item to remove is part of tuple, as "package.section.option=item". A text over 127 bytes is
// refused here, not cut as in add_list.
ZELT_API int zeltUciConfig_del_list(const char *tuple)
{
	return c_boundary(1, [&] {
		if (!tuple)
			return 1;
		return change(__func__, tuple, tuple,
			      [](uci_context *c, uci_ptr &ptr) { return uci_del_list(c, &ptr); });
	});
}

// A non-null out must hold ZELT_UCI_READ_SIZE bytes. It is written for options only: a section
// returns 0 and leaves it untouched.
ZELT_API int zeltUciConfig_read(const char *tuple, char *out)
{
	return c_boundary(1, [&] {
		if (!tuple)
			return 1;
		Context c(open_context());
		if (!c) {
			std::fprintf(stderr, "Out of memory\n");
			return 1;
		}
		std::string text = tuple;
		if (text.size() > kTupleMax)
			return 1;
		uci_ptr ptr;
		switch (look_up(c.get(), ptr, text)) {
		case Lookup::no_entry:
			UCI_REPORT("Entry not found %s \n", tuple);
			return 1;
		case Lookup::no_section:
			UCI_REPORT("Section not found %s \n ", tuple);
			return 1;
		case Lookup::ok:
			break;
		}
		// look_up accepts a missing option; without this test ptr.last would be its section, and
		// the section's type would be printed instead.
		if (!(ptr.flags & UCI_LOOKUP_COMPLETE))
			return 1;
		if (ptr.last->type == UCI_TYPE_SECTION) {
			std::printf("UCI_TYPE_SECTION %s\n", ptr.s->type);
		} else if (ptr.last->type == UCI_TYPE_OPTION) {
			std::string value;
			if (ptr.o->type == UCI_TYPE_STRING) {
				value = ptr.o->v.string;
			} else {
				// A list reads as its items joined by blanks.
				uci_element *e;
				uci_foreach_element(&ptr.o->v.list, e) {
					if (!value.empty())
						value += ' ';
					value += e->name;
				}
			}
			std::printf("UCI_TYPE_OPTION %s\n", value.c_str());
			if (out)
				zelt::bounded_copy(out, ZELT_UCI_READ_SIZE, value);
		}
		std::fflush(stdout);
		return 0;
	});
}

ZELT_API int zeltUciConfig_deleteSections(const char *package, const char *type)
{
	return c_boundary(1, [&] {
		if (!package || !type)
			return 1;
		Context c(open_context());
		if (!c) {
			std::fprintf(stderr, "Out of memory\n");
			return 1;
		}
		std::string text = package;
		if (text.size() > kTupleMax)
			return 1;
		uci_ptr ptr;
		if (look_up(c.get(), ptr, text) != Lookup::ok) {
			UCI_REPORT("Entry not found %s \n", package);
			return 1;
		}
		int rc = 0;
		uci_element *e;
		// Each deletion runs in a context of its own, so the list walked here does not change
		// under the loop.
		uci_foreach_element(&ptr.p->sections, e) {
			uci_section *s = uci_to_section(e);
			std::printf("%s.%s=%s\n", ptr.p->e.name, e->name, s->type);
			std::printf("section: %s\n", type);
			// The whole type must match: "red" is not a "redirect".
			if (std::strcmp(s->type, type) != 0)
				continue;
			std::string sec = std::string(ptr.p->e.name) + "." + e->name;
			// A failure is remembered but the loop goes on, so a return of 1 can still mean that
			// some sections were deleted.
			if (sec.size() > kSectionTupleMax || zeltUciConfig_delete(sec.c_str()) != 0)
				rc = 1;
		}
		std::fflush(stdout);
		return rc;
	});
}

ZELT_API int zeltUciConfig_commit(void)
{
	return c_boundary(1, [&] {
		uci_context *c = open_context();
		if (!c) {
			UCI_REPORT("Out of memory\n");
			return 1;
		}
		::ctx = c;
		char **list = nullptr;
		int rc = 0;
		if (uci_list_configs(c, &list) != UCI_OK) {
			UCI_REPORT("list config error.\n");
			rc = 1;
		} else {
			// A failed package does not stop the others.
			for (char **n = list; *n; n++)
				if (commit_step(c, *n) != UCI_OK)
					rc = 1;
			// libuci returns the array and its names as one block, so one free releases both.
			std::free(list);
		}
		::ctx = nullptr;
		uci_free_context(c);
		return rc;
	});
}

ZELT_API int zeltUciConfig_commitbytuple(const char *tuple)
{
	return c_boundary(1, [&] {
		if (!tuple)
			return 1;
		Context c(open_context());
		if (!c) {
			UCI_REPORT("Out of memory\n");
			return 1;
		}
		// Narrows libuci's codes to 0 or 1.
		return commit_step(c.get(), tuple) == UCI_OK ? 0 : 1;
	});
}

} // extern "C"
