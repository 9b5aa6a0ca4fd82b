// Reading the IEEE 1905.1 topology scan log.
#include "mesh/sat_scan.hpp"

#include "core/run.hpp"

#include <cctype>
#include <climits>
#include <optional>

namespace zelt::mesh {
namespace {

constexpr size_t kLogLine = 255; // fgets buffer of the log reader
constexpr size_t kParentLen = 17;

constexpr std::string_view kNoEntries = "-- DB (0 entries)";
constexpr std::string_view kDb = "-- DB (";
constexpr std::string_view kDevice = "IEEE 1905.1 device:";
constexpr std::string_view kHops = "Number of hops to the device: ";
constexpr std::string_view kBssid = "BSSID: ";
constexpr std::string_view kMld = "MLD: ";
constexpr std::string_view kRemote = "Remote connections (Not directly connected to self):";

bool contains(std::string_view s, std::string_view what) { return s.find(what) != std::string_view::npos; }

bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Position of what in s at or after from, ignoring case; npos when absent.
size_t find_nocase(std::string_view s, std::string_view what, size_t from)
{
	if (from > s.size() || what.size() > s.size() - from)
		return std::string_view::npos;
	for (size_t i = from; i + what.size() <= s.size(); ++i) {
		size_t k = 0;
		while (k < what.size() && std::tolower(static_cast<unsigned char>(s[i + k])) ==
						 std::tolower(static_cast<unsigned char>(what[k])))
			++k;
		if (k == what.size())
			return i;
	}
	return std::string_view::npos;
}

std::string_view first_word(std::string_view s)
{
	size_t b = 0;
	while (b < s.size() && is_blank(s[b]))
		++b;
	size_t e = b;
	while (e < s.size() && !is_blank(s[e]))
		++e;
	return s.substr(b, e - b);
}

std::string_view cut_at_last(std::string_view s, char c)
{
	size_t at = s.rfind(c);
	return at == std::string_view::npos ? s : s.substr(0, at);
}

// A decimal number at the start (after blanks, with a sign), clamped to int;
// nullopt when there are no digits, as sscanf("%d") leaves its target then.
std::optional<int> leading_int(std::string_view s)
{
	size_t i = 0;
	while (i < s.size() && is_blank(s[i]))
		++i;
	bool neg = false;
	if (i < s.size() && (s[i] == '-' || s[i] == '+'))
		neg = s[i++] == '-';
	if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i])))
		return std::nullopt;
	long long v = 0;
	for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i)
		if (v <= INT_MAX)
			v = v * 10 + (s[i] - '0');
	v = neg ? -v : v;
	return static_cast<int>(v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : v);
}

std::string text_after(std::string_view line, std::string_view marker, size_t max)
{
	std::string_view rest = line.substr(line.find(marker) + marker.size());
	rest = rest.substr(0, rest.find_first_of("\r\n"));
	return std::string(rest.substr(0, max));
}

ScanStep &add_step(ScanLog &log, ScanStep::Kind kind, int index)
{
	ScanStep &s = log.steps.emplace_back();
	s.kind = kind;
	s.index = index;
	return s;
}

} // namespace

DeviceLine parse_device_line(std::string_view line)
{
	constexpr std::string_view kDev = "device: ", kIp = "IPv4 address: ", kMsg = "(message ID";
	size_t hash = find_nocase(line, "#", 0);
	size_t dev = find_nocase(line, kDev, hash == std::string_view::npos ? 0 : hash);
	DeviceLine out;
	if (dev == std::string_view::npos)
		return out;
	size_t mac_at = dev + kDev.size();
	size_t ip = find_nocase(line, kIp, mac_at);
	size_t msg = find_nocase(line, kMsg, ip == std::string_view::npos ? mac_at : ip + kIp.size());
	size_t mac_end = ip != std::string_view::npos ? ip : msg != std::string_view::npos ? msg : line.size();
	out.mac = first_word(cut_at_last(line.substr(mac_at, mac_end - mac_at), ','));
	if (ip != std::string_view::npos) {
		size_t ip_at = ip + kIp.size();
		size_t ip_end = msg != std::string_view::npos ? msg : line.size();
		out.ip = first_word(cut_at_last(line.substr(ip_at, ip_end - ip_at), ' '));
	}
	return out;
}

ScanLog read_scan_log(std::string_view text)
{
	ScanLog log;
	bool local = false;
	int hops = 0;
	for (std::string_view line : fgets_lines(text, kLogLine)) {
		line = line.substr(0, line.find('\0'));
		if (contains(line, kNoEntries)) {
			log.entries = 0;
			log.complete = true;
			break;
		}
		if (contains(line, kDb)) {
			if (auto n = leading_int(line.substr(line.find(kDb) + kDb.size())))
				log.entries = *n;
		} else if (contains(line, kDevice) && log.entries > 0) {
			ScanStep &s = add_step(log, ScanStep::Device, log.found);
			s.device = parse_device_line(line);
			++log.found;
			local = true;
		} else if (contains(line, kHops) && log.entries > 0 && log.found > 0) {
			hops = leading_int(line.substr(line.find(kHops) + kHops.size())).value_or(0);
			add_step(log, ScanStep::Hops, log.found - 1).hops = hops;
		} else if (contains(line, kBssid) && log.entries > 0 && log.found > 0 && hops == 1) {
			add_step(log, ScanStep::Parent, log.found - 1).parent = text_after(line, kBssid, kParentLen);
		} else if (contains(line, kMld) && log.entries > 0 && log.found > 0 && local) {
			add_step(log, ScanStep::Parent, log.found - 1).parent = text_after(line, kMld, kParentLen);
		} else if (contains(line, kRemote)) {
			if (log.entries == log.found)
				break;
			local = false;
		}
	}
	if (log.entries > 0 && log.entries == log.found)
		log.complete = true;
	return log;
}

} // namespace zelt::mesh
