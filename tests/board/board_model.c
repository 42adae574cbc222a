/*
 * Keeps one relay board's parameters, relay bits and information record, and answers raw request
 * bytes with them. board_init fills the state and turns every knob off, and the board_set_
 * functions change knobs per command byte. board_answer stores each request in a ring of
 * BOARD_HISTORY slots, then applies silence and the raw answer. Otherwise it builds the command's
 * own answer, with relay commands handled by relay, and finally applies the status and length
 * overrides. board_request_at and board_relay_on read back the stored requests and relay bits.
 */
#include "board_model.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void set_all(int *knob, int command, int value)
{
    int c;

    /* Any command outside 0..255 other than BOARD_ALL_COMMANDS is ignored, so a command of 300
       changes nothing. */
    if (command == BOARD_ALL_COMMANDS) {
        for (c = 0; c < 256; ++c)
            knob[c] = value;
    } else if (command >= 0 && command < 256) {
        knob[command] = value;
    }
}

void board_init(board_model *b, uint32_t sn)
{
    unsigned m0 = 0, m1 = 0, m2 = 0;

    /* Every field not set below stays 0, including silent, late_ms, relay_status (all relays off)
       and request_count. */
    memset(b, 0, sizeof *b);
    b->param.sn = sn;
    b->param.sw_ver = 0x0102;
    b->param.hw_ver = 0x0100;
    b->param.model = 1;
    snprintf(b->param.web_password, sizeof b->param.web_password, "%s", HV_FACTORY_WEB_PASSWORD);
    b->param.ip = 0xC0A80164; /* 192.168.1.100 */
    b->param.netmask = 0xFFFFFF00;
    b->param.gateway = 0xC0A80101;
    b->param.dns = 0xC0A80101;
    /* The first three MAC bytes are taken only if the prefix parses as three hex fields; otherwise
       they stay 0. */
    if (sscanf(HV_MAC_PREFIX, "%x:%x:%x", &m0, &m1, &m2) == 3) {
        b->param.mac[0] = (uint8_t)m0;
        b->param.mac[1] = (uint8_t)m1;
        b->param.mac[2] = (uint8_t)m2;
    }
    /* Takes the low three bytes of sn, high to low, so sn 0x00123456 ends the MAC in 12:34:56. */
    b->param.mac[3] = (uint8_t)(sn >> 16);
    b->param.mac[4] = (uint8_t)(sn >> 8);
    b->param.mac[5] = (uint8_t)sn;
    b->param.rs485_baudrate = 9600;
    b->param.rs485_databits = 8;
    b->param.rs485_stopbits = 1;
    b->param.relay_password = (uint16_t)atoi(HV_FACTORY_RELAY_PASSWORD);
    b->param.relay_count = 8;
    b->param.keep_alive = 0;
    b->param.momentary_time = 5;
    b->info[0] = 1;
    b->info[1] = 8;
    /* Bytes 2..5 hold sn with its least significant byte first. */
    b->info[2] = (uint8_t)sn; /* value0 = sn */
    b->info[3] = (uint8_t)(sn >> 8);
    b->info[4] = (uint8_t)(sn >> 16);
    b->info[5] = (uint8_t)(sn >> 24);
    set_all(b->status, BOARD_ALL_COMMANDS, -1);
    set_all(b->answer_len, BOARD_ALL_COMMANDS, -1);
    b->raw_len = -1;
    b->raw_command = BOARD_ALL_COMMANDS;
    b->last_relay_mode = -1;
}

void board_set_status(board_model *b, int command, int status)
{
    set_all(b->status, command, status);
}

void board_set_answer_len(board_model *b, int command, int len)
{
    /* Lengths are clamped so the answer buffer is never overrun. A -1 passes through and resets. */
    set_all(b->answer_len, command, len > BOARD_ANSWER_MAX ? BOARD_ANSWER_MAX : len);
}

void board_set_silent(board_model *b, int command, int on)
{
    int c;

    /* Any nonzero on stores 1. */
    for (c = 0; c < 256; ++c)
        if (command == BOARD_ALL_COMMANDS || command == c)
            b->silent[c] = on ? 1 : 0;
}

void board_set_late(board_model *b, int command, int ms)
{
    set_all(b->late_ms, command, ms);
}

void board_set_raw_answer(board_model *b, int command, const uint8_t *bytes, int len)
{
    /* Switching off leaves raw_command as it was. */
    if (len < 0 || !bytes) {
        b->raw_len = -1;
        return;
    }
    if (len > BOARD_ANSWER_MAX)
        len = BOARD_ANSWER_MAX;
    memcpy(b->raw, bytes, (size_t)len);
    b->raw_len = len;
    b->raw_command = command;
}

static void remember(board_model *b, const uint8_t *request, int n)
{
    /* Slot is request_count modulo BOARD_HISTORY, so the 17th request overwrites the first. Longer
       requests are truncated, but the count still rises. */
    board_request *slot = &b->history[b->request_count % BOARD_HISTORY];

    if (n > BOARD_REQUEST_MAX)
        n = BOARD_REQUEST_MAX;
    memcpy(slot->bytes, request, (size_t)n);
    slot->len = n;
    ++b->request_count;
}

const board_request *board_request_at(const board_model *b, int back)
{
    if (back < 0 || back >= BOARD_HISTORY || back >= b->request_count)
        return NULL;
    /* For example, with count 20, back 0 gives slot 3 and back 15 gives slot 4. Back 16 is refused
       because that slot has been overwritten. */
    return &b->history[(b->request_count - 1 - back) % BOARD_HISTORY];
}

int board_relay_on(const board_model *b, int i)
{
    return i >= 0 && i < 32 && (b->param.relay_status >> i & 1u);
}

/* Applies a relay request; result the board's status. */
static int relay(board_model *b, const uint8_t *q, int n, uint8_t *answer)
{
    int mode;

    /* Every mode needs the mode byte and the two-byte little-endian password. */
    if (n < 6)
        return BOARD_ERR_LENGTH;
    mode = q[3];
    b->last_relay_password = q[4] | q[5] << 8;
    /* These are written before the mode is checked, so even a failing answer carries the relay
       count and mode. */
    answer[2] = b->param.relay_count;
    answer[3] = (uint8_t)mode;
    switch (mode) {
    case HV_RELAY_READ_STATUS:
        break;
    case HV_RELAY_WRITE:
        if (n < 8)
            return BOARD_ERR_LENGTH;
        /* q[6] masks the relays to change and q[7] gives their new states. For example, 0x0F with
           mask 0x03 and value 0x01 gives 0x0D; only the lowest 8 relays are reachable. */
        b->param.relay_status = (b->param.relay_status & ~(uint32_t)q[6]) | (q[7] & q[6]);
        break;
    case HV_RELAY_DELAY:
    case HV_RELAY_JOG: {
        int index, on;

        if (n < (mode == HV_RELAY_DELAY ? 9 : 7))
            return BOARD_ERR_LENGTH;
        /* Bit 0 is on/off and the rest is the index, so 0x07 is relay 3 on. */
        index = q[6] >> 1;
        on = q[6] & 1;
        b->last_relay_index = index;
        b->last_relay_on = on;
        b->last_relay_time = mode == HV_RELAY_DELAY ? (q[7] | q[8] << 8) : 0;
        /* a jog pulses the relay and leaves it as it was */
        if (mode == HV_RELAY_DELAY && index < 32) {
            if (on)
                b->param.relay_status |= 1u << index;
            else
                b->param.relay_status &= ~(1u << index);
        }
        break;
    }
    default:
        return BOARD_ERR_COMMAND;
    }
    /* An error return leaves the previous mode recorded. */
    b->last_relay_mode = mode;
    answer[4] = (uint8_t)b->param.relay_status;
    return 0;
}

int board_answer(board_model *b, const uint8_t *request, int n, uint8_t *answer, int *late_ms)
{
    uint8_t command;
    int status = 0;
    int len;

    *late_ms = 0;
    /* An empty request is neither answered nor remembered. */
    if (n <= 0)
        return -1;
    remember(b, request, n);
    command = request[0];
    *late_ms = b->late_ms[command];
    /* A silent command is still stored in the history and still reports its delay. */
    if (b->silent[command])
        return -1;
    /* A raw answer bypasses masking and both the status and length knobs. */
    if (b->raw_len >= 0 && (b->raw_command == BOARD_ALL_COMMANDS || b->raw_command == command)) {
        memcpy(answer, b->raw, (size_t)b->raw_len);
        return b->raw_len;
    }
    memset(answer, 0, BOARD_ANSWER_MAX);
    answer[0] = command;
    switch (command) {
    case HV_CMD_OPEN:
    case HV_CMD_CLOSE:
        len = HV_ANSWER_LEN_SHORT;
        break;
    case HV_CMD_INFO:
        len = HV_ANSWER_LEN_INFO;
        memcpy(answer + 2, b->info, sizeof b->info);
        break;
    case HV_CMD_R_PARAM:
    case HV_CMD_R_PARAM_MCAST:
        len = HV_ANSWER_LEN_PARAM;
        memcpy(answer + 2, &b->param, sizeof b->param);
        break;
    case HV_CMD_W_PARAM:
    case HV_CMD_W_PARAM_MCAST:
        len = HV_ANSWER_LEN_SHORT;
        /* At exactly HV_W_PARAM_LEN, the record minus its first HV_W_PARAM_SKIP bytes starts at
           byte 2. */
        if (n == HV_W_PARAM_LEN) {
            memcpy((uint8_t *)&b->param + HV_W_PARAM_SKIP, request + 2, sizeof b->param - HV_W_PARAM_SKIP);
        } else if (n >= HV_W_PARAM_MCAST_LEN) {
            /* the whole record travels; the board keeps its own identity */
            memcpy((uint8_t *)&b->param + HV_W_PARAM_SKIP, request + 2 + HV_W_PARAM_SKIP,
                   sizeof b->param - HV_W_PARAM_SKIP);
        } else {
            status = BOARD_ERR_LENGTH;
        }
        break;
    case HV_CMD_RELAY:
    case HV_CMD_RELAY_MCAST:
        len = HV_ANSWER_LEN_RELAY;
        status = relay(b, request, n, answer);
        break;
    default:
        len = HV_ANSWER_LEN_SHORT;
        status = BOARD_ERR_COMMAND;
        break;
    }
    /* An override replaces even BOARD_ERR_ results. */
    if (b->status[command] >= 0)
        status = b->status[command];
    answer[1] = (uint8_t)(status ^ HV_STATUS_MASK);
    if (b->answer_len[command] >= 0)
        len = b->answer_len[command]; /* padding is already zero */
    return len;
}
