// Reading the fields of the firewall tables the way their scan patterns
// describe them, but strictly: a field must be read whole (a text longer
// than its width, a number with trailing text or out of range fails the
// record instead of being cut), so rewriting a record never loses data.
//
//   static constexpr FieldForm kRule[] = {{Kind::Int}, {Kind::Text, 15}, {Kind::Rest, 1023}};
//   auto f = scan_strict("1;host;a b c", ';', kRule);   // {"1", "host", "a b c"}
#pragma once
#include "core/internal.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelt::network {

enum class Kind {
	Int,  // "%d": blanks, sign, digits; within int
	Uint, // "%u": as strtoul takes it ("-1" wraps), within 32 bits
	Hex,  // "%08lx": blanks, 1 to 8 hex digits
	Text, // "%N[^sep]": 1 to width characters without the separator
	Word, // "%Ns", last field: blanks, then 1 to width non-blank characters
	Rest, // last field: the record's remaining text, up to width characters,
	      // not all blank (read whole, separators and blanks included)
};

struct FieldForm {
	Kind kind;
	size_t width = 0; // 0: no limit (Text, Rest)
};

struct FieldValue {
	std::string text;    // Text, Word, Rest: the field; numbers: canonical
	long long number = 0; // Int, Uint, Hex
};

// The fields of one record by the layout, fields separated by sep; nullopt
// when a field is missing, malformed or too long, or fields follow the
// last one (one trailing ';' aside). Numbers come back reformatted ("%d",
// "%u", "%08lx").
std::optional<std::vector<FieldValue>> scan_strict(std::string_view record, char sep,
						   std::span<const FieldForm> layout);

// Table addresses parse as inet_aton does: nullopt for a text that does not
// parse (so a literal 255.255.255.255 is told from garbage) and for one with
// a blank, after which inet_aton would ignore the rest.
std::optional<uint32_t> parse_addr(std::string_view text);

// v as "%08lx" prints it (eight lower-case hex digits).
std::string hex8(uint32_t v);

// The address in dotted form.
std::string dotted(uint32_t addr);

// A into the subnet of new_ip, host part under old_mask.
inline uint32_t move_host_all(uint32_t a, uint32_t new_ip, uint32_t old_mask)
{
	return (new_ip & old_mask) | (a & ~old_mask);
}

// The same, but 0 and all ones stay (they name no host).
inline uint32_t move_host(uint32_t a, uint32_t new_ip, uint32_t old_mask)
{
	if (a == 0 || a == 0xffffffffu)
		return a;
	return move_host_all(a, new_ip, old_mask);
}

// A dotted address field moved into the new subnet, or nullopt when it does
// not parse.
std::optional<std::string> move_dotted(std::string_view text, uint32_t new_ip, uint32_t old_mask);

} // namespace zelt::network
