// The cable-login client's connection state.
#include "core/read_file.hpp"

#include "zelt/link.h"
#include "zelt/netif.h"

#include <string>

extern "C" {

ZELT_API int bpaloginGetConnectionStatus(void)
{
	if (get_wan_link_status() != 1)
		return 4;
	auto line = zelt::read_first_line("/tmp/bpa.conf", 64);
	if (!line)
		return 4;
	// The first decimal number of the line; none reads as "anything else".
	size_t i = 0;
	while (i < line->size() && ((*line)[i] == ' ' || (*line)[i] == '\t'))
		i++;
	size_t start = i;
	long v = 0;
	while (i < line->size() && i - start < 9 && (*line)[i] >= '0' && (*line)[i] <= '9')
		v = v * 10 + ((*line)[i++] - '0');
	if (i == start)
		return 4;
	if (v <= 6)
		return 1;
	if (v <= 10)
		return 3;
	if (v <= 13)
		return 2;
	return 4;
}

} // extern "C"
