// Parameters 44-47: options of the wireless UCI package, read through the
// library's UCI wrapper.
#include "platform/platform_runtime.hpp"

#include "zelt/uciwrap.h"

#include <cstring>

namespace zelt::platform {

std::string wireless_option(const char *option)
{
	if (!option || !*option)
		return {};
	std::string tuple = std::string("wireless.") + option;
	// A section or a missing option leaves the buffer empty.
	char value[ZELT_UCI_READ_SIZE] = "";
	if (zeltUciConfig_read(tuple.c_str(), value) != 0)
		return {};
	return std::string(value, strnlen(value, sizeof value));
}

} // namespace zelt::platform
