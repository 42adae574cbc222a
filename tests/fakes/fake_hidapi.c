/* Fake hidapi: the functions the USB HID transport calls, over board models. */
#include <hidapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "fakes.h"
#include "fakes_internal.h"

#define PATH_MAX_LEN 1024

/* One scripted device; its index in devs is the id that tests and handles use. */
typedef struct fake_hid_dev {
    int present;
    board_model *board;
    unsigned short vendor, product;
    int interface_number;
    int has_serial;
    wchar_t serial[128];
    char path[PATH_MAX_LEN];
    /* This and the next two fields are failure counts handed to fake_take_failure on each open,
       string read or write. */
    int fail_open;
    int fail_string[4];
    int fail_write;
    /* When positive, every queued answer is zero-padded to exactly this many bytes. */
    int report_len;
    /* -1 until hid_set_nonblocking succeeds on this device. */
    int nonblocking;
    int write_calls;
    /* Holds the report ID byte plus the request, which is why it is one byte longer than a board
       request. */
    uint8_t last_write[1 + BOARD_REQUEST_MAX];
    int last_write_len;
    fake_queue input;
} fake_hid_dev;

/* Handle returned by hid_open_path. id indexes devs; broken makes every later call through
   usable() fail. */
struct hid_device_ {
    int id;
    int broken; /* hid_exit ran while it was open */
};

static fake_hid_dev devs[FAKE_HID_MAX];
static int dev_count;
static int open_handles;
static int exit_calls;
static int enumerate_calls;
/* By default hid_exit breaks every handle that is still open. */
static int exit_breaks = 1;
static int last_read_timeout = -1;
static int last_read_length = -1;
/* the handles that are open, so hid_exit can break them */
static struct hid_device_ *handles[256];

/* Restores the defaults: no devices, exit breaks handles, and both read probes back at -1. */
void fake_hid_reset(void)
{
    memset(devs, 0, sizeof devs);
    dev_count = 0;
    open_handles = 0;
    exit_calls = 0;
    enumerate_calls = 0;
    exit_breaks = 1;
    last_read_timeout = -1;
    last_read_length = -1;
    memset(handles, 0, sizeof handles);
}

static fake_hid_dev *dev_at(int id)
{
    return id >= 0 && id < dev_count ? &devs[id] : NULL;
}

/* Returns the new id, or -1 once FAKE_HID_MAX devices exist. The serial is cut to 127 wide
   characters; the memset leaves it terminated. The path is derived from the id, so each device's
   path is unique. */
int fake_hid_add(board_model *board, const wchar_t *serial, int interface_number)
{
    fake_hid_dev *d;

    if (dev_count == FAKE_HID_MAX)
        return -1;
    d = &devs[dev_count];
    memset(d, 0, sizeof *d);
    d->present = 1;
    d->board = board;
    d->vendor = HV_USB_VENDOR_ID;
    d->product = HV_USB_PRODUCT_ID;
    d->interface_number = interface_number;
    d->has_serial = serial != NULL;
    if (serial) {
        wcsncpy(d->serial, serial, sizeof d->serial / sizeof d->serial[0] - 1);
    }
    snprintf(d->path, sizeof d->path, "/dev/fake-hidraw%d", dev_count);
    /* -1 in these two fields means "never set" to the probes below. */
    d->nonblocking = -1;
    d->last_write_len = -1;
    return dev_count++;
}

void fake_hid_set_ids(int id, unsigned short vendor, unsigned short product)
{
    fake_hid_dev *d = dev_at(id);

    if (d) {
        d->vendor = vendor;
        d->product = product;
    }
}

void fake_hid_set_path(int id, const char *path)
{
    fake_hid_dev *d = dev_at(id);

    if (d)
        snprintf(d->path, sizeof d->path, "%s", path);
}

void fake_hid_unplug(int id)
{
    fake_hid_dev *d = dev_at(id);

    if (d)
        d->present = 0;
}

void fake_hid_fail_open(int id, int times)
{
    fake_hid_dev *d = dev_at(id);

    if (d)
        d->fail_open = times;
}

void fake_hid_fail_string(int id, int which, int times)
{
    fake_hid_dev *d = dev_at(id);

    if (d && which >= 0 && which < 4)
        d->fail_string[which] = times;
}

void fake_hid_fail_write(int id, int times)
{
    fake_hid_dev *d = dev_at(id);

    if (d)
        d->fail_write = times;
}

void fake_hid_set_report_len(int id, int len)
{
    fake_hid_dev *d = dev_at(id);

    /* Clamps the length to 0..BOARD_ANSWER_MAX. Zero turns padding off. */
    if (d)
        d->report_len = len < 0 ? 0 : len > BOARD_ANSWER_MAX ? BOARD_ANSWER_MAX : len;
}

void fake_hid_exit_breaks_handles(int on)
{
    exit_breaks = on;
}

int fake_hid_open_handles(void)
{
    return open_handles;
}

int fake_hid_exit_calls(void)
{
    return exit_calls;
}

int fake_hid_enumerate_calls(void)
{
    return enumerate_calls;
}

int fake_hid_nonblocking(int id)
{
    fake_hid_dev *d = dev_at(id);

    return d ? d->nonblocking : -1;
}

int fake_hid_last_read_timeout(void)
{
    return last_read_timeout;
}

int fake_hid_last_read_length(void)
{
    return last_read_length;
}

int fake_hid_write_calls(int id)
{
    fake_hid_dev *d = dev_at(id);

    return d ? d->write_calls : 0;
}

/* Copies at most cap bytes but returns the full recorded length, so a caller can tell the copy was
   cut. Returns -1 if nothing was ever written. */
int fake_hid_last_write(int id, uint8_t *buf, int cap)
{
    fake_hid_dev *d = dev_at(id);
    int n;

    if (!d || d->last_write_len < 0)
        return -1;
    n = d->last_write_len < cap ? d->last_write_len : cap;
    memcpy(buf, d->last_write, (size_t)n);
    return d->last_write_len;
}

int fake_hid_pending_reports(int id)
{
    fake_hid_dev *d = dev_at(id);

    return d ? d->input.count : 0;
}

/* ---- hidapi ---- */

int HID_API_EXPORT hid_init(void)
{
    return 0;
}

/* Each tracked handle, not the devices, is marked broken. A handle opened after this works
   normally. */
int HID_API_EXPORT hid_exit(void)
{
    size_t i;

    ++exit_calls;
    if (exit_breaks)
        for (i = 0; i < sizeof handles / sizeof handles[0]; ++i)
            if (handles[i])
                handles[i]->broken = 1;
    return 0;
}

static wchar_t *wide_copy(const wchar_t *s)
{
    size_t n = wcslen(s) + 1;
    wchar_t *c = malloc(n * sizeof *c);

    if (c)
        memcpy(c, s, n * sizeof *c);
    return c;
}

/* A zero vendor or product matches any. Unplugged devices are skipped, and matches keep their add
   order through the tail pointer. A non-empty list counts as one made object, released once in
   hid_free_enumeration. */
struct hid_device_info HID_API_EXPORT *HID_API_CALL hid_enumerate(unsigned short vendor_id, unsigned short product_id)
{
    struct hid_device_info *first = NULL, **tail = &first;
    int i;

    ++enumerate_calls;
    for (i = 0; i < dev_count; ++i) {
        const fake_hid_dev *d = &devs[i];
        struct hid_device_info *e;

        if (!d->present || (vendor_id && d->vendor != vendor_id) || (product_id && d->product != product_id))
            continue;
        e = calloc(1, sizeof *e);
        e->path = strdup(d->path);
        e->vendor_id = d->vendor;
        e->product_id = d->product;
        e->serial_number = d->has_serial ? wide_copy(d->serial) : NULL;
        e->manufacturer_string = wide_copy(L"Fake maker");
        e->product_string = wide_copy(L"Fake relay board");
        e->interface_number = d->interface_number;
        *tail = e;
        tail = &e->next;
    }
    if (first)
        fake_object_made();
    return first;
}

void HID_API_EXPORT HID_API_CALL hid_free_enumeration(struct hid_device_info *devs_list)
{
    if (devs_list)
        fake_object_released();
    while (devs_list) {
        struct hid_device_info *next = devs_list->next;

        free(devs_list->path);
        free(devs_list->serial_number);
        free(devs_list->manufacturer_string);
        free(devs_list->product_string);
        free(devs_list);
        devs_list = next;
    }
}

/* Opens the first present device whose path matches. A scripted open failure or a full 256-slot
   handle table returns NULL. */
hid_device *HID_API_EXPORT hid_open_path(const char *path)
{
    struct hid_device_ *h;
    size_t slot;
    int i;

    for (i = 0; i < dev_count; ++i)
        if (devs[i].present && strcmp(devs[i].path, path) == 0)
            break;
    if (i == dev_count || fake_take_failure(&devs[i].fail_open))
        return NULL;
    for (slot = 0; slot < sizeof handles / sizeof handles[0] && handles[slot]; ++slot)
        ;
    if (slot == sizeof handles / sizeof handles[0])
        return NULL;
    h = calloc(1, sizeof *h);
    h->id = i;
    handles[slot] = h;
    ++open_handles;
    fake_object_made();
    return h;
}

/* Takes the handle out of the table so hid_exit can no longer reach it, then updates the open and
   object counts. */
void HID_API_EXPORT hid_close(hid_device *dev)
{
    size_t i;

    if (!dev)
        return;
    for (i = 0; i < sizeof handles / sizeof handles[0]; ++i)
        if (handles[i] == dev)
            handles[i] = NULL;
    --open_handles;
    fake_object_released();
    free(dev);
}

/* Usable only while the device id is valid, the device is plugged in, and hid_exit has not broken
   the handle. */
static fake_hid_dev *usable(hid_device *dev)
{
    fake_hid_dev *d = dev_at(dev->id);

    return d && d->present && !dev->broken ? d : NULL;
}

/* A zero maxlen fails. Otherwise the value is cut to maxlen - 1 characters and always terminated. */
static int get_string(hid_device *dev, int which, const wchar_t *value, wchar_t *string, size_t maxlen)
{
    fake_hid_dev *d = usable(dev);

    if (!d || fake_take_failure(&d->fail_string[which]) || maxlen == 0)
        return -1;
    wcsncpy(string, value, maxlen - 1);
    string[maxlen - 1] = L'\0';
    return 0;
}

int HID_API_EXPORT_CALL hid_get_manufacturer_string(hid_device *dev, wchar_t *string, size_t maxlen)
{
    return get_string(dev, FAKE_HID_MANUFACTURER, L"Fake maker", string, maxlen);
}

int HID_API_EXPORT_CALL hid_get_product_string(hid_device *dev, wchar_t *string, size_t maxlen)
{
    return get_string(dev, FAKE_HID_PRODUCT, L"Fake relay board", string, maxlen);
}

/* A device without a serial fails before its failure count is consumed. */
int HID_API_EXPORT_CALL hid_get_serial_number_string(hid_device *dev, wchar_t *string, size_t maxlen)
{
    fake_hid_dev *d = dev_at(dev->id);

    if (d && !d->has_serial)
        return -1;
    return get_string(dev, FAKE_HID_SERIAL, d ? d->serial : L"", string, maxlen);
}

int HID_API_EXPORT_CALL hid_get_indexed_string(hid_device *dev, int string_index, wchar_t *string, size_t maxlen)
{
    (void)string_index;
    return get_string(dev, FAKE_HID_INDEXED, L"Fake", string, maxlen);
}

int HID_API_EXPORT HID_API_CALL hid_set_nonblocking(hid_device *dev, int nonblock)
{
    fake_hid_dev *d = usable(dev);

    if (!d)
        return -1;
    d->nonblocking = nonblock;
    return 0;
}

/* The call is counted even when a scripted failure follows. The stored copy is capped at
   last_write's size. With no board, or a report under 2 bytes, the length is echoed back and
   nothing is queued. Otherwise the answer is due late ms from now. Example: report_len 64 and a
   5-byte answer give zeros at 5..63 and a queued 64-byte report. */
int HID_API_EXPORT HID_API_CALL hid_write(hid_device *dev, const unsigned char *data, size_t length)
{
    fake_hid_dev *d = usable(dev);
    uint8_t answer[BOARD_ANSWER_MAX];
    int late = 0;
    int n;

    if (!d)
        return -1;
    ++d->write_calls;
    if (fake_take_failure(&d->fail_write))
        return -1;
    if (length > sizeof d->last_write)
        length = sizeof d->last_write;
    memcpy(d->last_write, data, length);
    d->last_write_len = (int)length;
    if (!d->board || length < 2)
        return (int)length;
    /* the board sees the report without its ID byte */
    n = board_answer(d->board, data + 1, (int)length - 1, answer, &late);
    if (n >= 0) {
        if (d->report_len > 0) {
            if (n < d->report_len)
                memset(answer + n, 0, (size_t)(d->report_len - n));
            n = d->report_len;
        }
        fake_queue_push(&d->input, answer, n, fake_clock_ms() + (uint64_t)(late > 0 ? late : 0));
    }
    return (int)length;
}

/* The timeout and length are recorded even on an unusable handle. With no report, or one due after
   now + timeout, a positive timeout advances the clock by that much and 0 is returned; a negative
   timeout accepts any queued report. Otherwise the clock jumps to the report's due time and the
   whole report is popped, so bytes past length are dropped. */
int HID_API_EXPORT HID_API_CALL hid_read_timeout(hid_device *dev, unsigned char *data, size_t length, int milliseconds)
{
    fake_hid_dev *d = usable(dev);
    fake_reply *r;
    size_t n;

    last_read_timeout = milliseconds;
    last_read_length = (int)length;
    if (!d)
        return -1;
    r = fake_queue_front(&d->input);
    if (!r || (milliseconds >= 0 && r->due > fake_clock_ms() + (uint64_t)milliseconds)) {
        if (milliseconds > 0)
            fake_clock_advance((uint64_t)milliseconds);
        return 0;
    }
    fake_clock_reach(r->due);
    /* one input report, cut to what the caller has room for */
    n = (size_t)r->len < length ? (size_t)r->len : length;
    memcpy(data, r->bytes, n);
    fake_queue_pop(&d->input);
    return (int)n;
}
