// The selection rule among candidate subnets.
#include "network/lan_select.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <string>
#include <vector>

using namespace zelt::network;

namespace {

uint32_t a(const char *t) { return inet_addr(t); }

std::string choose(const char *current, std::vector<Avoid> avoid)
{
	Candidates c{{a("192.168.1.1"), a("10.0.0.1"), a("172.16.0.1")}, {a("10.0.2.1"), a("10.0.3.1")}};
	auto r = choose_subnet(a(current), a("255.255.255.0"), c, avoid);
	if (!r)
		return "none";
	in_addr x{*r};
	return inet_ntoa(x);
}

TEST(LanSelect, FixedThenGenerated)
{
	const uint32_t host = 0xffffffffu, c24 = a("255.255.255.0");
	struct Case {
		const char *name, *current;
		std::vector<Avoid> avoid;
		const char *want;
	} cases[] = {
		{"first fixed taken", "192.168.1.1", {{a("192.168.1.20"), c24}}, "10.0.0.1"},
		// On a fixed candidate: F0 free, F1 taken, F2 free: F2, not back to F0.
		{"highest after a taken one", "10.0.0.1", {{a("10.0.0.9"), a("255.0.0.0")}}, "172.16.0.1"},
		{"off the list: first free", "192.168.50.1", {{a("10.0.0.9"), host}}, "192.168.1.1"},
		{"all fixed taken", "192.168.1.1",
		 {{a("192.168.1.2"), host}, {a("10.0.0.2"), host}, {a("172.16.0.2"), host}}, "10.0.2.1"},
		{"a mask taking every 10.x", "192.168.1.1",
		 {{a("192.168.1.2"), host}, {a("10.1.2.3"), a("255.0.0.0")}, {a("172.16.0.2"), host}}, "none"},
		{"address 0 never matches", "192.168.1.1", {{0, 0xffffffffu}}, "192.168.1.1"},
		{"mask 0 never matches", "192.168.1.1", {{a("192.168.1.5"), 0}}, "192.168.1.1"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(choose(c.current, c.avoid), c.want);
	}
}

} // namespace
