/* Building request frames and unpacking answers. Internal, but kept free of
 * any transport so tests and other tools can use the same code. */
#ifndef HV_FRAME_H
#define HV_FRAME_H

#include <stdint.h>

#include "hv_device.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Relay frame for `command` (HV_CMD_RELAY or HV_CMD_RELAY_MCAST) into
 * `frame` (HV_FRAME_MAX bytes, cleared by the caller). Byte 1 holds the
 * unmasked result 0. Result: the frame length (6, 8, 9 or 7 for modes 0-3),
 * or 0 for a mode above 3, for which nothing is built. */
int hv_frame_relay(uint8_t *frame, uint8_t command, const hv_relay_cmd *cmd);

/* The library's write-parameters frame: record bytes 16..359 as frame bytes
 * 2..345. Result: HV_W_PARAM_LEN. */
int hv_frame_w_param(uint8_t *frame, const hv_param *param);

/* Information answer bytes 2..19 into `info`. */
void hv_frame_unpack_info(const uint8_t *answer, hv_info *info);

#ifdef __cplusplus
}
#endif

#endif
