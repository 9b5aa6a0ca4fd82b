#include "platform/platform_runtime.hpp"

#include "core/fd.hpp"
#include "core/shell_quote.hpp"
#include "zelt/exec.h"

#include <cstring>
#include <unistd.h>

namespace zelt::platform {
namespace {

constexpr const char *kStateFile = "/var/state/wireless";
constexpr const char *kScratch = "/tmp/get_ifname";
constexpr size_t kLineLimit = 256; // the command line's buffer on the unit

// First line of the scratch file, at most 31 characters, cut at the first
// space; the file is removed either way.
std::string take_scratch_word()
{
	std::string word;
	if (FilePtr f = open_file(kScratch, "r")) {
		char buf[32] = "";
		if (std::fgets(buf, sizeof buf, f.get()))
			word.assign(buf, std::strcspn(buf, " \r\n"));
	}
	::unlink(kScratch);
	return word;
}

} // namespace

std::string runtime_vap_name(const char *option)
{
	if (!option || !*option || ::access(kStateFile, F_OK) != 0)
		return {};
	std::string line = "uci -q -P /var/state get ";
	append_shell_quoted(line, std::string("wireless.") + option);
	line += " > ";
	line += kScratch;
	if (line.size() >= kLineLimit)
		return {};
	doSystem("%s", line.c_str());
	return take_scratch_word();
}

} // namespace zelt::platform
