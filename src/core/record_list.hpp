// "@" record lists inside NVRAM values: the tables of rules and reservations
// (firewall, VLAN, 6rd, DHCP) are one value of records, each record a group
// of ';' fields ended by '@':  1;80;ftp@2;443;web@  (some tables also put a
// ';' after the last field: 1;80;ftp;@).
//
// Reading:
//   static constexpr Field kLayout[] = {{FieldKind::Int}, {FieldKind::Int},
//                                       {FieldKind::Text, 15}};
//   for (auto rec : split_records(value)) {
//       auto r = scan_record(rec, kLayout);
//       if (r.size() < 3)
//           continue;               // short or malformed record
//       use(r[0].number, r[2].text);
//   }
// Writing (the table's buffer size, as its callers keep it):
//   RecordWriter w(4096);
//   w.add({"1", "80", "ftp"});      // false when the record did not fit
//   zeltNvramConfig_set(key, w.value().c_str());
#pragma once
#include "core/internal.hpp"

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelt::core {

// The records of a value: split at '@', empty records vanish.
std::vector<std::string_view> split_records(std::string_view value);

// The fields of one record: split at every ';', empty fields kept; a single
// ';' just before the record's end does not start a field.
std::vector<std::string_view> split_fields(std::string_view record);

enum class FieldKind {
	Int,  // decimal int: optional blanks and sign, digits, nothing else
	Text, // any text without ';', cut to width characters (0: no limit)
};

struct Field {
	FieldKind kind;
	size_t width = 0;
};

struct ScannedField {
	std::string text; // the field as stored (cut to the width for Text)
	long number = 0;  // Int fields only
};

// Reads the record's fields by the layout, in order, as a scan pattern such
// as "%d;%d;%15[^;]" would: it stops at the first missing field or the
// first Int field that is not a number, so size() < layout.size() tells a
// short or malformed record. A Text field longer than its width is cut to
// it (the fields after it are still read). Extra fields are ignored.
std::vector<ScannedField> scan_record(std::string_view record, std::span<const Field> layout);

// Rebuilds a record-list value into a buffer of a fixed size (the text
// stays below size characters). A record that would not fit is left out
// with "<func>(<line>) buf size is insufficient!!" on standard output, the
// caller's name and line; later, shorter records may still go in.
class RecordWriter {
public:
	explicit RecordWriter(size_t size, bool sep_before_end = false)
		: size_(size), sep_before_end_(sep_before_end) {}

	bool add(std::initializer_list<std::string_view> fields,
		 const char *func = __builtin_FUNCTION(), int line = __builtin_LINE());
	bool add(std::span<const std::string> fields,
		 const char *func = __builtin_FUNCTION(), int line = __builtin_LINE());
	// A record whose fields are already joined with ';' ('@' is added).
	bool add_joined(std::string_view fields,
			const char *func = __builtin_FUNCTION(), int line = __builtin_LINE());

	const std::string &value() const { return value_; }
	size_t skipped() const { return skipped_; }

private:
	size_t size_;
	bool sep_before_end_;
	std::string value_;
	size_t skipped_ = 0;
};

} // namespace zelt::core
