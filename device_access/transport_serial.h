/* Serial line transport (libserialport), 115200 8N1, no flow control. Internal. */
#ifndef HV_TRANSPORT_SERIAL_H
#define HV_TRANSPORT_SERIAL_H

#include <stdint.h>

#include "slot_table.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Lists every serial port into hv_table.slots from `first` on; sets
 * *counter to the number listed and returns it. */
int serial_transport_enumerate(int first, int32_t *counter);

/* Opens and configures the port named `name`; NULL on failure. */
struct sp_port *serial_transport_open(const char *name);

/* Closes and frees the port (NULL: nothing). Always 0. */
int serial_transport_close(struct sp_port *port);

/* Waits up to ms for received data. 0 (also when the time passed), or
 * HV_ERR_NO_ANSWER when the wait could not be set up or failed. */
int serial_transport_wait(struct sp_port *port, int ms);

/* Flushes, writes n bytes, reads up to m. Result: answer length (1..m),
 * 0 when m <= 0, HV_ERR_FAIL (short write), HV_ERR_NO_ANSWER. */
int serial_transport_transceive(struct sp_port *port, uint8_t *frame, int n, int m);

#ifdef __cplusplus
}
#endif

#endif
