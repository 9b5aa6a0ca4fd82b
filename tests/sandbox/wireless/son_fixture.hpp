// Package files of the mesh daemons as the firmware ships them (sections
// only, no options), and ways to read back what a call left in them.
#pragma once
#include "sandbox.hpp"

#include "zelt_nvram.h"
#include "zelt_shared.h"

#include <cstdio>
#include <string>
#include <vector>

namespace zelt::test {

inline const char *const kSonPackages[] = {"wireless", "ezmesh", "repacd", "hyd",
					   "wsplcd",   "lbd",    "ezlbd",  "mcsd"};

// "config <name> '<name>'" for each named section.
inline std::string sections(std::initializer_list<const char *> names)
{
	std::string out;
	for (const char *n : names)
		out += std::string("config ") + n + " '" + n + "'\n";
	return out;
}

inline void put_son_packages()
{
	put_file("/etc/config/wireless",
		 "config wifi-device 'wifi0'\nconfig wifi-device 'wifi1'\nconfig wifi-device 'wifi2'\n"
		 "config qcawifi 'qcawifi'\n"
		 "config wifi-iface\n\toption device 'wifi0'\nconfig wifi-iface\n\toption device 'wifi2'\n"
		 "config wifi-iface\n\toption device 'wifi1'\nconfig wifi-iface\n\toption device 'wifi1'\n");
	put_file("/etc/config/ezmesh",
		 sections({"config", "MultiAP", "hy", "Monitor", "MAPConfigSettings", "MAPSPSettings"}));
	put_file("/etc/config/repacd", sections({"repacd", "WiFiLink", "MAPConfig"}));
	put_file("/etc/config/hyd", sections({"config", "conf", "PathChWlan", "HSPECEst", "Topology", "hy",
					      "IEEE1905Settings", "PathSelect"}) +
					    "config Vlanid\n\toption ifname 'br-lan'\nconfig Vlanid\n\toption ifname 'br-guest'\n");
	put_file("/etc/config/wsplcd", sections({"config"}));
	put_file("/etc/config/lbd",
		 sections({"config", "config_Adv", "IdleSteer", "ActiveSteer", "StaDB", "Offload", "SteerExec",
			   "APSteer", "StaMonitor_Adv", "Estimator_Adv", "SteerExec_Adv", "SteerAlg_Adv",
			   "BandMonitor_Adv", "IAS"}));
	put_file("/etc/config/ezlbd", sections({"config", "config_Adv", "StaDB", "APSteer", "Offload", "IAS",
						"SteerExec", "Estimator_Adv", "SteerExec_Adv", "Persist"}));
	put_file("/etc/config/mcsd", sections({"config"}));
}

// Saved changes not yet committed, of every package.
inline std::string pending_changes()
{
	std::string out;
	for (const char *p : kSonPackages)
		out += read_text(std::string("/tmp/.uci/") + p);
	return out;
}

// The package files' own text (what a commit wrote).
inline std::string package_files()
{
	std::string out;
	for (const char *p : kSonPackages)
		out += read_text(std::string("/etc/config/") + p);
	return out;
}

// The committed value of a tuple, read from the package file alone: the uci
// command with the saved changes moved aside (it always reads /tmp/.uci).
inline std::string committed(const std::string &tuple)
{
	std::string cmd = "mv /tmp/.uci /tmp/.uci-aside 2>/dev/null; uci -q get '" + tuple +
			  "'; [ -d /tmp/.uci-aside ] && mv /tmp/.uci-aside /tmp/.uci";
	std::string out;
	if (FILE *p = popen(cmd.c_str(), "r")) {
		char buf[4096];
		size_t n;
		while ((n = fread(buf, 1, sizeof buf, p)) > 0)
			out.append(buf, n);
		pclose(p);
	}
	if (!out.empty() && out.back() == '\n')
		out.pop_back();
	return out;
}

} // namespace zelt::test
