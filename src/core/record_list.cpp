// "@" record lists: split, scan by a field layout, rebuild into a fixed size.
#include "core/record_list.hpp"
#include "core/diag.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace zelt::core {

// The views point into value's storage, so that text must outlive them. Text after the last '@'
// counts as a record too: "1;80@@2;443" gives "1;80" and "2;443".
std::vector<std::string_view> split_records(std::string_view value)
{
	std::vector<std::string_view> out;
	size_t pos = 0;
	while (pos < value.size()) {
		size_t end = value.find('@', pos);
		if (end == std::string_view::npos)
			end = value.size();
		if (end > pos)
			out.push_back(value.substr(pos, end - pos));
		pos = end + 1;
	}
	return out;
}

// "1;;ftp;" gives "1", "" and "ftp". An empty record gives one empty field, not none, which is why
// scan_record tests for it first.
std::vector<std::string_view> split_fields(std::string_view record)
{
	std::vector<std::string_view> out;
	if (!record.empty() && record.back() == ';')
		record.remove_suffix(1);
	for (;;) {
		size_t semi = record.find(';');
		out.push_back(record.substr(0, semi));
		if (semi == std::string_view::npos)
			break;
		record.remove_prefix(semi + 1);
	}
	return out;
}

namespace {

bool parse_int(std::string_view field, long &out)
{
	// strtol needs a terminated text; fields of numbers are short.
	if (field.empty() || field.size() > 32)
		return false;
	std::string text(field);
	char *end = nullptr;
	// strtol leaves errno alone on success, so an old ERANGE would otherwise reject a good number.
	errno = 0;
	long v = std::strtol(text.c_str(), &end, 10);
	// "80x" fails because end stops at the 'x'. The int limits matter where long is wider than
	// int. On failure out is left unchanged.
	if (end == text.c_str() || *end || errno == ERANGE || v < INT_MIN || v > INT_MAX)
		return false;
	out = v;
	return true;
}

} // namespace

std::vector<ScannedField> scan_record(std::string_view record, std::span<const Field> layout)
{
	std::vector<ScannedField> out;
	if (record.empty())
		return out;
	auto fields = split_fields(record);
	for (size_t i = 0; i < layout.size() && i < fields.size(); i++) {
		ScannedField f;
		if (layout[i].kind == FieldKind::Int) {
			if (!parse_int(fields[i], f.number))
				break;
			f.text.assign(fields[i]);
		} else {
			auto t = fields[i];
			if (layout[i].width && t.size() > layout[i].width)
				t = t.substr(0, layout[i].width);
			f.text.assign(t);
		}
		out.push_back(std::move(f));
	}
	return out;
}

bool RecordWriter::add_joined(std::string_view fields, const char *func, int line)
{
	// Counts the '@' and, if asked for, the ';' before it: "1;80;ftp" needs 9 characters, or 10
	// with the separator.
	size_t need = fields.size() + (sep_before_end_ ? 2 : 1);
	// The >= keeps one byte for a terminating NUL: with size 10 the value may reach 9 characters.
	// The test comes before the first append, so a refused record leaves no partial text.
	if (value_.size() + need >= size_) {
		diag(stdout, func, line, "buf size is insufficient!!\n");
		skipped_++;
		return false;
	}
	value_.append(fields);
	if (sep_before_end_)
		value_ += ';';
	value_ += '@';
	return true;
}

bool RecordWriter::add(std::initializer_list<std::string_view> fields, const char *func, int line)
{
	std::string joined;
	// A flag, because joined is still empty after an empty first field and could not tell that a
	// ';' is due.
	bool first = true;
	for (auto f : fields) {
		if (!first)
			joined += ';';
		joined.append(f);
		first = false;
	}
	return add_joined(joined, func, line);
}

bool RecordWriter::add(std::span<const std::string> fields, const char *func, int line)
{
	std::string joined;
	for (size_t i = 0; i < fields.size(); i++) {
		if (i)
			joined += ';';
		joined += fields[i];
	}
	return add_joined(joined, func, line);
}

} // namespace zelt::core
