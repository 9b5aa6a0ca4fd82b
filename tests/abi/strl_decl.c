/* strlcpy and strlcat are usable from C whether or not the C library
 * declares them too. */
#include <zelt_shared.h>

int zelt_strl_decl_check(char *buf, size_t size);

int zelt_strl_decl_check(char *buf, size_t size)
{
	return (int)(strlcpy(buf, "ab", size) + strlcat(buf, "cd", size));
}
