/*
 * Gives the VM tests their flash simulators, partition names and recorded devices, using shell
 * commands, mounts and plain system calls. Renaming starts from the kernel's own list, read
 * through a second proc mount, and ends as a text file bound over /proc/mtd, so one renaming never
 * builds on another. The mount flags belong to the process, whereas loaded modules and CUSE
 * servers are shared by the whole guest. Failed mounts are recorded as test failures here, but the
 * loaders and start_cuse return false and leave the assertion to the caller.
 */
#include "vm.hpp"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sched.h>
#include <signal.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace zelt::vm {
namespace {

constexpr const char *kRunDir = "/run/zelt-vm";
constexpr const char *kKernelProc = "/run/zelt-vm/kproc";
constexpr const char *kCuseDir = "/run/zelt-vm/cuse";

// True while this process has its copy bound over /proc/mtd, so that unname_mtd can be called at
// any time and unmounts only what was mounted here.
bool mtd_bound = false;

std::string env(const char *name)
{
	const char *v = std::getenv(name);
	// Building a std::string from a null pointer is undefined, so an unset variable becomes an
	// empty string.
	return v ? v : "";
}

} // namespace

// A mount namespace of this process alone, so renamed partitions stay ours.
void isolate_mounts()
{
	static bool done = false;
	if (done)
		return;
	// A new namespace inherits the sharing mode of its mounts, so unshare alone could still pass
	// later binds on to the guest. The recursive MS_PRIVATE stops that.
	if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
		ADD_FAILURE() << "cannot make a private mount namespace: " << std::strerror(errno);
	done = true;
}

namespace {

// A second proc instance shows the kernel's /proc/mtd whatever is bound over
// the usual one.
std::string kernel_proc_mtd()
{
	static bool mounted = false;
	if (!mounted) {
		mkdir(kRunDir, 0755);
		mkdir(kKernelProc, 0755);
		// EBUSY means that proc is already mounted here, for instance by an earlier test process,
		// and that mount serves just as well.
		if (mount("proc", kKernelProc, "proc", 0, nullptr) != 0 && errno != EBUSY)
			ADD_FAILURE() << "mount proc: " << std::strerror(errno);
		mounted = true;
	}
	std::ifstream in(std::string(kKernelProc) + "/mtd");
	std::stringstream ss;
	ss << in.rdbuf();
	return ss.str();
}

std::string unhex(const std::string &hex)
{
	std::string out;
	// Takes two digits per byte, so "3412" gives 0x34 0x12. A single digit left at the end is
	// ignored, and a pair that is not hex throws.
	for (size_t i = 0; i + 1 < hex.size(); i += 2)
		out += static_cast<char>(std::stoul(hex.substr(i, 2), nullptr, 16));
	return out;
}

void bind_mtd_copy(const std::string &text)
{
	isolate_mounts();
	// Removing the old bind first keeps at most one in place, so a single unmount brings back the
	// kernel's file.
	unname_mtd();
	std::string copy = std::string(kRunDir) + "/mtd." + std::to_string(getpid());
	{
		// The inner scope closes the stream, so the text is on disk before the file is bound.
		std::ofstream out(copy, std::ios::trunc);
		out << text;
	}
	if (mount(copy.c_str(), "/proc/mtd", nullptr, MS_BIND, nullptr) != 0)
		ADD_FAILURE() << "bind over /proc/mtd: " << std::strerror(errno);
	else
		mtd_bound = true;
}

} // namespace

bool in_vm()
{
	return env("ZELT_VM") == "1";
}

int run(const std::string &line)
{
	int st = std::system(line.c_str());
	// A shell killed by a signal, or one that could not be started, is reported as 128.
	return WIFEXITED(st) ? WEXITSTATUS(st) : 128;
}

bool modprobe(const std::string &module, const std::string &params)
{
	// The shell expands the two variables. The parameters are left unquoted on purpose of
	// splitting: each space-separated setting reaches modprobe as its own argument, as
	// load_nandsim needs.
	return run("modprobe -d \"$ZELT_VM_KDIR\" -S \"$ZELT_VM_KVER\" " + module + " " + params) == 0;
}

void rmmod(const std::string &module)
{
	run("rmmod " + module + " 2>/dev/null");
}

bool load_nandsim(const std::string &parts, const std::string &badblocks)
{
	unname_mtd();
	// mtdblock sits on top of nandsim, so it is removed first and loaded last. Errors are ignored,
	// since neither module need be loaded yet.
	rmmod("mtdblock");
	rmmod("nandsim");
	std::string params = "id_bytes=0x20,0xf1,0x00,0x15 overridesize=8";
	if (!parts.empty())
		params += " parts=" + parts;
	if (!badblocks.empty())
		params += " badblocks=" + badblocks;
	return modprobe("nandsim", params) && modprobe("mtdblock");
}

bool load_mtdram()
{
	return modprobe("mtdram", "total_size=1024 erase_size=64") && modprobe("mtdblock");
}

std::vector<MtdLine> kernel_mtd()
{
	std::vector<MtdLine> out;
	std::istringstream in(kernel_proc_mtd());
	std::string line;
	while (std::getline(in, line)) {
		MtdLine m{};
		unsigned long long size = 0;
		unsigned es = 0;
		// Sizes are in hex. The heading line doesn't match the pattern and is skipped here.
		if (std::sscanf(line.c_str(), "mtd%d: %llx %x", &m.index, &size, &es) != 3)
			continue;
		m.size = size;
		m.erasesize = es;
		// Taking the first and last quote keeps names with spaces whole, such as "NAND simulator
		// partition 1".
		auto q1 = line.find('"'), q2 = line.rfind('"');
		if (q1 != std::string::npos && q2 > q1)
			m.name = line.substr(q1 + 1, q2 - q1 - 1);
		out.push_back(m);
	}
	return out;
}

int mtd_index_of(const std::string &kernel_name)
{
	for (const auto &m : kernel_mtd())
		if (m.name == kernel_name)
			return m.index;
	return -1;
}

void name_mtd_at(const std::vector<std::pair<int, std::string>> &names)
{
	std::string text = "dev:    size   erasesize  name\n";
	for (const auto &m : kernel_mtd()) {
		std::string name = m.name;
		// The loop doesn't stop at a match, so the last non-empty name given for a number wins.
		for (const auto &[idx, n] : names)
			if (idx == m.index && !n.empty())
				name = n;
		char line[512];
		std::snprintf(line, sizeof(line), "mtd%d: %08llx %08x \"%s\"\n", m.index,
			      static_cast<unsigned long long>(m.size), m.erasesize, name.c_str());
		text += line;
	}
	bind_mtd_copy(text);
}

void name_mtd(const std::vector<std::string> &names)
{
	std::vector<std::pair<int, std::string>> at;
	auto lines = kernel_mtd();
	// Stops at the shorter list, so surplus names are dropped. The number comes from the line
	// itself, because mtd numbers need not match line positions.
	for (size_t i = 0; i < names.size() && i < lines.size(); i++)
		at.emplace_back(lines[i].index, names[i]);
	name_mtd_at(at);
}

void unname_mtd()
{
	// MNT_DETACH lets the unmount succeed even while something still has the file open.
	if (mtd_bound && umount2("/proc/mtd", MNT_DETACH) != 0)
		ADD_FAILURE() << "umount /proc/mtd: " << std::strerror(errno);
	mtd_bound = false;
}

bool start_cuse(const std::string &dev)
{
	std::string node = "/dev/" + dev;
	// An existing node is taken as a running server, so later tests share the first one.
	if (access(node.c_str(), F_OK) == 0)
		return true;
	if (!modprobe("cuse"))
		return false;
	mkdir(kRunDir, 0755);
	mkdir(kCuseDir, 0755);
	pid_t pid = fork();
	if (pid < 0)
		return false;
	if (pid == 0) {
		// A session of its own keeps the server from being stopped together with the test's
		// terminal.
		setsid();
		std::string err = std::string(kCuseDir) + "/" + dev + ".err";
		int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
		if (fd >= 0) {
			dup2(fd, 1);
			dup2(fd, 2);
		}
		execl(ZELT_VM_CUSE, ZELT_VM_CUSE, dev.c_str(), static_cast<char *>(nullptr));
		// Reached only when execl fails. _exit keeps the child from returning into the test
		// program.
		_exit(127);
	}
	// Waits up to 200 * 50 ms = 10 s for the node, then gives up and kills the child.
	for (int i = 0; i < 200; i++) {
		if (access(node.c_str(), F_OK) == 0)
			return true;
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
	}
	kill(pid, SIGKILL);
	return false;
}

std::vector<CuseRecord> cuse_records(const std::string &dev)
{
	std::vector<CuseRecord> out;
	std::ifstream in(std::string(kCuseDir) + "/" + dev + ".log");
	std::string line;
	while (std::getline(in, line)) {
		// Fields are separated by spaces: open has its flags, write has one field that is skipped
		// and then the data, and ioctl has request, argument and data. Missing data leaves an
		// empty string, but a missing number makes stoul throw.
		std::istringstream ls(line);
		CuseRecord r;
		ls >> r.kind;
		std::string a, b, hex;
		if (r.kind == "open") {
			ls >> a;
			r.flags = static_cast<uint32_t>(std::stoul(a, nullptr, 16));
		} else if (r.kind == "write") {
			ls >> a >> hex;
			r.data = unhex(hex);
		} else if (r.kind == "ioctl") {
			ls >> a >> b >> hex;
			r.request = static_cast<uint32_t>(std::stoul(a, nullptr, 16));
			r.arg = std::stoull(b, nullptr, 16);
			r.data = unhex(hex);
		}
		out.push_back(r);
	}
	return out;
}

void clear_cuse_records(const std::string &dev)
{
	std::string path = std::string(kCuseDir) + "/" + dev + ".log";
	// The log is emptied in place, not deleted, so a process that has it open keeps writing to the
	// same file. No log yet counts as already clear.
	if (truncate(path.c_str(), 0) != 0 && errno != ENOENT)
		ADD_FAILURE() << "truncate " << path << ": " << std::strerror(errno);
}

std::string raw_mtd(int index, uint64_t offset, size_t length)
{
	std::string path = "/dev/mtd" + std::to_string(index);
	int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return {};
	std::string out(length, '\0');
	ssize_t n = pread(fd, out.data(), length, static_cast<off_t>(offset));
	close(fd);
	// A short read shortens the result and a failed one empties it, so the caller never takes
	// filler zeros for flash content.
	out.resize(n < 0 ? 0 : static_cast<size_t>(n));
	return out;
}

void VmTest::SetUp()
{
	// GTEST_SKIP returns from this function only, so a derived SetUp must check IsSkipped before
	// going on.
	if (!in_vm())
		GTEST_SKIP() << "needs the router VM: run it through tests/vm/run-vm (ctest -L vm)";
}

} // namespace zelt::vm
