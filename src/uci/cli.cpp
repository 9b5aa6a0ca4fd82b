// Command-line entry: a firmware tool hands its arguments here so that shell
// scripts reach the UCI wrapper.
#include "core/c_boundary.hpp"
#include "zelt/netuci.h"
#include "zelt/uciwrap.h"
#include "zelt/wireless_son.h"

#include <cstdio>
#include <cstring>

namespace zelt::uci {
namespace {

// True when the operands argv[2 .. 1+n] are there; else the usage line.
bool operands(int argc, char **argv, int n, const char *usage)
{
	// The count is tested before the pointer, so argv is not read past argc. With n = 2 and argc =
	// 3, argv[2] passes and i = 3 prints the usage line.
	for (int i = 2; i < 2 + n; i++)
		if (i >= argc || !argv[i]) {
			std::fprintf(stderr, "usage: %s %s\n", argv[1], usage);
			return false;
		}
	return true;
}

// Runs one command per call and returns 0 on every path, also for a missing operand or an unknown
// command, so a script cannot tell success from the result.
int uci_main(int argc, char **argv)
{
	if (argc < 2 || !argv || !argv[1])
		return 0;
	const char *cmd = argv[1];
	// Whole words are compared, so "add" does not catch "add_list" and the order of these branches
	// is free.
	auto is = [cmd](const char *name) { return std::strcmp(cmd, name) == 0; };

	if (is("commit")) {
		std::puts("zeltUciConfig_commit");
		zeltUciConfig_commit();
	} else if (is("set")) {
		if (operands(argc, argv, 2, "<tuple> <value>")) {
			std::puts("zeltUciConfig_set");
			// This leaves a saved change, as Batch does; "commit" is a command of its own, so a
			// script can make several changes first.
			zeltUciConfig_set(argv[2], argv[3]);
		}
	} else if (is("get")) {
		if (operands(argc, argv, 1, "<tuple>"))
			std::printf("zeltUciConfig_get: %s\n", zeltUciConfig_get(argv[2]));
	} else if (is("add")) {
		if (operands(argc, argv, 2, "<package> <type>")) {
			std::puts("zeltUciConfig_add");
			zeltUciConfig_add(argv[2], argv[3]);
		}
	} else if (is("add_list")) {
		if (operands(argc, argv, 2, "<tuple> <value>")) {
			std::puts("zeltUciConfig_add_list");
			zeltUciConfig_add_list(argv[2], argv[3]);
		}
	} else if (is("del_list")) {
		if (operands(argc, argv, 1, "<tuple>=<value>")) {
			std::puts("zeltUciConfig_del_list");
			// The tuple and the value arrive as one argument joined by "=", unlike "add_list",
			// which takes two.
			zeltUciConfig_del_list(argv[2]);
		}
	} else if (is("delete")) {
		if (operands(argc, argv, 1, "<tuple>[=<index>]")) {
			std::puts("zeltUciConfig_delete");
			zeltUciConfig_delete(argv[2]);
		}
	} else if (is("read")) {
		if (operands(argc, argv, 1, "<tuple>")) {
			std::puts("zeltUciConfig_read");
			char buf[ZELT_UCI_READ_SIZE] = "";
			zeltUciConfig_read(argv[2], buf);
		}
	} else if (is("deleteSections")) {
		if (operands(argc, argv, 2, "<package> <type>")) {
			std::puts("zeltUciConfig_deleteSections");
			zeltUciConfig_deleteSections(argv[2], argv[3]);
		}
	} else if (is("convert_pf")) {
		std::puts("convert_pf_param2uci");
		convert_pf_param2uci();
	} else if (std::strncmp(cmd, "convert_lbd", 11) == 0) {
		// Only the first 11 characters are compared, so any longer word that starts with
		// "convert_lbd" lands here too. fputs adds no line break, so later output continues on the
		// same line.
		std::fputs("convert_wlan_lbd_params", stdout);
		convert_wlan_lbd_params();
	} else {
		std::puts("Unknow.");
	}
	// Pushes buffered text out before control returns to the calling tool, which may write to the
	// same output by other means.
	std::fflush(stdout);
	return 0;
}

} // namespace
} // namespace zelt::uci

extern "C" ZELT_API int zeltUciConfig_main(int argc, char **argv)
{
	return c_boundary(0, [&] { return zelt::uci::uci_main(argc, argv); });
}
