/* Fake libserialport: the functions the serial transport calls, over board
 * models. A port is a byte stream: answers queue up with the time they are
 * due and reads take bytes across them. */
#include <libserialport.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "fakes.h"
#include "fakes_internal.h"

#define NAME_MAX_LEN 256

/* One scripted port; its index in ports is the id used by handles and tests. */
typedef struct fake_port {
    char name[NAME_MAX_LEN];
    board_model *board;
    /* in_use is cleared by sp_close; open_count keeps counting every successful open. */
    int in_use;
    int open_count;
    int flush_calls;
    /* -1 means no limit on how many bytes one write takes. */
    int write_limit;
    int fail[FAKE_SP_STEPS];
    fake_serial_settings settings;
    uint8_t last_write[BOARD_REQUEST_MAX];
    int last_write_len;
    fake_queue input;
} fake_port;

/* Handle made by listing or lookup. Several handles can name one port; open marks only this
   handle. */
struct sp_port {
    int id;
    char name[NAME_MAX_LEN];
    int open;
};

struct sp_port_config {
    int baudrate, bits, stopbits, parity, flowcontrol;
};

static fake_port ports[FAKE_SERIAL_MAX];
static int port_count;
/* Failure counts for a step on every port; fails() consumes these before a port's own counts. */
static int any_fail[FAKE_SP_STEPS];
static int last_write_timeout, last_wait_timeout, last_read_timeout, last_read_count;

/* -1 in each field means the port was never configured. */
static const fake_serial_settings no_settings = {-1, -1, -1, -1, -1};

void fake_serial_reset(void)
{
    memset(ports, 0, sizeof ports);
    port_count = 0;
    memset(any_fail, 0, sizeof any_fail);
    last_write_timeout = last_wait_timeout = last_read_timeout = last_read_count = -1;
}

static fake_port *port_at(int id)
{
    return id >= 0 && id < port_count ? &ports[id] : NULL;
}

/* A scripted failure of `step`, for this port or for any port. */
static int fails(int id, int step)
{
    fake_port *p = port_at(id);

    if (fake_take_failure(&any_fail[step]))
        return 1;
    return p && fake_take_failure(&p->fail[step]);
}

/* Returns the new id, or -1 once FAKE_SERIAL_MAX ports exist. The name is cut to fit NAME_MAX_LEN. */
int fake_serial_add(const char *name, board_model *board)
{
    fake_port *p;

    if (port_count == FAKE_SERIAL_MAX)
        return -1;
    p = &ports[port_count];
    memset(p, 0, sizeof *p);
    snprintf(p->name, sizeof p->name, "%s", name);
    p->board = board;
    p->write_limit = -1;
    p->settings = no_settings;
    p->last_write_len = -1;
    return port_count++;
}

void fake_serial_fail(int id, int step, int times)
{
    fake_port *p = port_at(id);

    if (step < 0 || step >= FAKE_SP_STEPS)
        return;
    /* FAKE_ANY_PORT is checked before the id lookup, so it needs no port of its own. */
    if (id == FAKE_ANY_PORT)
        any_fail[step] = times;
    else if (p)
        p->fail[step] = times;
}

void fake_serial_set_write_limit(int id, int max)
{
    fake_port *p = port_at(id);

    if (p)
        p->write_limit = max;
}

int fake_serial_is_open(int id)
{
    fake_port *p = port_at(id);

    return p ? p->in_use : 0;
}

int fake_serial_open_count(int id)
{
    fake_port *p = port_at(id);

    return p ? p->open_count : 0;
}

int fake_serial_flush_calls(int id)
{
    fake_port *p = port_at(id);

    return p ? p->flush_calls : 0;
}

int fake_serial_pending_bytes(int id)
{
    fake_port *p = port_at(id);

    return p ? fake_queue_bytes(&p->input) : 0;
}

fake_serial_settings fake_serial_get_settings(int id)
{
    fake_port *p = port_at(id);

    return p ? p->settings : no_settings;
}

int fake_serial_last_write_timeout(void)
{
    return last_write_timeout;
}

int fake_serial_last_wait_timeout(void)
{
    return last_wait_timeout;
}

int fake_serial_last_read_timeout(void)
{
    return last_read_timeout;
}

int fake_serial_last_read_count(void)
{
    return last_read_count;
}

int fake_serial_last_write(int id, uint8_t *buf, int cap)
{
    fake_port *p = port_at(id);
    int n;

    if (!p || p->last_write_len < 0)
        return -1;
    n = p->last_write_len < cap ? p->last_write_len : cap;
    memcpy(buf, p->last_write, (size_t)n);
    return p->last_write_len;
}

/* ---- libserialport ---- */

static struct sp_port *new_port(int id)
{
    struct sp_port *s = calloc(1, sizeof *s);

    s->id = id;
    snprintf(s->name, sizeof s->name, "%s", ports[id].name);
    fake_object_made();
    return s;
}

/* The calloc's extra slot keeps the list NULL-terminated for sp_free_port_list. The list and each
   port count as separate made objects. */
enum sp_return sp_list_ports(struct sp_port ***list_ptr)
{
    struct sp_port **list;
    int i;

    *list_ptr = NULL;
    if (fails(FAKE_ANY_PORT, FAKE_SP_LIST))
        return SP_ERR_FAIL;
    list = calloc((size_t)port_count + 1, sizeof *list);
    fake_object_made();
    for (i = 0; i < port_count; ++i)
        list[i] = new_port(i);
    *list_ptr = list;
    return SP_OK;
}

char *sp_get_port_name(const struct sp_port *port)
{
    return port ? (char *)port->name : NULL;
}

void sp_free_port(struct sp_port *port)
{
    if (!port)
        return;
    fake_object_released();
    free(port);
}

void sp_free_port_list(struct sp_port **list)
{
    int i;

    if (!list)
        return;
    for (i = 0; list[i]; ++i)
        sp_free_port(list[i]);
    fake_object_released();
    free(list);
}

/* A missing name and a scripted failure both return SP_ERR_ARG and leave *port_ptr NULL. */
enum sp_return sp_get_port_by_name(const char *portname, struct sp_port **port_ptr)
{
    int i;

    *port_ptr = NULL;
    for (i = 0; i < port_count; ++i)
        if (strcmp(ports[i].name, portname) == 0)
            break;
    if (i == port_count || fails(i, FAKE_SP_GET_BY_NAME))
        return SP_ERR_ARG;
    *port_ptr = new_port(i);
    return SP_OK;
}

/* Only read-write mode opens. A port already in use refuses any handle, so one holder at a time. */
enum sp_return sp_open(struct sp_port *port, enum sp_mode flags)
{
    fake_port *p = port_at(port->id);

    if (!p || p->in_use || flags != SP_MODE_READ_WRITE || fails(port->id, FAKE_SP_OPEN))
        return SP_ERR_FAIL;
    p->in_use = 1;
    ++p->open_count;
    port->open = 1;
    return SP_OK;
}

enum sp_return sp_close(struct sp_port *port)
{
    fake_port *p = port_at(port->id);

    /* Only the handle that opened the port can close it and free the port for others. */
    if (!port->open)
        return SP_ERR_ARG;
    port->open = 0;
    if (p)
        p->in_use = 0;
    return SP_OK;
}

/* Every field starts at -1, so the stored settings show which setters actually ran. */
enum sp_return sp_new_config(struct sp_port_config **config_ptr)
{
    *config_ptr = NULL;
    if (fails(FAKE_ANY_PORT, FAKE_SP_NEW_CONFIG))
        return SP_ERR_MEM;
    *config_ptr = calloc(1, sizeof **config_ptr);
    (*config_ptr)->baudrate = (*config_ptr)->bits = (*config_ptr)->stopbits = -1;
    (*config_ptr)->parity = (*config_ptr)->flowcontrol = -1;
    fake_object_made();
    return SP_OK;
}

void sp_free_config(struct sp_port_config *config)
{
    if (!config)
        return;
    fake_object_released();
    free(config);
}

enum sp_return sp_set_config_baudrate(struct sp_port_config *config, int baudrate)
{
    if (fails(FAKE_ANY_PORT, FAKE_SP_BAUDRATE))
        return SP_ERR_ARG;
    config->baudrate = baudrate;
    return SP_OK;
}

enum sp_return sp_set_config_bits(struct sp_port_config *config, int bits)
{
    if (fails(FAKE_ANY_PORT, FAKE_SP_BITS))
        return SP_ERR_ARG;
    config->bits = bits;
    return SP_OK;
}

enum sp_return sp_set_config_stopbits(struct sp_port_config *config, int stopbits)
{
    if (fails(FAKE_ANY_PORT, FAKE_SP_STOPBITS))
        return SP_ERR_ARG;
    config->stopbits = stopbits;
    return SP_OK;
}

enum sp_return sp_set_config_parity(struct sp_port_config *config, enum sp_parity parity)
{
    if (fails(FAKE_ANY_PORT, FAKE_SP_PARITY))
        return SP_ERR_ARG;
    config->parity = parity;
    return SP_OK;
}

enum sp_return sp_set_config_flowcontrol(struct sp_port_config *config, enum sp_flowcontrol flowcontrol)
{
    if (fails(FAKE_ANY_PORT, FAKE_SP_FLOWCONTROL))
        return SP_ERR_ARG;
    config->flowcontrol = flowcontrol;
    return SP_OK;
}

/* Copies all five fields, including any still at -1. The handle must be open. */
enum sp_return sp_set_config(struct sp_port *port, const struct sp_port_config *config)
{
    fake_port *p = port_at(port->id);

    if (!p || !port->open || fails(port->id, FAKE_SP_SET_CONFIG))
        return SP_ERR_FAIL;
    p->settings.baudrate = config->baudrate;
    p->settings.bits = config->bits;
    p->settings.stopbits = config->stopbits;
    p->settings.parity = config->parity;
    p->settings.flowcontrol = config->flowcontrol;
    return SP_OK;
}

enum sp_return sp_flush(struct sp_port *port, enum sp_buffer buffers)
{
    fake_port *p = port_at(port->id);

    if (!p || !port->open || fails(port->id, FAKE_SP_FLUSH))
        return SP_ERR_FAIL;
    ++p->flush_calls;
    /* Queued replies are touched only when the input buffer is named, and the queue is given the
       current fake time. */
    if (buffers & SP_BUF_INPUT)
        fake_queue_drop_arrived(&p->input, fake_clock_ms());
    return SP_OK;
}

/* A write limit below count sends only the limit and advances the clock by the whole timeout. The
   board sees only the bytes that went, and its answer is due late ms from now. Example: limit 4,
   count 6 returns 4. */
enum sp_return sp_blocking_write(struct sp_port *port, const void *buf, size_t count, unsigned int timeout_ms)
{
    fake_port *p = port_at(port->id);
    uint8_t answer[BOARD_ANSWER_MAX];
    size_t n = count;
    int late = 0;
    int len;

    last_write_timeout = (int)timeout_ms;
    if (!p || !port->open || fails(port->id, FAKE_SP_WRITE))
        return SP_ERR_FAIL;
    if (p->write_limit >= 0 && n > (size_t)p->write_limit) {
        n = (size_t)p->write_limit;
        fake_clock_advance(timeout_ms); /* the rest never left within the time-out */
    }
    if (n > sizeof p->last_write)
        n = sizeof p->last_write;
    memcpy(p->last_write, buf, n);
    p->last_write_len = (int)n;
    if (p->board && n > 0) {
        len = board_answer(p->board, buf, (int)n, answer, &late);
        if (len > 0)
            fake_queue_push(&p->input, answer, len, fake_clock_ms() + (uint64_t)(late > 0 ? late : 0));
    }
    return (enum sp_return)n;
}

enum sp_return sp_new_event_set(struct sp_event_set **result_ptr)
{
    *result_ptr = NULL;
    if (fails(FAKE_ANY_PORT, FAKE_SP_NEW_EVENT_SET))
        return SP_ERR_MEM;
    *result_ptr = calloc(1, sizeof **result_ptr);
    fake_object_made();
    return SP_OK;
}

enum sp_return sp_add_port_events(struct sp_event_set *event_set, const struct sp_port *port, enum sp_event mask)
{
    const struct sp_port **handles;
    enum sp_event *masks;

    if (fails(port->id, FAKE_SP_ADD_EVENTS))
        return SP_ERR_FAIL;
    /* Each array is kept as soon as its realloc succeeds, so a half-failed growth leaves the set
       freeable with count unchanged. */
    handles = realloc(event_set->handles, (event_set->count + 1) * sizeof *handles);
    masks = realloc(event_set->masks, (event_set->count + 1) * sizeof *masks);
    if (handles)
        event_set->handles = (void *)handles;
    if (masks)
        event_set->masks = masks;
    if (!handles || !masks)
        return SP_ERR_MEM;
    handles[event_set->count] = port;
    masks[event_set->count] = mask;
    ++event_set->count;
    return SP_OK;
}

void sp_free_event_set(struct sp_event_set *event_set)
{
    if (!event_set)
        return;
    free(event_set->handles);
    free(event_set->masks);
    free(event_set);
    fake_object_released();
}

/* Failure counts are checked for every handle in order. The clock moves to the earliest reply due
   on an RX-ready port, or to the deadline if that comes first or nothing is queued. SP_OK is
   returned either way. */
enum sp_return sp_wait(struct sp_event_set *event_set, unsigned int timeout_ms)
{
    const struct sp_port **handles = (const struct sp_port **)event_set->handles;
    uint64_t deadline = fake_clock_ms() + timeout_ms;
    uint64_t first = UINT64_MAX;
    unsigned i;

    last_wait_timeout = (int)timeout_ms;
    for (i = 0; i < event_set->count; ++i) {
        fake_port *p = port_at(handles[i]->id);
        fake_reply *r;

        if (fails(handles[i]->id, FAKE_SP_WAIT))
            return SP_ERR_FAIL;
        if (p && (event_set->masks[i] & SP_EVENT_RX_READY) && (r = fake_queue_front(&p->input)) && r->due < first)
            first = r->due;
    }
    /* like libserialport, a time-out is no error */
    fake_clock_reach(first <= deadline ? first : deadline);
    return SP_OK;
}

/* Bytes are taken across queued replies; a reply only partly taken keeps its offset for the next
   read. Example: count 6 with 4-byte replies due at 10 and 20 takes 4, then 2, and leaves the
   clock at 20 with 2 bytes pending. */
enum sp_return sp_blocking_read(struct sp_port *port, void *buf, size_t count, unsigned int timeout_ms)
{
    fake_port *p = port_at(port->id);
    uint64_t deadline = fake_clock_ms() + timeout_ms;
    uint8_t *out = buf;
    size_t got = 0;
    fake_reply *r;

    last_read_timeout = (int)timeout_ms;
    last_read_count = (int)count;
    if (!p || !port->open || fails(port->id, FAKE_SP_READ))
        return SP_ERR_FAIL;
    /* A reply due after the deadline stops the read even if bytes remain queued. */
    while (got < count && (r = fake_queue_front(&p->input)) && r->due <= deadline) {
        size_t take = (size_t)(r->len - r->offset);

        if (take > count - got)
            take = count - got;
        memcpy(out + got, r->bytes + r->offset, take);
        got += take;
        r->offset += (int)take;
        fake_clock_reach(r->due);
        if (r->offset == r->len)
            fake_queue_pop(&p->input);
    }
    /* without all `count` bytes the read waits out its time-out */
    if (got < count)
        fake_clock_reach(deadline);
    return (enum sp_return)got;
}
