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

#ifdef __cplusplus
}
#endif

#endif
