/* Front LED controller (LP5562 at 0x31 on I2C bus 0) and the LED daemon client. */
#ifndef ZELT_LED_H
#define ZELT_LED_H

#include <stddef.h>
#include <stdint.h>

#include "zelt/api.h"

ZELT_BEGIN_DECLS

union i2c_smbus_data; /* <linux/i2c.h> */

/* SMBus transfers over an open i2c-dev descriptor: one I2C_SMBUS request
 * each; the value read, the count, 0, or the negative error number. */
ZELT_API int i2c_smbus_access(int file, char read_write, uint8_t command, int size, union i2c_smbus_data *data);
ZELT_API int i2c_smbus_write_quick(int file, uint8_t value);
ZELT_API int i2c_smbus_read_byte(int file);
ZELT_API int i2c_smbus_write_byte(int file, uint8_t value);
ZELT_API int i2c_smbus_read_byte_data(int file, uint8_t command);
ZELT_API int i2c_smbus_write_byte_data(int file, uint8_t command, uint8_t value);
ZELT_API int i2c_smbus_read_word_data(int file, uint8_t command);
ZELT_API int i2c_smbus_write_word_data(int file, uint8_t command, uint16_t value);
ZELT_API int i2c_smbus_process_call(int file, uint8_t command, uint16_t value);
/* values must hold 32 bytes. */
ZELT_API int i2c_smbus_read_block_data(int file, uint8_t command, uint8_t *values);
ZELT_API int i2c_smbus_write_block_data(int file, uint8_t command, uint8_t length, const uint8_t *values);
/* length above 32 is cut to 32; a read of exactly 32 uses the transaction
 * size meant for that length. */
ZELT_API int i2c_smbus_read_i2c_block_data(int file, uint8_t command, uint8_t length, uint8_t *values);
ZELT_API int i2c_smbus_write_i2c_block_data(int file, uint8_t command, uint8_t length, const uint8_t *values);
ZELT_API int i2c_smbus_block_process_call(int file, uint8_t command, uint8_t length, uint8_t *values);

/* Opens "/dev/i2c/%d", else "/dev/i2c-%d", read-write; the path tried last is
 * left in filename (size bytes). The descriptor, or -1. */
ZELT_API int open_i2c_dev(int i2cbus, char *filename, size_t size, int quiet);
/* I2C_SLAVE (or I2C_SLAVE_FORCE); 0 or the negative error number. */
ZELT_API int set_slave_addr(int file, int address, int force);
/* One byte (size 2) or word (size 3) transfer: writes value to register reg
 * (write != 0) or reads it. The value read, the write result, or -1. */
ZELT_API int i2c_action(int bus, int address, int reg, int value, int size, int write);
ZELT_API int i2cget_lp5562(int reg);
ZELT_API int i2cset_lp5562(int reg, int value);

/* Colours: 0 red, 1 green, 2 blue, 3 white, 4 amber, 5 cyan, 6 magenta,
 * 7 all, 8 custom. Modes: 0 off, 1 on, 2 blink. Brightness 0-100 %,
 * timeout 0-60 s, guard 0-300 s (0 = none). */
ZELT_API int i2c_led_ctrl(int color, int mode, int brightness, int timeout, int guard, int nowait);
/* Programs the controller directly. Waiting out a running guard interval
 * (nowait 0 only) detaches the calling process with daemon() first. */
ZELT_API int i2c_led_ctrl_ori(int color, int mode, int brightness, int timeout, int guard, int nowait);
/* Hands the request to ext_led_ctrld, starting the daemon when it runs not. */
ZELT_API int i2c_led_ctrl_new(int color, int mode, int brightness, int timeout, int guard, int nowait);
/* Sends one request to the daemon and waits (at most 3 s) for its reply;
 * a failed step (socket, bind, connect, send, recv) is reported through
 * perror under its name and ends the request. Always 0. */
ZELT_API int i2c_led_ctrl_send_request(int color, int mode, int brightness, int timeout, int guard, int nowait);
/* The daemon request: seven 32-bit integers in host order
 * {0, colour, mode, brightness, timeout, guard, nowait}. */
ZELT_API void prepare_ext_led_ctrld_request(int32_t req[7], int color, int mode, int brightness, int timeout,
					    int guard, int nowait);
/* Any reply is accepted: 0. */
ZELT_API int ext_led_ctrld_parse_resp(const void *resp, size_t len);
/* 1 when ps shows a running ext_led_ctrld, else 0. */
ZELT_API int check_ext_led_ctrld_process(void);
ZELT_API int qzLedOnOffAll(int on);
ZELT_API int qzLedInit(void);
ZELT_API int qzGpioPhy(void);
ZELT_API int qzLedOnOff(void);
/* Solid colour through the PWM registers; action 0 off, 1 on at percent,
 * 2 on at full current. The custom colour's NVRAM percentages
 * ("custom_r_cur" ...) apply with action 1 only; 0 and 2 use its table
 * current of 255. */
ZELT_API int i2c_led_color_ctrl(int color, int action, int percent, int pwm);
/* One pulse program on engine 1: up/down 0-20 (128 ms), on/off 0-10 (100 ms). */
ZELT_API int i2c_led_pulse_ctrl(int color, int up, int on, int down, int off);

/* Command front ends (argc/argv as a main function gets them); 0. */
ZELT_API int ledctrl(int argc, char **argv);
ZELT_API int led_color_ctrl(int argc, char **argv);
ZELT_API int led_pulse_ctrl(int argc, char **argv);

ZELT_END_DECLS

#endif
