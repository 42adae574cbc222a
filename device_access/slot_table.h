/* The library's one static table of device slots. Internal. */
#ifndef HV_SLOT_TABLE_H
#define HV_SLOT_TABLE_H

#include <stdint.h>

#include "hv_device.h"

#ifdef __cplusplus
extern "C" {
#endif

struct hid_device_; /* hidapi's device handle */
struct sp_port;     /* libserialport's port handle */

#define HV_PATH_LEN 256

typedef struct hv_slot {
    int32_t open_transport;   /* transport of the connection opened here; kept after close */
    int32_t open_index;       /* -1 when not open, else the slot's own index */
    int32_t listed_transport; /* -1 not listed, HV_TRANSPORT_SERIAL or HV_TRANSPORT_HID */
    int udp_socket;           /* open UDP socket, -1 when none */
    uint32_t local_ip;
    int32_t local_port;
    uint32_t device_ip;
    int32_t device_port;
    uint32_t extra_ip; /* third address of the open text; kept, never used */
    struct hid_device_ *hid_handle;
    char name[HV_NAME_LEN];
    char path[HV_PATH_LEN];
    struct sp_port *serial_port;
} hv_slot;

typedef struct hv_slot_table {
    int32_t hid_count;
    int32_t serial_count;
    hv_slot slots[HV_SLOT_COUNT];
} hv_slot_table;

extern hv_slot_table hv_table;

/* The frame dispatcher: masks byte 1, routes the n-byte request in `frame`
 * (HV_FRAME_MAX bytes) to the slot's transport, unmasks byte 1 of the answer
 * (or restores the request). Result: answer bytes received, 0 when m <= 0,
 * HV_ERR_FAIL, HV_ERR_NO_ANSWER or HV_ERR_NOT_OPEN. */
int hv_transceive(int slot, uint8_t *frame, int n, int m);

/* Closes the transport of an open slot and marks it not open; sends nothing.
 * Out-of-range or closed slots are left alone. */
void slot_close(int index);

#ifdef __cplusplus
}
#endif

#endif
