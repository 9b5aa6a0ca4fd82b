/*
 * Turns a colour and an effect into an ordered list of LP5562 register writes, without any bus
 * access. A table entry, adjusted by with_custom for the custom colour, goes into one of three
 * builders, and the order of the list is the order on the bus. Steady light without a time limit
 * sets current and PWM directly; blinking, timed and pulsing light load a program into engine 1,
 * and a guard interval runs on engine 2. Programs are loaded between the operation mode write that
 * opens engine memory and the one that sets it running. Ranges are not checked here, so callers
 * must do it first.
 */
#include "hardware/lp5562.hpp"

#include <cmath>

namespace zelt::hardware {

// clang-format off
#define C(rc, rp, gc, gp, bc, bp, wc, wp) Color{{rc, gc, bc, wc}, {rp, gp, bp, wp}}
// Indexed by colour number. The custom entry has zero currents, so a channel without a percentage
// of 1 to 99 gets no current write.
const Color kActionColors[kColorCount] = {
	C(255, 255,   0,   0,   0,   0,   0,   0), // red
	C(  0,   0, 255, 255,   0,   0,   0,   0), // green
	C(  0,   0,   0,   0, 255, 255,   0,   0), // blue
	C(  0,   0,   0,   0,   0,   0, 255, 255), // white
	C(255, 255,  48, 255,   0,   0,   0,   0), // amber
	C(  0,   0, 255, 255, 112, 255,   0,   0), // cyan
	C(255, 255,   0,   0, 128, 255,   0,   0), // magenta
	C(255, 255, 255, 255, 255, 255, 255, 255), // all
	C(  0, 255,   0, 255,   0, 255,   0, 255), // custom
};
// Here the custom currents start at 255 instead. The other entries are copied from the table
// above, which must therefore be defined first.
const Color kPulseColors[kColorCount] = {
	kActionColors[0], kActionColors[1], kActionColors[2], kActionColors[3],
	kActionColors[4], kActionColors[5], kActionColors[6], kActionColors[7],
	C(255, 255, 255, 255, 255, 255, 255, 255), // custom
};
#undef C
// clang-format on

Color with_custom(Color c, const std::array<int, 4> &percent)
{
	// 50 becomes 50 * 255 / 100 = 127. Values outside 1 to 99, including 0, 100 and the -1 of an
	// unset key, keep the table's current.
	for (int ch = 0; ch < 4; ch++)
		if (percent[ch] >= 1 && percent[ch] <= 99)
			c.current[ch] = static_cast<uint8_t>(percent[ch] * 255 / 100);
	return c;
}

namespace {

// Engine memory takes the high byte first: 0x40FF at 0x10 puts 0x40 in 0x10 and 0xFF in 0x11. The
// address moves on by two, ready for the next word.
void put_word(Writes &w, uint8_t &at, unsigned word)
{
	w.push_back({at++, static_cast<uint8_t>(word >> 8)});
	w.push_back({at++, static_cast<uint8_t>(word & 0xFF)});
}

// Non-zero currents, then the engine-1 map of those channels.
void engine_currents(Writes &w, const Color &c)
{
	// A channel with zero current gets neither a write nor a map bit, so the engine does not drive
	// it. Amber uses red and green: 0x10 | 0x04 = 0x14.
	uint8_t map = 0;
	for (int ch = 0; ch < 4; ch++) {
		if (!c.current[ch])
			continue;
		w.push_back({reg::kCurrent[ch], c.current[ch]});
		map |= reg::kEngine1Map[ch];
	}
	w.push_back({reg::kLedMap, map});
}

} // namespace

Writes ori_writes(Color c, int mode, int brightness, int timeout, int guard)
{
	// Scaled copy: the table itself never changes between calls.
	for (auto &cur : c.current)
		cur = static_cast<uint8_t>(cur * brightness / 100);

	Writes w;
	w.push_back({reg::kReset, 0xFF});
	// The reset alone turns the LED off, so nothing follows it.
	if (mode == 0 || brightness == 0)
		return w;

	// Nothing has to be timed here, so the engines stay out of it: the zero map gives the outputs
	// to the PWM registers.
	if (mode == 1 && timeout == 0 && guard == 0) {
		w.push_back({reg::kEnable, 0x40, true});
		w.push_back({reg::kConfig, 0x01});
		w.push_back({reg::kLedMap, 0x00});
		for (int ch = 0; ch < 4; ch++) {
			if (c.current[ch])
				w.push_back({reg::kCurrent[ch], c.current[ch]});
			if (c.pwm[ch])
				w.push_back({reg::kPwm[ch], c.pwm[ch]});
		}
		return w;
	}

	w.push_back({reg::kEnable, 0xC0, true});
	// Puts engine 1, and with a guard engine 2 as well, in load mode; program memory has to be
	// written in this mode.
	w.push_back({reg::kOpMode, static_cast<uint8_t>(guard ? 0x14 : 0x10)});
	// Bit 7 marks a running guard interval; i2c_led_ctrl_ori reads it back to decide whether a
	// later request must wait.
	w.push_back({reg::kConfig, static_cast<uint8_t>(guard ? 0x81 : 0x01)});
	engine_currents(w, c);

	uint8_t at = reg::kEngine1;
	if (mode == 1) {
		put_word(w, at, 0x40FF); // PWM full
		put_word(w, at, 0x7F00); // wait about 1 s
		// The first pass is already one second, so the loop adds timeout - 1 more. A timeout of 10
		// gives 0xA001 + (9 << 7) = 0xA481, jumping back to step 1, the wait. For 1 the word is
		// left out, because a count of 0 would never end.
		if (timeout != 1)        // loop count 0 (no timeout) repeats forever
			put_word(w, at, 0xA001 + (static_cast<unsigned>(timeout - 1 < 0 ? 0 : timeout - 1) << 7));
		put_word(w, at, 0xD800);
	} else {
		for (unsigned word : {0x0A7Fu, 0x0A7Eu, 0x4D00u, 0x0AFEu, 0x0AFFu, 0x5300u})
			put_word(w, at, word); // ramp up, wait, ramp down, wait: about 3 s
		if (timeout) {
			// Rounds up to whole 3 s passes: 10 seconds gives 12 / 3 - 1 = 3 repeats after the
			// first pass, about 12 s. For 1 to 3 seconds n is 0 and the loop word is skipped,
			// since it would repeat forever.
			int n = (timeout + 2) / 3 - 1;
			if (n > 0)
				put_word(w, at, 0xA000 + (static_cast<unsigned>(n) << 7));
			put_word(w, at, 0xD800);
		}
	}

	if (guard > 0) {
		uint8_t at2 = reg::kEngine2;
		put_word(w, at2, 0x7F00);
		// A guard of 30 gives 29 repeats after the first wait.
		if (guard >= 2 && guard <= 60) {
			put_word(w, at2, 0xA000 + (static_cast<unsigned>(guard - 1) << 7));
		} else if (guard > 60) {
			// The loop count has six bits, at most 63, so longer guards nest two loops. For 300
			// the inner count is 5, six waits per round, and the outer is 300 / 6 = 50, so 51
			// rounds last about 306 s.
			put_word(w, at2, 0xA000 + (static_cast<unsigned>(guard / 60) << 7));
			put_word(w, at2, 0xA000 + (static_cast<unsigned>(guard / (guard / 60 + 1)) << 7));
		}
		// Ending raises the engine's interrupt flag, which the guard wait in i2c_led_ctrl_ori
		// looks for in the status register.
		put_word(w, at2, 0xD000);
		// Run mode is set before the enable write starts both engines.
		w.push_back({reg::kOpMode, 0x28});
		w.push_back({reg::kEnable, 0xE8});
	} else {
		w.push_back({reg::kOpMode, 0x20});
		w.push_back({reg::kEnable, 0xE0});
	}
	return w;
}

// There is no reset, so registers not written here keep their values. For the mixed colours pwm is
// unused and the duty comes from the table.
Writes color_writes(int color, Color c, int action, int percent, int pwm)
{
	Writes w;
	w.push_back({reg::kEnable, 0x40, true});
	w.push_back({reg::kConfig, 0x01});
	w.push_back({reg::kLedMap, 0x00});
	bool off = action == 0 || percent == 0;

	if (color <= 3) {
		uint8_t cur = off ? 255 : action == 1 ? static_cast<uint8_t>(percent * 255 / 100) : 255;
		uint8_t p = off ? 0 : static_cast<uint8_t>(pwm);
		// Current and PWM must stay the last two writes in this order: i2c_led_color_ctrl picks
		// them from the end of the list to print them.
		w.push_back({reg::kCurrent[color], cur});
		w.push_back({reg::kPwm[color], p});
		return w;
	}
	for (int ch = 0; ch < 4; ch++) {
		if (off) {
			c.pwm[ch] = 0;
		} else if (action == 1) {
			c.current[ch] = static_cast<uint8_t>(c.current[ch] * percent / 100);
		}
	}
	for (int ch = 0; ch < 4; ch++) {
		if (c.current[ch])
			w.push_back({reg::kCurrent[ch], c.current[ch]});
		// Switching off writes a zero PWM to all four channels, because an earlier colour may have
		// lit any of them.
		if (c.pwm[ch] || off)
			w.push_back({reg::kPwm[ch], c.pwm[ch]});
	}
	return w;
}

Writes pulse_writes(Color c, int up, int on, int down, int off)
{
	// Waits in units of the 15.6 ms step: 100 ms is 6.3 steps.
	auto on_wait = static_cast<uint8_t>(std::lround(on * 6.3));
	// The wait field has six bits: 10 gives 63, the largest that fits, and 1 gives 6.
	auto off_wait = static_cast<uint8_t>(std::lround(off * 6.3));
	Writes w;
	// Reset, enable, mode and config must remain the first four writes; i2c_led_pulse_ctrl sends
	// just those when a custom percentage is missing.
	w.push_back({reg::kReset, 0xFF});
	w.push_back({reg::kEnable, 0xC0, true});
	w.push_back({reg::kOpMode, 0x10});
	w.push_back({reg::kConfig, 0x01});
	engine_currents(w, c);
	// One ramp word can change the PWM by at most 127 steps, so each direction takes two. The high
	// byte is the step time, and bit 7 of the low byte makes the ramp fall: 0x7F and 0x7E rise,
	// 0xFE and 0xFF fall.
	const uint8_t program[] = {static_cast<uint8_t>(up), 0x7F, static_cast<uint8_t>(up), 0x7E,
				   static_cast<uint8_t>(0x40 | on_wait), 0x00,
				   static_cast<uint8_t>(down), 0xFE, static_cast<uint8_t>(down), 0xFF,
				   static_cast<uint8_t>(0x40 | off_wait), 0x00, 0xD8, 0x00};
	uint8_t at = reg::kEngine1;
	for (uint8_t b : program)
		w.push_back({at++, b});
	w.push_back({reg::kOpMode, 0x20});
	w.push_back({reg::kEnable, 0xE0});
	return w;
}

} // namespace zelt::hardware
