// One context for many changes of a package; see batch.hpp.
#include "uci/batch.hpp"

#include "core/bounded_copy.hpp"
#include "uci/context.hpp"
#include "zelt/uciwrap.h"

#include <cstdio>
#include <cstring>
#include <uci.h>

namespace zelt::uci {

// A failure here does not throw: ctx_ or pkg_ stays null, and the other methods test for that and
// return their failure values. A null package is treated as an empty name.
Batch::Batch(const char *func, const char *package) : func_(func), package_(package ? package : "")
{
	ctx_ = open_context();
	if (!ctx_) {
		report(func_, __LINE__, "Out of memory\n");
		return;
	}
	if (uci_load(ctx_, package_.c_str(), &pkg_) != UCI_OK)
		pkg_ = nullptr;
}

Batch::~Batch()
{
	// Saving must come before the context is freed, because pkg_ belongs to it. The code is lost
	// here, so a caller who needs it calls save() first.
	save();
	if (ctx_)
		uci_free_context(ctx_);
}

bool Batch::look_up(const std::string &tuple, uci_ptr &ptr, std::string &text)
{
	ptr = uci_ptr{};
	// uci_lookup_ptr splits the string in place and leaves ptr pointing into it. Hence the copy,
	// which the caller must keep alive as long as ptr.
	text = tuple;
	return ctx_ && pkg_ && uci_lookup_ptr(ctx_, &ptr, text.data(), true) == UCI_OK;
}

std::optional<std::string> Batch::find(const std::string &tuple)
{
	uci_ptr ptr;
	std::string text;
	// A lookup also succeeds when the last element is missing; only the COMPLETE flag tells that
	// it exists. List options give nullopt too.
	if (!look_up(tuple, ptr, text) || !(ptr.flags & UCI_LOOKUP_COMPLETE) || !ptr.o ||
	    ptr.o->type != UCI_TYPE_STRING)
		return std::nullopt;
	std::string v = ptr.o->v.string;
	if (v.size() >= ZELT_UCI_GET_SIZE)
		v.resize(ZELT_UCI_GET_SIZE - 1);
	return v;
}

std::string Batch::get(const std::string &tuple) { return find(tuple).value_or(std::string()); }

namespace {

// What a package file holds: no control characters but tab and line breaks.
bool storable(const char *value)
{
	// The bytes are read as unsigned because with a signed char those from 128 up, as in UTF-8
	// text, would be negative and count as control characters.
	for (const unsigned char *p = reinterpret_cast<const unsigned char *>(value); *p; ++p)
		if (*p < 32 && *p != '\t' && *p != '\n' && *p != '\r')
			return false;
	return true;
}

} // namespace

int Batch::set(const std::string &tuple, const char *value)
{
	if (!value)
		return 1;
	if (!storable(value)) {
		report(func_, __LINE__, "value of %s not storable\n", tuple.c_str());
		return 1;
	}
	uci_ptr ptr;
	std::string text;
	// An option that does not exist yet passes this test, so set can create it; 3 also covers a
	// package that did not load.
	if (!look_up(tuple, ptr, text)) {
		report(func_, __LINE__, "Entry not found %s \n", tuple.c_str());
		return 3;
	}
	ptr.value = value;
	if (uci_set(ctx_, &ptr) != UCI_OK) {
		report(func_, __LINE__, "save changes failed.\n");
		return 1;
	}
	dirty_ = true;
	return 0;
}

int Batch::add_section(const char *type)
{
	if (!ctx_ || !pkg_ || !type)
		return UCI_ERR_INVAL;
	uci_section *s = nullptr;
	int rc = uci_add_section(ctx_, pkg_, type, &s);
	if (rc != UCI_OK)
		return rc;
	dirty_ = true;
	std::printf("%s\n", s->e.name);
	std::fflush(stdout);
	return 0;
}

int Batch::add_list_once(const std::string &tuple, const char *value)
{
	if (!value)
		return 1;
	uci_ptr ptr;
	std::string text;
	// The section must exist already, while the option may be missing.
	if (!look_up(tuple, ptr, text) || !ptr.s) {
		report(func_, __LINE__, "Entry not found %s \n", tuple.c_str());
		return 1;
	}
	if (ptr.o) {
		// A plain option with the same text counts as present. One with another text goes on to
		// uci_add_list, which turns it into a list that keeps the old value.
		if (ptr.o->type == UCI_TYPE_STRING && std::strcmp(ptr.o->v.string, value) == 0)
			return 0;
		if (ptr.o->type == UCI_TYPE_LIST) {
			uci_element *e;
			uci_foreach_element(&ptr.o->v.list, e) {
				if (std::strcmp(e->name, value) == 0)
					return 0;
			}
		}
	}
	ptr.value = value;
	if (uci_add_list(ctx_, &ptr) != UCI_OK) {
		report(func_, __LINE__, "save changes failed.\n");
		return 1;
	}
	dirty_ = true;
	return 0;
}

int Batch::save()
{
	if (!dirty_ || !ctx_ || !pkg_)
		return 0;
	// Cleared before the attempt, so after a failed save the destructor does not try again unless
	// another change succeeded in between.
	dirty_ = false;
	int rc = uci_save(ctx_, pkg_);
	if (rc != UCI_OK)
		report(func_, __LINE__, "save changes failed.\n");
	return rc;
}

} // namespace zelt::uci
