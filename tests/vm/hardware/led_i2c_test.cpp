// The LED controller and the temperature sensor against the kernel's own
// i2c-dev and i2c-stub: stub chips at 0x31 (LP5562) and 0x48 (sensor) keep
// the last value written to each register and act on none, so each test
// fills the registers with a marker first and then checks exactly which
// registers an operation wrote, and with what.
#include "vm.hpp"

#include "test_paths.hpp"
#include "zelt/led.h"
#include "zelt/thermal.h"
#include "zelt_nvram.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
#include <map>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zelt::vm {
namespace {

constexpr int kLed = 0x31, kSensor = 0x48;
// A write of this same value can't be told from no write, so no expected value in these tests may
// be 0xA5.
constexpr int kMarker = 0xA5;

// Test-side register access with plain ioctls (not the library's code).
int stub(int addr, int reg, int value = -1)
{
	// A negative value selects a read, which returns the register's byte. A write returns 0, and
	// either one gives -1 on failure.
	int fd = open("/dev/i2c-0", O_RDWR);
	if (fd < 0)
		return -1;
	int rc = -1;
	i2c_smbus_data data{};
	i2c_smbus_ioctl_data args{};
	args.command = static_cast<uint8_t>(reg);
	args.size = I2C_SMBUS_BYTE_DATA;
	args.data = &data;
	if (ioctl(fd, I2C_SLAVE, addr) == 0) {
		if (value >= 0) {
			data.byte = static_cast<uint8_t>(value);
			args.read_write = I2C_SMBUS_WRITE;
			rc = ioctl(fd, I2C_SMBUS, &args);
		} else {
			args.read_write = I2C_SMBUS_READ;
			rc = ioctl(fd, I2C_SMBUS, &args) == 0 ? data.byte : -1;
		}
	}
	close(fd);
	return rc;
}

void fill(int addr)
{
	// Covers registers 0x00-0x7F, the same range that written() scans. A failed ASSERT returns
	// from this helper only, so the calling test goes on with the failure recorded.
	for (int r = 0; r < 0x80; r++)
		ASSERT_EQ(stub(addr, r, kMarker), 0) << r;
}

// Registers an operation changed from the marker, with their values.
std::map<int, int> written(int addr)
{
	std::map<int, int> m;
	for (int r = 0; r < 0x80; r++) {
		// A failed read gives -1, which is not the marker, so it shows up in the map instead of
		// passing as untouched.
		int v = stub(addr, r);
		if (v != kMarker)
			m[r] = v;
	}
	return m;
}

class LedI2c : public VmTest {
protected:
	void SetUp() override
	{
		VmTest::SetUp();
		// A skip in the base SetUp returns only from the base. Without this check, the modules
		// would be loaded on a machine that is not the VM.
		if (IsSkipped())
			return;
		// The modules stay loaded between tests, so only the first test loads them and waits, for
		// up to 100 * 20 ms = 2 s, until the node appears.
		if (access("/dev/i2c-0", F_OK) != 0) {
			ASSERT_TRUE(modprobe("i2c-stub", "chip_addr=0x31,0x48"));
			ASSERT_TRUE(modprobe("i2c-dev"));
			for (int i = 0; i < 100 && access("/dev/i2c-0", F_OK) != 0; i++)
				usleep(20000);
		}
		ASSERT_EQ(access("/dev/i2c-0", F_OK), 0);
		fill(kLed);
		fill(kSensor);
		// Settings in NVRAM outlive a test, and a leftover current percentage would change the
		// values written by the next one.
		for (const char *k : {"custom_r_cur", "custom_g_cur", "custom_b_cur", "custom_w_cur", "led_ctrl_ori"})
			zeltNvramConfig_unset(k);
	}
};

using Regs = std::map<int, int>;

TEST_F(LedI2c, EveryModeWritesExactlyItsRegisters)
{
	struct Case {
		const char *name;
		int color, mode, brightness, timeout, guard;
		Regs want;
	} cases[] = {
		{"off", 0, 0, 100, 0, 0, {{0x0D, 0xFF}}},
		{"solid amber at 50 %", 4, 1, 50, 0, 0,
		 {{0x0D, 0xFF}, {0x00, 0x40}, {0x08, 0x01}, {0x70, 0x00}, {0x07, 127}, {0x04, 255}, {0x06, 24},
		  {0x03, 255}}},
		{"on with timeout 10", 1, 1, 100, 10, 0,
		 {{0x0D, 0xFF}, {0x00, 0xE0}, {0x01, 0x20}, {0x08, 0x01}, {0x06, 255}, {0x70, 0x04},
		  {0x10, 0x40}, {0x11, 0xFF}, {0x12, 0x7F}, {0x13, 0x00}, {0x14, 0xA4}, {0x15, 0x81},
		  {0x16, 0xD8}, {0x17, 0x00}}},
		{"blink with timeout 9", 0, 2, 100, 9, 0,
		 {{0x0D, 0xFF}, {0x00, 0xE0}, {0x01, 0x20}, {0x08, 0x01}, {0x07, 255}, {0x70, 0x10},
		  {0x10, 0x0A}, {0x11, 0x7F}, {0x12, 0x0A}, {0x13, 0x7E}, {0x14, 0x4D}, {0x15, 0x00},
		  {0x16, 0x0A}, {0x17, 0xFE}, {0x18, 0x0A}, {0x19, 0xFF}, {0x1A, 0x53}, {0x1B, 0x00},
		  {0x1C, 0xA1}, {0x1D, 0x00}, {0x1E, 0xD8}, {0x1F, 0x00}}},
		{"blink with timeout 1", 0, 2, 100, 1, 0,
		 {{0x0D, 0xFF}, {0x00, 0xE0}, {0x01, 0x20}, {0x08, 0x01}, {0x07, 255}, {0x70, 0x10},
		  {0x10, 0x0A}, {0x11, 0x7F}, {0x12, 0x0A}, {0x13, 0x7E}, {0x14, 0x4D}, {0x15, 0x00},
		  {0x16, 0x0A}, {0x17, 0xFE}, {0x18, 0x0A}, {0x19, 0xFF}, {0x1A, 0x53}, {0x1B, 0x00},
		  {0x1C, 0xD8}, {0x1D, 0x00}}},
		{"white with guard 120", 3, 1, 100, 0, 120,
		 {{0x0D, 0xFF}, {0x00, 0xE8}, {0x01, 0x28}, {0x08, 0x81}, {0x0F, 255}, {0x70, 0x40},
		  {0x10, 0x40}, {0x11, 0xFF}, {0x12, 0x7F}, {0x13, 0x00}, {0x14, 0xA0}, {0x15, 0x01},
		  {0x16, 0xD8}, {0x17, 0x00}, {0x30, 0x7F}, {0x31, 0x00}, {0x32, 0xA1}, {0x33, 0x00},
		  {0x34, 0xB4}, {0x35, 0x00}, {0x36, 0xD0}, {0x37, 0x00}}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// Refilling drops the previous case's writes. The maps are compared whole, so an extra
		// register fails the case just as a missing one does.
		fill(kLed);
		EXPECT_EQ(i2c_led_ctrl_ori(c.color, c.mode, c.brightness, c.timeout, c.guard, 1), 0);
		EXPECT_EQ(written(kLed), c.want);
	}
	// The same request twice: brightness scaling does not compound.
	fill(kLed);
	// 50 % of 255 is 127 after dropping the fraction. If the second call scaled the stored result
	// again, the register would hold 63.
	i2c_led_ctrl_ori(4, 1, 50, 0, 0, 1);
	i2c_led_ctrl_ori(4, 1, 50, 0, 0, 1);
	EXPECT_EQ(stub(kLed, 0x07), 127);
}

TEST_F(LedI2c, ColourAndPulsePrograms)
{
	zeltNvramConfig_set("custom_g_cur", "50");
	EXPECT_EQ(i2c_led_color_ctrl(8, 1, 100, 255), 0);
	auto w = written(kLed);
	EXPECT_EQ(w[0x06], 127);
	EXPECT_EQ(w[0x07], 255);
	EXPECT_EQ(w.count(0x0D), 0u) << "colour control does not reset";
	// Full current ignores the percentages: the custom entry's 255 on
	// every channel.
	fill(kLed);
	EXPECT_EQ(i2c_led_color_ctrl(8, 2, 100, 255), 0);
	w = written(kLed);
	for (int reg : {0x05, 0x06, 0x07, 0x0F})
		EXPECT_EQ(w[reg], 255) << std::hex << reg;
	// Off: the table's currents, PWM 0.
	fill(kLed);
	EXPECT_EQ(i2c_led_color_ctrl(8, 0, 100, 255), 0);
	w = written(kLed);
	EXPECT_EQ(w[0x06], 255);
	EXPECT_EQ(w[0x03], 0);

	fill(kLed);
	EXPECT_EQ(i2c_led_pulse_ctrl(3, 20, 10, 20, 10), 0);
	w = written(kLed);
	const int prog[] = {20, 0x7F, 20, 0x7E, 0x7F, 0x00, 20, 0xFE, 20, 0xFF, 0x7F, 0x00, 0xD8, 0x00};
	for (int i = 0; i < 14; i++)
		EXPECT_EQ(w[0x10 + i], prog[i]) << i;
	EXPECT_EQ(w[0x01], 0x20);
	EXPECT_EQ(w[0x00], 0xE0);

	// Custom pulse without the percentages: the chip is reset, then -1.
	fill(kLed);
	zeltNvramConfig_unset("custom_g_cur");
	EXPECT_EQ(i2c_led_pulse_ctrl(8, 1, 1, 1, 1), -1);
	EXPECT_EQ(written(kLed), (Regs{{0x0D, 0xFF}, {0x00, 0xC0}, {0x01, 0x10}, {0x08, 0x01}}));
}

TEST_F(LedI2c, BusChecksAndErrors)
{
	// Refused before the bus is touched.
	EXPECT_EQ(i2c_action(0, kLed, 0x02, 256, 2, 1), -1);
	// The fifth argument picks the transfer size, 2 for a byte and 3 for a word, and the last is 1
	// to write and 0 to read. 65536 is therefore one more than a word can hold, as 256 is for a
	// byte or a register number.
	EXPECT_EQ(i2c_action(0, kLed, 0x02, 65536, 3, 1), -1);
	EXPECT_EQ(i2c_action(0, kLed, 256, 1, 2, 1), -1);
	EXPECT_TRUE(written(kLed).empty());
	// Word transfers and reads through the real adapter.
	EXPECT_EQ(i2c_action(0, kLed, 0x40, 0x1234, 3, 1), 0);
	// The word comes back whole, while the byte read of the same register below gives only its low
	// half, 0x34.
	EXPECT_EQ(i2c_action(0, kLed, 0x40, 0, 3, 0), 0x1234);
	EXPECT_EQ(i2cget_lp5562(0x40), 0x34) << "the stub keeps a word per register";
	// No chip at 0x40: the kernel answers ENXIO, the library -1.
	EXPECT_EQ(i2c_action(0, 0x40, 0, 0, 2, 0), -1);
	EXPECT_EQ(i2c_action(1, kLed, 0, 0, 2, 0), -1) << "no second adapter";
	char name[32];
	int fd = open_i2c_dev(0, name, sizeof name, 1);
	ASSERT_GE(fd, 0);
	EXPECT_STREQ(name, "/dev/i2c-0");
	// The block calls below take no chip address, so it has to be set on the descriptor first.
	EXPECT_EQ(set_slave_addr(fd, kLed, 0), 0);
	uint8_t block[32] = {1, 2, 3};
	EXPECT_EQ(i2c_smbus_write_i2c_block_data(fd, 0x50, 3, block), 0);
	uint8_t back[32] = {};
	// The block read returns the number of bytes read, 3, whereas the block write returns 0 on
	// success.
	EXPECT_EQ(i2c_smbus_read_i2c_block_data(fd, 0x50, 3, back), 3);
	EXPECT_EQ(std::memcmp(back, block, 3), 0);
	close(fd);
}

TEST_F(LedI2c, GuardWaitDetachesOnlyAWaitingCaller)
{
	// A guard interval runs (CONFIG bit 7) and no engine has ended.
	stub(kLed, 0x08, 0x81);
	stub(kLed, 0x0C, 0x00);

	// nowait: applied at once, in the caller's own process.
	EXPECT_EQ(i2c_led_ctrl_ori(0, 1, 100, 0, 0, 1), 0);
	EXPECT_EQ(stub(kLed, 0x07), 255);

	// The first call has overwritten the CONFIG value, so the guard state is set up again after
	// the fill.
	fill(kLed);
	stub(kLed, 0x08, 0x81);
	stub(kLed, 0x0C, 0x00);
	auto t0 = std::chrono::steady_clock::now();
	// The waiting call runs in a child so that the test can time its return. _exit ends the child
	// without running the test program's exit handlers or flushing its copied output buffers.
	pid_t child = fork();
	if (child == 0)
		_exit(i2c_led_ctrl_ori(1, 1, 100, 0, 0, 0) == 0 ? 0 : 1);
	int st = 0;
	ASSERT_EQ(waitpid(child, &st, 0), child);
	EXPECT_TRUE(WIFEXITED(st));
	EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2)) << "the caller was detached";
	// Gives a request that ignored the guard time to reach the chip. Colour 1 drives register
	// 0x06, so a marker there means it has not been applied.
	sleep(2);
	EXPECT_EQ(stub(kLed, 0x06), kMarker) << "still waiting for the guard";
	stub(kLed, 0x0C, 0x02); // engine 2 signals its end
	bool applied = false;
	// Polls for up to 40 * 100 ms = 4 s, because the detached process notices the end of the guard
	// in its own time.
	for (int i = 0; i < 40 && !applied; i++) {
		usleep(100000);
		applied = stub(kLed, 0x06) == 255;
	}
	EXPECT_TRUE(applied) << "the detached request went on after the guard ended";
}

TEST_F(LedI2c, DaemonAppliesRequestsInOrderAndSurvivesGarbage)
{
	std::string daemon = zelt::test::binary_dir() + "/bin/ext_led_ctrld";
	// run waits for the command to finish, so this returns only because the daemon goes to the
	// background by itself.
	ASSERT_EQ(run(daemon), 0);
	sockaddr_un d{};
	d.sun_family = AF_UNIX;
	std::strcpy(d.sun_path, "/tmp/ext_led_ctrld.sock");
	int s = socket(AF_UNIX, SOCK_DGRAM, 0);
	// One datagram of 1 byte and one of 34 go in ahead of the real requests, so the requests
	// succeed only if the daemon is still serving after them.
	for (const char *junk : {"x", "0123456789012345678901234567890123"})
		sendto(s, junk, std::strlen(junk), 0, reinterpret_cast<sockaddr *>(&d), sizeof d);
	close(s);
	// Two requests through the library; the last one wins on the chip.
	EXPECT_EQ(i2c_led_ctrl_send_request(0, 1, 100, 0, 0, 1), 0);
	EXPECT_EQ(i2c_led_ctrl_send_request(2, 1, 100, 0, 0, 1), 0);
	bool applied = false;
	// Allows up to 3 s. Registers 0x05 and 0x02 belong to the second request, so seeing them at
	// 255 shows that the daemon got through the whole queue.
	for (int i = 0; i < 30 && !applied; i++) {
		usleep(100000);
		applied = stub(kLed, 0x05) == 255 && stub(kLed, 0x02) == 255;
	}
	EXPECT_TRUE(applied);
	// The daemon runs in the background and would otherwise stay on after the test and keep its
	// socket.
	run("kill $(cat /var/run/extledctrld.pid)");
}

// The thermalctrl command's output.
std::string thermalctrl_out(const std::string &args)
{
	// Only standard output is captured. The exit status is dropped, and a failed popen gives an
	// empty string.
	std::string cmd = zelt::test::binary_dir() + "/bin/thermalctrl " + args;
	FILE *p = popen(cmd.c_str(), "r");
	std::string out;
	char buf[512];
	size_t n;
	while (p && (n = fread(buf, 1, sizeof buf, p)) > 0)
		out.append(buf, n);
	if (p)
		pclose(p);
	return out;
}

TEST_F(LedI2c, ThermalSensorRegisters)
{
	stub(kSensor, 0x00, 42);
	stub(kSensor, 0x05, 90);
	// The rate doubles with each code, starting from 0.0625 Hz at 0: code 4 is 0.0625 * 16 = 1 Hz
	// and code 8 is 16 Hz. Code 9 is past the end and prints as 0.
	stub(kSensor, 0x04, 4);
	EXPECT_EQ(thermalctrl_out("get temp"), "temp = 42\n");
	EXPECT_EQ(thermalctrl_out("get threshold"), "Threshold = 90\n");
	EXPECT_EQ(thermalctrl_out("get convertrate"), "thermalctrl >>  convertrate = 1.000000 Hz\n");
	stub(kSensor, 0x04, 9);
	EXPECT_EQ(thermalctrl_out("get convertrate"), "thermalctrl >>  convertrate = 0.000000 Hz\n");
	// 0xF6 would be -10 as a signed byte, but the function returns it unsigned.
	stub(kSensor, 0x00, 0xF6);
	EXPECT_EQ(M7533_getTemp(), 246) << "the byte as read";

	// Settings go to registers 0x0B and 0x0A, while the getters above read 0x05 and 0x04. The stub
	// doesn't link the two, so the write register itself is checked. -65 is stored as 256 - 65 =
	// 191, or 0xBF.
	struct Set {
		const char *args;
		int reg, value; // value -1: nothing written
		const char *out;
	} sets[] = {
		{"set threshold 127", 0x0B, 0x7F, "Set Shutdown Threshold = 127\n"},
		{"set threshold -65", 0x0B, 0xBF, "Set Shutdown Threshold = -65\n"},
		{"set threshold 128", 0x0B, -1, "Set Shutdown Threshold = 128\nCutoff Threshold Range is 127 ~ -65\n"},
		{"set convertrate 0.0625", 0x0A, 0, "set convertrate = 0.062500 Hz\n"},
		{"set convertrate 16", 0x0A, 8, "set convertrate = 16.000000 Hz\n"},
		{"set convertrate 3", 0x0A, -1, "set convertrate = 3.000000 Hz\ninvalid input of Convertrate\n"},
	};
	for (const auto &c : sets) {
		SCOPED_TRACE(c.args);
		fill(kSensor);
		EXPECT_EQ(thermalctrl_out(c.args), c.out);
		EXPECT_EQ(stub(kSensor, c.reg), c.value < 0 ? kMarker : c.value);
	}
	std::string usage = thermalctrl_out("get");
	// rfind with position 0 is a prefix test, so the rest of the usage text may change freely.
	EXPECT_EQ(usage.rfind("Usage: thermalctrl [get/set]", 0), 0u);
	EXPECT_EQ(thermalctrl_out("set threshold").rfind("need input setting value\nUsage:", 0), 0u);
	// The last table row is a refused value, so the registers still hold the marker from its fill,
	// and this check covers the usage errors as well.
	EXPECT_TRUE(written(kSensor).empty());
}

} // namespace
} // namespace zelt::vm
