// Status queries of the radios and interfaces: radio on the air, channel,
// run-time mode, the status script, the 6 GHz and backhaul interface names,
// interface existence, flags and operstate.
#include "wireless/wlan_status.hpp"

#include "core/bounded_copy.hpp"
#include "core/c_boundary.hpp"
#include "core/command.hpp"
#include "core/fd.hpp"
#include "core/read_file.hpp"
#include "core/run.hpp"
#include "zelt/exec.h"
#include "zelt/platform.h"
#include "zelt/wireless_restart.h"
#include "zelt_nvram.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unistd.h>

namespace zelt::wireless {

// Answers questions about radios and interfaces by running shell tools or reading sysfs, and
// offers the answers as C functions. Several queries send a command's output to a fixed file under
// /tmp and parse it after reading it back, while runtime_mode captures the output directly. Those
// files and the g_qndl_ifname buffer are shared between calls, so a later query overwrites what an
// earlier one left.
bool sys_name_ok(std::string_view name)
{
	return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

// A null parameter becomes an empty name, which iface_exists then refuses.
std::string platform_text(int index)
{
	const char *p = get_platform_param(index);
	return p ? p : "";
}

// strtoll already stops at its own limits, so even an overlong digit string clamps cleanly:
// "99999999999" gives INT_MAX.
int decimal(const char *text)
{
	long long v = std::strtoll(text, nullptr, 10);
	return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// Callers in this file ignore the result and judge by the output file instead.
int shell(const std::string &line)
{
	Command c;
	c.text(line);
	return run_whole(c);
}

void console_printf(const char *fmt, ...)
{
	FilePtr con = open_file("/dev/console", "a");
	if (!con)
		return;
	va_list ap;
	va_start(ap, fmt);
	std::vfprintf(con.get(), fmt, ap);
	va_end(ap);
}

std::string runtime_mode(const char *ifname)
{
	Command line("cfg80211tool ");
	// cut keeps what lies between the first and second colon, so a line "ath0 get_mode:X" yields
	// "X"; a line without a colon passes through whole.
	line.quoted(ifname).text(" get_mode | cut -d : -f2");
	auto out = run_capture(line.str(), 4096);
	if (!out)
		return {};
	// One fgets of 32 bytes, cut at the line end.
	std::string_view text = out->text;
	text = text.substr(0, std::min<size_t>(text.size(), 31));
	return std::string(text.substr(0, text.find_first_of("\r\n")));
}

namespace {

// iwlist_channel and channel_from_wlanconfig both write this file, so the iwlist text has to be
// read out before the fallback runs.
constexpr const char *kChannelFile = "/tmp/wl_channel";
constexpr const char *kStatusFile = "/tmp/checkWiFi";
constexpr const char *kBh6gFile = "/tmp/qndl_6gBH_interface";

// "iwlist <if> channel > /tmp/wl_channel"; the lines of the file, or nullopt
// when it cannot be read.
std::optional<std::string> iwlist_channel(const char *ifname)
{
	// The shell empties the file before iwlist starts, so a failing iwlist does not leave the
	// previous answer to be read again.
	Command line("iwlist ");
	line.quoted(ifname).text(" channel > ").text(kChannelFile);
	run_whole(line);
	return read_file(kChannelFile, 64 * 1024);
}

// The first line holding "Current Frequency", or "".
std::string frequency_line(const std::string &text)
{
	size_t at = text.find("Current Frequency");
	if (at == std::string::npos)
		return {};
	// Steps back to the line start, because get_wlan_channel searches the whole line for the
	// channel; with no newline before the match it is the first line.
	size_t begin = text.rfind('\n', at);
	begin = begin == std::string::npos ? 0 : begin + 1;
	size_t end = text.find('\n', at);
	return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// The channel of freq (MHz) in a "wlanconfig list chan" line, which may hold
// two "Channel N : MHz" entries: the entry of that frequency, else the first.
int channel_of_line(const std::string &line, long mhz)
{
	int first = 0;
	for (size_t at = line.find("Channel"); at != std::string::npos; at = line.find("Channel", at + 1)) {
		int ch = 0;
		long f = 0;
		// n is 1 when a channel number has no frequency after it; such an entry can still be the
		// fallback. For "Channel 1 : 2412 Channel 36 : 5180", 5180 returns 36 and 5200 returns 1.
		int n = std::sscanf(line.c_str() + at, "Channel %d : %ld", &ch, &f);
		if (n < 1)
			continue;
		if (!first)
			first = ch;
		if (n == 2 && f == mhz)
			return ch;
	}
	return first;
}

int channel_from_wlanconfig(const char *ifname, double ghz)
{
	// Also catches the 0 that get_wlan_channel passes when no frequency could be parsed.
	if (!std::isfinite(ghz) || ghz <= 0 || ghz > 100)
		return 0;
	// Rounding matters because the value began as a float: 5.18 is held slightly low, and
	// truncating 5179.9998 would give 5179 and miss the 5180 entry.
	long mhz = std::lround(ghz * 1000);
	Command line("wlanconfig ");
	line.quoted(ifname).text(" list chan | grep ").number(mhz).text(" > ").text(kChannelFile);
	run_whole(line);
	auto text = read_first_line(kChannelFile);
	return text ? channel_of_line(*text, mhz) : 0;
}

const char *radio_ifname(const char *name)
{
	// Matching is by prefix and the first hit wins, so "5g_2" must stand before "5g" and
	// "guest5g_2" before "guest5g"; otherwise "5g_2" would return ath1.
	static constexpr struct {
		const char *prefix, *ifname;
	} kNames[] = {{"2g", "ath0"},	       {"5g_2", "ath2"},	{"5g", "ath1"},
		      {"guest2g", "wl0.1"}, {"guest5g_2", "wl2.1"}, {"guest5g", "wl1.1"}};
	for (const auto &n : kNames)
		if (std::strncmp(name, n.prefix, std::strlen(n.prefix)) == 0)
			return n.ifname;
	return nullptr;
}

// "/sys/devices/virtual/net/<name>/<file>", read whole; nullopt for a
// refused name or an unreadable file.
std::optional<std::string> net_attr(const char *ifname, const char *file)
{
	if (!ifname || !sys_name_ok(ifname))
		return std::nullopt;
	// This directory holds virtual devices only, whereas iface_exists looks in /sys/class/net,
	// which lists every interface.
	std::string path = std::string("/sys/devices/virtual/net/") + ifname + "/" + file;
	return read_file(path.c_str(), 4096);
}

bool iface_exists(const std::string &name)
{
	if (!sys_name_ok(name))
		return false;
	return ::access(("/sys/class/net/" + name).c_str(), F_OK) == 0;
}

// Empty until the first lookup, and handed out by pointer, so each new result replaces the text
// earlier callers hold. The longest list built here has 65 fixed characters plus the 6 GHz name
// three times: 80 with ath32, and 110 with a 15-character name, the Linux limit.
char g_qndl_ifname[128];

} // namespace
} // namespace zelt::wireless

using namespace zelt;
using namespace zelt::wireless;

extern "C" {

// Returns 1 when iwlist reports a current frequency, 0 when it does not, and -1 for an unknown
// name or an unreadable file.
ZELT_API int get_wlan_radio_status(const char *name)
{
	const char *ifname = name ? radio_ifname(name) : nullptr;
	if (!ifname) {
		errno = EINVAL;
		std::perror("get_wlan_radio_status: invalid iput");
		return -1;
	}
	return c_boundary(-1, [&] {
		auto text = iwlist_channel(ifname);
		if (!text)
			return -1;
		return frequency_line(*text).empty() ? 0 : 1;
	});
}

ZELT_API int get_wlan_channel(const char *ifname, int *channel, int *second)
{
	// Cleared before the arguments are checked, so a failing call still leaves 0 in whichever
	// output was given.
	if (channel)
		*channel = 0;
	if (second)
		*second = 0;
	if (!ifname || !channel || !second)
		return -1;
	return c_boundary(-1, [&] {
		std::string line;
		// Up to three tries with 3 seconds between them, so a silent radio holds the caller for at
		// least 6 seconds.
		for (int run = 0; run < 3 && line.empty(); ++run) {
			if (run)
				::sleep(3);
			auto text = iwlist_channel(ifname);
			if (text)
				line = frequency_line(*text);
		}
		if (line.empty())
			return -1;
		float ghz = 0;
		// line came from frequency_line, so the phrase is present and find cannot return npos. ghz
		// stays 0 if the number does not parse.
		std::sscanf(line.c_str() + line.find("Current Frequency"), "Current Frequency: %f GHz", &ghz);
		int ch = 0;
		size_t at = line.find("Channel ");
		if (at != std::string::npos)
			ch = decimal(line.c_str() + at + 8);
		if (ch <= 0)
			ch = channel_from_wlanconfig(ifname, ghz);
		*channel = ch;
		// Below channel 7 the second channel lies four above, otherwise four below: 6 gives 10, 11
		// gives 7. In other cases it stays 0.
		if (zeltNvramConfig_match("wla_obss_coex", "0"))
			*second = ch < 7 ? ch + 4 : ch - 4;
		return 0;
	});
}

ZELT_API int sharedGetWiFiStatusByQNDLScript(void)
{
	return c_boundary(-1, [] {
		shell(std::string("/sbin/wifi_status.sh | tr -d '\\n' > ") + kStatusFile);
		auto text = read_file(kStatusFile, 31);
		::unlink(kStatusFile);
		if (!text || text->empty())
			return -1;
		char *end = nullptr;
		// strtol sets errno only on failure, so an old ERANGE would otherwise reject a good
		// number. The INT32 bounds matter where long has 64 bits.
		errno = 0;
		long n = std::strtol(text->c_str(), &end, 10);
		if (end == text->c_str() || errno == ERANGE || n > INT32_MAX || n < INT32_MIN)
			return -1;
		return static_cast<int>(n);
	});
}

ZELT_API char *sharedGetRunTimeWLANMode(char *out, const char *ifname, int size)
{
	if (!out)
		return nullptr;
	if (size <= 0)
		return out;
	// From here on each early or fallback return leaves a terminated string.
	out[0] = '\0';
	if (!ifname)
		return out;
	return c_boundary(out, [&] {
		bounded_copy(out, static_cast<size_t>(size), runtime_mode(ifname));
		return out;
	});
}

ZELT_API char *getWiFiInterfaceByQNDL(const char *name)
{
	if (!name)
		return g_qndl_ifname;
	return c_boundary(g_qndl_ifname, [&] {
		std::string_view n = name;
		const bool primary = n == "wli_primary_ifname";
		if (!primary && n != "wli_guest_ifname" && n != "base_bh_ifname" && n != "base_bh_guest_ifname")
			return g_qndl_ifname;
		// A value stored under the requested name wins over anything worked out below.
		if (zeltNvramConfig_exist(name)) {
			bounded_copy(g_qndl_ifname, sizeof g_qndl_ifname, zeltNvramConfig_get(name));
			return g_qndl_ifname;
		}
		// Only one of two fixed section names enters the command, never the caller's text.
		shell(std::string("uci -q -P /var/state get wireless.") + (primary ? "FhA1_6G" : "Bh_6G") +
		      ".ifname > " + kBh6gFile);
		std::string six;
		if (zelt::FilePtr f = zelt::open_file(kBh6gFile, "r")) {
			char buf[64] = "";
			if (std::fgets(buf, sizeof buf, f.get()))
				six.assign(buf, std::strcspn(buf, " \t\r\n"));
		}
		// Covers both an unreadable file and a lookup that printed nothing; base_bh_ifname then
		// gives "ath02;ath2;ath32".
		if (six.empty())
			six = "ath32";
		std::string result;
		if (n == "base_bh_ifname")
			result = "ath02;ath2;" + six;
		else if (n == "base_bh_guest_ifname")
			result = "ath02;ath2;" + six + ";ath02.4091;ath02.4092;ath2.4091;ath2.4092;" + six + ".4091;" +
				 six + ".4092";
		else
			result = six;
		bounded_copy(g_qndl_ifname, sizeof g_qndl_ifname, result);
		::unlink(kBh6gFile);
		return g_qndl_ifname;
	});
}

// 0 means both exist and -1 that at least one is missing, so the result must not be read as a
// boolean.
ZELT_API int checkBothBackHaulInterfaceExist(void)
{
	return c_boundary(-1, [] { return iface_exists(platform_text(30)) && iface_exists(platform_text(31)) ? 0 : -1; });
}

ZELT_API int checkFrontHaulInterfaceExist(void)
{
	return c_boundary(-1, [] { return iface_exists(platform_text(33)) && iface_exists(platform_text(34)) ? 0 : -1; });
}

// Unlike the two checks above, this returns 1 for yes, and only when both profiles are enabled.
ZELT_API int isGuestNetworkAllEnable(void)
{
	return zeltNvramConfig_match("wla_sec_profile_enable_3", "1") &&
	       zeltNvramConfig_match("wlh_sec_profile_enable_2", "1");
}

ZELT_API int get_interface_flags(const char *ifname)
{
	return c_boundary(1, [&] {
		auto text = net_attr(ifname, "flags");
		if (!text)
			return 1;
		char *end = nullptr;
		// Base 16 accepts the 0x prefix, so "0x1003" gives 4099. The mask below keeps the result
		// from going negative.
		unsigned long v = std::strtoul(text->c_str(), &end, 16);
		if (end == text->c_str())
			return 1;
		return static_cast<int>(v & 0x7fffffffUL);
	});
}

// An interface whose state cannot be read counts as down, while any state other than "down", such
// as "unknown", counts as not down.
ZELT_API int isInterfaceDown(const char *ifname)
{
	return c_boundary(1, [&] {
		auto text = net_attr(ifname, "operstate");
		if (!text)
			return 1;
		std::string_view s = *text;
		s = s.substr(0, s.find_first_of(" \t\r\n"));
		return s == "down" ? 1 : 0;
	});
}

ZELT_API int readFirstLine(const char *path, char *buf, int size)
{
	if (buf && size > 0)
		buf[0] = '\0';
	if (!path || !buf || size <= 0)
		return -1;
	return c_boundary(-1, [&] {
		auto line = read_first_line(path, static_cast<size_t>(size) - 1);
		if (!line)
			return -1;
		std::string_view s = *line;
		// Only the first word of the line is kept: "ath0 up" gives "ath0", and a line starting
		// with a blank gives an empty string and still returns 0.
		bounded_copy(buf, static_cast<size_t>(size), s.substr(0, s.find_first_of(" \t\r\n")));
		return 0;
	});
}

} // extern "C"
