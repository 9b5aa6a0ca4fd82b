// LP5562 register programs, computed without touching the bus: each LED
// operation is a list of register writes that the C entry points send with
// i2cset_lp5562 (and that the tests compare byte for byte).
#pragma once
#include "core/internal.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace zelt::hardware {

namespace reg {
constexpr uint8_t kEnable = 0x00, kOpMode = 0x01, kConfig = 0x08, kStatus = 0x0C, kReset = 0x0D,
		  kEngine1 = 0x10, kEngine2 = 0x30, kLedMap = 0x70;
constexpr uint8_t kPwm[4] = {0x04, 0x03, 0x02, 0x0E};     // red, green, blue, white
constexpr uint8_t kCurrent[4] = {0x07, 0x06, 0x05, 0x0F}; // red, green, blue, white
constexpr uint8_t kEngine1Map[4] = {0x10, 0x04, 0x01, 0x40};
} // namespace reg

constexpr int kColorCustom = 8;
constexpr int kColorCount = 9;

// Current and PWM of the red, green, blue and white channels.
struct Color {
	std::array<uint8_t, 4> current;
	std::array<uint8_t, 4> pwm;
};

// The two colour tables differ only in the custom entry.
extern const Color kActionColors[kColorCount];
extern const Color kPulseColors[kColorCount];

// Brightness percentages of the custom colour ("custom_r_cur" ...); a value
// of 1..99 replaces that channel's current by value * 255 / 100.
Color with_custom(Color c, const std::array<int, 4> &percent);

struct Write {
	uint8_t reg;
	uint8_t value;
	bool settle = false; // wait 600 us after this write (chip enable)
};
using Writes = std::vector<Write>;

// i2c_led_ctrl_ori after its argument checks and guard wait.
Writes ori_writes(Color c, int mode, int brightness, int timeout, int guard);
// i2c_led_color_ctrl after its argument checks.
Writes color_writes(int color, Color table_entry, int action, int percent, int pwm);
// i2c_led_pulse_ctrl after its argument checks.
Writes pulse_writes(Color c, int up, int on, int down, int off);

} // namespace zelt::hardware
