// Contexts: allocation, directories and error texts.
#include "internal.hpp"

#include <string>

namespace uci {

namespace {

// Builds and frees the uci_context, keeps its directories, and turns ctx->err into text.
// uci_alloc_context seeds delta_path with the default savedir, uci_set_savedir puts its directory
// at the tail and uci_add_delta_path inserts before the tail, so the last entry is the current
// savedir. Replay walks that list in order, so changes in the savedir apply after those of the
// other directories. The directory texts are malloc'd copies the context owns, and a setter makes
// the new copy before it gives up the old one.
const char *const kErrors[] = {
	"Success",       "Out of memory", "Invalid argument", "Entry not found",
	"I/O error",     "Parse error",   "Duplicate entry",  "Unknown error",
};

uci_element *path_new(std::string_view dir)
{
	auto *e = static_cast<uci_element *>(xcalloc(sizeof(uci_element)));
	list_init(&e->list);
	e->type = UCI_TYPE_PATH;
	try {
		e->name = xstrdup(dir);
	} catch (...) {
		std::free(e);
		throw;
	}
	return e;
}

void path_free(uci_element *e)
{
	list_del(&e->list);
	std::free(e->name);
	std::free(e);
}

uci_element *path_find(uci_context *ctx, const char *dir)
{
	uci_element *e;
	uci_foreach_element(&ctx->delta_path, e) {
		if (!std::strcmp(e->name, dir))
			return e;
	}
	return nullptr;
}

// A failed allocation leaves *slot intact, and text may even be *slot itself, because the old text
// is freed last.
void replace_text(char **slot, const char *text)
{
	char *n = xstrdup(text);
	std::free(*slot);
	*slot = n;
}

// The backend's hooks, for programs that call them through ctx->backend.
char **backend_list(uci_context *ctx)
{
	char **list = nullptr;
	return uci_list_configs(ctx, &list) == UCI_OK ? list : nullptr;
}

uci_package *backend_load(uci_context *ctx, const char *name)
{
	uci_package *p = nullptr;
	return uci_load(ctx, name, &p) == UCI_OK ? p : nullptr;
}

void backend_commit(uci_context *ctx, uci_package **p, bool overwrite)
{
	uci_commit(ctx, p, overwrite);
}

std::string error_text(uci_context *ctx, const char *prefix)
{
	std::string out;
	if (prefix) {
		out += prefix;
		out += ": ";
	}
	int err = ctx->err;
	// The range check guards the table index; with err 3 and prefix "uci" the text is "uci: Entry
	// not found".
	out += (err >= 0 && err < UCI_ERR_LAST) ? kErrors[err] : "Unknown error";
	// The detail belongs to this error only (the platform's library keeps
	// a stale one and repeats it under later, unrelated errors).
	if (err == UCI_ERR_PARSE && ctx->pctx && ctx->pctx->reason) {
		char buf[64];
		out += " (";
		out += ctx->pctx->reason;
		std::snprintf(buf, sizeof buf, ") at line %d, byte %d", ctx->pctx->line, ctx->pctx->byte);
		out += buf;
	}
	return out;
}

} // namespace

} // namespace uci

using namespace uci;

extern "C" {

UCI_API uci_context *uci_alloc_context(void)
{
	uci_context *ctx = static_cast<uci_context *>(std::calloc(1, sizeof(uci_context)));
	if (!ctx)
		return nullptr;
	// The list heads must be linked to themselves before the first call that can throw, because
	// uci_free_context in the catch block walks them.
	list_init(&ctx->root);
	list_init(&ctx->backends);
	list_init(&ctx->delta_path);
	ctx->flags = static_cast<uci_flags>(UCI_FLAG_STRICT | UCI_FLAG_SAVED_DELTA);
	try {
		ctx->confdir = xstrdup(UCI_CONFDIR);
		ctx->savedir = xstrdup(UCI_SAVEDIR);
		ctx->conf2dir = xstrdup(UCI_CONF2DIR);
		list_add_tail(&ctx->delta_path, &path_new(UCI_SAVEDIR)->list);
		auto *b = static_cast<uci_backend *>(xcalloc(sizeof(uci_backend)));
		list_init(&b->e.list);
		b->e.type = UCI_TYPE_BACKEND;
		b->list_configs = backend_list;
		b->load = backend_load;
		b->commit = backend_commit;
		// Linked before its name is set, so that a failure in the last xstrdup still finds the
		// backend in the list and frees it.
		list_add_tail(&ctx->backends, &b->e.list);
		ctx->backend = b;
		b->e.name = xstrdup("file");
	} catch (...) {
		uci_free_context(ctx);
		return nullptr;
	}
	return ctx;
}

UCI_API void uci_free_context(uci_context *ctx)
{
	if (!ctx)
		return;
	while (!uci_list_empty(&ctx->root))
		package_free(uci_to_package(list_to_element(ctx->root.next)));
	while (!uci_list_empty(&ctx->delta_path))
		path_free(list_to_element(ctx->delta_path.next));
	// path_free hands the element's address to free, so this relies on e being at the start of
	// uci_backend.
	while (!uci_list_empty(&ctx->backends))
		path_free(list_to_element(ctx->backends.next));
	std::free(ctx->confdir);
	std::free(ctx->savedir);
	std::free(ctx->conf2dir);
	std::free(ctx->pctx);
	std::free(ctx->buf);
	std::free(ctx);
}

UCI_API int uci_set_confdir(uci_context *ctx, const char *dir)
{
	return entry(ctx, [&] {
		if (!dir)
			fail(UCI_ERR_INVAL);
		replace_text(&ctx->confdir, dir);
	});
}

// As the platform's call, this one leaves ctx->err as it was.
UCI_API int uci_set_conf2dir(uci_context *ctx, const char *dir)
{
	if (!ctx)
		return UCI_ERR_INVAL;
	try {
		if (!dir || !*dir) {
			std::free(ctx->conf2dir);
			ctx->conf2dir = nullptr;
		} else {
			replace_text(&ctx->conf2dir, dir);
		}
	} catch (...) {
		return UCI_ERR_MEM;
	}
	return UCI_OK;
}

UCI_API int uci_set_savedir(uci_context *ctx, const char *dir)
{
	return entry(ctx, [&] {
		if (!dir)
			fail(UCI_ERR_INVAL);
		// Both allocations, this copy and a new path entry, come before any change to the context
		// except unlinking an existing entry, and nothing after that unlinking can throw. A
		// failure therefore leaves savedir and delta_path as they were.
		char *copy = xstrdup(dir);
		uci_element *e = path_find(ctx, dir);
		try {
			if (!e)
				e = path_new(dir);
			else
				list_del(&e->list);
		} catch (...) {
			std::free(copy);
			throw;
		}
		// The savedir goes last; the old one stays in the delta path.
		list_add_tail(&ctx->delta_path, &e->list);
		std::free(ctx->savedir);
		ctx->savedir = copy;
	});
}

UCI_API int uci_add_delta_path(uci_context *ctx, const char *dir)
{
	return entry(ctx, [&] {
		if (!dir || !*dir)
			fail(UCI_ERR_INVAL);
		if (path_find(ctx, dir))
			fail(UCI_ERR_DUPLICATE);
		// With delta_path holding A and the savedir S, adding B gives A, B, S. Nothing can throw
		// once the entry exists, so it can't leak.
		uci_element *e = path_new(dir);
		// Just before the last entry, so the savedir stays last.
		list_insert_before(ctx->delta_path.prev, &e->list);
	});
}

UCI_API void uci_perror(uci_context *ctx, const char *str)
{
	if (!ctx)
		return;
	try {
		std::string text = error_text(ctx, str);
		std::fprintf(stderr, "%s\n", text.c_str());
	} catch (...) {
	}
}

// On success *dest is a malloc'd text for the caller to free; if building it fails, *dest stays
// null. ctx->err is only read.
UCI_API void uci_get_errorstr(uci_context *ctx, char **dest, const char *str)
{
	if (!ctx || !dest)
		return;
	*dest = nullptr;
	try {
		*dest = xstrdup(error_text(ctx, str));
	} catch (...) {
	}
}

UCI_API bool uci_validate_text(const char *str)
{
	return str && valid_value(str);
}

} // extern "C"
