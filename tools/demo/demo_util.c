/* Output helpers of zelt-demo-boot. */
#include "demo.h"

#include <zelt_shared.h>

#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

static int saved_stdout = -1, saved_stderr = -1;

void heading(const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	fputs("\n", stdout);
	vprintf(fmt, ap);
	fputs("\n", stdout);
	va_end(ap);
}

void field(const char *label, const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	printf("   %-18s ", label);
	vprintf(fmt, ap);
	fputs("\n", stdout);
	va_end(ap);
}

static void redirect(int target, const char *path, int *saved)
{
	int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
	if (fd < 0)
		return;
	*saved = dup(target);
	dup2(fd, target);
	close(fd);
}

static void restore(int target, int *saved)
{
	if (*saved < 0)
		return;
	dup2(*saved, target);
	close(*saved);
	*saved = -1;
}

void library_output_begin(void)
{
	fflush(stdout);
	fflush(stderr);
	mkdir(DEMO_TMP, 0755);
	redirect(STDOUT_FILENO, DEMO_TMP "/library.out", &saved_stdout);
	redirect(STDERR_FILENO, DEMO_TMP "/library.err", &saved_stderr);
}

void library_output_end(void)
{
	fflush(stdout);
	fflush(stderr);
	restore(STDOUT_FILENO, &saved_stdout);
	restore(STDERR_FILENO, &saved_stderr);
}

int run_to_file(char *const argv[], const char *path)
{
	char redirect[256];
	snprintf(redirect, sizeof redirect, ">%s", path);
	return _eval(argv, redirect, 0, NULL);
}

const char *yes(int v) { return v ? "yes" : "no"; }

void call_result(const char *call, int result, const char *note)
{
	printf("   %-26s %3d  %s\n", call, result, note);
}
