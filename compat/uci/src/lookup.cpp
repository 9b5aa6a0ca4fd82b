// Tuples: "package[.section[.option]][=value]" split in place and looked up,
// with the extended section form @type[index] / @[index].
#include "internal.hpp"

#include <cctype>
#include <climits>

namespace uci {

// Splits a tuple such as "network.lan.proto=static" inside the caller's own buffer and then finds
// the package, section and option it names. uci_lookup_ptr chains the two steps: parse_ptr fills
// the text fields, and lookup_in turns them into tree pointers and flags. The text fields point
// into that buffer, so it must outlive the uci_ptr.
void parse_ptr(uci_ptr *ptr, char *str)
{
	if (!ptr || !str)
		fail(UCI_ERR_INVAL);
	std::memset(ptr, 0, sizeof *ptr);
	// The value starts after the first '=' and may hold any further '='.
	if (char *eq = std::strchr(str, '=')) {
		*eq = '\0';
		ptr->value = eq + 1;
	}
	ptr->package = str;
	if (char *dot = std::strchr(str, '.')) {
		*dot = '\0';
		ptr->section = dot + 1;
		if (char *dot2 = std::strchr(dot + 1, '.')) {
			*dot2 = '\0';
			ptr->option = dot2 + 1;
			if (std::strchr(dot2 + 1, '.'))
				fail(UCI_ERR_PARSE);
		}
	}
	if (!valid_type(ptr->package))
		fail(UCI_ERR_PARSE);
	// A name that fails here is no error yet: text such as "@rule[0]" is only marked, and
	// lookup_in decides whether to resolve it.
	if (ptr->section && !valid_name(ptr->section))
		add_flag(ptr, UCI_LOOKUP_EXTENDED);
	if (ptr->option && !valid_name(ptr->option))
		fail(UCI_ERR_PARSE);
	if (ptr->value && !valid_value(ptr->value))
		fail(UCI_ERR_PARSE);
	ptr->target = ptr->option ? UCI_TYPE_OPTION : ptr->section ? UCI_TYPE_SECTION : UCI_TYPE_PACKAGE;
}

namespace {

// Resolves "@type[N]" (or "@[N]" for any type; N < 0 counts from the end).
// *bad is set for a malformed text; a valid index that does not exist gives
// nullptr.
uci_section *resolve_extended(uci_package *p, std::string_view sec, bool *bad)
{
	*bad = true;
	if (sec.size() < 4 || sec[0] != '@' || sec.back() != ']')
		return nullptr;
	size_t lb = sec.find('[');
	if (lb == std::string_view::npos)
		return nullptr;
	std::string_view type = sec.substr(1, lb - 1);
	std::string_view num = sec.substr(lb + 1, sec.size() - lb - 2);
	bool neg = !num.empty() && num[0] == '-';
	if (neg)
		num.remove_prefix(1);
	// Nine digits at most keep n below 1000000000, which fits even a 32-bit long.
	if (num.empty() || num.size() > 9)
		return nullptr;
	long n = 0;
	for (char c : num) {
		if (!std::isdigit(static_cast<unsigned char>(c)))
			return nullptr;
		n = n * 10 + (c - '0');
	}
	*bad = false;
	auto matches = [&](uci_section *s) { return type.empty() || type == s->type; };
	uci_element *e;
	if (neg) {
		long count = 0;
		uci_foreach_element(&p->sections, e)
			count += matches(uci_to_section(e));
		// A negative index becomes a forward one: with three matches, [-1] gives 3 - 1 = 2, the
		// last match, and [-4] gives -1, which finds nothing.
		n = count - n;
		if (n < 0)
			return nullptr;
	}
	uci_foreach_element(&p->sections, e) {
		uci_section *s = uci_to_section(e);
		if (matches(s) && n-- == 0)
			return s;
	}
	return nullptr;
}

} // namespace

// A missing section or option is not an error: the function returns without UCI_LOOKUP_COMPLETE,
// and ptr->last stays at the deepest element found. Callers must test that flag. Pointers already
// set in ptr are used instead of a search by name.
void lookup_in(uci_context *ctx, uci_ptr *ptr, bool extended)
{
	add_flag(ptr, UCI_LOOKUP_DONE);
	uci_package *p = ptr->p;
	if (!p) {
		if (!ptr->package)
			fail(UCI_ERR_INVAL);
		p = uci_lookup_package(ctx, ptr->package);
		if (!p)
			p = load_package(ctx, ptr->package);
		ptr->p = p;
	}
	ptr->last = &p->e;
	if (!ptr->section && !ptr->s) {
		add_flag(ptr, UCI_LOOKUP_COMPLETE);
		return;
	}
	uci_section *s = ptr->s;
	if (!s && (ptr->flags & UCI_LOOKUP_EXTENDED)) {
		if (!extended)
			fail(UCI_ERR_INVAL);
		bool bad;
		s = resolve_extended(p, ptr->section, &bad);
		if (bad) {
			std::memset(ptr, 0, sizeof *ptr);
			fail(UCI_ERR_INVAL);
		}
		// The "@type[N]" text gives way to the section's real name, which is owned by the tree.
		if (s)
			ptr->section = s->e.name;
	} else if (!s) {
		s = section_find(p, ptr->section);
	}
	if (!s)
		return;
	ptr->s = s;
	ptr->last = &s->e;
	if (!ptr->option && !ptr->o) {
		add_flag(ptr, UCI_LOOKUP_COMPLETE);
		return;
	}
	uci_option *o = ptr->o ? ptr->o : option_find(s, ptr->option);
	if (!o)
		return;
	ptr->o = o;
	ptr->last = &o->e;
	add_flag(ptr, UCI_LOOKUP_COMPLETE);
}

} // namespace uci

using namespace uci;

extern "C" {

UCI_API int uci_parse_ptr(uci_context *ctx, uci_ptr *ptr, char *str)
{
	return entry(ctx, [&] { parse_ptr(ptr, str); });
}

UCI_API int uci_lookup_ptr(uci_context *ctx, uci_ptr *ptr, char *str, bool extended)
{
	return entry(ctx, [&] {
		if (!ptr)
			fail(UCI_ERR_INVAL);
		// Without a string, ptr is used as the caller filled it.
		if (str)
			parse_ptr(ptr, str);
		lookup_in(ctx, ptr, extended);
	});
}

} // extern "C"
