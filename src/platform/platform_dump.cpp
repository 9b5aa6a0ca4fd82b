#include "platform/platform_dump.hpp"

#include "core/fd.hpp"
#include "platform/platform_table.hpp"

#include <cstdio>
#include <string>

namespace zelt::platform {
namespace {

std::string paren(const char *text)
{
	// printf would be handed NULL here; spell out what glibc would show.
	return std::string("(") + (text ? text : "(null)") + ")\n";
}

} // namespace

// Appending: the same on the console device, and a file that collects every
// line where the console is a file.
void console_line(std::string_view text)
{
	if (FilePtr con = open_file("/dev/console", "a"))
		std::fwrite(text.data(), 1, text.size(), con.get());
}

const char *specified_text(int index, int row, const LineSink &emit)
{
	if (!valid_row(row) || !valid_param(index))
		return nullptr;
	if (!(index <= 7 || (index >= 19 && index <= 24)))
		return nullptr;
	const char *text = field_text(g_platform_info[row], kParamFields[index].offset);
	if (index == 5 || index == 19) {
		emit("get_platform_param_specified_product:" + std::to_string(__LINE__) +
		     " value(" + text + ")\n");
	}
	return text;
}

void dump_row(int row, const LineSink &emit)
{
	if (!valid_row(row))
		return;
	const platform_info &p = g_platform_info[row];
	for (int i = 0; i <= 7; ++i)
		emit(paren(field_text(p, kParamFields[i].offset)));
	for (int i = 8; i <= 18; ++i)
		emit("(" + std::to_string(field_int(p, kParamFields[i].offset)) + ")\n");
	for (int i = 19; i <= 55; ++i)
		emit(paren(specified_text(i, row, emit)));
}

} // namespace zelt::platform
