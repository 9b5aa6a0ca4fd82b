// Model predicates and the other yes/no questions about the unit.
#include "platform/model.hpp"

#include "core/bounded_copy.hpp"
#include "zelt/platform.h"
#include "zelt_nvram.h"

#include <cstdio>
#include <cstring>

// Every model predicate and the models it answers 1 for: the one place these
// lists live. Each line defines one exported predicate.
#define ZELT_MODEL_PREDICATES(X)                                                                   \
	X(is_232_413_413v2_Series, "KXD413", "KXD413v2", "KXD353", "KXD233", "KXD143", "KXD133",   \
	  "KXD243", "KXD423")                                                                      \
	X(is_233_Series, "KXD233", "KXD143", "KXD133", "KXD243")                                   \
	X(is_413v2_Series, "KXD413v2", "KXD353")                                                   \
	X(is_423_Series, "KXD423")                                                                 \
	X(is_526_536_326_Series, "KXA526", "KXA326", "KXA536")                                     \
	X(is_513_Z13_LAN_Series, "KXD513", "KXDZ13")                                               \
	X(is_413_LAN_Series, "KXD413", "KXD413v2", "KXD423")                                       \
	X(is_624_series, "KXF624", "KXF634")                                                       \
	X(is5GFullBand, "KXD413", "KXD143", "KXD133", "KXD243", "KXD233", "KXD413v2", "KXD353",    \
	  "KXD423")                                                                                \
	X(isNewDefaultIP, ZELT_NEW_DEFAULT_IP_MODELS)                                              \
	X(isRestartLANNoNeedReboot, ZELT_NEW_DEFAULT_IP_MODELS)                                    \
	X(isDefault5GEHT80, ZELT_NEW_DEFAULT_IP_MODELS)                                            \
	X(isSharedPortWANLAN, "KXD413", "KXD413v2", "KXD423")                                      \
	X(isAPSSupportTW, "KXD513", "KXD413")                                                      \
	X(isDefaultIoTEnable, "KXD513")                                                            \
	X(isSPF125Above, ZELT_SPF125_MODELS)                                                       \
	X(isSupportAWSNNG, ZELT_SPF125_MODELS)                                                     \
	X(isSupportBLE, "KXD423")                                                                  \
	X(isSupportROUTERMANAGE, "KXD423")

// The predicate list above already uses this macro. That works because a macro body is expanded
// only where it is used, so both lists just have to be defined before ZELT_MODEL_PREDICATES is
// expanded below.
#define ZELT_NEW_DEFAULT_IP_MODELS "KXD143", "KXD133", "KXD243", "KXD233", "KXD413v2", "KXD353", "KXD423"
// The seven models of the list above plus KXD513 and KXD413. The two lists are separate texts, so
// a model added to one does not reach the other.
#define ZELT_SPF125_MODELS                                                                         \
	"KXD143", "KXD133", "KXD243", "KXD233", "KXD413v2", "KXD353", "KXD513", "KXD413", "KXD423"

namespace zelt::platform {

// Codes are compared whole, so "KXD413" does not cover "KXD413v2"; a list that means both must
// name both. NVRAM is read on each call and nothing is cached.
bool model_in(std::span<const char *const> models)
{
	const char *hwver = zeltNvramConfig_get("hwver");
	for (const char *m : models)
		if (std::strcmp(hwver, m) == 0)
			return true;
	return false;
}

// The whole format is checked before anything is written, which is how a refused format leaves buf
// untouched. "%-10.3s|%s" passes with two conversions; "%d" is refused.
bool render_text_format(char *buf, size_t size, const char *format, const char *value)
{
	int conversions = 0;
	for (const char *p = format; *p; ++p) {
		if (*p != '%')
			continue;
		// "%%" prints a percent sign and takes no argument. p now stands on the second '%', and
		// the loop's own step moves past it, so it is not read as the start of a conversion.
		if (*++p == '%')
			continue;
		// Flags, width and precision are skipped in the order printf expects them. A '*' is in
		// none of these sets, so it fails the 's' test below; it would make snprintf read an int
		// where a string pointer is passed.
		p += std::strspn(p, "-+ #0");
		p += std::strspn(p, "0123456789");
		if (*p == '.') {
			++p;
			p += std::strspn(p, "0123456789");
		}
		// This also ends the scan for a format whose last character is '%': p is then on the
		// terminator, and returning here keeps the loop from stepping past it.
		if (*p != 's')
			return false;
		++conversions;
	}
	// Spare arguments are ignored by snprintf, so each %s gets the value.
	if (conversions > 4)
		return false;
	// Four copies of value match the limit of four conversions; raising one means raising the
	// other. Text too long for buf is cut, and the result is still true.
	std::snprintf(buf, size, format, value, value, value, value);
	return true;
}

} // namespace zelt::platform

using zelt::platform::model_in;

extern "C" {

// Each predicate gets its own constant array, whose length the span takes over. A list macro
// passed as an argument is expanded before it lands in the braces, so its commas separate array
// elements.
#define ZELT_DEFINE_PREDICATE(name, ...)                                                           \
	int name(void)                                                                             \
	{                                                                                          \
		static constexpr const char *kModels[] = {__VA_ARGS__};                           \
		return model_in(kModels) ? 1 : 0;                                                  \
	}
ZELT_MODEL_PREDICATES(ZELT_DEFINE_PREDICATE)
#undef ZELT_DEFINE_PREDICATE

int is_wifi7_satellite(char *model)
{
	static constexpr const char *kSatellites[] = {
		"KXD462", "KXD512", "KXDZ12", "KXD412",   "KXD232", "KXD242",
		"KXD132", "KXD142", "KXD412v2", "KXD352", "KXD422",
	};
	// The line feeds are overwritten in the caller's own buffer, so model must point to writable
	// text and stays shortened after the call.
	if (!model)
		return 0;
	// Callers hand in lines read from files; the line feeds end the text.
	for (char *p = model; (p = std::strchr(p, '\n')); ++p)
		*p = '\0';
	// The text now ends where its first line feed was, so "KXD422\n" compares as "KXD422".
	for (const char *s : kSatellites)
		if (std::strcmp(model, s) == 0)
			return 1;
	return 0;
}

int be_base(void) { return zeltNvramConfig_match("act_as_base", "1") ? 1 : 0; }

int isPRSku(void) { return zeltNvramConfig_match("sku_name", "PR") ? 1 : 0; }

// "RU" is enough alone, while "WW" counts only together with the region "Russian".
int is_russian_case(void)
{
	if (zeltNvramConfig_match("sku_name", "RU"))
		return 1;
	return zeltNvramConfig_match("sku_name", "WW") && zeltNvramConfig_match("gui_region", "Russian");
}

// buffer must hold 256 bytes. With the format "%sG" the result is "5G" or "2.4G". A null format or
// one that is refused gives "", and only a null buffer gives NULL.
char *get_default_BHconnection_type(char *buffer, const char *format)
{
	if (!buffer)
		return nullptr;
	const bool five = zeltNvramConfig_match("sku_name", "NA") ||
			  zeltNvramConfig_match("sku_name", "US") ||
			  zeltNvramConfig_match("hwver", "KXD413");
	// A refused format leaves the buffer as it was, so it is emptied here; otherwise the caller
	// would read its old content as the answer.
	if (!format || !zelt::platform::render_text_format(buffer, 256, format, five ? "5" : "2.4"))
		buffer[0] = '\0';
	return buffer;
}

} // extern "C"
