/*
 * hv_device.h - device access library for the relay controller boards.
 *
 * Contract:
 *  - Plain C, no heap of its own, no threads, no locks: one caller at a time.
 *  - Records are owned by the caller and filled or read through pointers.
 *  - A handle is the index (0..HV_SLOT_COUNT-1) of a slot of the library's
 *    static table; it is valid from hv_open to hv_close.
 *  - Results are int: 0 success; a positive value is either the board's
 *    non-zero status or the length of a short answer (a caller cannot tell
 *    them apart); negative values are the HV_ERR_ codes below.
 *  - Every call that talks to a board blocks until the answer arrives or the
 *    transport's time-outs pass (HID 2000 ms, serial 2000/2000/500 ms,
 *    UDP 2000 ms).
 */
#ifndef HV_DEVICE_H
#define HV_DEVICE_H

#include <stddef.h>
#include <stdint.h>

#include "hv_build_settings.h" /* HV_STATUS_MASK, HV_USB_VENDOR_ID, HV_USB_PRODUCT_ID */

#ifdef __cplusplus
extern "C" {
#endif

/* Frame: byte 0 command, byte 1 status XOR HV_STATUS_MASK, then the payload. */
#define HV_FRAME_MAX 362 /* largest frame: parameter answer, console's write */

#define HV_CMD_OPEN 0x00
#define HV_CMD_CLOSE 0x01
#define HV_CMD_INFO 0x02
#define HV_CMD_R_PARAM 0x03
#define HV_CMD_W_PARAM 0x04
#define HV_CMD_R_PARAM_MCAST 0x05
#define HV_CMD_W_PARAM_MCAST 0x06
#define HV_CMD_RELAY_MCAST 0x07
#define HV_CMD_RELAY 0xFF

/* Answer lengths by command. */
#define HV_ANSWER_LEN_SHORT 2 /* open, close, write parameters */
#define HV_ANSWER_LEN_INFO 20
#define HV_ANSWER_LEN_PARAM 362
#define HV_ANSWER_LEN_RELAY 5

/* Request lengths of the parameter writes. */
#define HV_W_PARAM_LEN 346       /* library: record bytes 16..359 */
#define HV_W_PARAM_MCAST_LEN 362 /* console: the whole record */
#define HV_W_PARAM_SKIP 16       /* sn, versions, model are not sent by the library */

/* Transport numbers. */
#define HV_TRANSPORT_SERIAL 0
#define HV_TRANSPORT_HID 1
#define HV_TRANSPORT_UDP 2

/* Relay modes; HV_RELAY_KEEPALIVE only appears as an answer kind. */
#define HV_RELAY_READ_STATUS 0
#define HV_RELAY_WRITE 1
#define HV_RELAY_DELAY 2
#define HV_RELAY_JOG 3
#define HV_RELAY_KEEPALIVE 4

/* Result codes. Result 0 of a board's answer is "ERR_SUCCESS". */
#define HV_OK 0
#define HV_ERR_FAIL (-1)      /* open failed; or a request not written whole */
#define HV_ERR_NO_ANSWER (-2) /* no answer within the time-outs, or receive failed */
#define HV_ERR_NOT_OPEN (-3)  /* the handle's slot has no open transport */
#define HV_ERR_INFO (-5)      /* hv_r_info: any outcome below 20 bytes */
#define HV_ERR_MODE (-10)     /* hv_relay: mode above 3, nothing sent */

#define HV_SLOT_COUNT 48
#define HV_DEV_LIST_MAX 31 /* hv_dev_list writes at most this many entries */
#define HV_NAME_LEN 32
#define HV_PORT 60000

#pragma pack(push, 1)

typedef struct hv_dev_entry {
    char name[HV_NAME_LEN]; /* serial port name or HID serial-number string */
    int32_t transport;      /* HV_TRANSPORT_SERIAL or HV_TRANSPORT_HID */
} hv_dev_entry;

typedef struct hv_info {
    uint8_t byte0;
    uint8_t byte1;
    uint32_t value0;
    uint32_t value1;
    uint32_t value2;
    uint32_t value3;
} hv_info;

/* The board's parameter block, little-endian, 360 bytes. IPv4 values have
 * the first dotted number in the most significant byte. */
typedef struct hv_param {
    uint32_t sn;
    uint32_t sw_ver;
    uint32_t hw_ver;
    uint32_t model;
    char web_password[16];
    uint32_t ip;
    uint32_t netmask;
    uint32_t gateway;
    uint32_t dns;
    uint8_t dhcp;
    uint8_t reserved0;
    uint8_t mac[6];
    uint32_t rs485_baudrate;
    uint32_t rs485_databits;
    uint32_t rs485_stopbits;
    uint32_t rs485_parity;
    uint32_t can_baudrate;
    uint32_t can_id;
    char udp_server[32];
    uint32_t udp_port;
    char tcp_server[32];
    uint32_t tcp_port;
    char mqtt_server[32];
    uint32_t mqtt_port;
    uint16_t relay_password;
    uint8_t power_failure_recovery;
    uint8_t relay_count;
    uint32_t relay_status;
    uint8_t key_type[32];
    char router_ssid[64];
    char router_password[64];
    uint8_t keep_alive;
    uint8_t momentary_time;
    uint8_t reserved1[2];
} hv_param;

typedef struct hv_relay_cmd {
    uint8_t mode;      /* HV_RELAY_READ_STATUS .. HV_RELAY_JOG */
    uint8_t aux;       /* copied into relay frame byte 2 */
    uint16_t password; /* relay password */
    uint8_t relay;     /* modes 2, 3: relay index; mode 1: mask of relays to set */
    uint8_t on;        /* modes 2, 3: 1 on, 0 off; mode 1: new states under the mask */
    uint16_t time;     /* mode 2: delay in seconds */
} hv_relay_cmd;

#pragma pack(pop)

#ifdef __cplusplus
#define HV_STATIC_ASSERT static_assert
#else
#define HV_STATIC_ASSERT _Static_assert
#endif
HV_STATIC_ASSERT(sizeof(hv_dev_entry) == 36, "hv_dev_entry layout");
HV_STATIC_ASSERT(sizeof(hv_info) == 18, "hv_info layout");
HV_STATIC_ASSERT(offsetof(hv_info, value0) == 2, "hv_info layout");
HV_STATIC_ASSERT(offsetof(hv_info, value3) == 14, "hv_info layout");
HV_STATIC_ASSERT(sizeof(hv_param) == 360, "hv_param layout");
HV_STATIC_ASSERT(offsetof(hv_param, web_password) == 16, "hv_param layout");
HV_STATIC_ASSERT(offsetof(hv_param, ip) == 32, "hv_param layout");
HV_STATIC_ASSERT(offsetof(hv_param, dhcp) == 48, "hv_param layout");
HV_STATIC_ASSERT(offsetof(hv_param, mac) == 50, "hv_param layout");
HV_STATIC_ASSERT(offsetof(hv_param, rs485_baudrate) == 56, "hv_param layout");
HV_STATIC_ASSERT(offsetof(hv_param, can_id) == 76, "hv_param layout");
HV_STATIC_ASSERT(offsetof(hv_param, udp_server) == 80, "hv_param layout");
HV_STATIC_ASSERT(offsetof(hv_param, udp_port) == 112, "hv_param layout");
HV_STATIC_ASSERT(offsetof(hv_param, tcp_server) == 116, "hv_param layout");
HV_STATIC_ASSERT(offsetof(hv_param, tcp_port) == 148, "hv_param layout");
HV_STATIC_ASSERT(offsetof(hv_param, mqtt_server) == 152, "hv_param layout");
HV_STATIC_ASSERT(offsetof(hv_param, mqtt_port) == 184, "hv_param layout");
HV_STATIC_ASSERT(offsetof(hv_param, relay_password) == 188, "hv_param layout");
HV_STATIC_ASSERT(offsetof(hv_param, power_failure_recovery) == 190, "hv_param layout");
HV_STATIC_ASSERT(offsetof(hv_param, relay_count) == 191, "hv_param layout");
HV_STATIC_ASSERT(offsetof(hv_param, relay_status) == 192, "hv_param layout");
HV_STATIC_ASSERT(offsetof(hv_param, key_type) == 196, "hv_param layout");
HV_STATIC_ASSERT(offsetof(hv_param, router_ssid) == 228, "hv_param layout");
HV_STATIC_ASSERT(offsetof(hv_param, router_password) == 292, "hv_param layout");
HV_STATIC_ASSERT(offsetof(hv_param, keep_alive) == 356, "hv_param layout");
HV_STATIC_ASSERT(offsetof(hv_param, momentary_time) == 357, "hv_param layout");
HV_STATIC_ASSERT(sizeof(hv_relay_cmd) == 8, "hv_relay_cmd layout");
HV_STATIC_ASSERT(offsetof(hv_relay_cmd, password) == 2, "hv_relay_cmd layout");
HV_STATIC_ASSERT(offsetof(hv_relay_cmd, time) == 6, "hv_relay_cmd layout");

/* Lists the USB HID boards, then every serial port, into the slot table.
 * Result: the number of serial ports listed. */
int hv_init(void);

/* Clears the slot table; nothing is sent to any board. */
void hv_deinit(void);

/* Copies up to HV_DEV_LIST_MAX listed devices into list (room for 31).
 * Result: the number of entries written. */
int hv_dev_list(hv_dev_entry *list);

/* Opens a board. transport HV_TRANSPORT_SERIAL or HV_TRANSPORT_HID: text is
 * the listed name. HV_TRANSPORT_UDP: text is
 * "local.ip.a.b:board.ip.a.b:third.ip.a.b", exactly twelve numbers of 0-255
 * (any other text, trailing text included, is refused); the socket is
 * bound to the local address, port HV_PORT. Sends the open probe.
 * Result: the handle (0..47), HV_ERR_FAIL on any failure. */
int hv_open(int transport, const char *text);

/* Sends the close frame (its answer is ignored) and closes. Always 0. */
int hv_close(int handle);

/* Reads the information record. 0, the board's status, or HV_ERR_INFO
 * (also for a NULL info). */
int hv_r_info(int handle, hv_info *info);

/* Reads the parameter block. 0, the board's status, a short answer's
 * length (< 362), HV_ERR_FAIL, HV_ERR_NO_ANSWER or HV_ERR_NOT_OPEN.
 * param is written only on success. A NULL param: HV_ERR_FAIL. */
int hv_r_param(int handle, hv_param *param);

/* Writes record bytes 16..359. 0, status, 1 (short answer), or a negative
 * code (HV_ERR_FAIL also for a NULL param). */
int hv_w_param(int handle, const hv_param *param);

/* Sends a relay command. 0, status, 1 (short answer), a negative code,
 * or HV_ERR_MODE for a mode above 3 (nothing sent). A NULL cmd: HV_ERR_FAIL. */
int hv_relay(int handle, const hv_relay_cmd *cmd);

#ifdef __cplusplus
}
#endif

#endif /* HV_DEVICE_H */
