/* USB HID transport over hidapi: one output report per request, one input
 * report per answer. */
#include "transport_hid.h"

#include <hidapi.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#define HID_STRING_LEN 256
#define HID_READ_TIMEOUT_MS 2000
#define HID_BOARD_INTERFACE 1

/* Boards open through this transport. hid_exit releases hidapi's shared
 * state, so it waits until the last board is closed. */
static int open_boards;

/* Wide serial-number string to the locale's multibyte form, cut at a whole
 * character so the result fits `cap` bytes with its NUL. A character the
 * locale cannot express becomes '?'. */
static void name_from_wide(char *dst, size_t cap, const wchar_t *src)
{
    char one[MB_LEN_MAX];
    mbstate_t state;
    size_t used = 0;

    memset(&state, 0, sizeof state);
    for (; src && *src; ++src) {
        size_t k = wcrtomb(one, *src, &state);

        if (k == (size_t)-1) {
            memset(&state, 0, sizeof state);
            one[0] = '?';
            k = 1;
        }
        if (used + k >= cap)
            break;
        memcpy(dst + used, one, k);
        used += k;
    }
    dst[used] = '\0';
}

int hid_transport_enumerate(int first, int32_t *counter)
{
    struct hid_device_info *list;
    const struct hid_device_info *d;
    int k = first;

    *counter = 0;
    list = hid_enumerate(HV_USB_VENDOR_ID, HV_USB_PRODUCT_ID);
    for (d = list; d && k < HV_SLOT_COUNT; d = d->next) {
        hv_slot *s;

        if (d->interface_number != HID_BOARD_INTERFACE)
            continue;
        /* a path that does not fit could never be opened again */
        if (!d->path || strlen(d->path) >= HV_PATH_LEN)
            continue;
        s = &hv_table.slots[k];
        name_from_wide(s->name, sizeof s->name, d->serial_number);
        strcpy(s->path, d->path);
        s->listed_transport = HV_TRANSPORT_HID;
        ++*counter;
        ++k;
    }
    hid_free_enumeration(list);
    return *counter;
}

struct hid_device_ *hid_transport_open(const char *path)
{
    wchar_t text[HID_STRING_LEN];
    hid_device *dev = hid_open_path(path);

    if (!dev)
        return NULL;
    /* A board that cannot give its strings is not answering properly. The
     * indexed string counts only where the backend can read one at all:
     * on hidraw that read always fails and would keep every board shut. */
    if (hid_get_manufacturer_string(dev, text, HID_STRING_LEN - 1) < 0
        || hid_get_product_string(dev, text, HID_STRING_LEN - 1) < 0
        || hid_get_serial_number_string(dev, text, HID_STRING_LEN - 1) < 0
        || (hid_get_indexed_string(dev, 1, text, HID_STRING_LEN - 1) < 0
            && HV_HID_INDEXED_STRING)) {
        hid_close(dev);
        return NULL;
    }
    hid_set_nonblocking(dev, 1);
    ++open_boards;
    return dev;
}

int hid_transport_close(struct hid_device_ *dev)
{
    if (!dev)
        return 0;
    hid_close(dev);
    if (open_boards > 0)
        --open_boards;
    if (open_boards == 0)
        hid_exit();
    return 0;
}

void hid_transport_shutdown(void)
{
    open_boards = 0;
    hid_exit();
}

int hid_transport_transceive(struct hid_device_ *dev, uint8_t *frame, int n, int m)
{
    unsigned char report[1 + HV_FRAME_MAX];
    int r;

    if (n < 0)
        n = 0;
    if (n > HV_FRAME_MAX)
        n = HV_FRAME_MAX;
    report[0] = 0; /* report ID */
    memcpy(report + 1, frame, (size_t)n);
    /* a failed write shows as a missing answer below */
    (void)hid_write(dev, report, (size_t)n + 1);
    memset(frame, 0, HV_FRAME_MAX);
    if (m <= 0)
        return 0;
    if (m > HV_FRAME_MAX)
        m = HV_FRAME_MAX;
    r = hid_read_timeout(dev, frame, (size_t)m, HID_READ_TIMEOUT_MS);
    return r > 0 ? r : HV_ERR_NO_ANSWER;
}
