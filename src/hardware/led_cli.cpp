// The ledctrl, ledcolorctrl and ledpulsectrl command front ends.
#include "zelt/led.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// The index is the colour number handed to the LED functions, so the order must match the colour
// tables. The custom entry stays last so that color_arg can leave it out by stopping at 8.
const char *const kColors[9] = {"red", "green", "blue", "white", "amber", "cyan", "magenta", "all", "custom"};

// Exact, case-sensitive match: "red" gives 0, "Red" gives nothing.
std::optional<int> color_arg(const char *s, bool custom_allowed)
{
	for (int i = 0; i < (custom_allowed ? 9 : 8); i++)
		if (std::strcmp(s, kColors[i]) == 0)
			return i;
	return std::nullopt;
}

// A whole decimal number within [lo, hi].
std::optional<int> number_arg(const char *s, int lo, int hi)
{
	// strtol turns an empty string into 0 without reporting an error, so it is refused beforehand.
	if (!s || !*s)
		return std::nullopt;
	// strtol sets errno on overflow but does not clear it on success; an old value would reject a
	// good number.
	errno = 0;
	char *end = nullptr;
	long v = std::strtol(s, &end, 10);
	// Unread text fails the argument, so "50%" is refused. The range is tested while v is still a
	// long, before the cast could lose bits.
	if (errno || *end || v < lo || v > hi)
		return std::nullopt;
	return static_cast<int>(v);
}

// Notes common to the two commands that accept the custom colour.
void shared_usage()
{
	std::puts("for beta board led, you need to execute following command:");
	std::puts("nvram set i2c_led_4_out=1");
	std::puts("nvram commit");
	std::puts("for custom color, you need to execute following command first:");
	std::puts("nvram set custom_r_cur= [red led brightness percent: 0-100]");
	std::puts("nvram set custom_g_cur= [green brightness percent: 0-100]");
	std::puts("nvram set custom_b_cur= [blue brightness percent: 0-100]");
	std::puts("nvram set custom_w_cur= [white brightness percent: 0-100]");
}

// Like the other usage functions it returns 0, so a rejected command line gives the same result as
// an accepted one.
int ledctrl_usage()
{
	std::puts("Usage: ledctrl [red/green/blue/white/amber/cyan/magenta/all] [off/on/blink] "
		  "[brightness percent: 0-100] [timeout: 0-60 seconds, 0 means no timeout] "
		  "[guard interval: 0-300 seconds, 0 means no guard interval]");
	std::puts("Only one led(combine RGBW) here, so the current action will override the last action");
	std::puts("Guard interval means the LED status can't be changed during guard interval");
	std::puts("e.g. Solid white: ledctrl white on");
	std::printf("e.g. Solid white and brightness is 50%%: ledctrl white on 50\n");
	std::puts("e.g. Blink red: ledctrl red blink");
	std::printf("e.g. Solid Magenta 10 seconds(brightness is 100%%): ledctrl magenta on 100 10\n");
	std::printf("e.g. Solid Cyan (brightness is 100%%) with 5s guard interval: ledctrl cyan on 100 0 5\n");
	return 0;
}

int color_usage()
{
	std::puts("Usage: ledcolorctrl [red/green/blue/white/amber/cyan/magenta/all/custom] [off/on] "
		  "[brightness percent: 0-100] [pwm: 0~255]");
	std::puts("e.g. Solid white: ledcolorctrl white on 100");
	std::printf("e.g. Solid white and brightness is 50%%: ledcolorctrl  white on 50\n");
	shared_usage();
	return 0;
}

int pulse_usage()
{
	std::puts("Usage: ledpulsectrl [red/green/blue/white/amber/cyan/magenta/all/custom] "
		  "[pulse up time: 1-20 (128ms)] [stay on time: 1-10 (100ms)] [pulse down time: 1-20 (128ms)] "
		  "[stay off time: 1-10 (100ms)]");
	std::puts("e.g. pulse white: ledpulsectrl white 20 10 20 10");
	std::puts("means pulse white: 2560ms for light up , stay up for 1000ms, 2560ms for off,stay off for 1000ms");
	shared_usage();
	return 0;
}

} // namespace

extern "C" {

// Options are positional, so a guard interval needs a brightness and a timeout before it. Nothing
// reaches the LED until every argument has passed its check.
ZELT_API int ledctrl(int argc, char **argv)
{
	if (!argv || argc < 3 || argc > 7)
		return ledctrl_usage();
	auto color = color_arg(argv[1], false);
	// An unknown word becomes -1 and is refused together with a bad colour.
	int mode = !std::strcmp(argv[2], "off") ? 0 : !std::strcmp(argv[2], "on") ? 1
		 : !std::strcmp(argv[2], "blink") ? 2 : -1;
	if (!color || mode < 0)
		return ledctrl_usage();
	// Columns are brightness, timeout, guard and the nowait flag; the last is accepted although
	// the usage text does not list it.
	const int lo[4] = {0, 0, 0, 0}, hi[4] = {100, 60, 300, 1}, dflt[4] = {100, 0, 0, 0};
	int v[4];
	// For "ledctrl red on 50 10", argc is 5: v[0] and v[1] become 50 and 10, v[2] and v[3] take
	// their default of 0.
	for (int i = 0; i < 4; i++) {
		if (argc > 3 + i) {
			auto n = number_arg(argv[3 + i], lo[i], hi[i]);
			if (!n)
				return ledctrl_usage();
			v[i] = *n;
		} else {
			v[i] = dflt[i];
		}
	}
	// The LED result is not passed on: a well-formed command returns 0 whatever happens on the bus
	// or in the daemon.
	i2c_led_ctrl(*color, mode, v[0], v[1], v[2], v[3]);
	return 0;
}

// Takes the custom colour but no blink. Brightness and PWM are both optional, and PWM needs
// brightness before it.
ZELT_API int led_color_ctrl(int argc, char **argv)
{
	if (!argv || argc < 3 || argc > 5)
		return color_usage();
	auto color = color_arg(argv[1], true);
	int action = !std::strcmp(argv[2], "off") ? 0 : !std::strcmp(argv[2], "on") ? 1 : -1;
	if (!color || action < 0)
		return color_usage();
	// Full brightness and full duty apply when the arguments are left out.
	int percent = 100, pwm = 255;
	if (argc > 3) {
		auto n = number_arg(argv[3], 0, 100);
		if (!n)
			return color_usage();
		percent = *n;
		std::printf("%s:%d led_percent %d\n", __func__, __LINE__, percent);
	}
	if (argc > 4) {
		auto n = number_arg(argv[4], 0, 255);
		if (!n)
			return color_usage();
		pwm = *n;
		std::printf("%s:%d pwm_reg_val %d\n", __func__, __LINE__, pwm);
	}
	i2c_led_color_ctrl(*color, action, percent, pwm);
	return 0;
}

// All four times are required, so argc must be exactly 6; that check also makes argv[1] to argv[5]
// usable below.
ZELT_API int led_pulse_ctrl(int argc, char **argv)
{
	if (!argv || argc != 6)
		return pulse_usage();
	auto color = color_arg(argv[1], true);
	// The lower limit is 1 here, although i2c_led_pulse_ctrl itself also accepts 0. Units are 128
	// ms for the ramps and 100 ms for the stays, so "20 10 20 10" means 2560, 1000, 2560 and 1000
	// ms.
	auto up = number_arg(argv[2], 1, 20), on = number_arg(argv[3], 1, 10);
	auto down = number_arg(argv[4], 1, 20), off = number_arg(argv[5], 1, 10);
	if (!color || !up || !on || !down || !off)
		return pulse_usage();
	i2c_led_pulse_ctrl(*color, *up, *on, *down, *off);
	return 0;
}

} // extern "C"
