#include "zelt_nvram.h"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
	if (argc == 3 && !std::strcmp(argv[1], "get")) {
		std::puts(zeltNvramConfig_get(argv[2]));
		return 0;
	}
	std::fprintf(stderr, "usage: nvram get KEY | set KEY=VALUE | unset KEY | commit | show\n");
	return 1;
}
