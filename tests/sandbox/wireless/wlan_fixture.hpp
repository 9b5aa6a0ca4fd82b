// Base packages of the wireless generation as the firmware image ships them
// (radio sections wifi0-wifi3 and the qcawifi section, a marker option
// each), the programs it runs, and the package read back as tuples.
#pragma once
#include "son_fixture.hpp"

#include <map>
#include <set>
#include <string>

namespace zelt::test {

// Board rows: 0 and 4 with a 6 GHz radio (IPQ9574/qcn9224), 1 with 6 GHz and
// the second base package (IPQ5332/qcn9224), 2 without 6 GHz (IPQ5332/qcn6432).
inline constexpr const char *kBoard6G = "Q77M758T00_QUENDAL";
inline constexpr const char *kBoardBase8 = "Q77M734T00_QUENDAL";
inline constexpr const char *kBoardNo6G = "Q77M781T00_QUENDAL";

inline std::string base_package(const std::string &marker)
{
	std::string out = "package wireless\n";
	for (int i = 0; i < 4; ++i)
		out += "config wifi-device 'wifi" + std::to_string(i) + "'\n\toption type 'qcawificfg80211'\n\toption marker '" +
		       marker + std::to_string(i) + "'\n";
	return out + "config qcawifi 'qcawifi'\n\toption marker '" + marker + "q'\n";
}

inline void put_base_packages()
{
	put_file("/etc/kivo/wireless.kivo_base.uci", base_package("base"));
	put_file("/etc/kivo/wireless.kivo8_base.uci", base_package("eight"));
}

// The mesh tool: records its argument, prints on both outputs, and ends
// after a pause, leaving a mark that shows whether the caller waited.
inline void place_mesh_tool(const char *pause = "0.3")
{
	place_fake("/usr/sbin/wifimeshconfig");
	script_fake("wifimeshconfig", "mesh-out\n", 0,
		    std::string("echo mesh-err >&2; sleep ") + pause + "; : > /tmp/mesh.ended");
}

// The manufacturing script (run by sh): its arguments, each in brackets.
inline void place_mfg_script()
{
	put_file("/usr/sbin/config_mfg_wifi_util.sh", "printf '[%s]' \"$@\" > /tmp/mfg.args\nexit 3\n", 0755);
}

// "uci show" of a package (saved changes included): tuple -> value as uci
// prints it ('x', lists as 'a' 'b'; sections give their type).
inline std::map<std::string, std::string> show(const std::string &package = "wireless")
{
	std::map<std::string, std::string> out;
	std::string text;
	if (FILE *p = popen(("uci -q show " + package).c_str(), "r")) {
		char buf[4096];
		size_t n;
		while ((n = fread(buf, 1, sizeof buf, p)) > 0)
			text.append(buf, n);
		pclose(p);
	}
	size_t pos = 0;
	while (pos < text.size()) {
		size_t end = text.find('\n', pos);
		if (end == std::string::npos)
			end = text.size();
		std::string line = text.substr(pos, end - pos);
		pos = end + 1;
		size_t eq = line.find('=');
		if (eq == std::string::npos)
			continue;
		std::string v = line.substr(eq + 1);
		if (v.size() >= 2 && v.front() == '\'' && v.back() == '\'' && v.find('\'', 1) == v.size() - 1)
			v = v.substr(1, v.size() - 2);
		out[line.substr(0, eq)] = v;
	}
	return out;
}

// The options of one section of show(), by option name.
inline std::map<std::string, std::string> options(const std::map<std::string, std::string> &all,
						  const std::string &section)
{
	std::map<std::string, std::string> out;
	const std::string prefix = section + ".";
	for (const auto &[k, v] : all)
		if (k.compare(0, prefix.size(), prefix) == 0)
			out[k.substr(prefix.size())] = v;
	return out;
}

inline std::string iface(int i) { return "wireless.@wifi-iface[" + std::to_string(i) + "]"; }

} // namespace zelt::test
