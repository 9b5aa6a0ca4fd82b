// LED control entry points: direct programming of the LP5562 and the
// choice between direct control and the LED daemon.
#include "zelt/led.h"

#include "hardware/lp5562.hpp"
#include "zelt_nvram.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace zelt::hardware {
namespace {

const char *const kCustomKeys[4] = {"custom_r_cur", "custom_g_cur", "custom_b_cur", "custom_w_cur"};

// A custom percentage: the decimal value of the key, -1 when unset or not a number.
int custom_percent(const char *key)
{
	const char *v = zeltNvramConfig_get(key);
	if (!*v || std::strlen(v) > 3)
		return -1;
	for (const char *p = v; *p; p++)
		if (*p < '0' || *p > '9')
			return -1;
	return std::atoi(v);
}

Color color_entry(const Color *table, int color)
{
	Color c = table[color];
	if (color == kColorCustom) {
		std::array<int, 4> pct;
		for (int ch = 0; ch < 4; ch++)
			pct[ch] = custom_percent(kCustomKeys[ch]);
		c = with_custom(c, pct);
	}
	return c;
}

int send(const Writes &writes)
{
	int rc = 0;
	for (const auto &w : writes) {
		if (i2cset_lp5562(w.reg, w.value) < 0)
			rc = -1;
		if (w.settle)
			usleep(600);
	}
	return rc;
}

} // namespace
} // namespace zelt::hardware

using namespace zelt::hardware;

extern "C" {

ZELT_API int i2c_led_ctrl_ori(int color, int mode, int brightness, int timeout, int guard, int nowait)
{
	if (color < 0 || color > 8 || mode < 0 || mode > 2 || brightness < 0 || brightness > 100 ||
	    timeout < 0 || timeout > 60 || guard < 0 || guard > 300)
		return -1;

	// Wait while another request's guard interval runs (CONFIG bit 7) and
	// no engine has signalled its end; at most 300 passes of 1 s, in the
	// background. Only a caller that asked to wait is ever detached.
	if (!nowait) {
		bool detached = false;
		for (int pass = 0;; pass++) {
			int config = i2cget_lp5562(reg::kConfig);
			if (config < 0) {
				std::printf("%s(%d) i2cget_lp5562 0x08 fail\n", __func__, __LINE__);
				return -1;
			}
			if (!(config & 0x80))
				break;
			int status = i2cget_lp5562(reg::kStatus);
			if (status < 0) {
				std::printf("%s(%d) i2cget_lp5562 0x0c fail\n", __func__, __LINE__);
				return -1;
			}
			if ((status & 0x06) || pass >= 300)
				break;
			if (!detached) {
				if (daemon(1, 1) < 0)
					std::perror("daemon");
				detached = true;
			}
			sleep(1);
		}
	}
	return send(ori_writes(color_entry(kActionColors, color), mode, brightness, timeout, guard));
}

ZELT_API int i2c_led_ctrl(int color, int mode, int brightness, int timeout, int guard, int nowait)
{
	if (zeltNvramConfig_match("led_ctrl_ori", "1"))
		i2c_led_ctrl_ori(color, mode, brightness, timeout, guard, nowait);
	else
		i2c_led_ctrl_new(color, mode, brightness, timeout, guard, nowait);
	return 0;
}

ZELT_API int qzLedOnOffAll(int on)
{
	return on == 1 ? i2c_led_ctrl(7, 1, 100, 0, 300, 1) : i2c_led_ctrl(7, 0, 0, 0, 300, 1);
}

ZELT_API int qzLedInit(void) { return 0; }
ZELT_API int qzGpioPhy(void) { return 0; }
ZELT_API int qzLedOnOff(void) { return 0; }

ZELT_API int i2c_led_color_ctrl(int color, int action, int percent, int pwm)
{
	if (color < 0 || color > 8) {
		std::printf("%s:%d > led_color=%d\n", __func__, __LINE__, color);
		return -1;
	}
	if (action < 0 || action > 2) {
		std::printf("%s:%d > led_action=%d\n", __func__, __LINE__, action);
		return -1;
	}
	if (percent < 0 || percent > 100) {
		std::printf("%s:%d > led_percent=%d\n", __func__, __LINE__, percent);
		return -1;
	}
	if (pwm < 0 || pwm > 255)
		return -1;
	static const char *const names[4] = {"red", "green", "blue", "white"};
	// The custom percentages scale "on at a percentage" only: full current
	// (2) and off (0) take the table's entry as it is.
	Color entry = action == 1 ? color_entry(kPulseColors, color) : kPulseColors[color];
	Writes w = color_writes(color, entry, action, percent, pwm);
	if (color <= 3)
		std::printf("%s:%d > %s cur_power=%d, pwm=%d\n", __func__, __LINE__, names[color],
			    w[w.size() - 2].value, w.back().value);
	return send(w);
}

ZELT_API int i2c_led_pulse_ctrl(int color, int up, int on, int down, int off)
{
	if (color < 0 || color >= 9 || up < 0 || up > 20 || down < 0 || down > 20 || on < 0 || on > 10 ||
	    off < 0 || off > 10)
		return -1;
	Writes w = pulse_writes(color_entry(kPulseColors, color), up, on, down, off);
	if (color == kColorCustom) {
		// The controller is reset and set up before the percentages are read.
		static const char chan[4] = {'r', 'g', 'b', 'w'};
		for (int ch = 0; ch < 4; ch++) {
			if (!*zeltNvramConfig_get(kCustomKeys[ch])) {
				send(Writes(w.begin(), w.begin() + 4));
				std::printf("no custum_%c_cur\n", chan[ch]);
				return -1;
			}
		}
	}
	return send(w);
}

} // extern "C"
