// Helpers of the UCI tests (see uci_test_util.hpp).
#include "uci_test_util.hpp"

#include "test_paths.hpp"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zelt::test::uci {

// Gives a test its own configuration tree under /tmp and two ways to act on it: libuci inside the
// test process, or the built uci command run as a child. Both take the same conf and save
// directories, so a test can write a package file, change it one way and compare the resulting
// text. The tree lives as long as its TempDirs object, which must therefore outlast the contexts
// and commands that use it.
TempDirs::TempDirs()
{
	char tmpl[] = "/tmp/zelt-uci-XXXXXX";
	char *d = ::mkdtemp(tmpl);
	if (!d)
		throw std::runtime_error("mkdtemp");
	root_ = d;
	::mkdir(conf().c_str(), 0755);
	::mkdir(save().c_str(), 0700);
}

TempDirs::~TempDirs()
{
	// The error_code form reports a failed removal in ec; a filesystem_error thrown from a
	// destructor would end the whole test program.
	std::error_code ec;
	std::filesystem::remove_all(root_, ec);
}

void write_text(const std::string &path, const std::string &text, unsigned mode)
{
	int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
	ASSERT_GE(fd, 0) << path;
	ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
	::close(fd);
}

std::string read_text_file(const std::string &path)
{
	std::string out;
	FILE *f = std::fopen(path.c_str(), "rb");
	if (!f)
		return out;
	char buf[65536];
	size_t n;
	while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
		out.append(buf, n);
	std::fclose(f);
	return out;
}

bool exists(const std::string &path)
{
	struct stat st;
	return ::stat(path.c_str(), &st) == 0;
}

Ctx::Ctx(const TempDirs &d) : c(uci_alloc_context())
{
	uci_set_confdir(c, d.conf().c_str());
	uci_set_savedir(c, d.save().c_str());
}

Lookup lookup(uci_context *c, const std::string &tuple, bool extended)
{
	Lookup l;
	l.text.assign(tuple.begin(), tuple.end());
	l.text.push_back('\0');
	// The lookup splits the text in place and ptr points into it. A moved vector keeps its heap
	// buffer, so returning l leaves those pointers valid; a copied Lookup would still point into
	// the original.
	l.rc = uci_lookup_ptr(c, &l.ptr, l.text.data(), extended);
	return l;
}

std::string export_of(uci_context *c, uci_package *p)
{
	char *buf = nullptr;
	size_t size = 0;
	FILE *f = ::open_memstream(&buf, &size);
	uci_export(c, f, p, false);
	// buf and size are final only once the stream is flushed or closed, so the close must come
	// before they are read.
	std::fclose(f);
	std::string out(buf, size);
	std::free(buf);
	return out;
}

std::string uci_path() { return zelt::test::binary_dir() + "/bin/uci"; }

CmdResult run_uci(const std::vector<std::string> &args, const std::string &input)
{
	int in[2], out[2], err[2];
	// Close-on-exec drops the child's spare pipe ends. Otherwise it would hold the write end of
	// its own standard input and never see end of file.
	if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC))
		throw std::runtime_error("pipe");
	std::string bin = uci_path();
	std::vector<char *> argv;
	argv.push_back(bin.data());
	std::vector<std::string> copy = args;
	for (auto &a : copy)
		argv.push_back(a.data());
	argv.push_back(nullptr);
	pid_t pid = ::fork();
	if (pid == 0) {
		::dup2(in[0], 0);
		::dup2(out[1], 1);
		::dup2(err[1], 2);
		zelt::test::exec_program(bin, argv.data());
		::_exit(127);
	}
	::close(in[0]);
	::close(out[1]);
	::close(err[1]);
	if (!input.empty())
		(void)!::write(in[1], input.data(), input.size());
	::close(in[1]);
	CmdResult r{};
	struct pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
	int open_fds = 2;
	// Both pipes are drained together, so a child that fills one while the other is quiet does not
	// block.
	while (open_fds > 0) {
		::poll(fds, 2, -1);
		for (int i = 0; i < 2; i++) {
			if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
				continue;
			char buf[4096];
			ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
			if (n <= 0) {
				::close(fds[i].fd);
				// poll skips negative descriptors, so a finished pipe no longer wakes the loop.
				fds[i].fd = -1;
				open_fds--;
				continue;
			}
			(i == 0 ? r.out : r.err).append(buf, static_cast<size_t>(n));
		}
	}
	int st = 0;
	::waitpid(pid, &st, 0);
	r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
	return r;
}

CmdResult run_uci(const TempDirs &d, const std::vector<std::string> &args, const std::string &input)
{
	std::vector<std::string> all = {"-c", d.conf(), "-t", d.save()};
	all.insert(all.end(), args.begin(), args.end());
	return run_uci(all, input);
}

} // namespace zelt::test::uci
