/*
 * /bin/sh of the router sandbox: appends the command line of every "sh -c"
 * call to /sandbox/log/commands.log (one record per line, "\\" and line ends
 * escaped), then runs busybox's sh with the same arguments.
 */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#define LOG_PATH "/sandbox/log/commands.log"
#define BUSYBOX "/bin/busybox"

static void record(const char *line)
{
	size_t len = strlen(line);
	char *rec = malloc(2 * len + 2);
	if (!rec)
		return;
	size_t n = 0;
	for (const char *p = line; *p; p++) {
		if (*p == '\\') {
			rec[n++] = '\\';
			rec[n++] = '\\';
		} else if (*p == '\n') {
			rec[n++] = '\\';
			rec[n++] = 'n';
		} else {
			rec[n++] = *p;
		}
	}
	rec[n++] = '\n';
	int fd = open(LOG_PATH, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
	if (fd >= 0) {
		/* One write per record: O_APPEND keeps concurrent records whole. */
		if (write(fd, rec, n) < 0)
			perror("sandbox sh: log");
		close(fd);
	}
	free(rec);
}

int main(int argc, char **argv)
{
	for (int i = 1; i < argc; i++) {
		if (strcmp(argv[i], "-c") == 0) {
			if (i + 1 < argc)
				record(argv[i + 1]);
			break;
		}
		if (argv[i][0] != '-')
			break;
	}
	argv[0] = "sh";
	execv(BUSYBOX, argv);
	perror("sandbox sh: " BUSYBOX);
	return 127;
}
