// Command line and URL of the FTP download.
#include "firmware/firmware.hpp"

#include "core/bounded_copy.hpp"
#include "core/c_boundary.hpp"
#include "core/command.hpp"
#include "zelt/firmware.h"

#include <string>
#include <initializer_list>

namespace zelt::firmware {

namespace {

constexpr std::string_view kRefused = ";<>\"'%`\\";

bool has_refused(std::string_view text)
{
	return text.find_first_of(kRefused) != std::string_view::npos;
}

} // namespace

std::string ftp_save_path(std::string_view a, std::string_view b, std::string_view c)
{
	if (c.starts_with('/'))
		return std::string(c);
	std::string path;
	for (std::string_view part : {a, b, c}) {
		if (part.empty())
			continue;
		path += '/';
		path += part;
	}
	return path;
}

std::optional<std::string> ftpc_command(std::string_view server, std::string_view dir,
					std::string_view user, std::string_view password,
					std::string_view file, std::string_view save)
{
	if (has_refused(user) || has_refused(dir))
		return std::nullopt;
	// The client takes its password only as the -p word.
	return Command("ftpc ")
		.quoted(server)
		.text(" -d ")
		.quoted(dir)
		.text(" -u ")
		.quoted(user)
		.text(" -p ")
		.quoted(password)
		.text(" -f ")
		.quoted(file)
		.text(" -s ")
		.quoted(save)
		.text(" &")
		.str();
}

} // namespace zelt::firmware

using namespace zelt;
using namespace zelt::firmware;

extern "C" {

ZELT_API int gen_ftpc_cmd(char *out, int size, const char *server, const char *dir, const char *user,
			  const char *password, const char *file, const char *a, const char *b, const char *c,
			  char *save, int save_size)
{
	if (!out || size <= 0)
		return -1;
	out[0] = '\0';
	if (!server || !dir || !user || !password || !file || !a || !b || !c || !*dir || !*file)
		return -1;
	if (!save || save_size <= 0)
		return -1;
	return c_boundary(-1, [&] {
		std::string path = ftp_save_path(a, b, c);
		if (path.empty() || !fits(static_cast<size_t>(save_size), path))
			return -1;
		auto line = ftpc_command(server, dir, user, password, file, path);
		// At most size - 2 characters, as the client's readers expect; a
		// command cut shorter could lose a closing quote, so none is given.
		if (!line || line->size() + 2 > static_cast<size_t>(size))
			return -1;
		bounded_copy(save, static_cast<size_t>(save_size), path);
		bounded_copy(out, static_cast<size_t>(size), *line);
		return 0;
	});
}

ZELT_API int gen_ftp_url(char *out, const char *host, const char *first, const char *second, const char *a,
			 const char *b, const char *c)
{
	if (!out)
		return -1;
	out[0] = '\0';
	if (!host || !first || !second || !a || !b || !c || !*host || !*c)
		return -1;
	return c_boundary(-1, [&] {
		std::string url = std::string("ftp://") + first + ":" + second + host + ftp_save_path(a, b, c);
		if (!fits(ZELT_FTP_URL_SIZE, url))
			return -1;
		bounded_copy(out, ZELT_FTP_URL_SIZE, url);
		return 0;
	});
}

} // extern "C"
