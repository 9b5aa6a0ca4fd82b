// Opening, running and applying a configuration transaction.
#include "mesh/stage.hpp"

#include "core/c_boundary.hpp"
#include "core/command.hpp"
#include "core/read_file.hpp"
#include "zelt/exec.h"
#include "zelt/soapconf.h"
#include "zelt_nvram.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace zelt::mesh {

namespace {

// Longest command run: what doSystem keeps whole.
constexpr size_t kMaxCommand = 1279;

bool exists(const char *path)
{
	struct stat st;
	return ::stat(path, &st) == 0;
}

void remove_stages()
{
	for (const char *path : {kNvramStage, kCommandStage})
		if (exists(path))
			::unlink(path);
}

// Copies each staging file to <file>_old. The copy is made afresh and kept
// 0600: a copy left by an older firmware could have been readable by all.
int keep_old_stages()
{
	int status = 0;
	for (const char *path : {kNvramStage, kCommandStage}) {
		if (!exists(path))
			continue;
		std::string old = std::string(path) + "_old";
		::unlink(old.c_str());
		status = run_whole(Command("cp ").text(path).text(" ").text(old));
		::chmod(old.c_str(), 0600);
	}
	return status;
}

int run_staged_commands()
{
	int marker = 0;
	LineReader in(kCommandStage, kMaxCommand);
	while (auto line = in.next()) {
		if (line->empty())
			continue;
		if (*line == kRestartMarker)
			marker = 1;
		else
			run_whole(Command(*line));
		::usleep(500 * 1000);
	}
	return marker;
}

} // namespace

} // namespace zelt::mesh

using namespace zelt::mesh;

extern "C" {

ZELT_API int start_SOAP_Config(void)
{
	return c_boundary(-1, [] {
		zeltNvramConfig_set("soap_nvram_apply_type", "0");
		int status = 0;
		if (zeltNvramConfig_match("soap_temp_nvram_erase", "1"))
			remove_stages();
		else
			status = keep_old_stages();
		for (const char *path : {kNvramStage, kCommandStage})
			if (zelt::write_file_atomic(path, "\n", 0600) != 0)
				std::fprintf(stderr, "%s: cannot create %s\n", __func__, path);
		return status;
	});
}

ZELT_API void set_system_cmd(const char *command)
{
	if (!command)
		return;
	c_boundary(0, [&] {
		std::string line = std::string(command) + "\n";
		long n = append_bytes(kCommandStage, line, true);
		if (n >= 0 && static_cast<size_t>(n) < line.size())
			report_short_append(__func__, __LINE__, line.size(), n);
		return 0;
	});
}

ZELT_API int exec_all_system_cmd(void)
{
	return c_boundary(0, [] { return run_staged_commands(); });
}

ZELT_API int apply_SOAP_all_Config(void)
{
	commit_nvram_val();
	::sleep(1);
	int marker = exec_all_system_cmd();
	::sleep(1);
	if (zeltNvramConfig_match("soap_temp_nvram_erase", "1"))
		remove_stages();
	zeltNvramConfig_set("soap_hyd_need_restart", marker ? "1" : "0");
	return marker;
}

} // extern "C"
