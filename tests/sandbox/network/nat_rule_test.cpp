// The NAT rule library: each call flushes its own nat chain through
// iptables, without a shell, and reports whether iptables succeeded.
#include "sandbox.hpp"

#include "nat_rule.h"

#include <string>
#include <vector>

using namespace zelt::test;

namespace {

class NatRule : public SandboxTest {};

TEST_F(NatRule, FlushesItsChainAndReportsTheResult)
{
	using Argv = std::vector<std::string>;
	struct Case {
		int (*fn)();
		const char *chain;
	} cases[] = {
		{shared_nat_pf_rule_del_static_pf_rules, NAT_RULE_PF_CHAIN},
		{shared_nat_pt_rule_del_pt_rules, NAT_RULE_PT_CHAIN},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.chain);
		clear_logs();
		script_fake("iptables", "", 0);
		EXPECT_EQ(c.fn(), 0);
		script_fake("iptables", "", 1);
		EXPECT_EQ(c.fn(), -1);
		EXPECT_EQ(fake_calls("iptables"), (std::vector<Argv>{{"-w", "-t", "nat", "-F", c.chain},
								     {"-w", "-t", "nat", "-F", c.chain}}));
		EXPECT_TRUE(command_log().empty());
	}
	EXPECT_STRNE(NAT_RULE_PF_CHAIN, NAT_RULE_PT_CHAIN);
}

} // namespace
