// The file backend: loading packages, listing them, saving changes,
// committing (merge under lock, temp file, fsync, rename) and reverting.
#include "internal.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace uci {

namespace {

// Moves packages between memory, the config files and the per-package files of saved changes.
// Loading parses the config file and replays the changes found along delta_path; saving appends
// p->delta to the savedir file. A merging commit saves, rereads the config file, replays onto it,
// renames a temp file over it and then empties the savedir file. Fd closes its descriptor, which
// also drops the flock taken on it, so a lock lasts as long as its Fd holds the descriptor. The
// public calls run inside entry(), which turns a thrown Error into a return code.
class Fd {
public:
	explicit Fd(int fd = -1) : fd_(fd) {}
	Fd(const Fd &) = delete;
	Fd &operator=(const Fd &) = delete;
	~Fd() { reset(); }
	void reset(int fd = -1)
	{
		if (fd_ >= 0)
			::close(fd_);
		fd_ = fd;
	}
	int get() const { return fd_; }
	bool valid() const { return fd_ >= 0; }

private:
	int fd_;
};

// Frees a package under construction unless released.
struct PackageGuard {
	uci_package *p;
	~PackageGuard() { package_free(p); }
	uci_package *release()
	{
		uci_package *r = p;
		p = nullptr;
		return r;
	}
};

std::string read_all(int fd)
{
	std::string out;
	// Rewinding first makes the result the whole file wherever the offset stood. The fstat size is
	// only a hint for reserve; reading goes on until read returns 0.
	if (::lseek(fd, 0, SEEK_SET) < 0)
		fail(UCI_ERR_IO);
	struct stat st;
	if (::fstat(fd, &st) == 0 && st.st_size > 0)
		out.reserve(static_cast<size_t>(st.st_size));
	char chunk[65536];
	for (;;) {
		ssize_t n = ::read(fd, chunk, sizeof chunk);
		if (n < 0) {
			if (errno == EINTR)
				continue;
			fail(UCI_ERR_IO);
		}
		if (n == 0)
			return out;
		out.append(chunk, static_cast<size_t>(n));
	}
}

bool write_all(int fd, std::string_view data)
{
	while (!data.empty()) {
		ssize_t n = ::write(fd, data.data(), data.size());
		if (n < 0) {
			if (errno == EINTR)
				continue;
			return false;
		}
		data.remove_prefix(static_cast<size_t>(n));
	}
	return true;
}

// Opens path and locks it; when another process renamed a new file over the
// path (or removed it) while we waited for the lock, the old inode is dropped
// and the path opened again, so no one works on a replaced file. With made,
// O_CREAT creates only a missing file and *made tells whether this call did.
int open_locked(const std::string &path, int flags, mode_t mode, int op, bool *made = nullptr)
{
	for (int tries = 0; tries < 1000; tries++) {
		int fd;
		if (made) {
			*made = false;
			fd = ::open(path.c_str(), (flags & ~O_CREAT) | O_CLOEXEC);
			if (fd < 0 && errno == ENOENT && (flags & O_CREAT)) {
				fd = ::open(path.c_str(), flags | O_EXCL | O_CLOEXEC, mode);
				if (fd < 0 && errno == EEXIST)
					continue;
				*made = fd >= 0;
			}
		} else {
			fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
		}
		if (fd < 0)
			return -1;
		if (!lock_fd(fd, op)) {
			::close(fd);
			return -1;
		}
		struct stat held, now;
		if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &now) == 0 &&
		    held.st_dev == now.st_dev && held.st_ino == now.st_ino)
			return fd;
		::close(fd);
	}
	errno = EAGAIN;
	return -1;
}

std::string base_name(const std::string &path)
{
	size_t slash = path.rfind('/');
	return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string dir_name(const std::string &path)
{
	size_t slash = path.rfind('/');
	if (slash == std::string::npos)
		return ".";
	return slash == 0 ? "/" : path.substr(0, slash);
}

bool is_path_name(const char *name)
{
	return name[0] == '/' || (name[0] == '.' && name[1] == '/');
}

} // namespace

bool lock_fd(int fd, int op)
{
	while (::flock(fd, op) < 0) {
		if (errno == EINTR)
			continue;
		return errno == ENOSYS;
	}
	return true;
}

std::string join_path(std::string_view dir, std::string_view name)
{
	std::string out(dir);
	if (out.empty() || out.back() != '/')
		out += '/';
	out += name;
	return out;
}

int position_value(const char *text)
{
	long v = std::strtol(text, nullptr, 10);
	return static_cast<int>(std::clamp(v, static_cast<long>(INT_MIN), static_cast<long>(INT_MAX)));
}

namespace {

// Applies one saved-changes word (prefix character + tuple) to p.
// Returns true when it applied.
bool replay_word(uci_context *ctx, uci_package *p, const std::string &word)
{
	uci_command cmd = UCI_CMD_CHANGE;
	size_t skip = 1;
	switch (word[0]) {
	case '+': cmd = UCI_CMD_ADD; break;
	case '-': cmd = UCI_CMD_REMOVE; break;
	case '@': cmd = UCI_CMD_RENAME; break;
	case '^': cmd = UCI_CMD_REORDER; break;
	case '|': cmd = UCI_CMD_LIST_ADD; break;
	case '~': cmd = UCI_CMD_LIST_DEL; break;
	default: skip = 0; break;
	}
	std::vector<char> buf(word.begin() + static_cast<long>(skip), word.end());
	buf.push_back('\0');
	uci_ptr ptr;
	try {
		parse_ptr(&ptr, buf.data());
	} catch (const Error &) {
		return false;
	}
	if (std::strcmp(ptr.package, p->e.name) || !ptr.section || (ptr.flags & UCI_LOOKUP_EXTENDED))
		return false;
	if (!ptr.value && cmd != UCI_CMD_REMOVE)
		return false;
	if (cmd == UCI_CMD_REORDER && ptr.option)
		return false;
	if (cmd == UCI_CMD_RENAME && !valid_name(ptr.value))
		return false;
	if ((cmd == UCI_CMD_LIST_ADD || cmd == UCI_CMD_LIST_DEL) && !ptr.option)
		return false;
	if (ctx->flags & UCI_FLAG_SAVED_DELTA)
		delta_add(&p->saved_delta, cmd, ptr.section, ptr.option, ptr.value);
	ptr.p = p;
	try {
		lookup_in(ctx, &ptr, false);
		switch (cmd) {
		case UCI_CMD_ADD:
			if (!valid_type(ptr.value))
				return false;
			op_set(ctx, &ptr, false);
			if (ptr.s)
				ptr.s->anonymous = true;
			break;
		case UCI_CMD_REMOVE:
			return op_delete(ctx, &ptr, false) == 0;
		case UCI_CMD_RENAME:
			op_rename(ctx, &ptr, false);
			break;
		case UCI_CMD_REORDER:
			if (!ptr.s)
				return false;
			op_reorder(ctx, ptr.s, position_value(ptr.value), false);
			break;
		case UCI_CMD_LIST_ADD:
			op_add_list(ctx, &ptr, false);
			break;
		case UCI_CMD_LIST_DEL:
			op_del_list(ctx, &ptr, false);
			break;
		default:
			op_set(ctx, &ptr, false);
			break;
		}
	} catch (const Error &) {
		return false;
	}
	return true;
}

} // namespace

int replay_text(uci_context *ctx, uci_package *p, std::string_view text)
{
	Reader r(text);
	std::string word, extra;
	int applied = 0;
	while (r.next_line()) {
		try {
			// Each line must be exactly one word.
			if (!next_word(r, word) || next_word(r, extra) || word.empty())
				continue;
		} catch (const ParseFail &) {
			// A line the tokenizer can't read ends the replay of this text; changes already
			// applied stay and are counted.
			break;
		}
		if (replay_word(ctx, p, word))
			applied++;
	}
	return applied;
}

int replay_deltas(uci_context *ctx, uci_package *p, int held_fd)
{
	int applied = 0;
	uci_element *e;
	uci_foreach_element(&ctx->delta_path, e) {
		std::string text;
		// The caller holds LOCK_EX on this file through held_fd. A flock belongs to the open file
		// description, so opening the file again and asking for LOCK_SH would wait on the caller's
		// own lock.
		if (held_fd >= 0 && !std::strcmp(e->name, ctx->savedir)) {
			text = read_all(held_fd);
		} else {
			Fd fd(::open(join_path(e->name, p->e.name).c_str(), O_RDONLY | O_CLOEXEC));
			if (!fd.valid())
				continue;
			lock_fd(fd.get(), LOCK_SH);
			text = read_all(fd.get());
		}
		applied += replay_text(ctx, p, text);
	}
	return applied;
}

uci_package *load_package(uci_context *ctx, const char *name)
{
	if (!name || !*name)
		fail(UCI_ERR_INVAL);
	std::string path, pkg;
	bool by_path = is_path_name(name), conf2 = false;
	if (by_path) {
		path = name;
		pkg = base_name(path);
		if (pkg.empty())
			fail(UCI_ERR_INVAL);
	} else {
		if (name[0] == '.')
			fail(UCI_ERR_NOTFOUND);
		if (!valid_type(name) || std::strchr(name, '/'))
			fail(UCI_ERR_INVAL);
		pkg = name;
		struct stat st;
		// A regular file in conf2dir takes precedence over the one of the same name in confdir.
		if (ctx->conf2dir) {
			std::string p2 = join_path(ctx->conf2dir, name);
			if (::stat(p2.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
				path = p2;
				conf2 = true;
			}
		}
		if (!conf2)
			path = join_path(ctx->confdir, name);
	}
	if (uci_lookup_package(ctx, pkg.c_str()))
		fail(UCI_ERR_DUPLICATE);
	struct stat st;
	if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
		fail(UCI_ERR_NOTFOUND);
	Fd fd(open_locked(path, O_RDONLY, 0, LOCK_SH));
	if (!fd.valid())
		fail(errno == ENOENT ? UCI_ERR_NOTFOUND : UCI_ERR_IO);
	std::string text = read_all(fd.get());
	// The guard frees the package if parsing or replay throws. Linking into root comes last, so a
	// package that failed to load is not left in the context's list.
	PackageGuard guard{package_new(ctx, pkg)};
	uci_package *p = guard.p;
	p->path = xstrdup(path);
	p->has_delta = !by_path;
	p->uses_conf2 = conf2;
	Reader r(text);
	parse_into(ctx, p, r);
	// Replay runs while the shared lock on the config file is still held. A commit needs that lock
	// exclusively, so it can't rewrite the file and clear the saved changes between the parse and
	// the replay.
	if (p->has_delta)
		replay_deltas(ctx, p, -1);
	fd.reset();
	list_add_tail(&ctx->root, &p->e.list);
	return guard.release();
}

namespace {

// A new saved-changes file takes the mode of the package's file.
mode_t changes_mode(uci_context *ctx, uci_package *p)
{
	struct stat st;
	return ::stat(join_path(ctx->confdir, p->e.name).c_str(), &st) == 0 ? (st.st_mode & 0777) : UCI_FILEMODE;
}

// Removes, on the way out, a file this commit made (its lock still held).
struct MadeFile {
	std::string path;
	bool made = false;
	~MadeFile()
	{
		if (made)
			::unlink(path.c_str());
	}
};

} // namespace

void save_package(uci_context *ctx, uci_package *p)
{
	if (!p->has_delta) {
		commit_package(ctx, &p, false);
		return;
	}
	if (uci_list_empty(&p->delta))
		return;
	struct stat st;
	if (::stat(ctx->savedir, &st) != 0) {
		struct stat cst;
		mode_t mode = ::stat(ctx->confdir, &cst) == 0 ? (cst.st_mode & 07777) : UCI_DIRMODE;
		if (::mkdir(ctx->savedir, mode) != 0 && errno != EEXIST)
			fail(UCI_ERR_IO);
	} else if (!S_ISDIR(st.st_mode)) {
		fail(UCI_ERR_IO);
	}
	std::string text;
	uci_element *e;
	uci_foreach_element(&p->delta, e) {
		append_delta_line(text, p->e.name, uci_to_delta(e));
		text += '\n';
	}
	mode_t mode = changes_mode(ctx, p);
	// Locked by inode: a commit may remove an empty file it made meanwhile.
	Fd fd(open_locked(join_path(ctx->savedir, p->e.name), O_WRONLY | O_APPEND | O_CREAT, mode, LOCK_EX));
	if (!fd.valid() || !write_all(fd.get(), text))
		fail(UCI_ERR_IO);
	fd.reset();
	// Saved changes now belong with the ones replayed at load.
	if (!(ctx->flags & UCI_FLAG_SAVED_DELTA)) {
		delta_list_free(&p->delta);
		return;
	}
	while (!uci_list_empty(&p->delta)) {
		uci_list *n = p->delta.next;
		list_del(n);
		list_add_tail(&p->saved_delta, n);
	}
}

namespace {

// Writes p whole next to the file that path names: temp file, fsync,
// the original's mode, rename. The caller holds the lock on path.
void write_package(uci_context *ctx, uci_package *p, const std::string &path, int locked_fd)
{
	char real[PATH_MAX];
	// Resolving symlinks first makes the rename replace the file a link points to and not the link
	// itself.
	std::string target = ::realpath(path.c_str(), real) ? std::string(real) : path;
	// The temp file sits in the target's directory because rename can't cross file systems. For
	// /etc/config/network it is /etc/config/.network.uci-XXXXXX, whose dots keep a leftover out of
	// uci_list_configs. mkstemp fills in the X's, hence the writable copy.
	std::string tmp = join_path(dir_name(target), "." + base_name(target) + ".uci-XXXXXX");
	std::vector<char> name(tmp.begin(), tmp.end());
	name.push_back('\0');
	Fd fd(::mkstemp(name.data()));
	if (!fd.valid())
		fail(UCI_ERR_IO);
	std::string text = export_text(ctx, p, false);
	struct stat st;
	// The data must be on disk before the rename, or a crash could leave the final name on an
	// empty or partial file.
	bool ok = write_all(fd.get(), text) && ::fsync(fd.get()) == 0;
	if (ok && ::fstat(locked_fd, &st) == 0)
		ok = ::fchmod(fd.get(), st.st_mode & 07777) == 0;
	fd.reset();
	if (!ok || ::rename(name.data(), target.c_str()) != 0) {
		::unlink(name.data());
		fail(UCI_ERR_IO);
	}
}

} // namespace

void commit_package(uci_context *ctx, uci_package **pp, bool overwrite)
{
	uci_package *p = *pp;
	if (!p->path)
		fail(UCI_ERR_INVAL);
	std::string path = p->path;
	Fd fd(open_locked(path, O_RDWR | O_CREAT, UCI_FILEMODE, LOCK_EX));
	if (!fd.valid())
		fail(UCI_ERR_IO);
	Fd dfd;
	MadeFile made; // after dfd: removed before its lock goes
	uci_package *out = p;
	if (p->has_delta) {
		if (!overwrite)
			save_package(ctx, p);
		// Held from the read to the truncation, so a change another
		// process saves meanwhile waits and is not cut away.
		// Made when missing, so changes saved during the commit land
		// in the file this commit reads and clears; a file made here is
		// empty at the end and removed again.
		made.path = join_path(ctx->savedir, p->e.name);
		dfd.reset(open_locked(made.path, O_RDWR | O_CREAT, changes_mode(ctx, p), LOCK_EX, &made.made));
	}
	if (p->has_delta && !overwrite) {
		// Merge: the file as it is now plus every saved change.
		std::string text = read_all(fd.get());
		PackageGuard guard{package_new(ctx, p->e.name)};
		uci_package *np = guard.p;
		np->path = xstrdup(path);
		np->has_delta = true;
		np->uses_conf2 = p->uses_conf2;
		Reader r(text);
		parse_into(ctx, np, r);
		int applied = replay_deltas(ctx, np, dfd.get());
		list_insert_before(&p->e.list, &np->e.list);
		guard.release();
		package_free(p);
		*pp = out = np;
		if (applied == 0)
			return;
	}
	// With overwrite the package in memory is the new file as it stands:
	// its saved changes are already in it and are not applied again.
	write_package(ctx, out, path, fd.get());
	if (overwrite)
		delta_list_free(&out->delta);
	// Cleared only once the new file is in place: a crash before the
	// rename keeps the changes saved.
	if (dfd.valid() && !made.made && ::ftruncate(dfd.get(), 0) != 0)
		fail(UCI_ERR_IO);
}

} // namespace uci

using namespace uci;

extern "C" {

UCI_API int uci_load(uci_context *ctx, const char *name, uci_package **package)
{
	return entry(ctx, [&] {
		uci_package *p = load_package(ctx, name);
		if (package)
			*package = p;
	});
}

UCI_API int uci_unload(uci_context *ctx, uci_package *p)
{
	return entry(ctx, [&] {
		if (!p)
			fail(UCI_ERR_INVAL);
		package_free(p);
	});
}

UCI_API int uci_save(uci_context *ctx, uci_package *p)
{
	return entry(ctx, [&] {
		if (!p)
			fail(UCI_ERR_INVAL);
		save_package(ctx, p);
	});
}

UCI_API int uci_commit(uci_context *ctx, uci_package **p, bool overwrite)
{
	return entry(ctx, [&] {
		if (!p || !*p)
			fail(UCI_ERR_INVAL);
		commit_package(ctx, p, overwrite);
	});
}

UCI_API int uci_list_configs(uci_context *ctx, char ***list)
{
	return entry(ctx, [&] {
		if (!list)
			fail(UCI_ERR_INVAL);
		*list = nullptr;
		DIR *d = ::opendir(ctx->confdir);
		if (!d)
			fail(UCI_ERR_NOTFOUND);
		std::vector<std::string> names;
		try {
			while (dirent *de = ::readdir(d)) {
				// Names with a dot are passed over, so copies such as network.bak don't appear.
				// stat follows symlinks, so a link to a regular file counts.
				std::string_view n = de->d_name;
				if (n.empty() || n.find('.') != std::string_view::npos || !valid_type(n))
					continue;
				struct stat st;
				if (::stat(join_path(ctx->confdir, n).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
					continue;
				names.emplace_back(n);
			}
		} catch (...) {
			::closedir(d);
			throw;
		}
		::closedir(d);
		if (names.empty())
			fail(UCI_ERR_NOTFOUND);
		std::sort(names.begin(), names.end());
		// One block: the NULL-terminated array, then the texts.
		size_t size = (names.size() + 1) * sizeof(char *);
		// For "a" and "bc" with 8-byte pointers the sum is 3 * 8 + 2 + 3 = 29 bytes. xcalloc
		// zeroes the block, which supplies the closing NULL, and one free releases array and texts
		// together.
		for (const auto &n : names)
			size += n.size() + 1;
		char **out = static_cast<char **>(xcalloc(size));
		char *text = reinterpret_cast<char *>(out + names.size() + 1);
		for (size_t i = 0; i < names.size(); i++) {
			std::memcpy(text, names[i].c_str(), names[i].size() + 1);
			out[i] = text;
			text += names[i].size() + 1;
		}
		*list = out;
	});
}

UCI_API int uci_export(uci_context *ctx, FILE *stream, uci_package *package, bool header)
{
	return entry(ctx, [&] {
		if (!stream)
			fail(UCI_ERR_INVAL);
		// The whole text is built before the first byte is written, so an export that throws on
		// the way leaves the stream untouched.
		std::string text;
		if (package) {
			text = export_text(ctx, package, header);
		} else {
			uci_element *e;
			uci_foreach_element(&ctx->root, e)
				text += export_text(ctx, uci_to_package(e), header);
		}
		if (std::fwrite(text.data(), 1, text.size(), stream) != text.size())
			fail(UCI_ERR_IO);
	});
}

UCI_API int uci_revert(uci_context *ctx, uci_ptr *ptr)
{
	return entry(ctx, [&] {
		if (!ptr || !ptr->p)
			fail(UCI_ERR_INVAL);
		uci_package *p = ptr->p;
		if (!p->has_delta)
			fail(UCI_ERR_INVAL);
		save_package(ctx, p);
		std::string name = p->e.name;
		std::string section = ptr->section ? ptr->section : "";
		std::string option = ptr->option ? ptr->option : "";
		bool has_section = ptr->section != nullptr, has_option = ptr->option != nullptr;
		Fd fd(open_locked(join_path(ctx->savedir, name), O_RDWR, 0, LOCK_EX));
		if (fd.valid()) {
			std::string text = read_all(fd.get());
			std::string kept;
			Reader r(text);
			std::string word, extra;
			while (r.next_line()) {
				bool drop = false;
				try {
					if (next_word(r, word) && !next_word(r, extra) && !word.empty()) {
						size_t skip = std::strchr("+-@^|~", word[0]) ? 1 : 0;
						std::vector<char> buf(word.begin() + static_cast<long>(skip), word.end());
						buf.push_back('\0');
						uci_ptr lp;
						parse_ptr(&lp, buf.data());
						drop = name == lp.package &&
						       (!has_section || (lp.section && section == lp.section &&
									 (!has_option || (lp.option && option == lp.option))));
					}
				} catch (const Error &) {
				} catch (const ParseFail &) {
				}
				// Lines it cannot read stay as they are; the others
				// still go (the platform's revert gives up at one).
				// A package tuple clears the whole file.
				if (!drop && has_section)
					kept.append(text, r.record_start(), r.mem_offset() - r.record_start());
			}
			if (::ftruncate(fd.get(), 0) != 0 || ::lseek(fd.get(), 0, SEEK_SET) != 0 ||
			    !write_all(fd.get(), kept))
				fail(UCI_ERR_IO);
			fd.reset(); // unlocked before the reload reads it
		}
		package_free(p);
		ptr->p = nullptr;
		ptr->s = nullptr;
		ptr->o = nullptr;
		ptr->last = nullptr;
		ptr->section = ptr->option = nullptr;
		uci_package *np = load_package(ctx, name.c_str());
		ptr->p = np;
		ptr->last = &np->e;
	});
}

} // extern "C"
