/*
 * Hands a finished command line to the C library's shell call unchanged.
 */
#include "flash/shell.hpp"

#include <cstdlib>

namespace zelt::flash {

int run_shell(const std::string &line)
{
	return std::system(line.c_str());
}

} // namespace zelt::flash
