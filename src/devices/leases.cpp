#include "devices/leases.hpp"

#include "core/read_file.hpp"

#include <cstdio>
#include <cstring>

namespace zelt::devices {

std::vector<Lease> read_leases(const char *path)
{
	auto data = read_file(path, 4 << 20);
	if (!data) {
		std::perror(path);
		return {};
	}
	return parse_leases(*data);
}

std::vector<Lease> parse_leases(std::string_view data)
{
	std::vector<Lease> out;
	constexpr size_t kRecord = 88;
	for (size_t off = 0; off + kRecord <= data.size(); off += kRecord) {
		const char *r = data.data() + off;
		Lease l;
		std::memcpy(l.mac.data(), r, 6);
		std::memcpy(&l.ip, r + 16, 4);
		std::memcpy(&l.expires, r + 20, 4);
		l.name.assign(r + 24, strnlen(r + 24, 63));
		out.push_back(std::move(l));
	}
	return out;
}

} // namespace zelt::devices
