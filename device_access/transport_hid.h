/* USB HID transport (hidapi). Internal. */
#ifndef HV_TRANSPORT_HID_H
#define HV_TRANSPORT_HID_H

#include <stdint.h>

#include "slot_table.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Lists the family's boards (interface 1 only) into hv_table.slots from
 * `first` on; sets *counter to the number listed and returns it. */
int hid_transport_enumerate(int first, int32_t *counter);

/* Opens the board at `path`; NULL on failure. */
struct hid_device_ *hid_transport_open(const char *path);

/* Closes the board (NULL: nothing). Always 0. */
int hid_transport_close(struct hid_device_ *dev);

/* One request of n bytes, one answer of up to m bytes into `frame`.
 * Result: answer length (1..m), 0 when m <= 0, HV_ERR_NO_ANSWER. */
int hid_transport_transceive(struct hid_device_ *dev, uint8_t *frame, int n, int m);

/* Releases hidapi's shared state (hv_deinit). */
void hid_transport_shutdown(void);

#ifdef __cplusplus
}
#endif

#endif
