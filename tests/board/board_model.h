/*
 * board_model.h - a stand-in relay board in plain C.
 *
 * One board_model holds a parameter block, relay states and an information
 * record, and answers every request as a board does: the command echoed in
 * byte 0, its result XOR HV_STATUS_MASK in byte 1, the answer length of the
 * command (2, 20, 362 or 5). The USB HID and serial fakes (tests/fakes) and
 * the UDP board process (hv_board) all answer through board_answer(), so
 * every transport talks to the same board.
 *
 * Knobs, per command byte (BOARD_ALL_COMMANDS sets all 256):
 *   status      result to report instead of the board's own
 *   answer_len  length of the answer: shorter cuts it, longer pads zeros
 *   silent      no answer at all
 *   late_ms     the answer is due this many ms after the request
 * and one raw answer: when set, the answers to `raw_command` (or to every
 * command with BOARD_ALL_COMMANDS) are exactly those bytes, no masking, any
 * length up to BOARD_ANSWER_MAX (for fuzzing what comes back).

 * No locking here: board_server.h serialises access for its thread.
 */
#ifndef HV_BOARD_MODEL_H
#define HV_BOARD_MODEL_H

#include <stdint.h>

#include "hv_device.h"

#ifdef __cplusplus
extern "C" {
#endif

#define BOARD_ALL_COMMANDS (-1)
#define BOARD_ANSWER_MAX 1468 /* largest UDP datagram piece */
#define BOARD_HISTORY 16      /* requests remembered */
#define BOARD_REQUEST_MAX 1472

/* The stand-in's own failure codes (results other than 0). */
#define BOARD_ERR_COMMAND 0x01  /* unknown command */
#define BOARD_ERR_LENGTH 0x02   /* request too short for its command */

typedef struct board_request {
    uint8_t bytes[BOARD_REQUEST_MAX]; /* as received, status still masked */
    int len;
} board_request;

typedef struct board_model {
    hv_param param;
    uint8_t info[HV_ANSWER_LEN_INFO - 2]; /* information answer bytes 2..19 */

    int status[256];     /* -1: the board's own result */
    int answer_len[256]; /* -1: the command's own length */
    uint8_t silent[256];
    int late_ms[256];

    uint8_t raw[BOARD_ANSWER_MAX];
    int raw_len;     /* -1: no raw answer */
    int raw_command; /* command the raw answer replaces, or BOARD_ALL_COMMANDS */

    /* What the board received: a count and the last BOARD_HISTORY requests. */
    int request_count;
    board_request history[BOARD_HISTORY];

    /* Relay actions seen (mode 2 and 3 are not timed by the model). */
    int last_relay_mode; /* -1 none */
    int last_relay_password;
    int last_relay_index;
    int last_relay_on;
    int last_relay_time;
} board_model;

/* A board with serial number `sn`: factory passwords, 8 relays all off,
 * the maker's MAC prefix, no knobs set. */
void board_init(board_model *b, uint32_t sn);

void board_set_status(board_model *b, int command, int status);   /* -1 resets */
void board_set_answer_len(board_model *b, int command, int len);  /* -1 resets */
void board_set_silent(board_model *b, int command, int on);
void board_set_late(board_model *b, int command, int ms);
/* len < 0 switches the raw answer off. */
void board_set_raw_answer(board_model *b, int command, const uint8_t *bytes, int len);

/* Handles one request of n bytes (status byte masked, as on the wire).
 * Writes the answer into `answer` (room for BOARD_ANSWER_MAX) and its due
 * delay into *late_ms. Result: the answer length, or -1 for silence. */
int board_answer(board_model *b, const uint8_t *request, int n, uint8_t *answer, int *late_ms);

/* The request received `back` requests ago (0: the last one), or NULL. */
const board_request *board_request_at(const board_model *b, int back);

/* Relay i on? */
int board_relay_on(const board_model *b, int i);

#ifdef __cplusplus
}
#endif

#endif
