// Internals of libuci: the C structures of <uci.h> handled from C++.
// Errors inside the library are thrown as Error and turned into the call's
// result at the public entry (entry()), so no C++ exception reaches C code.
#pragma once

#include <uci.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace uci {

struct Error {
	int code;
};

[[noreturn]] inline void fail(int code) { throw Error{code}; }

// Runs fn for a public call: clears ctx->err, stores the error of a failure.
template <typename F>
int entry(uci_context *ctx, F &&fn) noexcept
{
	if (!ctx)
		return UCI_ERR_INVAL;
	ctx->err = 0;
	int code;
	try {
		fn();
		return UCI_OK;
	} catch (const Error &e) {
		code = e.code;
	} catch (const std::bad_alloc &) {
		code = UCI_ERR_MEM;
	} catch (...) {
		code = UCI_ERR_UNKNOWN;
	}
	ctx->err = code;
	return code;
}

// Intrusive lists.
inline void list_init(uci_list *l) { l->next = l->prev = l; }
inline void list_insert_before(uci_list *pos, uci_list *n)
{
	n->prev = pos->prev;
	n->next = pos;
	pos->prev->next = n;
	pos->prev = n;
}
inline void list_add_tail(uci_list *head, uci_list *n) { list_insert_before(head, n); }
inline void list_del(uci_list *n)
{
	n->prev->next = n->next;
	n->next->prev = n->prev;
	list_init(n);
}

// Allocation: structures are zeroed malloc blocks, texts malloc'd copies.
void *xcalloc(size_t size);
char *xstrdup(std::string_view s);

// Name rules of the file format (inline: every tuple lookup runs them).
inline bool is_name_byte(unsigned char c)
{
	return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// [A-Za-z0-9_]+
inline bool valid_name(std::string_view s)
{
	if (s.empty())
		return false;
	for (unsigned char c : s)
		if (!is_name_byte(c))
			return false;
	return true;
}

// 1+ bytes in 33..126
inline bool valid_type(std::string_view s)
{
	if (s.empty())
		return false;
	for (unsigned char c : s)
		if (c < 33 || c > 126)
			return false;
	return true;
}

// [A-Za-z0-9_-]+
inline bool valid_package(std::string_view s)
{
	if (s.empty())
		return false;
	for (unsigned char c : s)
		if (!is_name_byte(c) && c != '-')
			return false;
	return true;
}

// no control byte but TAB, LF, CR
inline bool valid_value(std::string_view s)
{
	for (unsigned char c : s)
		if (c < 32 && c != '\t' && c != '\n' && c != '\r')
			return false;
	return true;
}

// Tree.
uci_package *package_new(uci_context *ctx, std::string_view name);
void package_free(uci_package *p);
uci_section *section_find(uci_package *p, std::string_view name);
uci_option *option_find(uci_section *s, std::string_view name);
// Appends a section; an empty name makes it anonymous (cfgNNHHHH).
uci_section *section_add(uci_package *p, std::string_view type, std::string_view name);
void section_retype(uci_section *s, std::string_view type);
void section_free(uci_section *s);
uci_option *option_set_string(uci_section *s, std::string_view name, std::string_view value);
uci_option *option_add_item(uci_section *s, std::string_view name, std::string_view value);
void option_free(uci_option *o);
void option_rename(uci_option *o, char *name); // takes the malloc'd name
void item_free(uci_element *item);             // unlinks and frees a list item
void delta_list_free(uci_list *list);
void delta_add(uci_list *list, uci_command cmd, const char *section, const char *option,
	       const char *value);

// Lookup index of a package's sections (index.cpp); keys view into the
// sections' own texts, so any change to them drops the index.
struct SectionIndex {
	std::vector<uci_section *> all;
	std::unordered_map<std::string_view, std::vector<uci_section *>> by_type;
	std::unordered_map<std::string_view, uci_section *> by_name;
};
SectionIndex &section_index(uci_package *p);
void index_drop(uci_package *p);

// Quoting as the writer does it: 'value' with each ' as '\''.
void append_quoted(std::string &out, std::string_view value);
// One saved-changes line for d (without the line end).
void append_delta_line(std::string &out, const char *package, const uci_delta *d);
// The whole package as the writer formats it.
std::string export_text(uci_context *ctx, uci_package *p, bool header);

// Parsing (parse.cpp). A Reader yields the file's lines into a growing
// buffer; the tokenizer follows the format's shell-like rules.
class Reader {
public:
	explicit Reader(std::string_view mem) : mem_(mem) {}
	explicit Reader(FILE *f) : file_(f) {}
	// The text first, then further lines from f when a word goes on.
	Reader(std::string_view mem, FILE *f) : mem_(mem), file_(f), file_continues_(true) {}

	// Starts a fresh buffer with the next line; false at the end.
	bool next_line();
	// Appends the next line to the buffer (a quoted text or an escaped line
	// end continues there); false at the end.
	bool more();
	bool at_end() const { return pos >= buf.size(); }
	// Offset in the memory source where the current buffer started.
	size_t record_start() const { return rec_start_; }
	size_t mem_offset() const { return mem_pos_; }
	// Lines taken from the file after the memory text.
	int file_lines() const { return file_lines_; }

	std::string buf;
	size_t pos = 0;
	int line = 0;

private:
	bool read_into(bool append);
	std::string_view mem_;
	size_t mem_pos_ = 0;
	size_t rec_start_ = 0;
	FILE *file_ = nullptr;
	int file_lines_ = 0;
	bool file_continues_ = false; // the file only continues the text (more())
};

// A parse failure: the reason and where it happened.
struct ParseFail {
	const char *reason;
};

// Reads the next word of r's buffer into out. False at the line's end, at a
// comment, or at a ';' command separator (left for the caller).
bool next_word(Reader &r, std::string &out);

// Parses a package text into p (single package; package lines are checked
// and ignored). Throws Error{UCI_ERR_PARSE} with ctx->pctx filled in strict
// mode.
void parse_into(uci_context *ctx, uci_package *p, Reader &r);
void set_parse_error(uci_context *ctx, const char *reason, int line, int byte);

// Files (file.cpp, delta.cpp).
std::string join_path(std::string_view dir, std::string_view name);
uci_package *load_package(uci_context *ctx, const char *name);
// Replays every delta path onto p; returns the number of lines applied.
// When held_fd >= 0, the savedir file is read from it (its lock is held).
int replay_deltas(uci_context *ctx, uci_package *p, int held_fd);
int replay_text(uci_context *ctx, uci_package *p, std::string_view text);
// A section position as given in text: decimal, clamped to int.
int position_value(const char *text);
void save_package(uci_context *ctx, uci_package *p);
void commit_package(uci_context *ctx, uci_package **pp, bool overwrite);
// flock that ignores ENOSYS and retries on EINTR.
bool lock_fd(int fd, int op);

// Changes (ops.cpp) used by the public calls, the parser and replay.
// record: append to p->delta (public calls on has_delta packages).
void op_set(uci_context *ctx, uci_ptr *ptr, bool record);
void op_add_list(uci_context *ctx, uci_ptr *ptr, bool record);
void op_del_list(uci_context *ctx, uci_ptr *ptr, bool record);
int op_delete(uci_context *ctx, uci_ptr *ptr, bool record);
void op_rename(uci_context *ctx, uci_ptr *ptr, bool record);
void op_reorder(uci_context *ctx, uci_section *s, int pos, bool record);

// Lookup (lookup.cpp).
void parse_ptr(uci_ptr *ptr, char *str);
void lookup_in(uci_context *ctx, uci_ptr *ptr, bool extended);

inline void add_flag(uci_ptr *ptr, int f)
{
	ptr->flags = static_cast<decltype(ptr->flags)>(ptr->flags | f);
}

} // namespace uci
