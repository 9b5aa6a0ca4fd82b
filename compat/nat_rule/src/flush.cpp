// Flushing the rule chains: iptables started directly (argument vector, no
// shell) and waited for.
#include "nat_rule.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace {

int flush_chain(const char *chain)
{
	// -w: wait for the xtables lock instead of failing when another
	// firewall change holds it.
	const char *argv[] = {"iptables", "-w", "-t", "nat", "-F", chain, nullptr};
	pid_t pid;
	if (posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char *const *>(argv), environ) != 0)
		return -1;
	int status;
	while (waitpid(pid, &status, 0) < 0)
		if (errno != EINTR)
			return -1;
	return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : -1;
}

} // namespace

extern "C" {

NAT_RULE_API int shared_nat_pf_rule_del_static_pf_rules(void)
{
	return flush_chain(NAT_RULE_PF_CHAIN);
}

NAT_RULE_API int shared_nat_pt_rule_del_pt_rules(void)
{
	return flush_chain(NAT_RULE_PT_CHAIN);
}

} // extern "C"
