/* UCI access wrapper: one-shot tuple calls and the held working context.
 *
 * Tuples are "package[.section[.option]]" with the extended section form
 * "@type[index]" (index from 0 in file order, -1 the last). Every function
 * works on a copy of the caller's texts, so constant texts may be passed.
 *
 * One-shot family: each call opens its own libuci context, records the
 * change as a saved change of the package and releases the context; the
 * package files change only when a commit runs. Results: 0 success, 1
 * failure (set and rename give 3 when the tuple cannot be looked up; add
 * gives libuci's code of the failing step). zeltUciConfig_set, _rename and
 * _get work on a copy of a tuple of any length; the calls that format their
 * lookup into a fixed 128-byte buffer (64 for deleteSections' section
 * tuples) fail on a tuple that does not fit instead of naming a shorter one.
 *
 * Working-context family (zeltUciConfig_w_*): one context held between
 * zeltUciConfig_w_init and zeltUciConfig_w_exit; changes stay in memory until
 * zeltUciConfig_w_commit. Results: 0, libuci's error codes (1..7), 2 when
 * there is no working context or an argument is NULL, 1 when a caller's
 * buffer is too small.
 */
#ifndef ZELT_UCIWRAP_H
#define ZELT_UCIWRAP_H

#include "zelt/api.h"

ZELT_BEGIN_DECLS

struct uci_context;
struct uci_ptr;

/* Size of the buffer zeltUciConfig_read fills: values longer than 255 bytes
 * are cut there (the command-line entry passes 256 bytes). */
#define ZELT_UCI_READ_SIZE 256
/* Size of the text zeltUciConfig_get returns, terminator included. */
#define ZELT_UCI_GET_SIZE 1024

/* The context of a running zeltUciConfig_commit; NULL otherwise. */
ZELT_API extern struct uci_context *ctx;

/* Sets tuple (no value part) to value: an option is created or replaced, a
 * two-part tuple creates or retypes a named section of type value; an empty
 * value removes the option or section. Saves. 0; 1 value NULL, no memory or
 * set/save failed; 3 lookup failed. */
ZELT_API int zeltUciConfig_set(const char *tuple, const char *value);
/* The value of a plain option, cut to 1023 bytes; "" for anything else.
 * Never NULL; the text is overwritten by the next call. */
ZELT_API char *zeltUciConfig_get(const char *tuple);
/* 1 when zeltUciConfig_get(tuple) equals text byte for byte, else 0 (a NULL
 * text is 0). */
ZELT_API int zeltUciConfig_match(const char *tuple, const char *text);
/* Appends an anonymous section of type to package, saves, and prints the new
 * name and a newline on standard output. 0; 1 no memory or a name over 127
 * bytes; else libuci's code of the failing load, add or save. */
ZELT_API int zeltUciConfig_add(const char *package, const char *type);
/* Appends value as a list item of the option tuple; saves. 0 or 1. A joined
 * "tuple=value" over 127 bytes keeps the value cut to fit. */
ZELT_API int zeltUciConfig_add_list(const char *tuple, const char *value);
/* Deletes the section or option of tuple; "tuple=N" deletes the N-th item
 * (from 0) of a list. Saves. 0 or 1 (1 also when N is not a number). */
ZELT_API int zeltUciConfig_delete(const char *tuple);
/* "tuple=value": removes the list items equal to value; saves. 0 or 1. */
ZELT_API int zeltUciConfig_del_list(const char *tuple);
/* Renames the section or option of tuple to name; saves. 0; 1 name NULL or
 * rename/save failed; 3 lookup failed. */
ZELT_API int zeltUciConfig_rename(const char *tuple, const char *name);
/* Prints "UCI_TYPE_SECTION <type>" or "UCI_TYPE_OPTION <value>"; for an
 * option copies the value into out (ZELT_UCI_READ_SIZE bytes; list items are
 * joined by blanks). 0 when tuple resolved completely, else 1. */
ZELT_API int zeltUciConfig_read(const char *tuple, char *out);
/* Deletes the sections of package whose type is exactly type (as saved
 * changes) and lists every section on standard output. 0; 1 package not
 * found or no memory. */
ZELT_API int zeltUciConfig_deleteSections(const char *package, const char *type);
/* Commits every package of the configuration directory. 0; 1 no memory,
 * the packages cannot be listed, or a package failed to commit (the others
 * are still committed). */
ZELT_API int zeltUciConfig_commit(void);
/* Commits the package of tuple. 0; 1 when it cannot be looked up or
 * committed. */
ZELT_API int zeltUciConfig_commitbytuple(const char *tuple);

/* Opens the working context. 0; 1 no memory. An already open context is kept. */
ZELT_API int zeltUciConfig_w_init(void);
/* Creates dir (0775) when missing and makes it the configuration directory of
 * the working context. 0; 1 dir NULL, no context, or dir unusable. */
ZELT_API int zeltUciConfig_w_set_config_dir(const char *dir);
/* Reads tuple into buf of size bytes: a section's type (cut to fit), a plain
 * option's value, or a list's items each followed by a blank. 0; 1 buffer too
 * small (what fitted is kept for lists); 2 no context or NULL argument; 3 not
 * found; libuci's lookup code. */
ZELT_API int zeltUciConfig_w_get_value(const char *tuple, char *buf, int size);
/* Sets "tuple=value" in the working context. 0; 2; libuci's code. */
ZELT_API int zeltUciConfig_w_set_value(const char *tuple, const char *value);
/* Appends value as a list item of the option tuple. 0; 2; libuci's code. */
ZELT_API int zeltUciConfig_w_add_value(const char *tuple, const char *value);
/* Appends an anonymous section of type to package. 0; 2; libuci's code. */
ZELT_API int zeltUciConfig_w_add_section(const char *package, const char *type);
/* Sets tuple to value, creating the package file (0644), a named section
 * (of type, or of type value for a two-part tuple without type) or enough
 * @stype[N] sections when missing. 0; 2; libuci's code. */
ZELT_API int zeltUciConfig_w_set_new_value(const char *tuple, const char *type, const char *value);
/* The creation step of zeltUciConfig_w_set_new_value for the incomplete
 * lookup of "tuple=value" made in the working context. */
ZELT_API int create_new_key(struct uci_ptr *lookup, const char *type);
/* Deletes the section or option of tuple. 0; 2; libuci's code. */
ZELT_API int zeltUciConfig_w_delete_key(const char *tuple);
/* The same as zeltUciConfig_w_delete_key. */
ZELT_API int zeltUciConfig_w_delete_section(const char *tuple);
/* Removes the items equal to value from the list option tuple. 0; 2;
 * libuci's code. */
ZELT_API int zeltUciConfig_w_delete_value(const char *tuple, const char *value);
/* Writes package (NULL: every package of the configuration directory) to its
 * file and drops it from the context. 0; 2 no context; libuci's code when
 * the packages cannot be listed or a commit failed (the others are still
 * committed). */
ZELT_API int zeltUciConfig_w_commit(const char *package);
/* Drops package (NULL: every loaded package) from the context unwritten.
 * 0; 2 no context; libuci's lookup code. */
ZELT_API int zeltUciConfig_w_update(const char *package);
/* Releases the working context. Always 0. */
ZELT_API int zeltUciConfig_w_exit(void);

ZELT_END_DECLS

#endif
