#include "core/log.hpp"

#include "core/c_boundary.hpp"
#include "core/fd.hpp"
#include "zelt/log.h"
#include "zelt_nvram.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

namespace zelt::core {

uint32_t parse_log_filter(std::string_view text)
{
	if (text.empty())
		return 0xFFFF;
	// strtoul's reading: leading blanks, digits up to the first other
	// character; a value too large for 32 bits enables every category.
	std::string t(text);
	unsigned long v = std::strtoul(t.c_str(), nullptr, 10);
	return v > 0xFFFFFFFFul ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
}

bool log_category_enabled(uint32_t filter, uint32_t category)
{
	return (filter & (category >> 16)) != 0;
}

std::string_view log_message_cut(const char *message)
{
	if (!message)
		return {};
	return {message, strnlen(message, kLogMessageMax)};
}

namespace {

UniqueFd open_log_device(const char *func)
{
	UniqueFd fd(::open(kLogDevice, O_RDWR | O_CLOEXEC));
	if (!fd)
		std::printf("%s:open %s fail\n", func, kLogDevice);
	return fd;
}

} // namespace
} // namespace zelt::core

using namespace zelt::core;

extern "C" {

ZELT_API int corvoWriteLog(const char *message, int ignored, int category)
{
	(void)ignored;
	const char *fn = __func__;
	return c_boundary(-1, [&] {
		const char *stored = zeltNvramConfig_get("log_filter");
		uint32_t filter = parse_log_filter(stored ? stored : "");
		if (!log_category_enabled(filter, static_cast<uint32_t>(category)))
			return 0;
		auto fd = open_log_device(fn);
		if (!fd)
			return -1;
		std::string_view text = log_message_cut(message);
		// One message per write; the channel is best effort, so a failed
		// write still returns 0 as the callers expect.
		if (!text.empty()) {
			ssize_t n = ::write(fd.get(), text.data(), text.size());
			(void)n;
		}
		return 0;
	});
}

ZELT_API int corvoSetLogFilter(int filter)
{
	const char *fn = __func__;
	return c_boundary(-1, [&] {
		auto fd = open_log_device(fn);
		if (!fd)
			return -1;
		int value = filter;
		if (::ioctl(fd.get(), kLogSetFilter, &value) < 0) {
			std::printf("%s:ioctl %s fail\n", fn, kLogDevice);
			return -1;
		}
		return 0;
	});
}

} // extern "C"
