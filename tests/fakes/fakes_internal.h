/* Shared parts of the fakes: clock, object count, queued answers. */
#ifndef HV_FAKES_INTERNAL_H
#define HV_FAKES_INTERNAL_H

#include <stdint.h>

#include "board_model.h"

#define FAKE_QUEUE_MAX 4

typedef struct fake_reply {
    uint8_t bytes[BOARD_ANSWER_MAX];
    int len;
    int offset; /* bytes already read (serial: a stream) */
    uint64_t due;
} fake_reply;

/* Answers on their way back, oldest first. */
typedef struct fake_queue {
    fake_reply items[FAKE_QUEUE_MAX];
    int head;
    int count;
} fake_queue;

void fake_queue_clear(fake_queue *q);
void fake_queue_push(fake_queue *q, const uint8_t *bytes, int len, uint64_t due);
fake_reply *fake_queue_front(fake_queue *q);
void fake_queue_pop(fake_queue *q);
/* Drops the answers that have arrived by `now`. */
void fake_queue_drop_arrived(fake_queue *q, uint64_t now);
int fake_queue_bytes(const fake_queue *q);

/* Moves the clock forward to `t` if it is behind. */
void fake_clock_reach(uint64_t t);

void fake_object_made(void);
void fake_object_released(void);

/* Scripted failure counter: consumes one failure if any is left. */
int fake_take_failure(int *times);

void fake_hid_reset(void);
void fake_serial_reset(void);

#endif
