/* strlcpy and strlcat are exported by the library and defined by newer C
 * libraries, libbsd and many programs. This program carries its own (as
 * firmware programs often do) and links the library: the link must succeed,
 * the program's own definitions must win for its calls, the library's must
 * still behave as documented, and the library's own code must not reach
 * any of these names through the dynamic linker, so whichever definition
 * wins cannot change what the library does. libbsd's versions, where
 * present, must agree with ours on well-defined input. */
#define _GNU_SOURCE
#include <zelt_shared.h>

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef size_t (*strl_fn)(char *, const char *, size_t);

static int failures;

#define CHECK(cond, ...) \
	do { \
		if (!(cond)) { \
			failures++; \
			printf("FAIL %s:%d: ", __FILE__, __LINE__); \
			printf(__VA_ARGS__); \
			printf("\n"); \
		} \
	} while (0)

/* The program's own, deliberately different. */
size_t strlcpy(char *dst, const char *src, size_t size)
{
	(void)dst;
	(void)src;
	(void)size;
	return 4242;
}

size_t strlcat(char *dst, const char *src, size_t size)
{
	(void)dst;
	(void)src;
	(void)size;
	return 4343;
}

struct strl_case {
	const char *dst, *src;
	size_t size;
	const char *want_cpy, *want_cat;
	size_t ret_cpy, ret_cat;
};

/* Every dst is terminated within size: the cases all C libraries agree on. */
static const struct strl_case cases[] = {
	{"", "router", 7, "router", "router", 6, 6},
	{"", "router", 6, "route", "route", 6, 6},
	{"", "router", 1, "", "", 6, 6},
	{"ab", "cd", 5, "cd", "abcd", 2, 4},
	{"ab", "cd", 4, "cd", "abc", 2, 4},
	{"ab", "cd", 3, "cd", "ab", 2, 4},
	{"ab", "", 3, "", "ab", 0, 2},
};

static void check_pair(const char *who, strl_fn cpy, strl_fn cat)
{
	for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
		const struct strl_case *c = &cases[i];
		char buf[32];
		memset(buf, '~', sizeof buf);
		memcpy(buf, c->dst, strlen(c->dst) + 1);
		size_t r = cpy(buf, c->src, c->size);
		CHECK(r == c->ret_cpy && strcmp(buf, c->want_cpy) == 0 && buf[c->size] == '~',
		      "%s strlcpy case %zu: %zu \"%s\"", who, i, r, buf);
		memset(buf, '~', sizeof buf);
		memcpy(buf, c->dst, strlen(c->dst) + 1);
		r = cat(buf, c->src, c->size);
		CHECK(r == c->ret_cat && strcmp(buf, c->want_cat) == 0 && buf[c->size] == '~',
		      "%s strlcat case %zu: %zu \"%s\"", who, i, r, buf);
	}
	/* Size 0 writes nothing. */
	char one = 'x';
	CHECK(cpy(&one, "abc", 0) == 3 && one == 'x', "%s strlcpy size 0", who);
}

/* Names the library must never call through a dynamic relocation. */
static const char *const own_names[] = {"strlcpy", "strlcat", "MD5Init", "MD5Update", "MD5Final"};

static void check_no_relocations(const char *path)
{
	FILE *f = fopen(path, "rb");
	CHECK(f != NULL, "open %s", path);
	if (!f)
		return;
	fseek(f, 0, SEEK_END);
	long len = ftell(f);
	fseek(f, 0, SEEK_SET);
	unsigned char *img = malloc((size_t)len);
	CHECK(img && fread(img, 1, (size_t)len, f) == (size_t)len, "read %s", path);
	fclose(f);
	if (!img)
		return;
	const ElfW(Ehdr) *eh = (const ElfW(Ehdr) *)img;
	const ElfW(Shdr) *sh = (const ElfW(Shdr) *)(img + eh->e_shoff);
	int relocs = 0;
	for (int i = 0; i < eh->e_shnum; i++) {
		if (sh[i].sh_type != SHT_RELA && sh[i].sh_type != SHT_REL)
			continue;
		const ElfW(Shdr) *symtab = &sh[sh[i].sh_link];
		if (symtab->sh_type != SHT_DYNSYM)
			continue;
		const ElfW(Sym) *syms = (const ElfW(Sym) *)(img + symtab->sh_offset);
		const char *names = (const char *)(img + sh[symtab->sh_link].sh_offset);
		size_t n = sh[i].sh_size / sh[i].sh_entsize;
		for (size_t k = 0; k < n; k++) {
			const unsigned char *ent = img + sh[i].sh_offset + k * sh[i].sh_entsize;
			ElfW(Xword) info = sh[i].sh_type == SHT_RELA ? ((const ElfW(Rela) *)ent)->r_info
								     : ((const ElfW(Rel) *)ent)->r_info;
#if __SIZEOF_POINTER__ == 8
			size_t sym = ELF64_R_SYM(info);
#else
			size_t sym = ELF32_R_SYM(info);
#endif
			relocs++;
			if (!sym)
				continue;
			const char *name = names + syms[sym].st_name;
			for (size_t m = 0; m < sizeof own_names / sizeof own_names[0]; m++)
				CHECK(strcmp(name, own_names[m]) != 0,
				      "%s reaches %s through a dynamic relocation", path, name);
		}
	}
	CHECK(relocs > 0, "no relocation sections found in %s", path);
	free(img);
}

int main(void)
{
	char buf[8] = "";
	/* 1. The program's own definitions serve its calls. */
	CHECK(strlcpy(buf, "x", sizeof buf) == 4242, "the program's strlcpy lost");
	CHECK(strlcat(buf, "x", sizeof buf) == 4343, "the program's strlcat lost");

	/* 2. The library's functions that copy are unaffected, and its
	 * exported strlcpy/strlcat behave as documented. */
	char text[16] = "a,,b";
	CHECK(replaceString(text, sizeof text, ",", ";") == 0 && strcmp(text, "a;b") == 0,
	      "replaceString: \"%s\"", text);
	void *lib = dlopen(ZELT_LIB_SONAME, RTLD_NOW | RTLD_NOLOAD);
	CHECK(lib != NULL, "dlopen %s: %s", ZELT_LIB_SONAME, dlerror());
	if (!lib)
		return 1;
	strl_fn cpy = (strl_fn)dlsym(lib, "strlcpy"), cat = (strl_fn)dlsym(lib, "strlcat");
	CHECK(cpy && cat && cpy != strlcpy && cat != strlcat, "the library's own strlcpy/strlcat");
	if (cpy && cat)
		check_pair("libzelt_shared", cpy, cat);

	/* 3. Nothing in the library binds to these names at run time. */
	Dl_info info;
	CHECK(dladdr((void *)cpy, &info) && info.dli_fname, "dladdr");
	if (info.dli_fname)
		check_no_relocations(info.dli_fname);

	/* 4. libbsd's strlcpy/strlcat, where installed, agree with ours. */
	void *bsd = dlopen("libbsd.so.0", RTLD_NOW | RTLD_LOCAL);
	if (bsd) {
		strl_fn bcpy = (strl_fn)dlsym(bsd, "strlcpy"), bcat = (strl_fn)dlsym(bsd, "strlcat");
		if (bcpy && bcat)
			check_pair("libbsd", bcpy, bcat);
		printf("compared with libbsd's strlcpy/strlcat\n");
	} else {
		printf("libbsd not installed: comparison skipped\n");
	}

	printf("%s\n", failures ? "strlcpy/strlcat interposition checks failed"
				: "strlcpy/strlcat interposition checks passed");
	return failures ? 1 : 0;
}
