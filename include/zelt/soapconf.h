/*
 * Staged configuration transactions: NVRAM assignments collect in
 * /tmp/soap_nvram_temp_save.txt ("key@^@value" lines, an empty value as
 * "<<NULL>>") and shell commands in /tmp/soap_system_cmd.txt until one apply
 * sets, commits and runs them. While the NVRAM staging file does not exist
 * the setters write NVRAM directly. Staging files are mode 0600 (pushed
 * values hold passwords); staged values are never echoed.
 * Also the command FIFO writer (/tmp/cmdpipe, 1,024-byte records) and two
 * text helpers.
 */
#ifndef ZELT_SOAPCONF_H
#define ZELT_SOAPCONF_H

#include "zelt/api.h"

ZELT_BEGIN_DECLS

/* The last staging line get_nvram_val read; its result points into it. */
ZELT_API extern char nvramval_line[1024];
/* Length of the key plus "@^@" in the last get_nvram_val. */
ZELT_API extern int name_len;

/* Opens a transaction: "soap_nvram_apply_type" = "0"; the staging files are
 * removed ("soap_temp_nvram_erase" = "1") or copied to <file>_old, then both
 * created anew holding one empty line. The status of the last shell command
 * (the copies), 0 when none ran. */
ZELT_API int start_SOAP_Config(void);
/* In a transaction: appends "key@^@value" to the staging file; -1 (nothing
 * staged) for a NULL or empty key, a key holding "@^@", a key or value with
 * CR or LF, a key of 128 or more characters, a line of 1,024 or more, or a
 * staging file that cannot be appended to; else 0. Without one: the NVRAM
 * set's result (no commit). */
ZELT_API int set_nvram_val(const char *key, const char *value);
/* The first staged value of key ("" for "<<NULL>>"), else the NVRAM value.
 * Never NULL; valid until the next call. */
ZELT_API char *get_nvram_val(const char *key);
/* Appends the command as one line to the command staging file. */
ZELT_API void set_system_cmd(const char *command);
/* Sets every staged assignment in order (a later one wins) and commits
 * NVRAM; nothing when there is no staging file. */
ZELT_API void commit_nvram_val(void);
/* Runs each staged command line whole through the shell, 0.5 s apart; the
 * line "convert_wlan_params" is a marker, not run. 1 if it was staged. */
ZELT_API int exec_all_system_cmd(void);
/* commit_nvram_val, exec_all_system_cmd, removal of the staging files when
 * "soap_temp_nvram_erase" is "1"; "soap_hyd_need_restart" = the marker flag,
 * which is returned. */
ZELT_API int apply_SOAP_all_Config(void);

/* Appends text and a line end to the file. 0, or -1 when it cannot be
 * opened (or an argument is NULL). */
ZELT_API int append_string(const char *path, const char *text);
/* Puts a backslash before every double quote, in place (buffer of at least
 * 1,025 bytes). 1 when the result has at most 1,024 characters; 0 when the
 * text had 1,024 or more (unchanged) or the result had to be cut (never
 * inside a backslash-quote pair); 0 for NULL. */
ZELT_API int convertEscapeChar(char *text);
/* Formats a command into one zero-filled 1,024-byte record and writes it
 * whole to the existing FIFO /tmp/cmdpipe, waiting about a second for a
 * reader. 0, or 1 when there is no FIFO, no reader or the write failed. */
ZELT_API int system_command(const char *format, ...) __attribute__((format(printf, 1, 2)));

ZELT_END_DECLS

#endif
