/* Output helpers of zelt-demo-boot. */
#include "demo.h"

#include <zelt_shared.h>

#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

static int saved_stdout = -1;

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

void library_output_begin(void)
{
	fflush(stdout);
	mkdir(DEMO_TMP, 0755);
	int fd = open(DEMO_TMP "/library.out", O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
	if (fd < 0)
		return;
	saved_stdout = dup(STDOUT_FILENO);
	dup2(fd, STDOUT_FILENO);
	close(fd);
}

void library_output_end(void)
{
	if (saved_stdout < 0)
		return;
	fflush(stdout);
	dup2(saved_stdout, STDOUT_FILENO);
	close(saved_stdout);
	saved_stdout = -1;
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
