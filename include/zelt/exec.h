/* Running shell commands and programs, process and module lookup, small system helpers.
 *
 * Shell lines: doSystem and doKillPid keep at most 1,279 characters of the
 * formatted command (the formatter of zelt/fmt.h, not printf: it has no
 * %f or %lld), SYSTEM runs a line of at most 2,047 (vsnprintf) or none.
 * Names handed to the lookups reach their shell line as one quoted word.
 * Scratch files: /tmp/process_ls (getPidFromName), /tmp/getPid.log
 * (getPidByName), /tmp/tmp_app_grep_log (check_app_is_running, removed).
 */
#ifndef ZELT_EXEC_H
#define ZELT_EXEC_H

#include <sys/types.h>
#include <sys/socket.h>
#include <sys/time.h>

#include "zelt/api.h"

ZELT_BEGIN_DECLS

/* Formats a command (at most 1,279 characters kept), hands it to trace(),
 * runs it with system() and returns system()'s wait status; 0 without
 * running anything when no text could be made. */
ZELT_API int doSystem(const char *fmt, ...);
/* vsnprintf into 2,048 bytes, echoed as "system: %s <" on stdout when NVRAM
 * "system_dbg" is "1", run with system(). A command that does not fit is
 * not run (a message on stderr). Always 0. */
ZELT_API int SYSTEM(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
/* Formats a pid-file path; when it exists, kills the process it names and
 * removes it (both through doSystem, the path quoted). Always 0. */
ZELT_API int doKillPid(const char *fmt, ...);

/* Runs argv[0] (searched along /sbin:/bin:/usr/sbin:/usr/bin, which becomes
 * its PATH) without a shell, in a new session with default signal handling
 * and descriptor 0 closed. path: redirection ">>f", "2>>f", "3>>f" (append),
 * ">f", "2>f", "3>f" (truncate) of stdout and stderr, "<f" of stdin, or a
 * bare file name (stdout and stderr, no truncation); NULL for none.
 * timeout: SIGALRM after that many seconds (0: none).
 * daemon set: returns 0 once the intermediate child ended, the program runs
 * on detached. Else with ppid: stores the process ID there and returns 0 at
 * once. Else waits and returns the raw wait status (0 if the child was
 * reaped elsewhere). A failed fork or wait returns its errno; a NULL or
 * empty argv returns -1. */
ZELT_API int _eval_daemon(char *const argv[], const char *path, int timeout, int *ppid, int daemon);
/* _eval_daemon with the daemon flag 0. */
ZELT_API int _eval(char *const argv[], const char *path, int timeout, int *ppid);
/* Splits cmd at spaces (at most 31 words; a word starting with '"' runs to
 * the word ending in an unescaped '"', joined by single spaces, quotes
 * removed, at most 255 characters) and starts it with _eval_daemon,
 * redirection "3>/dev/console", without waiting. Returns its result. */
ZELT_API int system_to_eval_daemon(const char *cmd);
/* Starts the program at path (no PATH search) with the NULL-terminated
 * argument list that follows (first: the program's name; at most 100
 * arguments); returns the child's process ID at once, without waiting.
 * The child exits with status 1 when the program cannot be run. -1 with
 * errno set when no process could be started. */
ZELT_API pid_t fork_execute_cmd(const char *path, ...);

/* 1 when /proc/<pid> exists or cannot be examined for another reason than
 * ENOENT; 0 when it does not exist. */
ZELT_API int isPidExist(int pid);
/* The number in /var/run/<name>.pid; 0 when it cannot be opened. */
ZELT_API int get_pid(const char *name);
/* -1 when the daemon is not running (no line of "ps | grep name" holds the
 * name without being part of that grep pipeline) or on error; 1 for a
 * running "pppd"; otherwise the number in /var/run/<name>.pid (-1 when that
 * file is missing). */
ZELT_API int getPidFromName(const char *name);
/* The first number of the first ps -ww line that holds name as a word;
 * -1 when there is none; 0 when the scratch file cannot be opened. */
ZELT_API int getPidByName(const char *name);
/* 1 when a ps line holds name and not "grep", else 0; -1 for NULL. */
ZELT_API int check_app_is_running(const char *name);
/* As check_app_is_running, also requiring param on the line unless it is
 * empty; prints "<name> [<param>] is running" when found. */
ZELT_API int check_app_is_running_with_param(const char *name, const char *param);
/* 1 when ftpc or wget is running, else 0. */
ZELT_API int check_all_DL_app_exist(void);
/* 1 when lsmod lists the module, else 0 (with a message on stderr). */
ZELT_API int checkModuleExistence(const char *name);
/* 1 when ifname is a port of bridge, 0 when not; -1 (message on stderr)
 * when bridge is no bridge or ifname does not exist. */
ZELT_API int check_bridge_member(const char *bridge, const char *ifname);
/* 1 when stat() succeeds, else 0. */
ZELT_API int path_exists(const char *path);

/* Read the descriptor to its end into a heap text (free it) and close it;
 * NULL when memory runs out or the text would pass 32 MiB. */
ZELT_API char *fd2str(int fd);
ZELT_API char *fd_to_str(int fd);
/* fd2str / fd_to_str of the file; NULL (perror) when it cannot be opened. */
ZELT_API char *file2str(const char *path);
ZELT_API char *file_to_str(const char *path);
/* Creates the directory and its missing parents with mode. 0 when the path
 * is a directory at the end; -1 for NULL, empty or too long (4,095) paths
 * and on failure. */
ZELT_API int mkdir_p(const char *path, mode_t mode);
/* connect() with a time limit (NULL: plain connect). With a limit the
 * socket becomes and stays non-blocking; -1 with errno ETIMEDOUT when the
 * connection is not made in time. 0 on success, -1 on error. */
ZELT_API int connectWithTimeout(int sock, const struct sockaddr *addr, socklen_t addrlen, struct timeval *timeout);
/* Writes "1" to /proc/sys/vm/drop_caches; reports on /dev/console. */
ZELT_API void dropCaches(void);
/* Runs "routerManage_cmd -j get_config". Always 0. */
ZELT_API int triggerRMpubConfig(void);

ZELT_END_DECLS

#endif
