// Many changes to one package in one libuci context, saved once: the same
// saved changes as the one-shot calls (zeltUciConfig_set, _add, _add_list),
// without loading the package and its saved changes again per change.
//
//   Batch b("caller", "wireless");
//   b.set("wireless.wifi0.channel", "36");   // 0, 1 or 3 as zeltUciConfig_set
//   b.save();                                // also done by the destructor
#pragma once
#include "core/internal.hpp"

#include <optional>
#include <string>

struct uci_context;
struct uci_package;
struct uci_ptr;

namespace zelt::uci {

class Batch {
public:
	// func names the caller in reports (standard error, as the one-shot calls).
	Batch(const char *func, const char *package);
	~Batch();
	Batch(const Batch &) = delete;
	Batch &operator=(const Batch &) = delete;

	// A plain option's value (cut to ZELT_UCI_GET_SIZE - 1 bytes), else "".
	std::string get(const std::string &tuple);
	// The same, nullopt when there is no such plain option.
	std::optional<std::string> find(const std::string &tuple);
	// Sets an option or section; an empty value removes it. 0; 1 failed or
	// a value with control characters (other than tab and line breaks) that
	// the package file cannot hold; 3 lookup failed.
	int set(const std::string &tuple, const char *value);
	// Appends an anonymous section of type and prints its name on standard
	// output. 0 or libuci's code.
	int add_section(const char *type);
	// Appends value to the list option unless an item already equals it.
	// 0 (also when present) or 1.
	int add_list_once(const std::string &tuple, const char *value);
	// Writes the changes made so far as saved changes. 0 or libuci's code.
	int save();

private:
	bool look_up(const std::string &tuple, ::uci_ptr &ptr, std::string &text);

	const char *func_;
	std::string package_;
	uci_context *ctx_ = nullptr;
	uci_package *pkg_ = nullptr;
	bool dirty_ = false;
};

} // namespace zelt::uci
