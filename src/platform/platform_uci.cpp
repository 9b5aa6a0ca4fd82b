#include "platform/platform_runtime.hpp"

namespace zelt::platform {

std::string wireless_option(const char *)
{
	return {};
}

} // namespace zelt::platform
