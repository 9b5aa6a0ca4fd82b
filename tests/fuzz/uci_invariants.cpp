// Generated invariant test of the uci command: random packages and random
// command sequences, each command one run of the command (built with ASan and
// UBSan by build-fuzz). After every sequence it checks what needs no second
// implementation:
//  - no run crashes, hangs or trips a sanitizer;
//  - export, then import into an empty config dir, gives the same export;
//  - show after a commit equals show before it (empty lists aside: the
//    writer drops them), and no change is left;
//  - a file the commit wrote reads back: its export is the file itself.
// A failing round is kept in OUT/uci-failure-SEED-ROUND/ (the package as it
// was, the commands, what went wrong) and the run fails.
//
//   uci_invariants UCI OUT SECONDS [SEED]
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <random>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string g_uci;

struct Run {
	int status = 0; // exit status, 128+signal, or -1 when it hung
	std::string out, err;
};

std::string read_file(const std::string &path)
{
	std::string out;
	FILE *f = std::fopen(path.c_str(), "rb");
	if (!f)
		return out;
	char buf[8192];
	size_t n;
	while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
		out.append(buf, n);
	std::fclose(f);
	return out;
}

void write_file(const std::string &path, const std::string &text)
{
	FILE *f = std::fopen(path.c_str(), "wb");
	if (!f) {
		std::perror(path.c_str());
		std::exit(2);
	}
	std::fwrite(text.data(), 1, text.size(), f);
	std::fclose(f);
}

// Runs the command with args and input; ten seconds at most.
Run run(const std::vector<std::string> &args, const std::string &input = "")
{
	int in[2], out[2], err[2];
	if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC)) {
		std::perror("pipe");
		std::exit(2);
	}
	std::vector<std::string> copy = args;
	std::vector<char *> argv{g_uci.data()};
	for (auto &a : copy)
		argv.push_back(a.data());
	argv.push_back(nullptr);
	pid_t pid = ::fork();
	if (pid == 0) {
		::dup2(in[0], 0);
		::dup2(out[1], 1);
		::dup2(err[1], 2);
		::execv(g_uci.c_str(), argv.data());
		::_exit(127);
	}
	::close(in[0]);
	::close(out[1]);
	::close(err[1]);
	::signal(SIGPIPE, SIG_IGN);
	if (!input.empty())
		(void)!::write(in[1], input.data(), input.size());
	::close(in[1]);
	Run r;
	struct pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
	int open_fds = 2;
	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	bool hung = false;
	while (open_fds > 0) {
		auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
		if (left.count() <= 0) {
			hung = true;
			::kill(pid, SIGKILL);
			break;
		}
		::poll(fds, 2, static_cast<int>(left.count()));
		for (auto &fd : fds) {
			if (fd.fd < 0 || !(fd.revents & (POLLIN | POLLHUP)))
				continue;
			char buf[4096];
			ssize_t n = ::read(fd.fd, buf, sizeof buf);
			if (n <= 0) {
				::close(fd.fd);
				fd.fd = -1;
				open_fds--;
				continue;
			}
			(&fd == &fds[0] ? r.out : r.err).append(buf, static_cast<size_t>(n));
		}
	}
	for (auto &fd : fds)
		if (fd.fd >= 0)
			::close(fd.fd);
	int st = 0;
	::waitpid(pid, &st, 0);
	r.status = hung ? -1 : WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
	return r;
}

// Random packages and commands.
class Gen {
public:
	explicit Gen(unsigned seed) : rng_(seed) {}

	int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
	bool chance(int percent) { return pick(100) < percent; }
	template <typename T, size_t N>
	const T &one(const T (&a)[N]) { return a[pick(static_cast<int>(N))]; }

	// Option names; section names never start with "cfg": a named section
	// called like an anonymous one merges with it when read (the format's
	// own limit, not a fault).
	std::string name(bool section = false)
	{
		static const char *const pool[] = {"a", "b", "lan", "wan", "s1", "x_y", "n1", "cfg01b606", "cfg0292bd"};
		if (chance(80))
			return one(pool) + std::string(section ? "s" : "");
		static const char chars[] = "abcdefghijklmnopqrstuvwxyzABCZ0123456789_";
		std::string out;
		for (int i = 0, n = 1 + pick(6); i < n; i++)
			out += chars[pick(sizeof chars - 1)];
		return out;
	}

	std::string type()
	{
		static const char *const pool[] = {"a", "rule", "interface", "t.x", "t-x", "a'b", "a#b", "a\"b", "x;y"};
		return one(pool);
	}

	// Values hold no '=' (see normalized()).
	std::string value()
	{
		static const char chars[] = "abc xyz019'\"\\;#\t\n-./:@$";
		std::string out;
		for (int i = 0, n = pick(10); i < n; i++)
			out += chars[pick(sizeof chars - 1)];
		return out;
	}

	// value written so that the reader gives it back.
	std::string quoted(const std::string &v)
	{
		if (v.empty())
			return "''";
		if (chance(50)) {
			std::string out = "'";
			for (char c : v)
				out += c == '\'' ? std::string("'\\''") : std::string(1, c);
			return out + "'";
		}
		std::string out = "\"";
		for (char c : v) {
			if (c == '"' || c == '\\')
				out += '\\';
			out += c;
		}
		return out + "\"";
	}

	std::string word(const std::string &w) { return w.find_first_of("'\"\\#; \t\n") == std::string::npos && chance(50) ? w : quoted(w); }

	std::string package()
	{
		std::string text;
		const char *eol = chance(10) ? "\r\n" : "\n";
		for (int s = 0, n = pick(6); s < n; s++) {
			text += chance(20) ? "c " : "config ";
			text += word(type());
			if (chance(60))
				text += " " + word(name(true));
			text += eol;
			for (int o = 0, m = pick(5); o < m; o++) {
				switch (pick(6)) {
				case 0: text += "\t# a comment" + std::string(eol); break;
				case 1: text += std::string("\tlist ") + name() + " " + quoted(value()) + eol; break;
				case 2: text += std::string("\tl ") + name() + (chance(30) ? "" : " " + quoted(value())) + eol; break;
				case 3: // two statements on a line
					text += std::string("\toption ") + name() + " " + quoted(value()) + "; option " + name() +
						" " + quoted(value()) + eol;
					break;
				default: text += std::string("\toption ") + name() + " " + quoted(value()) + eol; break;
				}
			}
		}
		// Now and then a broken byte or two.
		for (int i = 0; i < 3 && !text.empty() && chance(10); i++)
			text[static_cast<size_t>(pick(static_cast<int>(text.size())))] = static_cast<char>(pick(256));
		return text;
	}

	std::string section()
	{
		switch (pick(6)) {
		case 0: return "@" + type() + "[" + std::to_string(pick(3)) + "]";
		case 1: return "@[" + std::to_string(pick(4)) + "]";
		case 2: return "@" + type() + "[-1]";
		default: return name(true);
		}
	}

	std::vector<std::string> command(int &fresh)
	{
		std::string s = "p." + section();
		switch (pick(16)) {
		case 0: return {"set", s + "=" + type()};
		case 1: return {"add", "p", type()};
		case 2: return {"add_list", s + "." + name() + "=" + value()};
		case 3: return {"del_list", s + "." + name() + "=" + value()};
		case 4: return {"delete", s + (chance(50) ? "." + name() : "") + (chance(30) ? "=" + std::to_string(pick(3)) : "")};
		// New names only: a rename onto a taken name makes two entries of
		// one name, which no file can hold.
		case 5: return {"rename", s + (chance(50) ? "." + name() : "") + "=r" + std::to_string(fresh++)};
		case 6: return {"reorder", s + "=" + std::to_string(pick(6) - 2)};
		case 7: return {"revert", chance(50) ? "p" : s};
		case 8: return {"commit", "p"};
		case 9: return {"changes", "p"};
		case 10: return {"get", s + "." + name()};
		case 11: return {"show", "p"};
		case 12: return {"export", "p"};
		default: return {"set", s + "." + name() + "=" + value()};
		}
	}

private:
	std::mt19937 rng_;
};

// show's lines without those of empty lists ("p.s.o=", no quote): values
// hold no '=', so such a line is never part of a value.
std::string normalized(const std::string &show)
{
	std::string out;
	size_t at = 0;
	while (at < show.size()) {
		size_t nl = show.find('\n', at);
		size_t end = nl == std::string::npos ? show.size() : nl + 1;
		std::string line = show.substr(at, end - at);
		bool empty_list = line.size() >= 2 && line[line.size() - 2] == '=' && line.find('\'') == std::string::npos &&
				  std::count(line.begin(), line.end(), '.') >= 2 && line.back() == '\n';
		if (!empty_list)
			out += line;
		at = end;
	}
	return out;
}

bool sanitizer_report(const Run &r)
{
	return r.err.find("Sanitizer") != std::string::npos || r.err.find("runtime error:") != std::string::npos;
}

struct Round {
	std::string dir, conf, save, log, failure;
	std::string start;

	Run uci(const std::vector<std::string> &args, const std::string &input = "", const std::string &conf_dir = "",
		const std::string &save_dir = "")
	{
		std::vector<std::string> all = {"-c", conf_dir.empty() ? conf : conf_dir, "-t",
						save_dir.empty() ? save : save_dir};
		all.insert(all.end(), args.begin(), args.end());
		Run r = run(all, input);
		log += "uci";
		for (const auto &a : all)
			log += " '" + a + "'";
		log += input.empty() ? "" : " <<< '" + input + "'";
		log += " -> " + std::to_string(r.status) + "\n";
		if (failure.empty() && (r.status < 0 || r.status >= 128 || sanitizer_report(r)))
			failure = (r.status < 0 ? "hung" : "crashed") + std::string(" (status ") + std::to_string(r.status) +
				  ")\n" + r.err;
		return r;
	}

	void expect(bool ok, const std::string &what, const std::string &a, const std::string &b)
	{
		if (!ok && failure.empty())
			failure = what + "\n--- first\n" + a + "\n--- then\n" + b + "\n";
	}
};

long g_checked = 0; // rounds whose package read, so the invariants were checked

bool round_ok(Gen &gen, const std::string &out_dir, unsigned seed, long number)
{
	char tmpl[] = "/tmp/uci-invariants-XXXXXX";
	if (!::mkdtemp(tmpl)) {
		std::perror("mkdtemp");
		std::exit(2);
	}
	Round r;
	r.dir = tmpl;
	r.conf = r.dir + "/conf";
	r.save = r.dir + "/save";
	fs::create_directories(r.conf);
	fs::create_directories(r.save);
	r.start = gen.package();
	write_file(r.conf + "/p", r.start);

	int fresh = 0;
	for (int i = 0, n = 3 + gen.pick(12); i < n && r.failure.empty(); i++) {
		if (gen.chance(8)) {
			// A few commands at once.
			std::string lines;
			for (int k = 0; k < 3; k++) {
				auto c = gen.command(fresh);
				for (size_t w = 0; w < c.size(); w++)
					lines += (w ? " " : "") + gen.quoted(c[w]);
				lines += "\n";
			}
			r.uci({"batch"}, lines);
		} else {
			r.uci(gen.command(fresh));
		}
	}

	Run show = r.uci({"show", "p"});
	if (r.failure.empty() && show.status == 0) {
		g_checked++;
		// Export, import elsewhere, export again.
		Run exp = r.uci({"export", "p"});
		std::string conf2 = r.dir + "/conf2", save2 = r.dir + "/save2";
		fs::create_directories(conf2);
		Run imp = r.uci({"import", "p"}, exp.out, conf2, save2);
		Run exp2 = r.uci({"export", "p"}, "", conf2, save2);
		r.expect(exp.status == 0 && imp.status == 0 && exp2.out == exp.out, "export -> import -> export differs",
			 exp.out + exp.err, exp2.out + imp.err + exp2.err);

		// Commit keeps the tree; a file it wrote reads back as itself.
		std::string before = read_file(r.conf + "/p");
		Run commit = r.uci({"commit", "p"});
		Run after = r.uci({"show", "p"});
		r.expect(commit.status == 0 && after.status == 0 && normalized(after.out) == normalized(show.out),
			 "show differs after commit", show.out, after.out + commit.err + after.err);
		Run changes = r.uci({"changes", "p"});
		r.expect(changes.out.empty(), "changes left after commit", "", changes.out);
		std::string written = read_file(r.conf + "/p");
		if (written != before) {
			Run exp3 = r.uci({"export", "p"});
			r.expect(exp3.out == "package p\n" + written, "the committed file does not read back as itself",
				 written, exp3.out + exp3.err);
		}
	}

	bool ok = r.failure.empty();
	if (!ok) {
		std::string keep = out_dir + "/uci-failure-" + std::to_string(seed) + "-" + std::to_string(number);
		fs::create_directories(keep);
		write_file(keep + "/package", r.start);
		write_file(keep + "/commands", r.log);
		write_file(keep + "/failure", r.failure);
		std::fprintf(stderr, "uci_invariants: round %ld of seed %u failed: see %s\n%s", number, seed, keep.c_str(),
			     r.failure.substr(0, 2000).c_str());
	}
	std::error_code ec;
	fs::remove_all(r.dir, ec);
	return ok;
}

} // namespace

int main(int argc, char **argv)
{
	if (argc < 4) {
		std::fprintf(stderr, "usage: %s UCI OUT SECONDS [SEED]\n", argv[0]);
		return 2;
	}
	g_uci = fs::absolute(argv[1]).string();
	std::string out_dir = argv[2];
	long seconds = std::strtol(argv[3], nullptr, 10);
	unsigned seed = argc > 4 ? static_cast<unsigned>(std::strtoul(argv[4], nullptr, 10))
				 : static_cast<unsigned>(std::random_device{}());
	Gen gen(seed);
	auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
	long rounds = 0;
	do {
		if (!round_ok(gen, out_dir, seed, rounds))
			return 1;
		rounds++;
	} while (std::chrono::steady_clock::now() < end);
	std::printf("uci_invariants: seed %u, %ld rounds (%ld with a readable package), no fault\n", seed, rounds,
		    g_checked);
	return 0;
}
