/*
 * libuci: the router's configuration packages ("package.section.option"
 * trees kept as text files under a configuration directory, with changes
 * saved beside them until a commit merges them in).
 *
 * The structures, constants and calls match the platform's library field for
 * field, so programs written for it build and behave the same against this
 * one. Every call that returns int gives 0 (UCI_OK) or an error code, which it
 * also leaves in ctx->err.
 */
#ifndef UCI_LIBUCI_H
#define UCI_LIBUCI_H

#include <setjmp.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#if defined(__GNUC__)
#define UCI_API __attribute__((visibility("default")))
#else
#define UCI_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define UCI_CONFDIR "/etc/config"
#define UCI_SAVEDIR "/tmp/.uci"
#define UCI_CONF2DIR "/var/run/uci"
#define UCI_DIRMODE 0700
#define UCI_FILEMODE 0600

enum {
	UCI_OK = 0,
	UCI_ERR_MEM,
	UCI_ERR_INVAL,
	UCI_ERR_NOTFOUND,
	UCI_ERR_IO,
	UCI_ERR_PARSE,
	UCI_ERR_DUPLICATE,
	UCI_ERR_UNKNOWN,
	UCI_ERR_LAST
};

struct uci_list {
	struct uci_list *next;
	struct uci_list *prev;
};

struct uci_ptr;
struct uci_element;
struct uci_package;
struct uci_section;
struct uci_option;
struct uci_delta;
struct uci_context;
struct uci_backend;
struct uci_parse_context;

enum uci_type {
	UCI_TYPE_UNSPEC = 0,
	UCI_TYPE_DELTA = 1,
	UCI_TYPE_PACKAGE = 2,
	UCI_TYPE_SECTION = 3,
	UCI_TYPE_OPTION = 4,
	UCI_TYPE_PATH = 5,
	UCI_TYPE_BACKEND = 6,
	UCI_TYPE_ITEM = 7,
	UCI_TYPE_HOOK = 8
};

enum uci_option_type {
	UCI_TYPE_STRING = 0,
	UCI_TYPE_LIST = 1
};

enum uci_flags {
	UCI_FLAG_STRICT = (1 << 0),      /* a parse error fails the load */
	UCI_FLAG_PERROR = (1 << 1),      /* print parse errors of skipped lines */
	UCI_FLAG_EXPORT_NAME = (1 << 2), /* export writes anonymous names too */
	UCI_FLAG_SAVED_DELTA = (1 << 3)  /* track changes for uci_save */
};

enum uci_command {
	UCI_CMD_ADD,
	UCI_CMD_REMOVE,
	UCI_CMD_CHANGE,
	UCI_CMD_RENAME,
	UCI_CMD_REORDER,
	UCI_CMD_LIST_ADD,
	UCI_CMD_LIST_DEL,
	__UCI_CMD_MAX,
	__UCI_CMD_LAST = __UCI_CMD_MAX - 1
};

/* Prefix character of each command in a saved-changes line (CHANGE has none). */
UCI_API extern const char uci_command_char[];

struct uci_element {
	struct uci_list list;
	enum uci_type type;
	char *name;
};

struct uci_backend {
	struct uci_element e;
	char **(*list_configs)(struct uci_context *ctx);
	struct uci_package *(*load)(struct uci_context *ctx, const char *name);
	void (*commit)(struct uci_context *ctx, struct uci_package **p, bool overwrite);
	const void *ptr;
	void *priv;
};

struct uci_context {
	struct uci_list root;              /* loaded packages */
	struct uci_parse_context *pctx;    /* parser state of the last parse */
	struct uci_backend *backend;
	struct uci_list backends;
	enum uci_flags flags;
	char *confdir;
	char *savedir;
	char *conf2dir;                    /* overriding configuration dir, or NULL */
	struct uci_list delta_path;        /* dirs replayed on load, savedir last */
	int err;
	const char *func;
	jmp_buf trap;
	bool internal, nested;
	char *buf;
	int bufsz;
};

struct uci_package {
	struct uci_element e;
	struct uci_list sections;
	struct uci_context *ctx;
	bool has_delta;
	bool uses_conf2;
	char *path;
	struct uci_backend *backend;
	void *priv;
	int n_section;
	struct uci_list delta;             /* changes not yet saved */
	struct uci_list saved_delta;       /* changes replayed from the save dirs */
};

struct uci_section {
	struct uci_element e;
	struct uci_list options;
	struct uci_package *package;
	bool anonymous;
	char *type;
};

struct uci_option {
	struct uci_element e;
	struct uci_section *section;
	enum uci_option_type type;
	union {
		struct uci_list list;      /* items: elements of type ITEM, name = value */
		char *string;
	} v;
};

struct uci_delta {
	struct uci_element e;              /* e.name: the option, or NULL */
	enum uci_command cmd;
	char *section;
	char *value;
};

struct uci_ptr {
	enum uci_type target;
	enum {
		UCI_LOOKUP_DONE = (1 << 0),
		UCI_LOOKUP_COMPLETE = (1 << 1),
		UCI_LOOKUP_EXTENDED = (1 << 2)
	} flags;

	struct uci_package *p;
	struct uci_section *s;
	struct uci_option *o;
	struct uci_element *last;

	const char *package;
	const char *section;
	const char *option;
	const char *value;
};

#ifdef __cplusplus
/* C++ code reaches the lookup flags as uci_ptr::UCI_LOOKUP_*; these let it
 * write them bare as C code does. */
static const int UCI_LOOKUP_DONE = uci_ptr::UCI_LOOKUP_DONE;
static const int UCI_LOOKUP_COMPLETE = uci_ptr::UCI_LOOKUP_COMPLETE;
static const int UCI_LOOKUP_EXTENDED = uci_ptr::UCI_LOOKUP_EXTENDED;
#endif

/* Parser state kept in ctx->pctx: the reason, line and byte of the last
 * parse error. */
struct uci_parse_context {
	const char *reason;
	int line;
	int byte;
	struct uci_package *package;
	struct uci_section *section;
	bool merge;
	FILE *file;
	const char *name;
	char *buf;
	int bufsz;
	int pos;
};

/* Context: allocation, directories, errors. */
UCI_API struct uci_context *uci_alloc_context(void);
UCI_API void uci_free_context(struct uci_context *ctx);
UCI_API int uci_set_confdir(struct uci_context *ctx, const char *dir);
UCI_API int uci_set_conf2dir(struct uci_context *ctx, const char *dir);
UCI_API int uci_set_savedir(struct uci_context *ctx, const char *dir);
UCI_API int uci_add_delta_path(struct uci_context *ctx, const char *dir);
UCI_API void uci_perror(struct uci_context *ctx, const char *str);
UCI_API void uci_get_errorstr(struct uci_context *ctx, char **dest, const char *str);

/* Packages: load, save, commit, import and export. */
UCI_API int uci_load(struct uci_context *ctx, const char *name, struct uci_package **package);
UCI_API int uci_unload(struct uci_context *ctx, struct uci_package *p);
UCI_API int uci_save(struct uci_context *ctx, struct uci_package *p);
UCI_API int uci_commit(struct uci_context *ctx, struct uci_package **p, bool overwrite);
UCI_API int uci_list_configs(struct uci_context *ctx, char ***list);
UCI_API int uci_import(struct uci_context *ctx, FILE *stream, const char *name, struct uci_package **package, bool single);
UCI_API int uci_export(struct uci_context *ctx, FILE *stream, struct uci_package *package, bool header);
UCI_API int uci_revert(struct uci_context *ctx, struct uci_ptr *ptr);

/* Tuples and changes. */
UCI_API int uci_parse_ptr(struct uci_context *ctx, struct uci_ptr *ptr, char *str);
UCI_API int uci_lookup_ptr(struct uci_context *ctx, struct uci_ptr *ptr, char *str, bool extended);
UCI_API int uci_set(struct uci_context *ctx, struct uci_ptr *ptr);
UCI_API int uci_add_section(struct uci_context *ctx, struct uci_package *p, const char *type, struct uci_section **res);
UCI_API int uci_add_list(struct uci_context *ctx, struct uci_ptr *ptr);
UCI_API int uci_del_list(struct uci_context *ctx, struct uci_ptr *ptr);
UCI_API int uci_delete(struct uci_context *ctx, struct uci_ptr *ptr);
UCI_API int uci_rename(struct uci_context *ctx, struct uci_ptr *ptr);
UCI_API int uci_reorder_section(struct uci_context *ctx, struct uci_section *s, int pos);

/* The shell-like word splitter of the file format: *str == NULL reads the
 * next line of stream; *result gets the next word (NULL at the line's end). */
UCI_API int uci_parse_argument(struct uci_context *ctx, FILE *stream, char **str, char **result);
/* True when str holds no control character other than tab, LF and CR. */
UCI_API bool uci_validate_text(const char *str);

/* List walking. */
#ifndef offsetof
#define offsetof(type, member) ((size_t) & ((type *)0)->member)
#endif
#ifndef container_of
#define container_of(ptr, type, member) ((type *)(void *)((char *)(ptr) - offsetof(type, member)))
#endif

#define uci_list_empty(list) ((list)->next == (list))
#define list_to_element(ptr) container_of(ptr, struct uci_element, list)

#define uci_foreach_element(_list, _ptr)                       \
	for (_ptr = list_to_element((_list)->next);             \
	     &_ptr->list != (_list);                            \
	     _ptr = list_to_element(_ptr->list.next))

#define uci_foreach_element_safe(_list, _tmp, _ptr)            \
	for (_ptr = list_to_element((_list)->next),             \
	     _tmp = list_to_element(_ptr->list.next);           \
	     &_ptr->list != (_list);                            \
	     _ptr = _tmp, _tmp = list_to_element(_ptr->list.next))

#define uci_type_backend UCI_TYPE_BACKEND
#define uci_type_delta UCI_TYPE_DELTA
#define uci_type_package UCI_TYPE_PACKAGE
#define uci_type_section UCI_TYPE_SECTION
#define uci_type_option UCI_TYPE_OPTION

#define uci_to_backend(ptr) container_of(ptr, struct uci_backend, e)
#define uci_to_delta(ptr) container_of(ptr, struct uci_delta, e)
#define uci_to_package(ptr) container_of(ptr, struct uci_package, e)
#define uci_to_section(ptr) container_of(ptr, struct uci_section, e)
#define uci_to_option(ptr) container_of(ptr, struct uci_option, e)

#define uci_dataptr(ptr) (((char *)ptr) + sizeof(*ptr))

static inline struct uci_element *uci_lookup_element_(struct uci_list *list, const char *name)
{
	struct uci_element *e;
	if (!list || !name)
		return NULL;
	uci_foreach_element(list, e) {
		if (e->name && !strcmp(e->name, name))
			return e;
	}
	return NULL;
}

/* The loaded package called name, or NULL. */
static inline struct uci_package *uci_lookup_package(struct uci_context *ctx, const char *name)
{
	struct uci_element *e = ctx ? uci_lookup_element_(&ctx->root, name) : NULL;
	return e ? uci_to_package(e) : NULL;
}

/* The section called name of p, or NULL. */
static inline struct uci_section *uci_lookup_section(struct uci_context *ctx, struct uci_package *p, const char *name)
{
	struct uci_element *e = p ? uci_lookup_element_(&p->sections, name) : NULL;
	(void)ctx;
	return e ? uci_to_section(e) : NULL;
}

/* The option called name of s, or NULL. */
static inline struct uci_option *uci_lookup_option(struct uci_context *ctx, struct uci_section *s, const char *name)
{
	struct uci_element *e = s ? uci_lookup_element_(&s->options, name) : NULL;
	(void)ctx;
	return e ? uci_to_option(e) : NULL;
}

/* The value of a plain option; NULL when it is missing or a list. */
static inline const char *uci_lookup_option_string(struct uci_context *ctx, struct uci_section *s, const char *name)
{
	struct uci_option *o = uci_lookup_option(ctx, s, name);
	if (!o || o->type != UCI_TYPE_STRING)
		return NULL;
	return o->v.string;
}

#ifdef __cplusplus
}
#endif

#endif
