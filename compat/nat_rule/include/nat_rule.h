/*
 * The platform's NAT rule library: the installed static port-forwarding and
 * port-triggering rules. Each kind lives in a nat chain of its own
 * (NAT_RULE_PF_CHAIN, NAT_RULE_PT_CHAIN) that the firewall start-up hooks
 * into PREROUTING.
 */
#ifndef NAT_RULE_H
#define NAT_RULE_H

#if defined(__GNUC__)
#define NAT_RULE_API __attribute__((visibility("default")))
#else
#define NAT_RULE_API
#endif

#define NAT_RULE_PF_CHAIN "static_pf_rules"
#define NAT_RULE_PT_CHAIN "port_trigger_rules"

#ifdef __cplusplus
extern "C" {
#endif

/* Removes every installed static port-forwarding rule: flushes its chain
 * with "iptables -w -t nat -F <chain>" (no shell). 0, or -1 when iptables
 * could not run or failed. */
NAT_RULE_API int shared_nat_pf_rule_del_static_pf_rules(void);
/* The same for the port-triggering rules. */
NAT_RULE_API int shared_nat_pt_rule_del_pt_rules(void);

#ifdef __cplusplus
}
#endif

#endif
