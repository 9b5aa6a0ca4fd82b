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
 *   release                  (devices with a request table)
 * A read-direction ioctl is answered with the bytes of
 * /run/zelt-vm/cuse/NAME.reply.CMD (CMD as 0x%08x) when that file exists,
 * zeros otherwise; a read of the device returns end of file.
 *
 * The known devices are the table below: a further device is one entry.
 * A device with a request table is served with unrestricted ioctls: each
 * request's argument is fetched by its kind (the kernel's own decoding of
 * 0x8004TTNN, read direction with size 4, would copy nothing in, 4 bytes out,
 * and fail for a value in place of an address):
 *   int, buffer    4 bytes at the address
 *   value, none    the argument itself, nothing fetched
 *   text           the bytes at the address up to the NUL (not recorded)
 *   acl, sat, ipv6 23,552 / 608 / 516 bytes at the address
 *   ifreq          40 bytes in; answered with the request record overlaid by
 *                  the bytes of NAME.reply.CMD (the test's hardware address)
 * A request not in the table fails with ENOTTY (recorded). When
 * /run/zelt-vm/cuse/NAME.errno holds a number, every request fails with that
 * errno (recorded); NAME.open_errno does the same for opens.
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
#include <sys/uio.h>
#include <unistd.h>

enum kind { K_INT, K_VALUE, K_TEXT, K_ACL, K_SAT, K_IPV6, K_BUF4, K_NONE, K_IFREQ };

struct request {
	unsigned cmd;
	enum kind kind;
};

struct device {
	const char *name;
	const char *purpose;
	const struct request *requests; /* NULL: the kernel's own ioctl decoding */
	size_t nrequests;
};

static const struct request br_hijack[] = {
	{ 0x80048301, K_INT },  { 0x80048302, K_INT },  { 0x80048303, K_INT },
	{ 0x80048304, K_TEXT }, { 0x80048305, K_INT },  { 0x80048306, K_INT },
	{ 0x80048307, K_TEXT }, { 0x80048308, K_INT },  { 0x80048309, K_INT },
	{ 0x8004830a, K_ACL },  { 0x8004830b, K_TEXT }, { 0x8004830c, K_TEXT },
	{ 0x8004830d, K_TEXT }, { 0x8004830e, K_SAT },  { 0x8004830f, K_INT },
	{ 0x80048310, K_NONE }, { 0x80048312, K_INT },  { 0x80048313, K_ACL },
	{ 0x80048314, K_BUF4 },
};
static const struct request ipv6_spi[] = {
	{ 0x80048400, K_NONE },  { 0x80048401, K_VALUE }, { 0x80048402, K_IPV6 },
	{ 0x80048403, K_IPV6 },  { 0x80048404, K_VALUE }, { 0x80048405, K_VALUE },
	{ 0x80048408, K_IPV6 },  { 0x80048409, K_VALUE },
};
static const struct request att_dev[] = {
	{ 0x80048501, K_INT },  { 0x80048502, K_INT }, { 0x80048505, K_TEXT },
	{ 0x80048506, K_TEXT }, { 0x80048507, K_INT }, { 0x80048508, K_TEXT },
};
static const struct request packet_filter[] = {
	{ 0x80048601, K_INT }, { 0x80048602, K_TEXT },
};
static const struct request bt_igmp[] = {
	{ 0x80048701, K_TEXT },
};
/* Test only: a device that answers the interface hardware-address request. */
static const struct request hwaddr[] = {
	{ 0x8927, K_IFREQ },
};

#define TABLE(t) t, sizeof(t) / sizeof(t[0])
static const struct device devices[] = {
	{ "aglog", "kernel log device (messages and the category filter)", NULL, 0 },
	{ "br_hijack_cli", "access control, DNS and HTTP redirection", TABLE(br_hijack) },
	{ "ipv6_spi_cli", "IPv6 stateful packet inspection", TABLE(ipv6_spi) },
	{ "att_dev_cli", "attached-device tracking", TABLE(att_dev) },
	{ "packet_filter_dev_cli", "1905.1 packet filter", TABLE(packet_filter) },
	{ "bt_igmp_cli", "IGMP for PPPoE", TABLE(bt_igmp) },
	{ "zelt_hwaddr", "test only: SIOCGIFHWADDR answers", TABLE(hwaddr) },
};

#define TEXT_MAX (64 * 1024)
#define PAGE 4096ul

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

/* The number in RECORD_DIR/NAME.SUFFIX, or 0 when there is none. */
static int control_errno(const char *suffix)
{
	char path[160], buf[32] = "";
	snprintf(path, sizeof(path), RECORD_DIR "/%s.%s", dev->name, suffix);
	int fd = open(path, O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return 0;
	ssize_t n = read(fd, buf, sizeof(buf) - 1);
	close(fd);
	if (n <= 0)
		return 0;
	buf[n] = '\0';
	return atoi(buf);
}

static void dev_open(fuse_req_t req, struct fuse_file_info *fi)
{
	char head[64];

	snprintf(head, sizeof(head), "open 0x%x", (unsigned)fi->flags);
	record(head, NULL, 0);
	int err = control_errno("open_errno");
	if (err > 0) {
		fuse_reply_err(req, err);
		return;
	}
	fuse_reply_open(req, fi);
}

static void dev_release(fuse_req_t req, struct fuse_file_info *fi)
{
	(void)fi;
	if (dev->requests)
		record("release", NULL, 0);
	fuse_reply_err(req, 0);
}

static size_t kind_size(enum kind k)
{
	switch (k) {
	case K_INT:
	case K_BUF4:
		return 4;
	case K_ACL:
		return 256 * 92;
	case K_SAT:
		return 8 * 76;
	case K_IPV6:
		return 516;
	case K_IFREQ:
		return 40;
	default:
		return 0;
	}
}

static void retry_in(fuse_req_t req, void *arg, size_t len, int out_too)
{
	struct iovec iov = { .iov_base = arg, .iov_len = len };
	fuse_reply_ioctl_retry(req, &iov, 1, out_too ? &iov : NULL, out_too ? 1 : 0);
}

/* Requests of a device with a table: fetched by kind (unrestricted ioctl). */
static void table_ioctl(fuse_req_t req, unsigned cmd, void *arg, const void *in_buf,
			size_t in_bufsz)
{
	char head[96];
	const struct request *r = NULL;

	snprintf(head, sizeof(head), "ioctl 0x%08x 0x%lx ", cmd, (unsigned long)arg);
	for (size_t i = 0; i < dev->nrequests; i++)
		if (dev->requests[i].cmd == cmd)
			r = &dev->requests[i];
	if (!r) {
		record(head, NULL, 0);
		fuse_reply_err(req, ENOTTY);
		return;
	}
	int err = control_errno("errno");
	if (err > 0) {
		record(head, NULL, 0);
		fuse_reply_err(req, err);
		return;
	}
	if (r->kind == K_VALUE || r->kind == K_NONE) {
		record(head, NULL, 0);
		fuse_reply_ioctl(req, 0, NULL, 0);
		return;
	}
	if (r->kind == K_TEXT) {
		unsigned long at = (unsigned long)arg;
		if (in_bufsz == 0) {
			/* To the end of the page first: the next may not be mapped. */
			retry_in(req, arg, PAGE - (at & (PAGE - 1)), 0);
			return;
		}
		const char *nul = memchr(in_buf, 0, in_bufsz);
		if (!nul && in_bufsz < TEXT_MAX) {
			retry_in(req, arg, in_bufsz + PAGE, 0);
			return;
		}
		record(head, in_buf, nul ? (size_t)(nul - (const char *)in_buf) : in_bufsz);
		fuse_reply_ioctl(req, 0, NULL, 0);
		return;
	}
	size_t size = kind_size(r->kind);
	if (in_bufsz < size) {
		retry_in(req, arg, size, r->kind == K_IFREQ);
		return;
	}
	record(head, in_buf, size);
	if (r->kind != K_IFREQ) {
		fuse_reply_ioctl(req, 0, NULL, 0);
		return;
	}
	char out[40];
	memcpy(out, in_buf, sizeof(out));
	char path[160];
	snprintf(path, sizeof(path), RECORD_DIR "/%s.reply.0x%08x", dev->name, cmd);
	int fd = open(path, O_RDONLY | O_CLOEXEC);
	if (fd >= 0) {
		if (read(fd, out, sizeof(out)) < 0)
			perror("zelt-vm-cuse: reply");
		close(fd);
	}
	fuse_reply_ioctl(req, 0, out, sizeof(out));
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
	if (dev->requests) {
		table_ioctl(req, ucmd, arg, in_buf, in_bufsz);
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
	.release = dev_release,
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
		.flags = dev->requests ? CUSE_UNRESTRICTED_IOCTL : 0,
	};
	/* Foreground and single-threaded: requests are recorded in order. */
	char *fargv[] = { argv[0], (char *)"-f", (char *)"-s", NULL };
	return cuse_lowlevel_main(3, fargv, &ci, &ops, NULL);
}
