// Changes to a package: set, list add/del, delete, rename, reorder, add.
// The same code serves the public calls (which record each change for
// uci_save), the parser and the replay of saved changes (which do not).
#include "internal.hpp"

#include <cctype>
#include <string>

namespace uci {

namespace {

void record_delta(uci_package *p, bool record, uci_command cmd, const char *section,
		  const char *option, const char *value)
{
	if (record && p->has_delta)
		delta_add(&p->delta, cmd, section, option, value);
}

bool complete(const uci_ptr *ptr) { return (ptr->flags & UCI_LOOKUP_COMPLETE) != 0; }

} // namespace

void op_set(uci_context *ctx, uci_ptr *ptr, bool record)
{
	if (!ptr || !ptr->p || !ptr->value)
		fail(UCI_ERR_INVAL);
	if (!ptr->s && (ptr->option || !ptr->section))
		fail(UCI_ERR_INVAL);
	if (!ptr->option && ptr->value[0] && !valid_type(ptr->value))
		fail(UCI_ERR_INVAL);
	if (!ptr->value[0]) {
		// An empty value removes what exists and is otherwise nothing.
		if (complete(ptr))
			op_delete(ctx, ptr, record);
		return;
	}
	uci_package *p = ptr->p;
	if (ptr->option) {
		if (!valid_name(ptr->option))
			fail(UCI_ERR_INVAL);
		uci_option *o = option_find(ptr->s, ptr->option);
		if (o && o->type == UCI_TYPE_STRING && !std::strcmp(o->v.string, ptr->value)) {
			ptr->o = o;
			ptr->last = &o->e;
			return;
		}
		o = option_set_string(ptr->s, ptr->option, ptr->value);
		ptr->o = o;
		ptr->option = o->e.name;
		ptr->last = &o->e;
		record_delta(p, record, UCI_CMD_CHANGE, ptr->s->e.name, o->e.name, ptr->value);
		return;
	}
	uci_section *s = ptr->s;
	if (s) {
		if (!std::strcmp(s->type, ptr->value)) {
			ptr->last = &s->e;
			return;
		}
		section_retype(s, ptr->value);
	} else {
		// A section by a name the reader would refuse could not be read
		// back; refuse it here.
		if (!valid_name(ptr->section))
			fail(UCI_ERR_INVAL);
		s = section_add(p, ptr->value, ptr->section);
	}
	ptr->s = s;
	ptr->section = s->e.name;
	ptr->last = &s->e;
	record_delta(p, record, UCI_CMD_CHANGE, s->e.name, nullptr, ptr->value);
}

void op_add_list(uci_context *, uci_ptr *ptr, bool record)
{
	// Without an option part the item would go to an option with no name,
	// which no reader takes back: refused.
	if (!ptr || !ptr->p || !ptr->s || !ptr->option || !ptr->value)
		fail(UCI_ERR_INVAL);
	if (!valid_name(ptr->option))
		fail(UCI_ERR_INVAL);
	uci_option *o = option_add_item(ptr->s, ptr->option, ptr->value);
	ptr->o = o;
	ptr->option = o->e.name;
	ptr->last = &o->e;
	record_delta(ptr->p, record, UCI_CMD_LIST_ADD, ptr->s->e.name, o->e.name, ptr->value);
}

void op_del_list(uci_context *, uci_ptr *ptr, bool record)
{
	if (!ptr || !ptr->p || !ptr->s || !ptr->option || !ptr->value)
		fail(UCI_ERR_INVAL);
	// Only a list has items to remove; anything else is no change.
	uci_option *o = option_find(ptr->s, ptr->option);
	if (!o || o->type != UCI_TYPE_LIST)
		return;
	std::string value = ptr->value; // may point at an item about to go
	record_delta(ptr->p, record, UCI_CMD_LIST_DEL, ptr->s->e.name, o->e.name, value.c_str());
	uci_element *e, *tmp;
	uci_foreach_element_safe(&o->v.list, tmp, e) {
		if (value == e->name) {
			item_free(e);
		}
	}
	ptr->o = o;
	ptr->last = &o->e;
}

int op_delete(uci_context *, uci_ptr *ptr, bool record)
{
	if (!ptr || !ptr->p)
		fail(UCI_ERR_INVAL);
	if (!complete(ptr))
		fail(UCI_ERR_NOTFOUND);
	if (!ptr->s)
		fail(UCI_ERR_INVAL);
	uci_package *p = ptr->p;
	uci_section *s = ptr->s;
	uci_option *o = ptr->option ? ptr->o : nullptr;
	if (o && o->type == UCI_TYPE_LIST && ptr->value && ptr->value[0]) {
		// The value is a leading decimal index into the list.
		char *end = nullptr;
		long idx = std::strtol(ptr->value, &end, 10);
		if (end == ptr->value)
			return 1; // not a number: as the platform, 1 with ctx->err 0
		if (idx < 0)
			return 0;
		uci_element *e;
		uci_foreach_element(&o->v.list, e) {
			if (idx-- == 0) {
				record_delta(p, record, UCI_CMD_REMOVE, s->e.name, o->e.name, ptr->value);
				item_free(e);
				ptr->last = &o->e;
				return 0;
			}
		}
		return 0;
	}
	record_delta(p, record, UCI_CMD_REMOVE, s->e.name, o ? o->e.name : nullptr, nullptr);
	if (o) {
		option_free(o);
		ptr->o = nullptr;
		ptr->option = nullptr;
		ptr->last = &s->e;
	} else {
		section_free(s);
		ptr->s = nullptr;
		ptr->o = nullptr;
		ptr->section = nullptr;
		ptr->option = nullptr;
		ptr->last = &p->e;
	}
	return 0;
}

void op_rename(uci_context *, uci_ptr *ptr, bool record)
{
	if (!ptr || !ptr->p)
		fail(UCI_ERR_INVAL);
	if (!complete(ptr))
		fail(UCI_ERR_NOTFOUND);
	if (!ptr->s || !ptr->value)
		fail(UCI_ERR_INVAL);
	// A saved rename to a name the reader refuses is dropped on replay and
	// the entry lost: refused here instead.
	if (!valid_name(ptr->value))
		fail(UCI_ERR_INVAL);
	uci_section *s = ptr->s;
	uci_option *o = ptr->option ? ptr->o : nullptr;
	uci_element *e = o ? &o->e : &s->e;
	// A rename onto another entry's name makes two entries of one name: the
	// next read merges them and one is lost (sections of two types even make
	// the file unreadable). Refused when asked; saved changes replay as they
	// stand.
	if (record) {
		void *other = o ? static_cast<void *>(option_find(s, ptr->value))
				: static_cast<void *>(section_find(ptr->p, ptr->value));
		if (other && other != (o ? static_cast<void *>(o) : static_cast<void *>(s)))
			fail(UCI_ERR_DUPLICATE);
	}
	char *name = xstrdup(ptr->value);
	try {
		record_delta(ptr->p, record, UCI_CMD_RENAME, s->e.name, o ? o->e.name : nullptr, name);
	} catch (...) {
		std::free(name);
		throw;
	}
	if (o) {
		option_rename(o, name);
	} else {
		index_drop(ptr->p);
		std::free(e->name);
		e->name = name;
	}
	if (o) {
		ptr->option = name;
	} else {
		s->anonymous = false;
		ptr->section = name;
	}
	ptr->last = e;
}

void op_reorder(uci_context *, uci_section *s, int pos, bool record)
{
	if (!s || !s->package)
		fail(UCI_ERR_INVAL);
	uci_package *p = s->package;
	index_drop(p);
	int given = pos; // recorded as asked
	if (pos < 0)
		pos = 0; // a position before the first is the first
	int old = 0;
	uci_element *e;
	uci_foreach_element(&p->sections, e) {
		if (e == &s->e)
			break;
		old++;
	}
	list_del(&s->e.list);
	int i = 0;
	uci_list *at = &p->sections;
	uci_foreach_element(&p->sections, e) {
		if (i++ >= pos) {
			at = &e->list;
			break;
		}
	}
	list_insert_before(at, &s->e.list);
	int now = 0;
	uci_foreach_element(&p->sections, e) {
		if (e == &s->e)
			break;
		now++;
	}
	if (now != old) {
		std::string v = std::to_string(given);
		record_delta(p, record, UCI_CMD_REORDER, s->e.name, nullptr, v.c_str());
	}
}

} // namespace uci

using namespace uci;

extern "C" {

UCI_API int uci_set(uci_context *ctx, uci_ptr *ptr)
{
	return entry(ctx, [&] { op_set(ctx, ptr, true); });
}

UCI_API int uci_add_list(uci_context *ctx, uci_ptr *ptr)
{
	return entry(ctx, [&] { op_add_list(ctx, ptr, true); });
}

UCI_API int uci_del_list(uci_context *ctx, uci_ptr *ptr)
{
	return entry(ctx, [&] { op_del_list(ctx, ptr, true); });
}

UCI_API int uci_delete(uci_context *ctx, uci_ptr *ptr)
{
	int rc = 0;
	int err = entry(ctx, [&] { rc = op_delete(ctx, ptr, true); });
	return err ? err : rc;
}

UCI_API int uci_rename(uci_context *ctx, uci_ptr *ptr)
{
	return entry(ctx, [&] { op_rename(ctx, ptr, true); });
}

UCI_API int uci_reorder_section(uci_context *ctx, uci_section *s, int pos)
{
	return entry(ctx, [&] { op_reorder(ctx, s, pos, true); });
}

UCI_API int uci_add_section(uci_context *ctx, uci_package *p, const char *type, uci_section **res)
{
	return entry(ctx, [&] {
		if (!p || !type || !res)
			fail(UCI_ERR_INVAL);
		// A type the reader refuses would make the saved "+" line drop
		// on replay and the section vanish at commit: refused here.
		if (!valid_type(type))
			fail(UCI_ERR_INVAL);
		uci_section *s = section_add(p, type, "");
		try {
			record_delta(p, true, UCI_CMD_ADD, s->e.name, nullptr, type);
		} catch (...) {
			section_free(s);
			throw;
		}
		*res = s;
	});
}

} // extern "C"
