// Temperature sensor on I2C bus 0: temperature, shutdown threshold and
// conversion rate, and the thermalctrl command.
#include "zelt/thermal.h"

#include "zelt/led.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kBus = 0;
// Equals I2C_SMBUS_BYTE_DATA, which i2c_action compares against.
constexpr int kByte = 2; // byte transfer of i2c_action
// Rate and threshold are each read at one address and written at another, so the pairs are not
// interchangeable.
constexpr int kRegTemp = 0x00, kRegRateRead = 0x04, kRegThresholdRead = 0x05, kRegRateWrite = 0x0A,
	      kRegThresholdWrite = 0x0B;
// The index is the code held in the rate register: code 6 is 4 Hz. All entries are powers of two
// and thus exact as floats.
constexpr float kRates[9] = {0.0625f, 0.125f, 0.25f, 0.5f, 1.0f, 2.0f, 4.0f, 8.0f, 16.0f};

// Gives the register byte, 0 to 255, or -1 when the access failed.
int read_reg(int reg) { return i2c_action(kBus, slave_addr, reg, 0, kByte, 0); }
int write_reg(int reg, int value) { return i2c_action(kBus, slave_addr, reg, value, kByte, 1); }

int usage()
{
	std::puts("Usage: thermalctrl [get/set] [temp/threshold/convertrate] [set value]");
	std::puts("temp only support get function");
	std::puts("e.g. get temperature Celsius Degrees: thermalctrl get temp");
	std::puts("e.g. set threshold 90 Celsius Degrees (Range 127 ~ -65): thermalctrl set threshold 90");
	std::puts("e.g. set convertrate 4Hz (Range 0.0625/0.125/0.25/0.5/1/2/4/8/16): thermalctrl set convertrate 4");
	return 0;
}

} // namespace

extern "C" {

// Exported and writable: both register helpers read it on each call, so a change redirects all
// later accesses.
ZELT_API int slave_addr = 0x48;

ZELT_API int M7533_getTemp(void) { return read_reg(kRegTemp); }

ZELT_API int M7533_getThreshold(void) { return read_reg(kRegThresholdRead); }

ZELT_API int M7533_setThreshold(int degrees)
{
	if (degrees < -65 || degrees > 127)
		return std::puts("Cutoff Threshold Range is 127 ~ -65");
	// The mask forms the two's complement byte, -10 becoming 246. It is needed because i2c_action
	// refuses negative values.
	return write_reg(kRegThresholdWrite, degrees & 0xFF);
}

// A failed read gives -1, which as unsigned is far above 8, so convert_rate_to_float answers 0 and
// no rate is mistaken for it.
ZELT_API float M7533_getConvertrate(void)
{
	int code = read_reg(kRegRateRead);
	return convert_rate_to_float(static_cast<unsigned>(code));
}

// Only the nine listed rates are accepted, without rounding: 3 Hz is refused and nothing is
// written.
ZELT_API int M7533_setConvertrate(float hz)
{
	int code = convert_rate_to_int(hz);
	if (code < 0)
		return std::puts("invalid input of Convertrate");
	return write_reg(kRegRateWrite, code);
}

ZELT_API float convert_rate_to_float(unsigned int code) { return code < 9 ? kRates[code] : 0.0f; }

ZELT_API int convert_rate_to_int(float hz)
{
	// Exact comparison works because the table values, and their decimal forms as read by strtof,
	// have no rounding error.
	for (int i = 0; i < 9; i++)
		if (hz == kRates[i])
			return i;
	return -1;
}

// 0x1234 becomes 0x3412; bits above the low 16 are dropped.
ZELT_API unsigned int swap_uint16(unsigned int v) { return ((v & 0xFF) << 8) | ((v >> 8) & 0xFF); }

// The return value is 0 on every path, so success or failure shows only in the printed text.
ZELT_API int thermalctrl(int argc, char **argv)
{
	if (!argv || argc < 3 || !argv[1] || !argv[2])
		return usage();
	const char *verb = argv[1], *item = argv[2];
	if (!std::strcmp(verb, "get")) {
		if (!std::strcmp(item, "temp"))
			std::printf("temp = %d\n", M7533_getTemp());
		else if (!std::strcmp(item, "threshold"))
			std::printf("Threshold = %d\n", M7533_getThreshold());
		else if (!std::strcmp(item, "convertrate"))
			std::printf("%s >>  convertrate = %f Hz\n", "thermalctrl", M7533_getConvertrate());
		else
			usage();
		return 0;
	}
	if (!std::strcmp(verb, "set")) {
		// Checked before the item is looked at, so argv[3] exists wherever it is read below.
		if (argc == 3) {
			std::puts("need input setting value");
			return usage();
		}
		if (!std::strcmp(item, "temp")) {
			std::puts(" -- set, not set func. for temp  ");
			return usage();
		}
		if (!std::strcmp(item, "threshold")) {
			int value = std::atoi(argv[3]);
			std::printf("Set Shutdown Threshold = %d\n", value);
			// The range check is in the setter, so the line above prints the requested value even
			// when it is then refused.
			M7533_setThreshold(value);
		} else if (!std::strcmp(item, "convertrate")) {
			float value = std::strtof(argv[3], nullptr);
			std::printf("set convertrate = %f Hz\n", value);
			M7533_setConvertrate(value);
		} else {
			usage();
		}
		return 0;
	}
	return usage();
}

} // extern "C"
