// Hex chunks of the NVRAM file archive and the tar lines that make and unpack it.
#include "core/archive.hpp"
#include "core/command.hpp"
#include "core/hex.hpp"

namespace zelt::core {
std::string hex_encode(std::string_view bytes)
{
	static const char digits[] = "0123456789ABCDEF";
	std::string out;
	out.reserve(2 * bytes.size());
	for (char c : bytes) {
		// Where char is signed, a byte such as 0xE9 would be negative and index outside the table.
		// As unsigned it splits into 14 and 9, giving "E9".
		auto b = static_cast<unsigned char>(c);
		out += digits[b >> 4];
		out += digits[b & 15];
	}
	return out;
}

std::optional<std::string> hex_decode(std::string_view hex)
{
	if (hex.size() % 2)
		return std::nullopt;
	std::string out;
	out.reserve(hex.size() / 2);
	for (size_t i = 0; i < hex.size(); i += 2) {
		int hi = zelt::hex_value(hex[i]), lo = zelt::hex_value(hex[i + 1]);
		if (hi < 0 || lo < 0)
			return std::nullopt;
		out += static_cast<char>(hi << 4 | lo);
	}
	return out;
}

std::string chunk_key(std::string_view prefix, int n)
{
	std::string key(prefix);
	key += '_';
	key += std::to_string(n);
	return key;
}

std::string tar_operand(std::string_view path)
{
	if (!path.empty() && path.front() == '-')
		return std::string("./").append(path);
	return std::string(path);
}

std::string remove_line(std::string_view path)
{
	return Command("rm -f ").quoted(tar_operand(path)).text(" ").str();
}

// The archive must directly follow czvf, because f takes the next word as its file name; the
// source comes after it.
std::string compress_line(std::string_view archive, std::string_view source)
{
	return Command("tar czvf ").quoted(tar_operand(archive)).text(" ").quoted(tar_operand(source)).text(" ").str();
}

// tar drops the leading '/' of member names when packing, so unpacking from / puts files packed by
// absolute path back in place.
std::string decompress_line(std::string_view archive)
{
	return Command("tar xzvf ").quoted(tar_operand(archive)).text(" -C / ").str();
}

} // namespace zelt::core
