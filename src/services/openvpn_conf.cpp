// The two VPN server configurations and the three client profiles.
#include "services/openvpn.hpp"
#include "services/settings.hpp"

#include "core/c_boundary.hpp"
#include "core/list.hpp"
#include "core/read_file.hpp"
#include "zelt/services.h"
#include "zelt_nvram.h"

#include <arpa/inet.h>
#include <unistd.h>

namespace zelt::services {
namespace {

constexpr const char *kTunConf = "/tmp/server_tun.conf";
constexpr const char *kTapConf = "/tmp/server_tap.conf";
constexpr const char *kClient1 = "/tmp/client1.ovpn";
constexpr const char *kClient2 = "/tmp/client2.conf";
constexpr const char *kPhone = "/tmp/smart_phone.ovpn";

struct Protocol {
	bool udp;
};

Protocol protocol(const char *key) { return {nv_is(key, "udp")}; }

void protocol_line(Lines &l, Protocol p) { l.add(p.udp ? "proto udp" : "proto tcp"); }

void buffer_lines(Lines &l, Protocol p)
{
	l.add(p.udp ? "sndbuf 393216" : "sndbuf 0");
	l.add(p.udp ? "rcvbuf 393216" : "rcvbuf 0");
	l.add("push \"sndbuf 393216\"");
	l.add("push \"rcvbuf 393216\"");
}

void log_level(Lines &l) { l.add(nv_is("action_Start_Capture_When_Boot_Up", "1") ? "verb 5" : "verb 0"); }

// The two models whose clients still speak the old cipher negotiation and
// compression.
bool older_model() { return nv_is("hwver", "KXD513") || nv_is("hwver", "KXD413"); }

void server_cipher(Lines &l) { l.add(older_model() ? "data-ciphers-fallback AES-128-CBC" : "data-ciphers AES-128-CBC"); }

void server_compression(Lines &l)
{
	if (older_model()) {
		l.add("comp-lzo");
	} else {
		l.add("allow-compression yes");
		l.add("compress lz4");
	}
}

void client_cipher_and_compression(Lines &l)
{
	if (older_model()) {
		l.add("cipher AES-128-CBC");
		l.add("comp-lzo");
	} else {
		l.add("data-ciphers AES-128-CBC");
		l.add("allow-compression asym");
		l.add("compress lz4");
	}
}

std::string public_address()
{
	std::string proto = nv("wan_proto");
	if (proto == "pppoe")
		return nv("pppoe_localip");
	if (proto == "pptp")
		return nv("pptp_user_ip");
	if (proto == "l2tp")
		return nv("l2tp_user_ip");
	return nv("wan_ipaddr");
}

void remote_line(Lines &l, const char *port_key)
{
	std::string port = nv(port_key);
	if (nv_is("ddns_enable", "1") && nv_is("ddns_server", "4"))
		l.add("remote " + nv("ddns_quendal_hostname") + "." + endpoint(Endpoint::DdnsDomain) + " " + port);
	else if (nv_is("ddns_enable", "1"))
		l.add("remote " + nv("ddns_hostname") + " " + port);
	else
		l.add("remote " + public_address() + " " + port);
}

std::string lan_route()
{
	return "push \"route " + dotted(nv_addr("lan_ipaddr") & nv_addr("lan_netmask")) + " " + nv("lan_netmask") +
	       "\"";
}

void cert_lines(Lines &l)
{
	l.add("dh /tmp/openvpn_run/dh1024.pem");
	l.add("ca /tmp/openvpn_run/ca.crt");
	l.add("cert /tmp/openvpn_run/server.crt");
	l.add("key /tmp/openvpn_run/server.key");
}

void server_common(Lines &l, const char *kind)
{
	log_level(l);
	l.add("mute 5");
	l.add(std::string("log-append /tmp/openvpn_log_") + kind);
	l.add(std::string("status /tmp/openvpn-status_") + kind + ".log");
	l.add(std::string("writepid /tmp/openvpnd_") + kind + ".pid");
	l.add("mtu-disc yes");
	l.add("topology subnet");
	l.add("script-security 2");
	server_cipher(l);
	l.add("auth sha1");
	l.add("tls-server");
	l.add("client-to-client");
	l.add("duplicate-cn");
	server_compression(l);
	l.add("fast-io");
}

std::string tun_server()
{
	Lines l;
	Protocol p = protocol("openvpn_protocol_tun");
	TunMask t = tun_mask();
	cert_lines(l);
	l.add("dev tun");
	l.add("server " + dotted(nv_addr("openvpn_tun_ipaddr") & t.mask) + " " + t.text);
	protocol_line(l, p);
	l.add("port " + nv("openvpn_service_port_tun"));
	l.add("keepalive 10 120");
	buffer_lines(l, p);
	server_common(l, "tun");
	l.add(lan_route());
	if (nv_is("openvpn_redirectGW", "all"))
		l.add("push \"redirect-gateway\"");
	l.add("push \"dhcp-option DNS " + nv("openvpn_tun_ipaddr") + "\"");
	return l.str();
}

std::string tap_server()
{
	Lines l;
	Protocol p = protocol("openvpn_protocol");
	cert_lines(l);
	l.add("dev tap");
	l.add("server-bridge");
	protocol_line(l, p);
	l.add("port " + nv("openvpn_service_port"));
	l.add("keepalive 10 120");
	buffer_lines(l, p);
	server_common(l, "tap");
	l.add(lan_route());
	l.add("push \"route-delay " + nv("openvpn_route_delay") + "\"");
	if (nv_is("openvpn_redirectGW", "all")) {
		// Seven routes covering 1.0.0.0-127.255.255.255 through the LAN
		// address, then the default route.
		static constexpr const char *kSplit[] = {
			"64.0.0.0 192.0.0.0", "32.0.0.0 224.0.0.0", "16.0.0.0 240.0.0.0", "8.0.0.0 248.0.0.0",
			"4.0.0.0 252.0.0.0",  "2.0.0.0 254.0.0.0",  "1.0.0.0 255.0.0.0",
		};
		std::string gw = nv("lan_ipaddr");
		for (const char *r : kSplit)
			l.add(std::string("push \"route ") + r + " " + gw + "\"");
		l.add("push \"redirect-gateway def1\"");
	}
	return l.str();
}

std::string tap_client(bool with_adapter_name)
{
	Lines l;
	Protocol p = protocol("openvpn_protocol");
	l.add("client");
	l.add("dev tap");
	protocol_line(l, p);
	buffer_lines(l, p);
	if (with_adapter_name)
		l.add("dev-node QUENDAL-VPN");
	remote_line(l, "openvpn_service_port");
	for (const char *s : {"resolv-retry infinite", "nobind", "persist-key", "persist-tun", "ca ca.crt",
			      "cert client.crt", "key client.key"})
		l.add(s);
	client_cipher_and_compression(l);
	log_level(l);
	return l.str();
}

// An inline block holds the file whole (a cut key or certificate is no
// key); a last line without its line end gets one, so the closing tag
// stands on its own line.
void inline_block(Lines &l, const char *tag, const char *path)
{
	l.raw(std::string("<") + tag + ">\n");
	std::string body = read_file(path).value_or("");
	if (!body.empty() && body.back() != '\n')
		body += '\n';
	l.raw(body);
	l.raw(std::string("</") + tag + ">\n");
}

std::string phone_client()
{
	Lines l;
	l.add("client");
	l.add("dev tun");
	protocol_line(l, protocol("openvpn_protocol_tun"));
	remote_line(l, "openvpn_service_port_tun");
	for (const char *s : {"resolv-retry infinite", "nobind", "persist-key", "persist-tun"})
		l.add(s);
	inline_block(l, "ca", "/tmp/openvpn/ca.crt");
	inline_block(l, "cert", "/tmp/openvpn/client.crt");
	inline_block(l, "key", "/tmp/openvpn/client.key");
	client_cipher_and_compression(l);
	log_level(l);
	if (nv_is("openvpn_redirectGW", "auto")) {
		std::string dns = nv("wan_dns");
		for (auto server : core::tokenize(dns, " "))
			l.add("dhcp-option DNS " + std::string(server));
	}
	return l.str();
}

} // namespace

TunMask tun_mask()
{
	std::string text = nv("openvpn_tun_netmask");
	in_addr a{};
	if (inet_pton(AF_INET, text.c_str(), &a) == 1 && a.s_addr != 0)
		return {a.s_addr, text};
	return {htonl(0xFFFFFF00u), "255.255.255.0"};
}

} // namespace zelt::services

using namespace zelt::services;

extern "C" {

ZELT_API int openvpn_make_config_file(void)
{
	return c_boundary(0, [] {
		// A server configuration that cannot be written must not stay
		// behind with the old settings.
		::unlink(kTunConf);
		::unlink(kTapConf);
		zelt::write_file_atomic(kTunConf, tun_server());
		zelt::write_file_atomic(kTapConf, tap_server());
		zelt::write_file_atomic(kClient1, tap_client(true));
		zelt::write_file_atomic(kClient2, tap_client(false));
		zelt::write_file_atomic(kPhone, phone_client(), 0600);
		return 0;
	});
}

} // extern "C"
