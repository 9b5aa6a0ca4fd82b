/* Code written the way programs use the platform's libuci, compiled as
 * strict C99: walks a package with the list macros and inline lookups,
 * changes it through uci_ptr and commits. Exits 0 when all went as expected. */
#include <uci.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* Builds a scratch configuration directory, drives load, walk, change, save and commit over it,
   then reads the committed file back as plain text. A check that does not hold leaves main through
   fail, whose 1 becomes the exit status. The steps lean on each other: the tuple changes the rule
   the walk counted, and the reread looks for that change. */
static int fail(const char *what)
{
	fprintf(stderr, "c_api: %s\n", what);
	return 1;
}

int main(void)
{
	char dir[] = "/tmp/uci-c-api-XXXXXX";
	/* The tuple is a writable array because uci_lookup_ptr cuts its text in place. Index -1 counts
	   from the end, so it picks the last rule, here the one named r1. */
	char path[512], save[256], tuple[] = "net.@rule[-1].name=changed";
	struct uci_context *ctx;
	struct uci_package *p = NULL;
	struct uci_element *e, *tmp;
	struct uci_ptr ptr;
	FILE *f;
	int rules = 0;

	if (!mkdtemp(dir))
		return fail("mkdtemp");
	snprintf(path, sizeof path, "%s/net", dir);
	f = fopen(path, "w");
	if (!f)
		return fail("fopen");
	fputs("config interface 'lan'\n\toption proto 'static'\nconfig rule\n\toption name 'r1'\n", f);
	fclose(f);

	snprintf(save, sizeof save, "%s/.save", dir);
	ctx = uci_alloc_context();
	if (!ctx || uci_set_confdir(ctx, dir) != UCI_OK || uci_set_savedir(ctx, save) != UCI_OK)
		return fail("context");
	if (uci_load(ctx, "net", &p) != UCI_OK)
		return fail("load");
	uci_foreach_element(&p->sections, e) {
		struct uci_section *s = uci_to_section(e);
		if (!strcmp(s->type, "rule"))
			rules++;
	}
	/* The safe form keeps the next element in tmp, so the cast only marks tmp as used. */
	uci_foreach_element_safe(&p->sections, tmp, e) {
		(void)tmp;
	}
	if (rules != 1 || uci_lookup_package(ctx, "net") != p)
		return fail("walk");
	if (strcmp(uci_lookup_option_string(ctx, uci_lookup_section(ctx, p, "lan"), "proto"), "static"))
		return fail("inline lookups");
	if (uci_lookup_option(ctx, uci_lookup_section(ctx, p, "lan"), "nosuch"))
		return fail("missing option");

	memset(&ptr, 0, sizeof ptr);
	/* UCI_OK alone does not mean the option exists, so the COMPLETE flag is tested before ptr.o is
	   followed. */
	if (uci_lookup_ptr(ctx, &ptr, tuple, true) != UCI_OK || !(ptr.flags & UCI_LOOKUP_COMPLETE) ||
	    ptr.target != UCI_TYPE_OPTION || ptr.o->type != UCI_TYPE_STRING)
		return fail("lookup");
	if (uci_set(ctx, &ptr) != UCI_OK || uci_save(ctx, ptr.p) != UCI_OK || uci_commit(ctx, &ptr.p, false))
		return fail("set/save/commit");
	uci_free_context(ctx);

	f = fopen(path, "r");
	if (!f)
		return fail("reopen");
	{
		char buf[512];
		size_t n = fread(buf, 1, sizeof buf - 1, f);
		buf[n] = '\0';
		fclose(f);
		if (!strstr(buf, "\toption name 'changed'\n"))
			return fail("committed file");
	}
	unlink(path);
	/* rmdir needs empty directories, so files go first and save goes before the dir that holds it. */
	snprintf(path, sizeof path, "%s/net", save);
	unlink(path);
	rmdir(save);
	rmdir(dir);
	return uci_command_char[UCI_CMD_ADD] == '+' ? 0 : fail("command chars");
}
