/*
 * Holds what the HID and serial fakes share: a millisecond clock that tests and late answers move
 * forward, a count of handed-out objects not yet released, the scripted-failure rule, and a
 * four-slot ring of answers still on their way. Each answer enters the ring with the clock time it
 * is due. A full ring drops its oldest answer, and fake_queue_drop_arrived keeps only the answers
 * due later, packed from slot 0.
 */
#include <string.h>

#include "fakes.h"
#include "fakes_internal.h"

static uint64_t clock_ms;
static int live_objects;

void fakes_reset(void)
{
    clock_ms = 0;
    fake_hid_reset();
    fake_serial_reset();
}

int fakes_live_objects(void)
{
    return live_objects;
}

void fake_object_made(void)
{
    ++live_objects;
}

void fake_object_released(void)
{
    --live_objects;
}

uint64_t fake_clock_ms(void)
{
    return clock_ms;
}

void fake_clock_advance(uint64_t ms)
{
    clock_ms += ms;
}

void fake_clock_reach(uint64_t t)
{
    /* The clock only moves forward: reaching 30 when the clock reads 50 leaves it at 50. */
    if (t > clock_ms)
        clock_ms = t;
}

int fake_take_failure(int *times)
{
    /* A count of 0 means no failures are left. A negative count such as FAKE_ALWAYS is never
       decremented, so it fails every call, while 2 fails two calls and then reads 0. */
    if (*times == 0)
        return 0;
    if (*times > 0)
        --*times;
    return 1;
}

void fake_queue_clear(fake_queue *q)
{
    q->head = 0;
    q->count = 0;
}

void fake_queue_push(fake_queue *q, const uint8_t *bytes, int len, uint64_t due)
{
    fake_reply *r;

    if (len < 0)
        return;
    if (len > BOARD_ANSWER_MAX)
        len = BOARD_ANSWER_MAX;
    if (q->count == FAKE_QUEUE_MAX)
        fake_queue_pop(q); /* a full line loses its oldest answer */
    r = &q->items[(q->head + q->count) % FAKE_QUEUE_MAX];
    memcpy(r->bytes, bytes, (size_t)len);
    r->len = len;
    r->offset = 0;
    r->due = due;
    ++q->count;
}

fake_reply *fake_queue_front(fake_queue *q)
{
    return q->count ? &q->items[q->head] : NULL;
}

void fake_queue_pop(fake_queue *q)
{
    if (!q->count)
        return;
    q->head = (q->head + 1) % FAKE_QUEUE_MAX;
    --q->count;
}

void fake_queue_drop_arrived(fake_queue *q, uint64_t now)
{
    fake_queue kept;
    int i;

    fake_queue_clear(&kept);
    for (i = 0; i < q->count; ++i) {
        const fake_reply *r = &q->items[(q->head + i) % FAKE_QUEUE_MAX];

        if (r->due > now)
            kept.items[kept.count++] = *r;
    }
    *q = kept;
}

int fake_queue_bytes(const fake_queue *q)
{
    int i, n = 0;

    for (i = 0; i < q->count; ++i) {
        const fake_reply *r = &q->items[(q->head + i) % FAKE_QUEUE_MAX];

        n += r->len - r->offset;
    }
    return n;
}
