// Reading package texts: lines, shell-like words, statements.
#include "internal.hpp"

#include <algorithm>
#include <cctype>
#include <climits>
#include <vector>

namespace uci {

bool Reader::read_into(bool append)
{
	if (!append) {
		buf.clear();
		pos = 0;
		rec_start_ = mem_pos_;
	}
	if (mem_pos_ < mem_.size()) {
		const char *start = mem_.data() + mem_pos_;
		const void *nl = std::memchr(start, '\n', mem_.size() - mem_pos_);
		size_t len = nl ? static_cast<size_t>(static_cast<const char *>(nl) - start) + 1
				: mem_.size() - mem_pos_;
		buf.append(start, len);
		mem_pos_ += len;
	} else if (file_ && (append || !file_continues_)) {
		char *line = nullptr;
		size_t cap = 0;
		ssize_t n = getline(&line, &cap, file_);
		if (n <= 0) {
			std::free(line);
			return false;
		}
		try {
			buf.append(line, static_cast<size_t>(n));
		} catch (...) {
			std::free(line);
			throw;
		}
		std::free(line);
		file_lines_++;
	} else {
		return false;
	}
	if (buf.back() == '\n')
		line++;
	return true;
}

bool Reader::next_line() { return read_into(false); }
// The buffer and pos are kept, so a word being read goes on exactly where it stopped.
bool Reader::more() { return read_into(true); }

namespace {

// The C locale's isspace: blank, \t \n \v \f \r.
inline bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Bytes that end a run of plain text outside quotes.
inline bool is_special(char c) { return is_space(c) || c == '#' || c == ';' || c == '\'' || c == '"' || c == '\\'; }

void skip_space(Reader &r)
{
	while (!r.at_end() && is_space(r.buf[r.pos]))
		r.pos++;
}

// Inside '...': literal up to the closing quote, across lines.
void read_single(Reader &r, std::string &out)
{
	for (;;) {
		if (r.at_end() && !r.more())
			throw ParseFail{"EOF with unterminated '"};
		size_t q = r.buf.find('\'', r.pos);
		if (q == std::string::npos) {
			out.append(r.buf, r.pos, std::string::npos);
			r.pos = r.buf.size();
			continue;
		}
		out.append(r.buf, r.pos, q - r.pos);
		r.pos = q + 1;
		return;
	}
}

// Inside "...": a backslash takes the next byte literally (an escaped line
// end joins the lines); no C escapes.
void read_double(Reader &r, std::string &out)
{
	for (;;) {
		if (r.at_end() && !r.more())
			throw ParseFail{"EOF with unterminated \""};
		char c = r.buf[r.pos++];
		if (c == '"')
			return;
		if (c != '\\') {
			out += c;
			continue;
		}
		// The escaped byte may lie beyond the buffer, so more input is fetched before it is read.
		if (r.at_end() && !r.more())
			throw ParseFail{"EOF with unterminated \""};
		c = r.buf[r.pos++];
		if (c != '\n')
			out += c;
	}
}

} // namespace

bool next_word(Reader &r, std::string &out)
{
	out.clear();
	skip_space(r);
	if (r.at_end() || r.buf[r.pos] == ';')
		return false;
	if (r.buf[r.pos] == '#') {
		r.pos = r.buf.size();
		return false;
	}
	// Set once the word had a quote or a backslash: a ';' touching it then
	// separates commands; touching plain text only, it ends the line (as the
	// platform reads it).
	bool quoted = false;
	while (!r.at_end()) {
		char c = r.buf[r.pos];
		if (is_space(c))
			break;
		if (c == '#') {
			r.pos = r.buf.size();
			break;
		}
		if (c == ';') {
			if (!quoted)
				r.pos = r.buf.size();
			break;
		}
		r.pos++;
		if (c == '\'') {
			read_single(r, out);
			quoted = true;
		} else if (c == '"') {
			read_double(r, out);
			quoted = true;
		} else if (c == '\\') {
			quoted = true;
			if (r.at_end())
				break;
			c = r.buf[r.pos++];
			if (c == '\n') {
				if (!r.more())
					break;
				continue;
			}
			out += c;
		} else {
			size_t start = r.pos - 1;
			while (!r.at_end() && !is_special(r.buf[r.pos]))
				r.pos++;
			out.append(r.buf, start, r.pos - start);
		}
	}
	return true;
}

void set_parse_error(uci_context *ctx, const char *reason, int line, int byte)
{
	if (!ctx->pctx)
		ctx->pctx = static_cast<uci_parse_context *>(xcalloc(sizeof(uci_parse_context)));
	// Only the pointer is stored, so the reason must outlive the context's use of it; the callers
	// here pass string literals.
	ctx->pctx->reason = reason;
	ctx->pctx->line = line;
	ctx->pctx->byte = byte;
}

namespace {

class Parser {
public:
	Parser(uci_context *ctx, Reader &r, uci_package *p) : ctx_(ctx), r_(r), p_(p) {}

	bool switch_packages = false; // package lines start another package (import)
	bool record = false;          // record the changes (merging into a package)
	// Packages made during the run, which the caller must link or free; the parser does neither.
	std::vector<uci_package *> created;

	void run()
	{
		if (ctx_->pctx)
			ctx_->pctx->reason = nullptr;
		while (r_.next_line()) {
			try {
				statements();
			} catch (const ParseFail &f) {
				set_parse_error(ctx_, f.reason, r_.line, static_cast<int>(r_.pos));
				// PERROR prints each parse error where it happens; strict
				// mode then fails the load, otherwise the line is skipped.
				if (ctx_->flags & UCI_FLAG_PERROR)
					std::fprintf(stderr, "Parse error (%s) at line %d, byte %d\n", f.reason,
						     r_.line, static_cast<int>(r_.pos));
				if (ctx_->flags & UCI_FLAG_STRICT)
					fail(UCI_ERR_PARSE);
				r_.pos = r_.buf.size();
			}
		}
	}

private:
	void statements()
	{
		for (;;) {
			skip_space(r_);
			if (r_.at_end())
				return;
			if (r_.buf[r_.pos] == ';') {
				r_.pos++;
				continue;
			}
			// The keyword ends at a blank or tab only, so "config\n" is
			// one unknown word.
			size_t start = r_.pos;
			while (!r_.at_end() && r_.buf[r_.pos] != ' ' && r_.buf[r_.pos] != '\t')
				r_.pos++;
			std::string kw = r_.buf.substr(start, r_.pos - start);
			// True when nothing follows the keyword in the buffer; the handlers then report a
			// missing name.
			bool last = r_.at_end();
			if (kw[0] == '#') {
				r_.pos = r_.buf.size();
				return;
			}
			if (kw == "package" || kw == "p")
				package(last);
			else if (kw == "config" || kw == "c")
				config(last);
			else if (kw == "option" || kw == "o")
				option(last, false);
			else if (kw == "list" || kw == "l")
				option(last, true);
			else
				throw ParseFail{"invalid command"};
			if (r_.at_end() || r_.buf[r_.pos] != ';')
				return;
			r_.pos++;
		}
	}

	// Outside strict mode extra words are read and dropped, which leaves pos at a ';' or at the
	// end of the line.
	void no_more_words()
	{
		std::string extra;
		if (!next_word(r_, extra))
			return;
		if (ctx_->flags & UCI_FLAG_STRICT)
			throw ParseFail{"too many arguments"};
		while (next_word(r_, extra)) {
		}
	}

	void package(bool last)
	{
		if (last)
			throw ParseFail{"package without name"};
		std::string name;
		if (!next_word(r_, name) || name.empty())
			throw ParseFail{"insufficient arguments"};
		if (!valid_package(name))
			throw ParseFail{"invalid character in name field"};
		no_more_words();
		// When packages are not switched, the name is checked but has no other effect.
		if (!switch_packages)
			return;
		if (uci_lookup_package(ctx_, name.c_str()))
			fail(UCI_ERR_DUPLICATE);
		// Packages created in this run are not on the context's list yet, so the lookup above
		// cannot see them.
		for (uci_package *c : created)
			if (name == c->e.name)
				fail(UCI_ERR_DUPLICATE);
		uci_package *p = package_new(ctx_, name);
		created.push_back(p);
		p_ = p;
		// An option before the first config line of the new package must not land in the previous
		// package's section.
		s_ = nullptr;
	}

	void config(bool last)
	{
		if (last)
			throw ParseFail{"config without name"};
		std::string type, name;
		if (!next_word(r_, type) || type.empty())
			throw ParseFail{"insufficient arguments"};
		if (!valid_type(type))
			throw ParseFail{"invalid character in type field"};
		// An empty quoted name counts as no name, so the section becomes anonymous.
		bool named = next_word(r_, name) && !name.empty();
		if (named && !valid_name(name))
			throw ParseFail{"invalid character in name field"};
		no_more_words();
		if (!p_)
			throw ParseFail{"attempting to import a file without a package name"};
		if (!named) {
			s_ = section_add(p_, type, "");
			if (record)
				delta_add(&p_->delta, UCI_CMD_ADD, s_->e.name, nullptr, type.c_str());
			return;
		}
		uci_section *s = section_find(p_, name);
		if (s && type != s->type) {
			if (ctx_->flags & UCI_FLAG_STRICT)
				throw ParseFail{"section of different type overwrites prior section with same name"};
			section_retype(s, type);
		} else if (s) {
			// A repeated section of the same type is reopened: later options merge into it, and no
			// change is recorded.
			s_ = s;
			return;
		} else {
			s = section_add(p_, type, name);
		}
		s_ = s;
		if (record)
			delta_add(&p_->delta, UCI_CMD_CHANGE, name.c_str(), nullptr, type.c_str());
	}

	void option(bool last, bool list)
	{
		// A list as the file's last bytes is first of all outside a section.
		if (list && !s_)
			throw ParseFail{"option/list command found before the first section"};
		if (last)
			throw ParseFail{list ? "list without name" : "option without name"};
		if (!s_)
			throw ParseFail{"option/list command found before the first section"};
		std::string name, value;
		if (!next_word(r_, name) || name.empty())
			throw ParseFail{"insufficient arguments"};
		if (!valid_name(name))
			throw ParseFail{"invalid character in name field"};
		// A ';' where the value starts ends an empty value but not the
		// command: what follows is one argument too many.
		if (!next_word(r_, value) && !r_.at_end() && r_.buf[r_.pos] == ';')
			r_.pos++;
		no_more_words();
		uci_ptr ptr{};
		ptr.target = UCI_TYPE_OPTION;
		ptr.p = p_;
		ptr.s = s_;
		ptr.o = option_find(s_, name);
		ptr.package = p_->e.name;
		ptr.section = s_->e.name;
		ptr.option = name.c_str();
		ptr.value = value.c_str();
		add_flag(&ptr, UCI_LOOKUP_DONE | (ptr.o ? UCI_LOOKUP_COMPLETE : 0));
		// A list item may be empty (also when the value is missing); an
		// empty or missing option value creates nothing and keeps what
		// is there.
		if (list)
			op_add_list(ctx_, &ptr, record);
		else if (!value.empty())
			op_set(ctx_, &ptr, record);
	}

	uci_context *ctx_;
	Reader &r_;
	uci_package *p_;
	uci_section *s_ = nullptr;
};

} // namespace

// Runs with the parser's defaults: package lines do not switch packages, and no changes are
// recorded.
void parse_into(uci_context *ctx, uci_package *p, Reader &r)
{
	Parser parser(ctx, r, p);
	parser.run();
}

} // namespace uci

using namespace uci;

extern "C" {

UCI_API int uci_import(uci_context *ctx, FILE *stream, const char *name, uci_package **package,
		       bool single)
{
	return entry(ctx, [&] {
		if (!stream)
			fail(UCI_ERR_INVAL);
		Reader r(stream);
		if (single && package && *package) {
			Parser parser(ctx, r, *package);
			parser.record = (*package)->has_delta;
			parser.run();
			return;
		}
		if (name && !valid_package(name))
			fail(UCI_ERR_INVAL);
		if (name && uci_lookup_package(ctx, name))
			fail(UCI_ERR_DUPLICATE);
		uci_package *first = name ? package_new(ctx, name) : nullptr;
		Parser parser(ctx, r, first);
		parser.switch_packages = !single;
		if (first)
			parser.created.push_back(first);
		try {
			// Input without any statement imports nothing.
			parser.run();
			for (uci_package *p : parser.created)
				p->path = xstrdup(join_path(ctx->confdir, p->e.name));
		} catch (const ParseFail &f) {
			for (uci_package *p : parser.created)
				package_free(p);
			set_parse_error(ctx, f.reason, r.line, static_cast<int>(r.pos));
			fail(UCI_ERR_PARSE);
		} catch (...) {
			for (uci_package *p : parser.created)
				package_free(p);
			throw;
		}
		for (uci_package *p : parser.created)
			list_add_tail(&ctx->root, &p->e.list);
		if (package)
			*package = parser.created.empty() ? nullptr : parser.created.front();
	});
}

UCI_API int uci_parse_argument(uci_context *ctx, FILE *stream, char **str, char **result)
{
	return entry(ctx, [&] {
		if (!str || !result)
			fail(UCI_ERR_INVAL);
		*result = nullptr;
		if (!*str) {
			if (!stream)
				fail(UCI_ERR_INVAL);
			size_t cap = ctx->buf ? static_cast<size_t>(ctx->bufsz) : 0;
			ssize_t n = getline(&ctx->buf, &cap, stream);
			ctx->bufsz = static_cast<int>(cap);
			if (n <= 0)
				return;
			*str = ctx->buf;
		}
		char *start = *str;
		size_t len = std::strlen(start);
		// A quoted word may go on over the next lines of the stream.
		Reader r(std::string_view(start, len), stream);
		r.next_line();
		std::string word;
		bool found;
		try {
			found = next_word(r, word);
		} catch (const ParseFail &f) {
			set_parse_error(ctx, f.reason, 0, static_cast<int>(r.pos));
			fail(UCI_ERR_PARSE);
		}
		if (r.file_lines() > 0) {
			// The word and the rest of its last line go to ctx->buf (the
			// caller's text was too short to hold them).
			size_t rest = std::min(r.pos + 1, r.buf.size());
			size_t need = word.size() + 1 + (r.buf.size() - rest) + 1;
			if (!ctx->buf || static_cast<size_t>(ctx->bufsz) < need) {
				if (need > static_cast<size_t>(INT_MAX))
					fail(UCI_ERR_MEM);
				char *nb = static_cast<char *>(std::realloc(ctx->buf, need));
				if (!nb)
					fail(UCI_ERR_MEM);
				ctx->buf = nb;
				ctx->bufsz = static_cast<int>(need);
			}
			char *out = ctx->buf;
			std::memcpy(out, word.data(), word.size());
			out[word.size()] = '\0';
			char *next = out + word.size() + 1;
			std::memcpy(next, r.buf.data() + rest, r.buf.size() - rest);
			next[r.buf.size() - rest] = '\0';
			*result = found ? out : nullptr;
			*str = next;
			return;
		}
		size_t used = r.pos > len ? len : r.pos;
		if (!found) {
			*str = start + len;
			return;
		}
		std::memmove(start, word.data(), word.size());
		start[word.size()] = '\0';
		*result = start;
		*str = start + (used < len ? used + 1 : len);
	});
}

} // extern "C"
