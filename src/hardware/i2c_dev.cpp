// i2c-dev access: SMBus transfers, opening a bus and addressing a chip.
#include "zelt/led.h"

#include "core/fd.hpp"
#include "zelt_nvram.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Common path for the SMBus transfers below. It returns 0 or a negative errno rather than the bare
// -1 of ioctl, so callers can tell why a transfer failed and can pass the code on. The kernel
// fills the caller's data on a read, so data must outlive the call; it may be null where the
// transfer carries no data.
int smbus(int file, char rw, uint8_t command, int size, i2c_smbus_data *data)
{
	i2c_smbus_ioctl_data args{};
	args.read_write = static_cast<uint8_t>(rw);
	args.command = command;
	args.size = static_cast<uint32_t>(size);
	args.data = data;
	return ioctl(file, I2C_SMBUS, &args) < 0 ? -errno : 0;
}

// Block data is length-prefixed: block[0] holds the count and the payload starts at block[1]. The
// count comes back from the transfer, not from the caller, so values needs room for 32 bytes.
// Returns the number of bytes copied, or the negative errno with values untouched. The caller
// passes data in because some transfers send a length or payload in it first.
int read_block(int file, uint8_t command, int size, uint8_t *values, i2c_smbus_data &data)
{
	int rc = smbus(file, I2C_SMBUS_READ, command, size, &data);
	if (rc < 0)
		return rc;
	// A reported count of 40 copies 32 bytes, which keeps the copy inside both the union and the
	// caller's buffer.
	int n = data.block[0] > I2C_SMBUS_BLOCK_MAX ? I2C_SMBUS_BLOCK_MAX : data.block[0];
	std::memcpy(values, data.block + 1, static_cast<size_t>(n));
	return n;
}

uint8_t cut(uint8_t length) { return length > I2C_SMBUS_BLOCK_MAX ? I2C_SMBUS_BLOCK_MAX : length; }

// A block (at most 32 bytes) in the data's length-prefixed form.
i2c_smbus_data block_of(uint8_t length, const uint8_t *values)
{
	i2c_smbus_data data{};
	length = cut(length);
	data.block[0] = length;
	// With length 0 the values pointer may be null, and memcpy must not be given a null pointer
	// even for zero bytes.
	if (length)
		std::memcpy(data.block + 1, values, length);
	return data;
}

} // namespace

extern "C" {

ZELT_API int i2c_smbus_access(int file, char read_write, uint8_t command, int size, union i2c_smbus_data *data)
{
	return smbus(file, read_write, command, size, data);
}

// A quick transfer has no payload: value is itself the read/write bit, so it goes in the direction
// argument.
ZELT_API int i2c_smbus_write_quick(int file, uint8_t value)
{
	return smbus(file, static_cast<char>(value), 0, I2C_SMBUS_QUICK, nullptr);
}

ZELT_API int i2c_smbus_read_byte(int file)
{
	i2c_smbus_data data{};
	int rc = smbus(file, I2C_SMBUS_READ, 0, I2C_SMBUS_BYTE, &data);
	return rc < 0 ? rc : data.byte;
}

// The byte to send travels in the command field, which is why there is no data.
ZELT_API int i2c_smbus_write_byte(int file, uint8_t value)
{
	return smbus(file, I2C_SMBUS_WRITE, value, I2C_SMBUS_BYTE, nullptr);
}

ZELT_API int i2c_smbus_read_byte_data(int file, uint8_t command)
{
	i2c_smbus_data data{};
	int rc = smbus(file, I2C_SMBUS_READ, command, I2C_SMBUS_BYTE_DATA, &data);
	return rc < 0 ? rc : data.byte;
}

ZELT_API int i2c_smbus_write_byte_data(int file, uint8_t command, uint8_t value)
{
	i2c_smbus_data data{};
	data.byte = value;
	return smbus(file, I2C_SMBUS_WRITE, command, I2C_SMBUS_BYTE_DATA, &data);
}

// A word is 0 to 65535 and an error is negative, so one int carries both without overlap.
ZELT_API int i2c_smbus_read_word_data(int file, uint8_t command)
{
	i2c_smbus_data data{};
	int rc = smbus(file, I2C_SMBUS_READ, command, I2C_SMBUS_WORD_DATA, &data);
	return rc < 0 ? rc : data.word;
}

ZELT_API int i2c_smbus_write_word_data(int file, uint8_t command, uint16_t value)
{
	i2c_smbus_data data{};
	data.word = value;
	return smbus(file, I2C_SMBUS_WRITE, command, I2C_SMBUS_WORD_DATA, &data);
}

// Sent as a write, but the chip answers in the same transfer: the kernel replaces data.word with
// the reply, so the value returned is no longer the one passed in.
ZELT_API int i2c_smbus_process_call(int file, uint8_t command, uint16_t value)
{
	i2c_smbus_data data{};
	data.word = value;
	int rc = smbus(file, I2C_SMBUS_WRITE, command, I2C_SMBUS_PROC_CALL, &data);
	return rc < 0 ? rc : data.word;
}

ZELT_API int i2c_smbus_read_block_data(int file, uint8_t command, uint8_t *values)
{
	if (!values)
		return -EINVAL;
	i2c_smbus_data data{};
	return read_block(file, command, I2C_SMBUS_BLOCK_DATA, values, data);
}

// More than 32 bytes are cut to 32 without an error. A null values is accepted when length is 0.
ZELT_API int i2c_smbus_write_block_data(int file, uint8_t command, uint8_t length, const uint8_t *values)
{
	if (!values && length)
		return -EINVAL;
	i2c_smbus_data data = block_of(length, values);
	return smbus(file, I2C_SMBUS_WRITE, command, I2C_SMBUS_BLOCK_DATA, &data);
}

// Here the caller chooses the count, so it is placed in block[0] before the read. The result may
// still differ from it, because read_block returns the count found after the transfer.
ZELT_API int i2c_smbus_read_i2c_block_data(int file, uint8_t command, uint8_t length, uint8_t *values)
{
	if (!values)
		return -EINVAL;
	i2c_smbus_data data{};
	length = cut(length);
	data.block[0] = length;
	// The older size code makes the kernel read a fixed 32 bytes, so it fits a request for 32
	// alone; shorter reads need the newer code, which honours block[0].
	return read_block(file, command, length == 32 ? I2C_SMBUS_I2C_BLOCK_BROKEN : I2C_SMBUS_I2C_BLOCK_DATA,
			  values, data);
}

ZELT_API int i2c_smbus_write_i2c_block_data(int file, uint8_t command, uint8_t length, const uint8_t *values)
{
	if (!values && length)
		return -EINVAL;
	i2c_smbus_data data = block_of(length, values);
	// On a write the older code also takes its length from block[0], so it serves for every
	// length.
	return smbus(file, I2C_SMBUS_WRITE, command, I2C_SMBUS_I2C_BLOCK_BROKEN, &data);
}

// The buffer is both input and output: length bytes are sent from values, then the reply
// overwrites them. It must hold 32 bytes even when fewer are sent.
ZELT_API int i2c_smbus_block_process_call(int file, uint8_t command, uint8_t length, uint8_t *values)
{
	if (!values)
		return -EINVAL;
	i2c_smbus_data data = block_of(length, values);
	return read_block(file, command, I2C_SMBUS_BLOCK_PROC_CALL, values, data);
}

// Returns a descriptor the caller must close, or a negative value. A caller's filename buffer
// receives the last path tried; without one a local buffer is used.
ZELT_API int open_i2c_dev(int i2cbus, char *filename, size_t size, int quiet)
{
	char local[32];
	if (!filename || size == 0) {
		filename = local;
		size = sizeof local;
	}
	std::snprintf(filename, size, "/dev/i2c/%d", i2cbus);
	int file = open(filename, O_RDWR | O_CLOEXEC);
	// Only a missing path leads to the second name. Another error, such as a permission failure,
	// means the first device exists, so that path is kept for the message.
	if (file < 0 && (errno == ENOENT || errno == ENOTDIR)) {
		std::snprintf(filename, size, "/dev/i2c-%d", i2cbus);
		file = open(filename, O_RDWR | O_CLOEXEC);
	}
	if (file < 0 && !quiet) {
		// Saved first because the output calls may change errno.
		int err = errno;
		if (err == ENOENT)
			std::fprintf(stderr, "Error: Could not open file `/dev/i2c-%d' or `/dev/i2c/%d': %s\n",
				     i2cbus, i2cbus, std::strerror(ENOENT));
		else {
			std::fprintf(stderr, "Error: Could not open file `%s': %s\n", filename, std::strerror(err));
			if (err == EACCES)
				std::fprintf(stderr, "Run as root?\n");
		}
	}
	return file;
}

// Without force the kernel refuses an address already claimed by a driver; force takes it anyway.
// The address sticks to the descriptor and applies to later transfers on it.
ZELT_API int set_slave_addr(int file, int address, int force)
{
	if (ioctl(file, force ? I2C_SLAVE_FORCE : I2C_SLAVE, static_cast<unsigned long>(address)) < 0) {
		int err = errno;
		std::fprintf(stderr, "Error: Could not set address to 0x%02x: %s\n", address, std::strerror(err));
		return -err;
	}
	return 0;
}

// One complete register access: check the arguments, open the bus, check the adapter, set the
// address, transfer. Returns the value read, 0 for a write, or -1 for any failure, so the errno of
// the transfer is lost here. The bus is opened for each call and closed by UniqueFd on every
// return path.
ZELT_API int i2c_action(int bus, int address, int reg, int value, int size, int write)
{
	if (bus < 0 || address < 0 || value < 0 || reg < 0 || reg > 255)
		return -1;
	if (size != I2C_SMBUS_BYTE_DATA && size != I2C_SMBUS_WORD_DATA)
		return -1;
	// A byte transfer takes 255 but refuses 256; a word goes up to 65535. Checking here keeps the
	// narrowing casts below from dropping bits.
	if ((size == I2C_SMBUS_BYTE_DATA && value > 0xFF) || value > 0xFFFF)
		return -1;

	char name[32];
	zelt::UniqueFd fd(open_i2c_dev(bus, name, sizeof name, 1));
	if (!fd)
		return -1;
	unsigned long funcs = 0;
	if (ioctl(fd.get(), I2C_FUNCS, &funcs) < 0) {
		std::fprintf(stderr, "Error: Could not get the adapter functionality matrix: %s\n", std::strerror(errno));
		return -1;
	}
	bool byte = size == I2C_SMBUS_BYTE_DATA;
	if (!(funcs & (byte ? I2C_FUNC_SMBUS_WRITE_BYTE_DATA : I2C_FUNC_SMBUS_WRITE_WORD_DATA))) {
		std::fprintf(stderr, "Error: Adapter does not have %s capability\n",
			     byte ? "SMBus write byte" : "SMBus write word");
		return -1;
	}
	// Must come before the transfer, since the SMBus calls carry no chip address of their own.
	if (set_slave_addr(fd.get(), address, 0) < 0)
		return -1;

	auto r = static_cast<uint8_t>(reg);
	int rc;
	if (write)
		rc = byte ? i2c_smbus_write_byte_data(fd.get(), r, static_cast<uint8_t>(value))
			  : i2c_smbus_write_word_data(fd.get(), r, static_cast<uint16_t>(value));
	else
		rc = byte ? i2c_smbus_read_byte_data(fd.get(), r) : i2c_smbus_read_word_data(fd.get(), r);
	if (rc < 0) {
		if (zeltNvramConfig_match("LED_UTIL_DBGP", "1"))
			std::fprintf(stderr, "%s(%d):Error: %s failed\n", __func__, __LINE__, write ? "Write" : "Read");
		return -1;
	}
	return rc;
}

// The LED chip is fixed at bus 0, address 0x31. A result of 0 to 255 is the register, -1 a
// failure.
ZELT_API int i2cget_lp5562(int reg) { return i2c_action(0, 0x31, reg, 0, I2C_SMBUS_BYTE_DATA, 0); }

ZELT_API int i2cset_lp5562(int reg, int value) { return i2c_action(0, 0x31, reg, value, I2C_SMBUS_BYTE_DATA, 1); }

} // extern "C"
