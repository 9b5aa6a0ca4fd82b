// MD5Update on 64 KiB blocks, beside OpenSSL's MD5 through EVP.
#include "zelt/checksum.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#ifdef ZELT_HAVE_OPENSSL
#include <openssl/evp.h>
#endif

namespace {

constexpr size_t kBlock = 64 * 1024;

// The block is filled once, on the first call, from a fixed seed, so both benchmarks hash the same
// bytes in every run. Callers fetch it before their timed loop, which keeps the filling out of the
// result.
const std::vector<unsigned char> &block()
{
	static std::vector<unsigned char> data = [] {
		std::vector<unsigned char> d(kBlock);
		std::mt19937 rng(64);
		for (auto &b : d)
			b = static_cast<unsigned char>(rng());
		return d;
	}();
	return data;
}

// One context runs through all iterations: the loop times block processing alone, while setup and
// the final padding happen once outside it.
void BM_Md5Update(benchmark::State &state)
{
	const auto &data = block();
	MD5_CTX ctx;
	MD5Init(&ctx);
	for (auto _ : state) {
		MD5Update(&ctx, data.data(), static_cast<unsigned>(data.size()));
		benchmark::DoNotOptimize(ctx.state);
	}
	unsigned char d[16];
	MD5Final(d, &ctx);
	benchmark::DoNotOptimize(d);
	// Each iteration counts as 65,536 bytes, which gives the throughput figure.
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBlock);
}
BENCHMARK(BM_Md5Update);

#ifdef ZELT_HAVE_OPENSSL
void BM_OpenSslMd5Update(benchmark::State &state)
{
	const auto &data = block();
	EVP_MD_CTX *ctx = EVP_MD_CTX_new();
	EVP_DigestInit_ex(ctx, EVP_md5(), nullptr);
	for (auto _ : state) {
		EVP_DigestUpdate(ctx, data.data(), data.size());
		benchmark::ClobberMemory();
	}
	unsigned char d[EVP_MAX_MD_SIZE];
	unsigned int n = 0;
	EVP_DigestFinal_ex(ctx, d, &n);
	benchmark::DoNotOptimize(d);
	EVP_MD_CTX_free(ctx);
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBlock);
}
BENCHMARK(BM_OpenSslMd5Update);
#endif

} // namespace
