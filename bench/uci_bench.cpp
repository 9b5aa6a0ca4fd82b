// libuci on a 300-section package: load + change 100 options + commit (with
// its fsync before the rename), and 10,000 extended-tuple lookups.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <uci.h>
#include <vector>

namespace {

// Owns a temporary folder with the generated package "fw" in conf and an empty save folder for
// libuci's pending changes. Each benchmark run builds its own, so the commits of one do not alter
// the input of another.
struct Package {
	Package()
	{
		// mkdtemp writes the chosen name over the X characters, so the template has to be a
		// writable array.
		char tmpl[] = "/tmp/zelt-uci-bench-XXXXXX";
		root = ::mkdtemp(tmpl);
		std::filesystem::create_directories(root + "/conf");
		std::filesystem::create_directories(root + "/save");
		std::string text;
		for (int i = 0; i < 300; i++) {
			text += "\nconfig rule\n\toption name 'rule " + std::to_string(i) + "'\n"
				"\toption src 'wan'\n\toption proto 'tcp'\n\toption dest_port '" +
				std::to_string(1000 + i) + "'\n\toption target 'ACCEPT'\n"
				"\tlist icmp_type 'echo-request'\n\tlist icmp_type 'echo-reply'\n";
		}
		FILE *f = std::fopen((root + "/conf/fw").c_str(), "w");
		std::fwrite(text.data(), 1, text.size(), f);
		std::fclose(f);
	}
	~Package() { std::filesystem::remove_all(root); }

	// The caller releases the context with uci_free_context. Both folders lie under root, so the
	// system's own configuration stays out of the measurement.
	uci_context *context() const
	{
		uci_context *c = uci_alloc_context();
		uci_set_confdir(c, (root + "/conf").c_str());
		uci_set_savedir(c, (root + "/save").c_str());
		return c;
	}

	std::string root;
};

void BM_LoadChange100Commit(benchmark::State &state)
{
	Package pkg;
	long round = 0;
	for (auto _ : state) {
		uci_context *c = pkg.context();
		uci_package *p = nullptr;
		if (uci_load(c, "fw", &p) != UCI_OK)
			state.SkipWithError("load");
		for (int i = 0; i < 100; i++) {
			// Indexes run 0, 3, ... 297, within the 300 sections. The value alternates by round,
			// REJECT first and then DROP, so every commit has real changes to write.
			std::string t = "fw.@rule[" + std::to_string(i * 3) + "].target=" +
					(round % 2 ? "DROP" : "REJECT");
			uci_ptr ptr{};
			if (uci_lookup_ptr(c, &ptr, t.data(), true) != UCI_OK || uci_set(c, &ptr) != UCI_OK)
				state.SkipWithError("set");
		}
		if (uci_commit(c, &p, false) != UCI_OK)
			state.SkipWithError("commit");
		uci_free_context(c);
		round++;
	}
}
BENCHMARK(BM_LoadChange100Commit)->Unit(benchmark::kMillisecond);

void BM_ExtendedLookups10000(benchmark::State &state)
{
	Package pkg;
	uci_context *c = pkg.context();
	uci_package *p = nullptr;
	uci_load(c, "fw", &p);
	std::vector<std::string> tuples;
	// Odd i counts sections from the front, even i from the back: i = 1 gives @rule[1], i = 2
	// gives @rule[-3], which is section 297.
	for (int i = 0; i < 10000; i++)
		tuples.push_back(i % 2 ? "fw.@rule[" + std::to_string(i % 300) + "].dest_port"
				       : "fw.@rule[-" + std::to_string(1 + i % 300) + "].name");
	std::vector<char> buf(64);
	for (auto _ : state) {
		for (const auto &t : tuples) {
			// The lookup cuts its text apart in place, so each tuple is copied to scratch space
			// first and the originals survive for the next iteration.
			std::copy(t.begin(), t.end() + 1, buf.begin());
			uci_ptr ptr{};
			// libuci can return UCI_OK for an option that does not exist; only the COMPLETE flag
			// shows that the whole tuple was found.
			if (uci_lookup_ptr(c, &ptr, buf.data(), true) != UCI_OK ||
			    !(ptr.flags & UCI_LOOKUP_COMPLETE))
				state.SkipWithError("lookup");
			benchmark::DoNotOptimize(ptr.o);
		}
	}
	uci_free_context(c);
}
BENCHMARK(BM_ExtendedLookups10000)->Unit(benchmark::kMillisecond);

} // namespace
