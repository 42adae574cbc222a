/*
 * Builds request frames for relay commands and parameter writes, and unpacks the information
 * answer, all by fixed byte positions with multi-byte values low byte first. Each builder returns
 * the frame length for the caller to send.
 */
#include "hv_frame.h"

#include <string.h>

int hv_frame_relay(uint8_t *frame, uint8_t command, const hv_relay_cmd *cmd)
{
    int len;

    /* The mode sets the length before any byte is written, so an unknown mode returns 0 and leaves
       the frame untouched. */
    switch (cmd->mode) {
    case HV_RELAY_READ_STATUS: len = 6; break;
    case HV_RELAY_WRITE: len = 8; break;
    case HV_RELAY_DELAY: len = 9; break;
    case HV_RELAY_JOG: len = 7; break;
    default: return 0;
    }
    frame[0] = command;
    frame[1] = 0;
    frame[2] = cmd->aux;
    frame[3] = cmd->mode;
    /* The password goes low byte first: 0x1234 gives byte 4 = 0x34 and byte 5 = 0x12. */
    frame[4] = (uint8_t)(cmd->password & 0xFF);
    frame[5] = (uint8_t)(cmd->password >> 8);
    if (cmd->mode == HV_RELAY_WRITE) {
        frame[6] = cmd->relay;
        frame[7] = cmd->on;
    } else if (cmd->mode != HV_RELAY_READ_STATUS) {
        /* relay index and its new state share one byte */
        frame[6] = (uint8_t)((cmd->relay << 1) | cmd->on);
        /* Jog ends with the packed byte at index 6 (7 bytes); delay also adds its 16-bit time, low
           byte first, at 7 and 8 (9 bytes). */
        if (cmd->mode == HV_RELAY_DELAY) {
            frame[7] = (uint8_t)(cmd->time & 0xFF);
            frame[8] = (uint8_t)(cmd->time >> 8);
        }
    }
    return len;
}

int hv_frame_w_param(uint8_t *frame, const hv_param *param)
{
    /* The record is copied from offset HV_W_PARAM_SKIP to its end, landing at frame byte 2. */
    frame[0] = HV_CMD_W_PARAM;
    frame[1] = 0;
    /* serial number, versions and model belong to the board: not sent */
    memcpy(frame + 2, (const uint8_t *)param + HV_W_PARAM_SKIP, sizeof(hv_param) - HV_W_PARAM_SKIP);
    return HV_W_PARAM_LEN;
}

static uint32_t le32(const uint8_t *p)
{
    /* Little-endian read: bytes 01 02 03 04 give 0x04030201. */
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

void hv_frame_unpack_info(const uint8_t *answer, hv_info *info)
{
    /* Bytes 0 and 1 are not read here; the four 32-bit values sit at 4, 8, 12 and 16, so the
       answer must hold at least 20 bytes. */
    info->byte0 = answer[2];
    info->byte1 = answer[3];
    info->value0 = le32(answer + 4);
    info->value1 = le32(answer + 8);
    info->value2 = le32(answer + 12);
    info->value3 = le32(answer + 16);
}
