// Download logs to result codes, and result codes to the classes the
// firmware-check program acts on.
#include "firmware/firmware.hpp"

#include "core/c_boundary.hpp"
#include "core/diag.hpp"
#include "core/fd.hpp"
#include "core/read_file.hpp"
#include "core/run.hpp"
#include "zelt/firmware.h"
#include "zelt_nvram.h"

#include <cstdio>

namespace zelt::firmware {

namespace {

constexpr int kProgress = 0x92;
constexpr int kNoResult = 0x9D;

struct Row {
	const char *text;
	int code;
};

// Table order decides a line that holds several texts.
constexpr Row kRows[] = {
	{"failed: No route to host", 0x94},
	{"failed: Network is unreachable.", 0x9E},
	{"Giving up", 0x9E},
	{"unable to resolve host address", 0x95},
	{"Connection timed out", 0x9B},
	{"503 Service Unavailable ", 0x9B},
	{"failed: Connection refused.", 0x9B},
	{"404 Not Found", 0x98},
	{"ERROR 404: Not Found.", 0x98},
	{"No such file", 0x98},
	{"No such directory", 0x98},
	{"No data", 0x98},
	{"Unknown host", 0x94},
	{"saved", 0x93},
	{"Saving to", kProgress},
	{"Length: ", kProgress},
	{"==> SIZE", kProgress},
};

// A log of several megabytes is read no further.
constexpr size_t kLogLimit = 8u << 20;

} // namespace

int download_code(std::string_view log)
{
	int code = kNoResult;
	for (std::string_view line : fgets_lines(log, 511)) {
		for (const Row &r : kRows) {
			if (line.find(r.text) == std::string_view::npos)
				continue;
			if (r.code != kProgress)
				return r.code;
			code = kProgress;
			break;
		}
	}
	return code;
}

int result_class(int code)
{
	switch (code) {
	case 147:
		return 0;
	case 144: case 148: case 149: case 150: case 151: case 155: case 158:
	case 240: case 242: case 243: case 244: case 245: case 247: case 248: case 249:
		return 2;
	case 152: case 156: case 157: case 159: case 246: case 250: case 251: case 255:
		return 3;
	case 146:
		return 5;
	case 145: case 241: case -1:
		return 6;
	default:
		return 4;
	}
}

} // namespace zelt::firmware

using namespace zelt;
using namespace zelt::firmware;

extern "C" {

ZELT_API int wget_download_errorCode(const char *log)
{
	return c_boundary(kNoResult, [&] {
		auto text = log ? read_file(log, kLogLimit) : std::nullopt;
		int code = text ? download_code(*text) : kNoResult;
		if (FilePtr dbg = open_file("/tmp/dbg_log", "a"))
			std::fprintf(dbg.get(), "%s(%d):response code is 0X%02X!!\n", "wget_download_errorCode", __LINE__, code);
		return code;
	});
}

ZELT_API int get_DL_resErrorCode(void)
{
	int code = DL_ReadErrorCode();
	if (zeltNvramConfig_match("check_fw_debug", "1"))
		console_printf("%s(%d):resCode=0X%02X\r\n", __func__, __LINE__, code);
	return result_class(code);
}

} // extern "C"
