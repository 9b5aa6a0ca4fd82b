// libFuzzer target for the package reader and writer of libuci: the input is
// read as a package (the first byte picks strict or non-strict mode); what
// reads is exported, read again and exported again, and the two exports must
// agree. The input's lines also go through the batch word splitter. A crash,
// a sanitizer report or a trap below is a finding. Built and run by build-fuzz.
#include <uci.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void check(bool ok)
{
	if (!ok)
		__builtin_trap();
}

// Reads text as package "p" in a fresh context; the export, or false.
bool read_export(const std::string &text, bool strict, std::string &out)
{
	uci_context *ctx = uci_alloc_context();
	check(ctx != nullptr);
	if (!strict)
		ctx->flags = static_cast<uci_flags>(ctx->flags & ~UCI_FLAG_STRICT);
	std::vector<char> copy(text.begin(), text.end());
	copy.push_back('\0');
	FILE *in = ::fmemopen(copy.data(), text.size() ? text.size() : 1, "r");
	check(in != nullptr);
	if (text.empty())
		std::fgetc(in); // an empty stream
	uci_package *p = nullptr;
	bool ok = uci_import(ctx, in, "p", &p, true) == UCI_OK && p;
	std::fclose(in);
	if (ok) {
		char *buf = nullptr;
		size_t size = 0;
		FILE *f = ::open_memstream(&buf, &size);
		check(f != nullptr);
		check(uci_export(ctx, f, p, false) == UCI_OK);
		std::fclose(f);
		out.assign(buf, size);
		std::free(buf);
	}
	uci_free_context(ctx);
	return ok;
}

void split_words(const std::string &text)
{
	uci_context *ctx = uci_alloc_context();
	std::vector<char> copy(text.begin(), text.end());
	copy.push_back('\0');
	FILE *in = ::fmemopen(copy.data(), text.size() ? text.size() : 1, "r");
	check(in != nullptr);
	for (int lines = 0; lines < 64; lines++) {
		char *str = nullptr, *word = nullptr;
		int rc;
		while ((rc = uci_parse_argument(ctx, in, &str, &word)) == UCI_OK && word)
			check(str != nullptr);
		if (!str)
			break;
	}
	std::fclose(in);
	uci_free_context(ctx);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size == 0 || size > 65536)
		return 0;
	bool strict = data[0] & 1;
	std::string text(reinterpret_cast<const char *>(data) + 1, size - 1);
	std::string first, second;
	if (read_export(text, strict, first)) {
		// What the writer wrote reads back, strictly, to the same export.
		check(read_export(first, true, second));
		check(first == second);
	}
	split_words(text);
	return 0;
}
