// The package tree: packages, sections, options, list items, deltas.
#include "internal.hpp"

#include <cctype>
#include <cstdint>

namespace uci {

// Builds, edits and frees the in-memory tree of packages, sections, options and list items, and
// turns it and its deltas back into text. The nodes hang on intrusive lists; a new one is filled
// first and linked last, so an allocation that throws std::bad_alloc leaves the tree as it was.
// Option and item names start out in the same block as their node, while packages and sections
// hold separately allocated names. Adding, re-typing or freeing a section also drops the package's
// index.
void *xcalloc(size_t size)
{
	void *p = std::calloc(1, size);
	if (!p)
		throw std::bad_alloc();
	return p;
}

// The view need not end in a NUL; the copy does, and its owner releases it with std::free.
char *xstrdup(std::string_view s)
{
	char *p = static_cast<char *>(std::malloc(s.size() + 1));
	if (!p)
		throw std::bad_alloc();
	std::memcpy(p, s.data(), s.size());
	p[s.size()] = '\0';
	return p;
}

namespace {

// name == text without measuring text first.
inline bool same_name(const char *text, std::string_view name)
{
	size_t i = 0;
	// Testing text[i] as well keeps the loop inside text even if name itself holds a NUL byte.
	for (; i < name.size(); i++)
		if (text[i] != name[i] || !text[i])
			return false;
	// A mere prefix is no match: for name "lan" and text "lan2", text[3] is '2', so the result is
	// false.
	return text[i] == '\0';
}

// Allocates a structure with a text stored right after it (one block).
template <typename T>
T *alloc_with_text(std::string_view text, char **slot)
{
	// The extra byte is for the NUL. Since the text shares the block, freeing the structure frees
	// it too, and it must not be freed on its own.
	auto *t = static_cast<T *>(xcalloc(sizeof(T) + text.size() + 1));
	char *dst = reinterpret_cast<char *>(t) + sizeof(T);
	std::memcpy(dst, text.data(), text.size());
	dst[text.size()] = '\0';
	*slot = dst;
	return t;
}

// Frees an element's name unless it is stored inline after the structure.
template <typename T>
void free_name(T *t, char *name)
{
	// An address right behind the structure marks the inline text; anything else is a heap block,
	// such as option_rename leaves.
	if (name != reinterpret_cast<char *>(t) + sizeof(T))
		std::free(name);
}

} // namespace

// The package is not yet on the context's list; the caller links it, as uci_import does once the
// whole input has parsed.
uci_package *package_new(uci_context *ctx, std::string_view name)
{
	auto *p = static_cast<uci_package *>(xcalloc(sizeof(uci_package)));
	list_init(&p->e.list);
	list_init(&p->sections);
	list_init(&p->delta);
	list_init(&p->saved_delta);
	p->e.type = UCI_TYPE_PACKAGE;
	p->ctx = ctx;
	p->backend = ctx->backend;
	try {
		p->e.name = xstrdup(name);
	} catch (...) {
		std::free(p);
		throw;
	}
	return p;
}

// Empties the list by taking off its first record until none is left; the list head itself is not
// freed.
void delta_list_free(uci_list *list)
{
	while (!uci_list_empty(list)) {
		uci_element *e = list_to_element(list->next);
		uci_delta *d = uci_to_delta(e);
		list_del(&e->list);
		std::free(e->name);
		std::free(d->section);
		std::free(d->value);
		std::free(d);
	}
}

// A null option or value stays null in the record, and append_delta_line then leaves that part
// out.
void delta_add(uci_list *list, uci_command cmd, const char *section, const char *option,
	       const char *value)
{
	auto *d = static_cast<uci_delta *>(xcalloc(sizeof(uci_delta)));
	list_init(&d->e.list);
	d->e.type = UCI_TYPE_DELTA;
	d->cmd = cmd;
	try {
		d->section = section ? xstrdup(section) : nullptr;
		d->e.name = option ? xstrdup(option) : nullptr;
		d->value = value ? xstrdup(value) : nullptr;
	} catch (...) {
		// xcalloc zeroed the record, so copies that were not reached are null and harmless to
		// free.
		std::free(d->section);
		std::free(d->e.name);
		std::free(d);
		throw;
	}
	list_add_tail(list, &d->e.list);
}

void item_free(uci_element *item)
{
	list_del(&item->list);
	free_name(item, item->name);
	std::free(item);
}

// Takes ownership of name, which must come from malloc; from then on the name is no longer inline,
// which free_name detects.
void option_rename(uci_option *o, char *name)
{
	free_name(o, o->e.name);
	o->e.name = name;
}

void option_free(uci_option *o)
{
	list_del(&o->e.list);
	// The type tells which member of v is in use, so it must be right before an option is freed.
	if (o->type == UCI_TYPE_LIST) {
		while (!uci_list_empty(&o->v.list)) {
			item_free(list_to_element(o->v.list.next));
		}
	} else {
		std::free(o->v.string);
	}
	free_name(o, o->e.name);
	std::free(o);
}

void section_free(uci_section *s)
{
	if (s->package)
		index_drop(s->package);
	// option_free unlinks what it frees, which is what moves this loop on to the next option.
	while (!uci_list_empty(&s->options))
		option_free(uci_to_option(list_to_element(s->options.next)));
	list_del(&s->e.list);
	std::free(s->e.name);
	std::free(s->type);
	std::free(s);
}

void package_free(uci_package *p)
{
	if (!p)
		return;
	// Sections go first, while the package is still whole: section_free reaches back to it to drop
	// the index.
	while (!uci_list_empty(&p->sections))
		section_free(uci_to_section(list_to_element(p->sections.next)));
	delta_list_free(&p->delta);
	delta_list_free(&p->saved_delta);
	index_drop(p);
	list_del(&p->e.list);
	std::free(p->path);
	std::free(p->e.name);
	std::free(p);
}

// A linear search in list order: the first section of that name wins, and null means there is
// none.
uci_section *section_find(uci_package *p, std::string_view name)
{
	uci_element *e;
	uci_foreach_element(&p->sections, e) {
		if (same_name(e->name, name))
			return uci_to_section(e);
	}
	return nullptr;
}

uci_option *option_find(uci_section *s, std::string_view name)
{
	uci_element *e;
	uci_foreach_element(&s->options, e) {
		if (same_name(e->name, name))
			return uci_to_option(e);
	}
	return nullptr;
}

namespace {

// The hash part of an anonymous name: DJB over the type only.
unsigned type_hash(std::string_view type)
{
	// Unsigned arithmetic wraps by definition, and the low 16 bits remain. For "a": 5381 * 33 + 97
	// = 177670, which leaves 46598, or b606 in hex.
	uint32_t h = 5381;
	for (unsigned char c : type)
		h = h * 33 + c;
	return (h & 0x7fffffff) & 0xffff;
}

} // namespace

uci_section *section_add(uci_package *p, std::string_view type, std::string_view name)
{
	auto *s = static_cast<uci_section *>(xcalloc(sizeof(uci_section)));
	list_init(&s->e.list);
	list_init(&s->options);
	s->e.type = UCI_TYPE_SECTION;
	s->package = p;
	try {
		s->type = xstrdup(type);
		if (name.empty()) {
			// Named from the counter just after this section, as the
			// platform's library does: the names must agree with its.
			char buf[32];
			// The first section of a package, with type "a", becomes "cfg01b606". Named sections
			// count too, so a generated name depends on how many sections were added before.
			std::snprintf(buf, sizeof buf, "cfg%02x%04x", p->n_section + 1, type_hash(type));
			s->e.name = xstrdup(buf);
			s->anonymous = true;
		} else {
			s->e.name = xstrdup(name);
		}
	} catch (...) {
		std::free(s->type);
		std::free(s);
		throw;
	}
	// Counted only after all copies succeeded, so a failed add uses up no number.
	p->n_section++;
	index_drop(p);
	list_add_tail(&p->sections, &s->e.list);
	return s;
}

void section_retype(uci_section *s, std::string_view type)
{
	// Copied before the old text is freed, so a failure changes nothing.
	char *t = xstrdup(type);
	// The section counter stays: a re-type creates no section.
	index_drop(s->package);
	std::free(s->type);
	s->type = t;
}

namespace {

uci_option *option_alloc(uci_section *s, std::string_view name, uci_option_type type)
{
	char *slot;
	auto *o = alloc_with_text<uci_option>(name, &slot);
	list_init(&o->e.list);
	o->e.type = UCI_TYPE_OPTION;
	o->e.name = slot;
	o->section = s;
	o->type = type;
	if (type == UCI_TYPE_LIST)
		list_init(&o->v.list);
	return o;
}

void item_append(uci_option *o, std::string_view value)
{
	char *slot;
	auto *item = alloc_with_text<uci_element>(value, &slot);
	list_init(&item->list);
	item->type = UCI_TYPE_ITEM;
	item->name = slot;
	list_add_tail(&o->v.list, &item->list);
}

// Puts n where o was and frees o.
void option_replace(uci_option *o, uci_option *n)
{
	// Inserting before o keeps the option's place in the section; pointers to o are invalid
	// afterwards.
	list_insert_before(&o->e.list, &n->e.list);
	option_free(o);
}

} // namespace

uci_option *option_set_string(uci_section *s, std::string_view name, std::string_view value)
{
	uci_option *o = option_find(s, name);
	if (o && o->type == UCI_TYPE_STRING) {
		// Copy first, free second: a failed copy keeps the old value, and value may even point
		// into the old string.
		char *v = xstrdup(value);
		std::free(o->v.string);
		o->v.string = v;
		return o;
	}
	uci_option *n = option_alloc(s, name, UCI_TYPE_STRING);
	try {
		n->v.string = xstrdup(value);
	} catch (...) {
		// A plain free is enough here: the name is inline and n is on no list yet.
		std::free(n);
		throw;
	}
	if (o)
		option_replace(o, n);
	else
		list_add_tail(&s->options, &n->e.list);
	return n;
}

uci_option *option_add_item(uci_section *s, std::string_view name, std::string_view value)
{
	uci_option *o = option_find(s, name);
	if (o && o->type == UCI_TYPE_LIST) {
		item_append(o, value);
		return o;
	}
	uci_option *n = option_alloc(s, name, UCI_TYPE_LIST);
	try {
		// o can only be a string here. It becomes the first item, so adding "b" to the string "a"
		// gives the list "a", "b".
		if (o)
			item_append(n, o->v.string);
		item_append(n, value);
	} catch (...) {
		// option_free unlinks the option, so n is linked first and then released with the items it
		// already has.
		list_add_tail(&s->options, &n->e.list);
		option_free(n);
		throw;
	}
	if (o)
		option_replace(o, n);
	else
		list_add_tail(&s->options, &n->e.list);
	return n;
}

void append_quoted(std::string &out, std::string_view value)
{
	// A quote inside is written by closing, escaping and reopening: it's becomes 'it'\''s'. Line
	// ends stay as they are, since read_single reads across lines.
	out += '\'';
	for (char c : value) {
		if (c == '\'')
			out += "'\\''";
		else
			out += c;
	}
	out += '\'';
}

namespace {

// Types and names go out unquoted as the platform writes them; a type with a
// byte the reader would take as quoting, escaping or a comment is quoted so
// the file reads back (written bare it could not be read again).
void append_word(std::string &out, std::string_view word)
{
	if (word.find_first_of("'\"\\#;") == std::string_view::npos)
		out += word;
	else
		append_quoted(out, word);
}

} // namespace

std::string export_text(uci_context *ctx, uci_package *p, bool header)
{
	std::string out;
	if (header) {
		out += "package ";
		append_word(out, p->e.name);
		out += '\n';
	}
	uci_element *se;
	uci_foreach_element(&p->sections, se) {
		uci_section *s = uci_to_section(se);
		out += "\nconfig ";
		append_word(out, s->type);
		// Without a name on the line, reading it back gives the section a generated name again.
		if (!s->anonymous || (ctx->flags & UCI_FLAG_EXPORT_NAME)) {
			out += ' ';
			append_quoted(out, s->e.name);
		}
		out += '\n';
		uci_element *oe;
		uci_foreach_element(&s->options, oe) {
			uci_option *o = uci_to_option(oe);
			if (o->type == UCI_TYPE_STRING) {
				out += "\toption ";
				out += o->e.name;
				out += ' ';
				append_quoted(out, o->v.string);
				out += '\n';
				continue;
			}
			uci_element *item;
			// Each item gets its own line, which the reader appends in order; a list without items
			// writes nothing.
			uci_foreach_element(&o->v.list, item) {
				out += "\tlist ";
				out += o->e.name;
				out += ' ';
				append_quoted(out, item->name);
				out += '\n';
			}
		}
	}
	out += '\n';
	return out;
}

void append_delta_line(std::string &out, const char *package, const uci_delta *d)
{
	// A zero entry means the command has no prefix, so a changed option reads
	// network.lan.proto='static'. The line end is left to the caller.
	char c = uci_command_char[d->cmd];
	if (c)
		out += c;
	out += package;
	out += '.';
	out += d->section;
	if (d->e.name) {
		out += '.';
		out += d->e.name;
	}
	if (d->value) {
		out += '=';
		append_quoted(out, d->value);
	}
}

} // namespace uci

extern "C" {
// Indexed by uci_command, so the order here must follow that enum.
const char uci_command_char[] = {'+', '-', 0, '@', '^', '|', '~'};
}
