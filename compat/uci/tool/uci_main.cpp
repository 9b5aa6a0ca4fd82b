// uci: the command-line interface to the configuration packages, for shells
// and the firmware's scripts. A thin program over libuci's public calls.
#include <uci.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <vector>

namespace {

// Reads the options into one shared Cli, then runs a single command or, for batch, one command per
// input line. main hands the words to run, which picks a cmd_ function; these find their package
// through package or lookup, work on the loaded tree through libuci and print or save the result.
// Options must come before the command, because they set up the context it uses. A command returns
// its exit status, and kUsage asks the caller to print the usage or the batch message.
struct Cli {
	uci_context *ctx = nullptr;
	bool quiet = false;
	bool state = false;      // -P: a state directory; commit does nothing
	bool merge = false;      // -m: import merges into the existing package
	bool show_names = false; // -X: show anonymous sections by their real names
	const char *delim = " ";
	FILE *input = stdin;
};

Cli cli;

void usage()
{
	std::fprintf(stderr,
		     "Usage: uci [<options>] <command> [<arguments>]\n\n"
		     "Commands:\n"
		     "\tbatch\n"
		     "\texport     [<config>]\n"
		     "\timport     [<config>]\n"
		     "\tchanges    [<config>]\n"
		     "\tcommit     [<config>]\n"
		     "\tadd        <config> <section-type>\n"
		     "\tadd_list   <config>.<section>.<option>=<string>\n"
		     "\tdel_list   <config>.<section>.<option>=<string>\n"
		     "\tshow       [<config>[.<section>[.<option>]]]\n"
		     "\tget        <config>.<section>[.<option>]\n"
		     "\tset        <config>.<section>[.<option>]=<value>\n"
		     "\tdelete     <config>[.<section>[[.<option>][=<id>]]]\n"
		     "\trename     <config>.<section>[.<option>]=<name>\n"
		     "\trevert     <config>[.<section>[.<option>]]\n"
		     "\treorder    <config>.<section>=<position>\n\n"
		     "Options:\n"
		     "\t-c <path>  set the search path for config files (default: /etc/config)\n"
		     "\t-C <path>  set the search path for config override files (default: " UCI_CONF2DIR ")\n"
		     "\t-d <str>   set the delimiter for list values in uci show\n"
		     "\t-f <file>  use <file> as input instead of stdin\n"
		     "\t-m         when importing, merge data into an existing package\n"
		     "\t-n         name unnamed sections on export (default)\n"
		     "\t-N         don't name unnamed sections\n"
		     "\t-p <path>  add a search path for config change files\n"
		     "\t-P <path>  add a search path for config change files and use as default\n"
		     "\t-t <path>  set save path for config change files\n"
		     "\t-q         quiet mode (don't print error messages)\n"
		     "\t-s         force strict mode (stop on parser errors, default)\n"
		     "\t-S         disable strict mode\n"
		     "\t-X         do not use extended syntax on 'show'\n\n");
}

// Prints the error the context holds at this moment, so call it before another library call can
// change that. The 1 is the exit status, which lets commands return report().
int report()
{
	if (!cli.quiet)
		uci_perror(cli.ctx, "uci");
	return 1;
}

int report(int err)
{
	// For errors found here and not by the library: storing the code lets uci_perror print the
	// matching text.
	cli.ctx->err = err;
	return report();
}

// Wrong arguments or an unknown command: the usage text (or, in a batch,
// "Unknown command") and status 255.
constexpr int kUsage = 255;

// The quoting is also valid in a shell: it's becomes 'it'\''s', and an empty value becomes ''.
void append_quoted(std::string &out, const char *v)
{
	out += '\'';
	for (const char *c = v; *c; c++) {
		if (*c == '\'')
			out += "'\\''";
		else
			out += *c;
	}
	out += '\'';
}

// The package, loading it unless it already is (batch keeps packages).
int package(const char *name, uci_package **p)
{
	*p = uci_lookup_package(cli.ctx, name);
	// A package already in the context comes back with its edits so far, without another load.
	if (*p)
		return 0;
	return uci_load(cli.ctx, name, p);
}

// The names of the packages to walk: the one given or every listed one.
bool package_names(const char *arg, std::vector<std::string> &names)
{
	if (arg) {
		names.emplace_back(arg);
		return true;
	}
	char **list = nullptr;
	if (uci_list_configs(cli.ctx, &list) != UCI_OK)
		return false;
	// A null pointer ends the list. The names are copied, so they outlive it.
	for (char **n = list; *n; n++)
		names.emplace_back(*n);
	std::free(list);
	return true;
}

std::string section_label(uci_section *s, bool by_index)
{
	// by_index is false when the user named one section; then even an anonymous one shows its real
	// name.
	if (!s->anonymous || cli.show_names || !by_index)
		return s->e.name;
	int idx = 0;
	uci_element *e;
	// Counts the sections of the same type in front of s, named ones included. With the types
	// rule, zone, rule, the third section is @rule[1].
	uci_foreach_element(&s->package->sections, e) {
		uci_section *o = uci_to_section(e);
		if (o == s)
			break;
		if (!std::strcmp(o->type, s->type))
			idx++;
	}
	std::string out = "@";
	out += s->type;
	out += '[';
	out += std::to_string(idx);
	out += ']';
	return out;
}

void show_option(uci_option *o, const std::string &prefix)
{
	std::string line = prefix;
	line += '.';
	line += o->e.name;
	line += '=';
	if (o->type == UCI_TYPE_STRING) {
		append_quoted(line, o->v.string);
	} else {
		bool first = true;
		uci_element *e;
		// Items are quoted one by one with the delimiter only between them, so "a" and "b c" print
		// as 'a' 'b c' by default.
		uci_foreach_element(&o->v.list, e) {
			if (!first)
				line += cli.delim;
			append_quoted(line, e->name);
			first = false;
		}
	}
	std::printf("%s\n", line.c_str());
}

void show_section(uci_section *s, bool by_index)
{
	std::string prefix = s->package->e.name;
	prefix += '.';
	prefix += section_label(s, by_index);
	// The section's own line carries its type, unquoted; the option lines below repeat the same
	// prefix.
	std::printf("%s=%s\n", prefix.c_str(), s->type);
	uci_element *e;
	uci_foreach_element(&s->options, e)
		show_option(uci_to_option(e), prefix);
}

void show_package(uci_package *p)
{
	uci_element *e;
	uci_foreach_element(&p->sections, e)
		show_section(uci_to_section(e), true);
}

int lookup(char *arg, uci_ptr *ptr)
{
	// The last argument allows the extended @type[index] form. The string is writable because the
	// library may split it in place and let ptr point into it, so arg must outlive ptr. Success
	// does not mean the whole path exists; callers check UCI_LOOKUP_COMPLETE for that.
	if (uci_lookup_ptr(cli.ctx, ptr, arg, true) != UCI_OK)
		return report();
	return 0;
}

// Runs fn(package) on the package named in args, or on every listed one.
// A named package that fails to load gives status 1; over the whole list a
// package that fails is reported and the others go on, with status 0.
template <typename F>
int on_packages(const std::vector<char *> &args, F &&fn)
{
	uci_package *p;
	if (!args.empty()) {
		if (package(args[0], &p) != UCI_OK)
			return report();
		// Only for a named package does the status of fn become the command's status.
		return fn(p);
	}
	std::vector<std::string> names;
	if (!package_names(nullptr, names))
		return report();
	// The names are copies of their own, so fn may unload the package it gets, as commit does.
	for (auto &n : names) {
		if (package(n.c_str(), &p) != UCI_OK)
			report();
		else
			fn(p);
	}
	return 0;
}

int cmd_show(const std::vector<char *> &args)
{
	if (args.size() > 1)
		return kUsage;
	if (args.empty())
		return on_packages(args, [](uci_package *p) {
			show_package(p);
			return 0;
		});
	uci_ptr ptr{};
	if (lookup(args[0], &ptr))
		return 1;
	// The lookup also succeeds when only the front part of the path exists, for instance a section
	// without the option asked for.
	if (!(ptr.flags & UCI_LOOKUP_COMPLETE))
		return report(UCI_ERR_NOTFOUND);
	// The path is complete here, so last is the very element the argument names.
	switch (ptr.last->type) {
	case UCI_TYPE_PACKAGE: show_package(ptr.p); break;
	case UCI_TYPE_SECTION: show_section(ptr.s, false); break;
	case UCI_TYPE_OPTION: {
		std::string prefix = ptr.p->e.name;
		prefix += '.';
		prefix += ptr.s->e.name;
		show_option(ptr.o, prefix);
		break;
	}
	default: break;
	}
	return 0;
}

int cmd_get(const std::vector<char *> &args)
{
	if (args.size() != 1)
		return kUsage;
	uci_ptr ptr{};
	if (lookup(args[0], &ptr))
		return 1;
	// An argument with a value is no query: status 1, without a message.
	if (ptr.value)
		return 1;
	if (!(ptr.flags & UCI_LOOKUP_COMPLETE))
		return report(UCI_ERR_NOTFOUND);
	// A section answers with its type. A bare package name prints nothing and still gives status
	// 0.
	switch (ptr.last->type) {
	case UCI_TYPE_SECTION: std::printf("%s\n", ptr.s->type); break;
	case UCI_TYPE_OPTION:
		if (ptr.o->type == UCI_TYPE_STRING) {
			std::printf("%s\n", ptr.o->v.string);
		} else {
			std::string line;
			bool first = true;
			uci_element *e;
			uci_foreach_element(&ptr.o->v.list, e) {
				if (!first)
					line += cli.delim;
				first = false;
				// Unlike show, this quotes an item only when it holds white space: "a" and "b c"
				// print as a 'b c'.
				if (std::strpbrk(e->name, " \t\r\n"))
					append_quoted(line, e->name);
				else
					line += e->name;
			}
			std::printf("%s\n", line.c_str());
		}
		break;
	default: break;
	}
	return 0;
}

// A section position: decimal, clamped to int (a negative one is the front).
int position(const char *text)
{
	// Text without leading digits counts as 0. Where long is wider than int, 5000000000 would not
	// survive the cast, so it is clamped to 2147483647.
	long v = std::strtol(text, nullptr, 10);
	return static_cast<int>(std::clamp(v, static_cast<long>(INT_MIN), static_cast<long>(INT_MAX)));
}

// A delete's value is a list index: a leading decimal number.
bool is_index(const char *text)
{
	char *end = nullptr;
	std::strtol(text, &end, 10);
	// If strtol consumed nothing, end still equals text. So "2x" passes as an index and "x2" does
	// not.
	return end != text;
}

// The commands that share cmd_change: one path argument, one library call, then a save.
enum class Change { set, add_list, del_list, del, rename, reorder };

int cmd_change(Change what, const std::vector<char *> &args)
{
	if (args.size() != 1)
		return kUsage;
	uci_ptr ptr{};
	if (lookup(args[0], &ptr))
		return 1;
	// Only delete works without a value; each other command fails here before anything is touched,
	// with its own error code.
	if (!ptr.value) {
		switch (what) {
		case Change::del: break;
		case Change::set: return report(UCI_ERR_INVAL);
		case Change::rename: return report(UCI_ERR_NOTFOUND);
		default: return report(UCI_ERR_PARSE);
		}
	}
	int rc = UCI_OK;
	switch (what) {
	case Change::set: rc = uci_set(cli.ctx, &ptr); break;
	case Change::add_list: rc = uci_add_list(cli.ctx, &ptr); break;
	case Change::del_list: rc = uci_del_list(cli.ctx, &ptr); break;
	case Change::rename: rc = uci_rename(cli.ctx, &ptr); break;
	case Change::reorder:
		// Only whole sections have a position: an unknown section is not found, and a path that
		// goes on to an option is invalid.
		if (!ptr.s || ptr.option)
			return report(!ptr.s ? UCI_ERR_NOTFOUND : UCI_ERR_INVAL);
		rc = uci_reorder_section(cli.ctx, ptr.s, position(ptr.value));
		break;
	case Change::del:
		// Any other value than an index deletes nothing, silently.
		if (ptr.value && *ptr.value && !is_index(ptr.value))
			return 1;
		rc = uci_delete(cli.ctx, &ptr);
		// If the context holds no error there is nothing to print, so only the status tells of the
		// failure.
		if (rc != UCI_OK && cli.ctx->err == UCI_OK)
			return 1;
		break;
	}
	if (rc != UCI_OK)
		return report();
	// Saving records the change among the delta files; the configuration file itself waits for a
	// commit.
	if (uci_save(cli.ctx, ptr.p) != UCI_OK)
		return report();
	return 0;
}

// Exits with the library's code of a failure.
int cmd_add(const std::vector<char *> &args)
{
	if (args.size() != 2)
		return kUsage;
	uci_package *p = nullptr;
	uci_section *s = nullptr;
	int rc = package(args[0], &p);
	// Each step runs only if the ones before succeeded, so rc keeps the first failure.
	if (rc == UCI_OK)
		rc = uci_add_section(cli.ctx, p, args[1], &s);
	if (rc == UCI_OK)
		rc = uci_save(cli.ctx, p);
	if (rc != UCI_OK) {
		// The 1 from report is dropped on purpose: the caller gets rc.
		report();
		return rc;
	}
	// A script needs this generated name to address the new section in later commands.
	std::printf("%s\n", s->e.name);
	return 0;
}

void print_delta(const char *pkg, uci_delta *d)
{
	std::string line;
	// List changes show as += and -=, other values with a plain =. Adding x to a list prints as
	// pkg.section.option+='x'.
	const char *suffix = "=";
	switch (d->cmd) {
	case UCI_CMD_REMOVE: line = "-"; break;
	case UCI_CMD_LIST_ADD: suffix = "+="; break;
	case UCI_CMD_LIST_DEL: suffix = "-="; break;
	default: break;
	}
	line += pkg;
	line += '.';
	line += d->section;
	if (d->e.name) {
		line += '.';
		line += d->e.name;
	}
	// A removal names only its path, even if the record carries a value.
	if (d->cmd != UCI_CMD_REMOVE && d->value) {
		line += suffix;
		append_quoted(line, d->value);
	}
	std::printf("%s\n", line.c_str());
}

int cmd_changes(const std::vector<char *> &args)
{
	if (args.size() > 1)
		return kUsage;
	return on_packages(args, [](uci_package *p) {
		uci_element *e;
		// Only saved_delta is walked; records still in the package's delta list are not shown.
		uci_foreach_element(&p->saved_delta, e)
			print_delta(p->e.name, uci_to_delta(e));
		return 0;
	});
}

int cmd_commit(const std::vector<char *> &args)
{
	if (args.size() > 1)
		return kUsage;
	return on_packages(args, [](uci_package *p) {
		// State directories (-P) hold run-time values that never go
		// into the configuration files: loaded (so errors show), not
		// committed.
		if (cli.state)
			return 0;
		// The call gets the address of p because a commit may replace the package; the unload
		// below must use the pointer as it is afterwards.
		if (uci_commit(cli.ctx, &p, false) != UCI_OK)
			return report();
		// What follows in a batch reads the package as it now is.
		uci_unload(cli.ctx, p);
		return 0;
	});
}

int cmd_revert(const std::vector<char *> &args)
{
	if (args.size() != 1)
		return kUsage;
	uci_ptr ptr{};
	if (lookup(args[0], &ptr))
		return 1;
	if (uci_revert(cli.ctx, &ptr) != UCI_OK)
		return report();
	return 0;
}

int cmd_export(const std::vector<char *> &args)
{
	if (args.size() > 1)
		return kUsage;
	return on_packages(args, [](uci_package *p) {
		// The header puts a "package" line before each package, so an export of several can be
		// imported again as one stream.
		if (uci_export(cli.ctx, stdout, p, true) != UCI_OK)
			return report();
		return 0;
	});
}

int cmd_import(const std::vector<char *> &args)
{
	if (args.size() > 1)
		return kUsage;
	const char *name = args.empty() ? nullptr : args[0];
	uci_package *p = nullptr;
	if (cli.merge) {
		// A merge needs to know its target, so the name is required here although a plain import
		// can do without.
		if (!name)
			return kUsage;
		// A missing package is made from the input alone; one that
		// does not read is left as it is.
		int rc = package(name, &p);
		// A package that was not found is no error yet; any other load failure ends the merge
		// before input is read.
		if (rc != UCI_OK && rc != UCI_ERR_NOTFOUND)
			return report();
		// With a null p, uci_import creates a package called name and stores it in p, which the
		// save then uses.
		if (rc != UCI_OK)
			p = nullptr;
		if (uci_import(cli.ctx, cli.input, name, &p, true) != UCI_OK || uci_save(cli.ctx, p) != UCI_OK)
			return report();
		return 0;
	}
	// With a name the input is a single package and "package" lines in it do not switch; without
	// one, each such line starts a new package.
	if (uci_import(cli.ctx, cli.input, name, &p, name != nullptr) != UCI_OK)
		return report();
	// The imported text replaces each package's file whole.
	int ret = 0;
	uci_element *e, *tmp;
	// The safe form fetches the next element beforehand, since the commit may replace the current
	// package. A failure is remembered in ret while the rest still get written.
	uci_foreach_element_safe(&cli.ctx->root, tmp, e) {
		uci_package *ip = uci_to_package(e);
		if (uci_commit(cli.ctx, &ip, true) != UCI_OK)
			ret = report();
	}
	return ret;
}

// Declared ahead for cmd_batch. run itself does not know "batch", so batches do not nest.
int run(std::vector<char *> argv);

// One command per line, its words split as the config files are (a quoted
// word may go on over several lines). A failing command is reported and the
// batch goes on; its status is 0.
int cmd_batch()
{
	for (;;) {
		// Copies are needed: word points into a buffer that the next call may overwrite.
		std::vector<std::string> words;
		// A null str makes uci_parse_argument read a fresh line; after that it marks where the
		// next word starts.
		char *str = nullptr, *word = nullptr;
		bool bad = false;
		for (;;) {
			if (uci_parse_argument(cli.ctx, cli.input, &str, &word) != UCI_OK) {
				bad = true;
				break;
			}
			// An empty word ends the arguments.
			if (!word || !*word)
				break;
			words.emplace_back(word);
		}
		// Tested before bad: after a parse error str still points at the line, so only input that
		// yields no line ends the batch.
		if (!str)
			break; // end of input
		if (bad) {
			report();
			// The next round starts with a null str, which drops the rest of the faulty line.
			continue;
		}
		if (words.empty())
			continue;
		// Compared before run lowers the case, so only the lower-case spelling ends a batch.
		if (words[0] == "exit")
			break;
		// Three words are the longest valid command: add, the package and the section type.
		if (words.size() > 3) {
			if (!cli.quiet)
				std::fprintf(stderr, "Too many arguments\n");
			continue;
		}
		// The pointers lead into words, whose strings are writable as lookup needs; words must not
		// change until run returns.
		std::vector<char *> argv;
		for (auto &w : words)
			argv.push_back(w.data());
		if (run(argv) == kUsage && !cli.quiet)
			std::fprintf(stderr, "Unknown command\n");
	}
	return 0;
}

int run(std::vector<char *> argv)
{
	// argv must not be empty; both callers make sure of that. Lowering a copy makes the command's
	// case irrelevant and leaves the arguments alone.
	std::string cmd = argv[0];
	for (auto &c : cmd)
		c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
	std::vector<char *> args(argv.begin() + 1, argv.end());
	if (cmd == "show")
		return cmd_show(args);
	if (cmd == "get")
		return cmd_get(args);
	if (cmd == "set")
		return cmd_change(Change::set, args);
	if (cmd == "add_list")
		return cmd_change(Change::add_list, args);
	if (cmd == "del_list")
		return cmd_change(Change::del_list, args);
	if (cmd == "delete" || cmd == "del")
		return cmd_change(Change::del, args);
	if (cmd == "rename" || cmd == "ren")
		return cmd_change(Change::rename, args);
	if (cmd == "reorder")
		return cmd_change(Change::reorder, args);
	if (cmd == "add")
		return cmd_add(args);
	if (cmd == "changes")
		return cmd_changes(args);
	if (cmd == "commit")
		return cmd_commit(args);
	if (cmd == "revert")
		return cmd_revert(args);
	if (cmd == "export")
		return cmd_export(args);
	if (cmd == "import")
		return cmd_import(args);
	return kUsage;
}

} // namespace

int main(int argc, char **argv)
{
	// Comes before the options, since many of them write straight into the context.
	cli.ctx = uci_alloc_context();
	if (!cli.ctx) {
		std::fprintf(stderr, "Out of memory\n");
		return 1;
	}
	int c;
	while ((c = getopt(argc, argv, "c:C:d:f:LmnNp:P:qsSt:X")) != -1) {
		int rc = UCI_OK;
		switch (c) {
		case 'c': rc = uci_set_confdir(cli.ctx, optarg); break;
		case 'C': rc = uci_set_conf2dir(cli.ctx, optarg); break;
		case 'd': cli.delim = optarg; break;
		case 'f':
			// With several -f options the last one counts; earlier files are closed, but stdin is
			// not.
			if (cli.input != stdin)
				std::fclose(cli.input);
			cli.input = std::fopen(optarg, "r");
			if (!cli.input) {
				std::perror("uci");
				return 1;
			}
			break;
		case 'm': cli.merge = true; break;
		case 'n': cli.ctx->flags = static_cast<uci_flags>(cli.ctx->flags | UCI_FLAG_EXPORT_NAME); break;
		case 'N': cli.ctx->flags = static_cast<uci_flags>(cli.ctx->flags & ~UCI_FLAG_EXPORT_NAME); break;
		case 'p': rc = uci_add_delta_path(cli.ctx, optarg); break;
		case 'P':
			// Like -t this sets the save directory, and in addition it turns commit into a mere
			// load.
			rc = uci_set_savedir(cli.ctx, optarg);
			cli.state = true;
			break;
		case 'q': cli.quiet = true; break;
		case 's': cli.ctx->flags = static_cast<uci_flags>(cli.ctx->flags | UCI_FLAG_STRICT); break;
		case 'S':
			// Without strict mode the parser skips faulty lines; the second flag makes it print
			// each one, so they do not vanish unseen.
			cli.ctx->flags = static_cast<uci_flags>((cli.ctx->flags & ~UCI_FLAG_STRICT) | UCI_FLAG_PERROR);
			break;
		case 't': rc = uci_set_savedir(cli.ctx, optarg); break;
		case 'X': cli.show_names = true; break;
		// Accepted without effect.
		case 'L': break;
		default:
			usage();
			return kUsage;
		}
		// One check for all the options above that call the library.
		if (rc != UCI_OK) {
			report();
			return 1;
		}
	}
	if (optind >= argc) {
		usage();
		return kUsage;
	}
	int ret;
	// batch takes no arguments; with any, it falls through to run, which does not know it and
	// returns kUsage.
	if (!strcasecmp(argv[optind], "batch") && optind + 1 == argc)
		ret = cmd_batch();
	else
		ret = run(std::vector<char *>(argv + optind, argv + argc));
	if (ret == kUsage)
		usage();
	if (cli.input != stdin)
		std::fclose(cli.input);
	// Comes after the command is done, since the packages it used belong to the context.
	uci_free_context(cli.ctx);
	return ret;
}
