/*
 * fakes.h - link-time fakes of hidapi and libserialport, for tests only.
 *
 * Link a test against `device_access_fake` (or `hv_fakes` directly) and the
 * hid_* and sp_* functions that the transports call come from here: USB HID
 * boards and serial ports are whatever the test adds below, and each one
 * answers through a board_model (tests/board/board_model.h). Production
 * code links the real libraries.
 *
 * Time: the fakes never sleep. They keep a clock in milliseconds that a
 * read, wait or write advances by its time-out when nothing comes, or to the
 * moment a late answer is due. A test reads the clock, or the time-out each
 * call was given (fake_hid_last_read_timeout ...), instead of wall time.
 *
 * Ownership: the test owns the board_model records and keeps them alive
 * while they are attached. Call hv_deinit() before fakes_reset() so the
 * library holds no fake handle when the fakes forget their devices.
 *
 * Scripted failures take a count: 1 fails the next call only, N the next N
 * calls, FAKE_ALWAYS every call, 0 none.
 *
 * One thread; no locks.
 */
#ifndef HV_FAKES_H
#define HV_FAKES_H

#include <stdint.h>
#include <wchar.h>

#include "board_model.h"

#ifdef __cplusplus
extern "C" {
#endif

#define FAKE_ALWAYS (-1)
#define FAKE_HID_MAX 64
#define FAKE_SERIAL_MAX 64
#define FAKE_ANY_PORT (-1)

/* Forgets every device and port, sets the clock to 0, clears all knobs and
 * counters. */
void fakes_reset(void);

/* Objects handed out by the fakes and not yet released (device handles,
 * enumerations, ports, port lists, configurations, event sets). */
int fakes_live_objects(void);

uint64_t fake_clock_ms(void);
void fake_clock_advance(uint64_t ms);

/* ---- USB HID (hidapi) ------------------------------------------------- */

/* Adds one HID interface of `board` (NULL: a device that never answers),
 * with the boards' USB identifiers from hv_build_settings.h, the given
 * serial-number string (NULL: hidapi has none) and interface number.
 * Several interfaces of one board: add it once per interface. The device
 * path is "/dev/fake-hidraw<id>". Result: the device id (0, 1, ...) in the
 * order hid_enumerate lists them, or -1 when full. */
int fake_hid_add(board_model *board, const wchar_t *serial, int interface_number);

void fake_hid_set_ids(int id, unsigned short vendor, unsigned short product);
void fake_hid_set_path(int id, const char *path); /* up to 1023 bytes */

/* Unplugged: hid_enumerate skips it, hid_open_path fails, handles that are
 * open fail every read and write. */
void fake_hid_unplug(int id);

void fake_hid_fail_open(int id, int times);
#define FAKE_HID_MANUFACTURER 0
#define FAKE_HID_PRODUCT 1
#define FAKE_HID_SERIAL 2
#define FAKE_HID_INDEXED 3
void fake_hid_fail_string(int id, int which, int times);
void fake_hid_fail_write(int id, int times); /* the request never reaches the board */

/* Input reports have this fixed length: answers are cut or padded with
 * zeros to it. 0 (default): each report is as long as the answer. */
void fake_hid_set_report_len(int id, int len);

/* hid_exit() as some backends do it: while a handle is still open it breaks
 * that handle (reads and writes fail). On by default. */
void fake_hid_exit_breaks_handles(int on);

int fake_hid_open_handles(void);        /* hid_open_path minus hid_close */
int fake_hid_exit_calls(void);
int fake_hid_enumerate_calls(void);
int fake_hid_nonblocking(int id);       /* last hid_set_nonblocking value, -1 none */
int fake_hid_last_read_timeout(void);   /* ms given to the last hid_read_timeout, -1 none */
int fake_hid_last_read_length(void);    /* length given to it */
int fake_hid_write_calls(int id);
/* Bytes of the last hid_write to the device (report ID included) into buf.
 * Result: their number, -1 when nothing was written. */
int fake_hid_last_write(int id, uint8_t *buf, int cap);
int fake_hid_pending_reports(int id);   /* input reports not yet read */

/* ---- serial ports (libserialport) -------------------------------------- */

/* Adds a port named `name` (up to 255 bytes) listed in the order added;
 * `board` is what is attached to it (NULL: nothing). Result: its id or -1. */
int fake_serial_add(const char *name, board_model *board);

/* Steps that can be scripted to fail. Configuration steps carry no port:
 * script them with FAKE_ANY_PORT. */
#define FAKE_SP_LIST 0           /* sp_list_ports */
#define FAKE_SP_GET_BY_NAME 1
#define FAKE_SP_OPEN 2           /* also fails while the port is open */
#define FAKE_SP_NEW_CONFIG 3
#define FAKE_SP_BAUDRATE 4
#define FAKE_SP_BITS 5
#define FAKE_SP_STOPBITS 6
#define FAKE_SP_PARITY 7
#define FAKE_SP_FLOWCONTROL 8
#define FAKE_SP_SET_CONFIG 9     /* the port refuses the settings */
#define FAKE_SP_FLUSH 10
#define FAKE_SP_NEW_EVENT_SET 11
#define FAKE_SP_ADD_EVENTS 12
#define FAKE_SP_WAIT 13
#define FAKE_SP_READ 14          /* read error */
#define FAKE_SP_WRITE 15         /* write error */
#define FAKE_SP_STEPS 16
void fake_serial_fail(int id, int step, int times);

/* At most `max` bytes of each write go out (-1: all): a short write. */
void fake_serial_set_write_limit(int id, int max);

int fake_serial_is_open(int id);
int fake_serial_open_count(int id);     /* successful sp_open calls */
int fake_serial_flush_calls(int id);
int fake_serial_pending_bytes(int id);  /* received, not yet read or flushed */

/* Settings of the last successful sp_set_config on the port; -1 fields
 * when none. */
typedef struct fake_serial_settings {
    int baudrate, bits, stopbits, parity, flowcontrol;
} fake_serial_settings;
fake_serial_settings fake_serial_get_settings(int id);

/* Time-outs (ms) of the last sp_blocking_write, sp_wait and
 * sp_blocking_read, -1 when not called. */
int fake_serial_last_write_timeout(void);
int fake_serial_last_wait_timeout(void);
int fake_serial_last_read_timeout(void);
int fake_serial_last_read_count(void);  /* count asked of the last read */

int fake_serial_last_write(int id, uint8_t *buf, int cap);

#ifdef __cplusplus
}
#endif

#endif
