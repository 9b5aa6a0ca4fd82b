/* A program linked with the library and with another library that defines
 * strlcpy/strlcat (libbsd; glibc 2.38 and musl have them in the C library
 * itself): linking succeeds and, whichever definition the dynamic linker
 * binds, the results on well-defined input are the same. */
#include <zelt_shared.h>

#include <stdio.h>
#include <string.h>

int main(void)
{
	char buf[8];
	int bad = 0;
	memset(buf, '~', sizeof buf);
	bad |= strlcpy(buf, "router", 6) != 6 || strcmp(buf, "route") != 0 || buf[6] != '~';
	bad |= strlcat(buf, "xyz", 7) != 8 || strcmp(buf, "routex") != 0 || buf[7] != '~';
	bad |= strlcpy(buf, "ab", 0) != 2 || buf[0] != 'r';
	printf("%s\n", bad ? "strlcpy/strlcat beside another definition: FAIL"
			   : "strlcpy/strlcat beside another definition: ok");
	return bad;
}
