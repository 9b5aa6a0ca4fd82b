/*
 * Recording fake of a firmware tool inside the router sandbox. Installed
 * under the tool's name; each call appends "tool<TAB>arg1<TAB>arg2..." to
 * /sandbox/log/fakes.log (tabs, line ends and "\\" escaped), then acts as
 * the test scripted it in /sandbox/fakes/:
 *   <tool>.sh   run with busybox sh and the call's arguments (side files)
 *   <tool>.out  copied to standard output
 *   <tool>.rc   exit status (decimal), 0 when absent
 */
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#define LOG_PATH "/sandbox/log/fakes.log"
#define SCRIPTS "/sandbox/fakes/"

static size_t escape(char *out, const char *in)
{
	size_t n = 0;
	for (; *in; in++) {
		switch (*in) {
		case '\\': out[n++] = '\\'; out[n++] = '\\'; break;
		case '\n': out[n++] = '\\'; out[n++] = 'n'; break;
		case '\t': out[n++] = '\\'; out[n++] = 't'; break;
		default: out[n++] = *in;
		}
	}
	return n;
}

static void record(const char *tool, int argc, char **argv)
{
	size_t len = strlen(tool) + 2;
	for (int i = 1; i < argc; i++)
		len += 2 * strlen(argv[i]) + 1;
	char *rec = malloc(len);
	if (!rec)
		return;
	size_t n = escape(rec, tool);
	for (int i = 1; i < argc; i++) {
		rec[n++] = '\t';
		n += escape(rec + n, argv[i]);
	}
	rec[n++] = '\n';
	int fd = open(LOG_PATH, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
	if (fd >= 0) {
		if (write(fd, rec, n) < 0)
			perror("sandbox fake: log");
		close(fd);
	}
	free(rec);
}

static void run_snippet(const char *path, int argc, char **argv)
{
	if (access(path, R_OK) != 0)
		return;
	pid_t pid = fork();
	if (pid == 0) {
		char **args = calloc((size_t)argc + 3, sizeof *args);
		if (!args)
			_exit(127);
		args[0] = "sh";
		args[1] = (char *)path;
		for (int i = 1; i < argc; i++)
			args[i + 1] = argv[i];
		execv("/bin/busybox", args);
		_exit(127);
	}
	if (pid > 0)
		waitpid(pid, NULL, 0);
}

static void copy_out(const char *path)
{
	int fd = open(path, O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return;
	char buf[4096];
	ssize_t n;
	fflush(stdout);
	while ((n = read(fd, buf, sizeof buf)) > 0)
		if (write(STDOUT_FILENO, buf, (size_t)n) < 0)
			break;
	close(fd);
}

int main(int argc, char **argv)
{
	const char *tool = strrchr(argv[0], '/');
	tool = tool ? tool + 1 : argv[0];
	record(tool, argc, argv);

	char path[PATH_MAX];
	snprintf(path, sizeof path, SCRIPTS "%s.sh", tool);
	run_snippet(path, argc, argv);
	snprintf(path, sizeof path, SCRIPTS "%s.out", tool);
	copy_out(path);

	snprintf(path, sizeof path, SCRIPTS "%s.rc", tool);
	FILE *rc = fopen(path, "re");
	int status = 0;
	if (rc) {
		if (fscanf(rc, "%d", &status) != 1)
			status = 0;
		fclose(rc);
	}
	return status;
}
