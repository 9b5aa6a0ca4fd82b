// Strict field reading and address helpers of the firewall tables.
#include "network/fw_fields.hpp"

#include <arpa/inet.h>
#include <cctype>
#include <charconv>
#include <climits>
#include <netinet/in.h>

namespace zelt::network {
namespace {

std::string_view skip_blanks(std::string_view s)
{
	size_t i = 0;
	while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
		i++;
	return s.substr(i);
}

// A decimal number over the whole field as strtoll reads one: optional
// blanks, a sign, digits.
std::optional<long long> decimal(std::string_view field)
{
	auto s = skip_blanks(field);
	bool negative = !s.empty() && s[0] == '-';
	if (!s.empty() && (s[0] == '+' || s[0] == '-'))
		s.remove_prefix(1);
	unsigned long long v = 0;
	auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
	if (s.empty() || ec != std::errc() || end != s.data() + s.size() || v > LLONG_MAX)
		return std::nullopt;
	return negative ? -static_cast<long long>(v) : static_cast<long long>(v);
}

std::string decimal_text(long long v)
{
	char buf[24];
	auto r = std::to_chars(buf, buf + sizeof buf, v);
	return std::string(buf, r.ptr);
}

} // namespace

std::string hex8(uint32_t v)
{
	static constexpr char kDigits[] = "0123456789abcdef";
	std::string out(8, '0');
	for (int i = 7; i >= 0; i--, v >>= 4)
		out[static_cast<size_t>(i)] = kDigits[v & 0xf];
	return out;
}

namespace {

std::optional<FieldValue> read_field(std::string_view field, const FieldForm &form)
{
	FieldValue out;
	switch (form.kind) {
	case Kind::Int: {
		auto v = decimal(field);
		if (!v || *v < INT_MIN || *v > INT_MAX)
			return std::nullopt;
		out.number = *v;
		out.text = decimal_text(*v);
		return out;
	}
	case Kind::Uint: {
		auto v = decimal(field);
		if (!v || *v > UINT32_MAX || *v < -static_cast<long long>(UINT32_MAX))
			return std::nullopt;
		auto u = static_cast<uint32_t>(*v); // "-1" wraps as strtoul's does
		out.number = u;
		out.text = decimal_text(u);
		return out;
	}
	case Kind::Hex: {
		auto s = skip_blanks(field);
		if (s.empty() || s.size() > 8)
			return std::nullopt;
		uint32_t v = 0;
		for (char c : s) {
			if (!std::isxdigit(static_cast<unsigned char>(c)))
				return std::nullopt;
			v = v << 4 | static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(c))
								 ? c - '0'
								 : (std::tolower(c) - 'a' + 10));
		}
		out.number = v;
		out.text = hex8(v);
		return out;
	}
	case Kind::Text:
		if (field.empty() || (form.width && field.size() > form.width))
			return std::nullopt;
		out.text.assign(field);
		return out;
	case Kind::Word: {
		auto s = skip_blanks(field);
		if (s.empty() || (form.width && s.size() > form.width))
			return std::nullopt;
		for (char c : s)
			if (std::isspace(static_cast<unsigned char>(c)))
				return std::nullopt;
		out.text.assign(s);
		return out;
	}
	case Kind::Rest:
		if (skip_blanks(field).empty() || (form.width && field.size() > form.width))
			return std::nullopt;
		out.text.assign(field);
		return out;
	}
	return std::nullopt;
}

} // namespace

std::optional<std::vector<FieldValue>> scan_strict(std::string_view record, char sep,
						   std::span<const FieldForm> layout)
{
	std::vector<FieldValue> out;
	out.reserve(layout.size());
	for (size_t i = 0; i < layout.size(); i++) {
		const auto &form = layout[i];
		bool last = i + 1 == layout.size();
		std::string_view field;
		if (form.kind == Kind::Rest || form.kind == Kind::Word) {
			field = record;
			record = {};
		} else {
			size_t end = record.find(sep);
			if (end == std::string_view::npos && !last)
				return std::nullopt;
			bool closing = end != std::string_view::npos && end + 1 == record.size();
			field = record.substr(0, end);
			record = end == std::string_view::npos ? std::string_view{} : record.substr(end + 1);
			// Some writers end a ';' record with one more separator.
			if (last && end != std::string_view::npos && !(closing && sep == ';'))
				return std::nullopt;
		}
		auto v = read_field(field, form);
		if (!v)
			return std::nullopt;
		out.push_back(std::move(*v));
	}
	return out;
}

std::optional<uint32_t> parse_addr(std::string_view text)
{
	// inet_aton stops at a blank and ignores the rest: such a text would
	// lose that rest when written back moved.
	for (char c : text)
		if (c == '\0' || std::isspace(static_cast<unsigned char>(c)))
			return std::nullopt;
	std::string s(text);
	in_addr a{};
	if (!inet_aton(s.c_str(), &a))
		return std::nullopt;
	return a.s_addr;
}

std::string dotted(uint32_t addr)
{
	in_addr a{};
	a.s_addr = addr;
	char buf[INET_ADDRSTRLEN];
	return inet_ntop(AF_INET, &a, buf, sizeof buf) ? buf : "";
}

std::optional<std::string> move_dotted(std::string_view text, uint32_t new_ip, uint32_t old_mask)
{
	auto a = parse_addr(text);
	if (!a)
		return std::nullopt;
	if (*a == 0 || *a == 0xffffffffu)
		return std::string(text); // kept as written
	return dotted(move_host(*a, new_ip, old_mask));
}

} // namespace zelt::network
