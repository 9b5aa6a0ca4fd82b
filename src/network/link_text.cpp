// Port lines of the switch tools read into link texts and values.
#include "network/link_text.hpp"

#include "core/command.hpp"
#include "core/read_file.hpp"
#include "core/run.hpp"

#include <cstdio>
#include <cstdlib>

namespace zelt::network {
namespace {

bool has(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

struct SpeedWord {
	const char *word;
	int mbps;
};

// Longest first: "100baseT" must not claim a 1000 link, nor "1000baseT" a 10000 one.
constexpr SpeedWord kSpeeds[] = {
	{"10000baseT", 10000}, {"5000baseT", 5000}, {"2500baseT", 2500}, {"1000baseT", 1000}, {"100baseT", 100},
};

// The decimal number after "speed:", as "speed:%dbaseT" reads it.
std::optional<long> speed_number(std::string_view line)
{
	size_t at = line.find("speed:");
	if (at == std::string_view::npos)
		return std::nullopt;
	std::string rest(line.substr(at + 6, 32));
	char *end = nullptr;
	long v = std::strtol(rest.c_str(), &end, 10);
	if (end == rest.c_str())
		return std::nullopt;
	return v;
}

} // namespace

std::string link_text(std::string_view line)
{
	if (line.empty() || has(line, "link:down"))
		return kLinkDown;
	int mbps = 10;
	for (const auto &s : kSpeeds)
		if (has(line, s.word)) {
			mbps = s.mbps;
			break;
		}
	return std::to_string(mbps) + (has(line, "full-duplex") ? "M/Full" : "M/Half");
}

int port_value(int kind, std::string_view line)
{
	switch (kind) {
	case 0:
		return has(line, "link:up") ? 1 : 0;
	case 1:
		switch (speed_number(line).value_or(0)) {
		case 10000: return 5;
		case 5000: return 4;
		case 2500: return 3;
		case 1000: return 2;
		case 100: return 1;
		default: return 0;
		}
	case 2:
		if (has(line, "full-duplex"))
			return 1;
		return has(line, "half-duplex") ? 0 : 1;
	default:
		return 0;
	}
}

std::optional<std::string> first_output_line(const std::string &line, size_t size)
{
	// The first line is all that is read: a few pieces' worth of output is enough.
	auto out = run_capture(line, 4 * size);
	if (!out)
		return std::nullopt;
	auto lines = fgets_lines(out->text, size);
	return lines.empty() ? std::string() : std::string(lines.front());
}

std::optional<std::string> first_file_line(const char *path, size_t size)
{
	auto text = read_file(path, size);
	if (!text)
		return std::nullopt;
	auto lines = fgets_lines(*text, size);
	return lines.empty() ? std::string() : std::string(lines.front());
}

std::string switch_show_grep(int port)
{
	return Command("swconfig dev switch0 show|grep port:").number(port).str();
}

} // namespace zelt::network
