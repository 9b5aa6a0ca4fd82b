// MD5 against the router's md5sum (and openssl where present) on random data
// of many lengths, fed in pieces split at random points.
#include "sandbox.hpp"

#include "zelt/checksum.h"

#include <cstdio>
#include <random>
#include <vector>
#include <string>

using namespace zelt::test;

namespace {

// Compares digests from MD5Init, MD5Update and MD5Final with those of md5sum, and of openssl if it
// is installed, over fixed and random lengths. Both sides see the same bytes: the tools read them
// from a file, while ours() feeds them in random pieces.
class Md5Tools : public SandboxTest {};

std::string run(const std::string &cmd)
{
	std::string out;
	FILE *p = popen(cmd.c_str(), "r");
	if (!p)
		return out;
	char buf[256];
	while (fgets(buf, sizeof buf, p))
		out += buf;
	pclose(p);
	return out;
}

// The first 32-hex-digit word of a tool's output.
std::string digest_in(const std::string &out)
{
	for (size_t i = 0; i + 32 <= out.size(); i++) {
		// When the rest is all hex the search gives npos, which also passes this comparison.
		if (out.find_first_not_of("0123456789abcdef", i) >= i + 32)
			return out.substr(i, 32);
	}
	return "";
}

std::string ours(const std::string &data, std::mt19937 &rng)
{
	MD5_CTX ctx;
	MD5Init(&ctx);
	for (size_t off = 0; off < data.size();) {
		// A piece has 0 to 199 bytes, so empty updates occur too.
		size_t n = std::min<size_t>(data.size() - off, rng() % 200);
		MD5Update(&ctx, data.data() + off, static_cast<unsigned>(n));
		off += n;
	}
	unsigned char d[16];
	MD5Final(d, &ctx);
	std::string hex;
	char b[3];
	for (unsigned char c : d) {
		std::snprintf(b, sizeof b, "%02x", c);
		hex += b;
	}
	return hex;
}

TEST_F(Md5Tools, AgreesWithTheSystemTools)
{
	bool have_openssl = run("command -v openssl").size() > 0;
	std::mt19937 rng(5);
	// MD5 padding needs 9 bytes: 55 still fits one 64-byte block, 56 takes a second; 119 and 120
	// are the same edge one block on.
	std::vector<size_t> lengths = {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000, 4095, 65536, 100003};
	for (int i = 0; i < 25; i++)
		lengths.push_back(rng() % 5000);
	for (size_t len : lengths) {
		SCOPED_TRACE(len);
		std::string data(len, '\0');
		for (auto &c : data)
			c = static_cast<char>(rng());
		put_file("/tmp/md5.bin", data);
		std::string want = digest_in(run("md5sum /tmp/md5.bin"));
		ASSERT_EQ(want.size(), 32u);
		EXPECT_EQ(ours(data, rng), want);
		if (have_openssl) {
			EXPECT_EQ(digest_in(run("openssl md5 /tmp/md5.bin")), want);
		}
	}
}

} // namespace
