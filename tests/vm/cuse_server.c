/*
 * zelt-vm-cuse NAME: presents one of the firmware's own character devices
 * (/dev/NAME) inside the router VM through CUSE and records every request,
 * so tests can check what the library sent to the firmware's kernel.
 *
 * Record file /run/zelt-vm/cuse/NAME.log, one line per request, written
 * before the request is answered (so the caller's write or ioctl has
 * returned only once its line is there):
 *   open FLAGS
 *   write LEN HEX            the bytes written, as hex
 *   ioctl CMD ARG HEX        request number (0x%08x), the argument as passed,
 *                            the bytes the kernel copied in (write direction)
 * A read-direction ioctl is answered with the bytes of
 * /run/zelt-vm/cuse/NAME.reply.CMD (CMD as 0x%08x) when that file exists,
 * zeros otherwise; a read of the device returns end of file.
 *
 * The known devices are the table below: a further device is one entry.
 */
#define FUSE_USE_VERSION 31
#include <cuse_lowlevel.h>
#include <fuse_opt.h>

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

struct device {
	const char *name;
	const char *purpose;
};

static const struct device devices[] = {
	{ "aglog", "kernel log device (messages and the category filter)" },
};

#define RECORD_DIR "/run/zelt-vm/cuse"

static const struct device *dev;
static int record_fd = -1;

static void record(const char *head, const void *data, size_t len)
{
	static const char hex[] = "0123456789abcdef";
	size_t hl = strlen(head);
	char *line = malloc(hl + 2 * len + 2);
	const unsigned char *p = data;
	size_t n = 0;

	if (!line)
		return;
	memcpy(line, head, hl);
	n = hl;
	for (size_t i = 0; i < len; i++) {
		line[n++] = hex[p[i] >> 4];
		line[n++] = hex[p[i] & 15];
	}
	line[n++] = '\n';
	/* One write per line: O_APPEND keeps lines whole when a test truncates. */
	if (write(record_fd, line, n) != (ssize_t)n)
		perror("zelt-vm-cuse: record");
	free(line);
}

static void dev_open(fuse_req_t req, struct fuse_file_info *fi)
{
	char head[64];

	snprintf(head, sizeof(head), "open 0x%x", (unsigned)fi->flags);
	record(head, NULL, 0);
	fuse_reply_open(req, fi);
}

static void dev_read(fuse_req_t req, size_t size, off_t off, struct fuse_file_info *fi)
{
	(void)size;
	(void)off;
	(void)fi;
	fuse_reply_buf(req, NULL, 0);
}

static void dev_write(fuse_req_t req, const char *buf, size_t size, off_t off,
		      struct fuse_file_info *fi)
{
	char head[64];

	(void)off;
	(void)fi;
	snprintf(head, sizeof(head), "write %zu ", size);
	record(head, buf, size);
	fuse_reply_write(req, size);
}

static void dev_ioctl(fuse_req_t req, int cmd, void *arg, struct fuse_file_info *fi,
		      unsigned flags, const void *in_buf, size_t in_bufsz, size_t out_bufsz)
{
	char head[96];
	unsigned ucmd = (unsigned)cmd;

	(void)fi;
	if (flags & FUSE_IOCTL_COMPAT) {
		fuse_reply_err(req, ENOSYS);
		return;
	}
	snprintf(head, sizeof(head), "ioctl 0x%08x 0x%lx ", ucmd, (unsigned long)arg);
	record(head, in_buf, in_bufsz);
	if (out_bufsz == 0) {
		fuse_reply_ioctl(req, 0, NULL, 0);
		return;
	}
	char *out = calloc(1, out_bufsz);
	if (!out) {
		fuse_reply_err(req, ENOMEM);
		return;
	}
	char path[128];
	snprintf(path, sizeof(path), RECORD_DIR "/%s.reply.0x%08x", dev->name, ucmd);
	int fd = open(path, O_RDONLY | O_CLOEXEC);
	if (fd >= 0) {
		if (read(fd, out, out_bufsz) < 0)
			perror("zelt-vm-cuse: reply");
		close(fd);
	}
	fuse_reply_ioctl(req, 0, out, out_bufsz);
	free(out);
}

static const struct cuse_lowlevel_ops ops = {
	.open = dev_open,
	.read = dev_read,
	.write = dev_write,
	.ioctl = dev_ioctl,
};

int main(int argc, char **argv)
{
	if (argc != 2) {
		fprintf(stderr, "usage: %s DEVICE\n", argv[0]);
		return 2;
	}
	for (size_t i = 0; i < sizeof(devices) / sizeof(devices[0]); i++)
		if (strcmp(devices[i].name, argv[1]) == 0)
			dev = &devices[i];
	if (!dev) {
		fprintf(stderr, "%s: unknown device %s\n", argv[0], argv[1]);
		return 2;
	}
	mkdir("/run/zelt-vm", 0755);
	mkdir(RECORD_DIR, 0755);
	char path[128];
	snprintf(path, sizeof(path), RECORD_DIR "/%s.log", dev->name);
	record_fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
	if (record_fd < 0) {
		perror(path);
		return 1;
	}

	char devname[80];
	snprintf(devname, sizeof(devname), "DEVNAME=%s", dev->name);
	const char *dev_info[] = { devname };
	struct cuse_info ci = {
		.dev_info_argc = 1,
		.dev_info_argv = dev_info,
	};
	/* Foreground and single-threaded: requests are recorded in order. */
	char *fargv[] = { argv[0], (char *)"-f", (char *)"-s", NULL };
	return cuse_lowlevel_main(3, fargv, &ci, &ops, NULL);
}
