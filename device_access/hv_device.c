/* The slot table, the frame dispatcher and the nine exported calls. */
#include <string.h>

#include "hv_device.h"
#include "hv_frame.h"
#include "slot_table.h"
#include "transport_hid.h"
#include "transport_serial.h"
#include "transport_udp.h"

/* The one slot table shared by every call below; a slot is free while its open_index is -1 and
   unlisted while its listed_transport is -1. */
hv_slot_table hv_table;
/* Stays 0 until the first table_clear, which lets table_ensure set up the free and unlisted
   markers once. */
static int table_ready;

/* Zeroing also resets hid_count and serial_count, so hv_init must enumerate only after this clear
   and not before it. */
static void table_clear(void)
{
    int k;

    memset(&hv_table, 0, sizeof hv_table);
    for (k = 0; k < HV_SLOT_COUNT; ++k) {
        hv_table.slots[k].open_index = -1;
        hv_table.slots[k].listed_transport = -1;
        hv_table.slots[k].udp_socket = -1; /* 0 is a valid descriptor here */
    }
    table_ready = 1;
}

/* A zeroed table would read as 48 open slots: calls made before the first
 * hv_init find it cleared instead. */
static void table_ensure(void)
{
    if (!table_ready)
        table_clear();
}

/* Every handle that comes from outside the library passes this check before it is used to index
   hv_table.slots. */
static int valid_index(int k)
{
    return k >= 0 && k < HV_SLOT_COUNT;
}

/* Marks the slot free and closes its transport without sending the close frame, which hv_close
   sends first; a free slot or an out-of-range index is ignored, so a second close does nothing. */
void slot_close(int index)
{
    hv_slot *s;

    if (!valid_index(index))
        return;
    s = &hv_table.slots[index];
    if (s->open_index == -1)
        return;
    s->open_index = -1;
    switch (s->open_transport) {
    case HV_TRANSPORT_SERIAL:
        serial_transport_close(s->serial_port);
        s->serial_port = NULL;
        break;
    case HV_TRANSPORT_HID:
        hid_transport_close(s->hid_handle);
        s->hid_handle = NULL;
        break;
    case HV_TRANSPORT_UDP:
        udp_transport_close(s->udp_socket);
        s->udp_socket = -1;
        break;
    default:
        break;
    }
}

/* Transports left open are closed (without the close frame) before the
 * table is cleared, so no port, handle or socket is lost. */
static void close_all_slots(void)
{
    int k;

    for (k = 0; k < HV_SLOT_COUNT; ++k)
        slot_close(k);
}

/* n is the request length and m the answer length expected. r stays HV_ERR_NOT_OPEN for a free
   slot or a missing port, handle or socket, and callers treat any r below their answer length as
   failure. */
int hv_transceive(int slot, uint8_t *frame, int n, int m)
{
    hv_slot *s;
    int r = HV_ERR_NOT_OPEN;

    if (!valid_index(slot))
        return HV_ERR_NOT_OPEN;
    s = &hv_table.slots[slot];
    /* Puts the status byte into its wire form; an invalid slot has already returned, so the frame
       is left untouched. */
    frame[1] ^= HV_STATUS_MASK;
    if (s->open_index != -1) {
        switch (s->open_transport) {
        case HV_TRANSPORT_SERIAL:
            if (s->serial_port)
                r = serial_transport_transceive(s->serial_port, frame, n, m);
            break;
        case HV_TRANSPORT_HID:
            if (s->hid_handle)
                r = hid_transport_transceive(s->hid_handle, frame, n, m);
            break;
        case HV_TRANSPORT_UDP:
            if (s->udp_socket != -1)
                r = udp_transport_transceive(s->udp_socket, s->device_ip, s->device_port, frame, n, m);
            break;
        default:
            break;
        }
    }
    /* turns the answer's wire status into the result, or restores the request */
    frame[1] ^= HV_STATUS_MASK;
    return r;
}

/* HID boards are listed from slot 0, and serial listing is given hid_count as its start, so listed
   slots follow one another without gaps; the result counts only the serial ports. */
int hv_init(void)
{
    table_ensure();
    close_all_slots();
    table_clear();
    hid_transport_enumerate(0, &hv_table.hid_count);
    serial_transport_enumerate(hv_table.hid_count, &hv_table.serial_count);
    return hv_table.serial_count;
}

/* Open slots are closed before the HID layer shuts down, so no HID handle outlives the layer that
   made it. */
void hv_deinit(void)
{
    table_ensure();
    close_all_slots();
    hid_transport_shutdown();
    table_clear();
}

/* Example: 3 HID boards and 2 serial ports fill list[0..4] and the call returns 5; a NULL list
   returns 0 and copies nothing. */
int hv_dev_list(hv_dev_entry *list)
{
    int count = 0;
    int k;

    table_ensure();
    if (!list)
        return 0;
    for (k = 0; k < HV_SLOT_COUNT && count < HV_DEV_LIST_MAX; ++k) {
        const hv_slot *s = &hv_table.slots[k];

        if (s->listed_transport != HV_TRANSPORT_SERIAL && s->listed_transport != HV_TRANSPORT_HID)
            continue;
        /* listed slots have no gaps, so entry `count` is slot k; counting
         * keeps the write inside the caller's 31 entries regardless */
        memcpy(list[count].name, s->name, HV_NAME_LEN);
        list[count].transport = s->listed_transport;
        ++count;
    }
    return count;
}

/* Only an exact name match on a free slot counts, so a name that is already open fails unless
   another free slot carries the same name. */
static int find_free_named(const char *text)
{
    int k;

    for (k = 0; k < HV_SLOT_COUNT; ++k) {
        const hv_slot *s = &hv_table.slots[k];

        if (s->open_index == -1 && strcmp(s->name, text) == 0)
            return k;
    }
    return -1;
}

/* Serial port or USB HID board by its listed name: the first free slot of
 * that name. */
static int slot_open_named(int transport, const char *text)
{
    /* An open slot is never found here, so opening the same board twice fails until the first
       handle is closed. */
    int k = find_free_named(text);
    hv_slot *s;
    int opened;

    if (k < 0)
        return -1;
    s = &hv_table.slots[k];
    /* Marked open before the transport opens, so that on failure slot_close takes its transport
       branch and frees the slot again. */
    s->open_index = k;
    s->open_transport = transport;
    if (transport == HV_TRANSPORT_SERIAL) {
        s->serial_port = serial_transport_open(text);
        opened = s->serial_port != NULL;
    } else {
        /* HID opens by the path stored at listing, while serial opens by the name text itself. */
        s->hid_handle = hid_transport_open(s->path);
        opened = s->hid_handle != NULL;
    }
    if (!opened) {
        slot_close(k);
        return -1;
    }
    return k;
}

/* Reads one dotted address "a.b.c.d" (each 0-255) and the separator after
 * it. Anything else is malformed: a wrong number would address another host. */
static const char *parse_address(const char *p, char separator, uint32_t *out)
{
    uint32_t ip = 0;
    int part;

    for (part = 0; part < 4; ++part) {
        unsigned value = 0;
        int digits = 0;

        while (*p >= '0' && *p <= '9') {
            value = value * 10 + (unsigned)(*p - '0');
            if (value > 255)
                return NULL;
            ++p;
            ++digits;
        }
        if (digits == 0)
            return NULL;
        ip = ip << 8 | value;
        if (part < 3) {
            if (*p != '.')
                return NULL;
            ++p;
        }
    }
    if (separator) {
        if (*p != separator)
            return NULL;
        ++p;
    }
    *out = ip;
    return p;
}

/* Three addresses joined by ':' must end the text exactly: a missing part, an extra colon or any
   trailing character returns 0. */
static int parse_udp_text(const char *text, uint32_t *local_ip, uint32_t *device_ip, uint32_t *extra_ip)
{
    const char *p = parse_address(text, ':', local_ip);

    if (p)
        p = parse_address(p, ':', device_ip);
    if (p)
        p = parse_address(p, 0, extra_ip);
    /* Text after the twelfth number is refused, not ignored. */
    return p != NULL && *p == '\0';
}

static int slot_open_udp(const char *text)
{
    uint32_t local_ip, device_ip, extra_ip;
    hv_slot *s;
    int sock;
    int k;

    if (!parse_udp_text(text, &local_ip, &device_ip, &extra_ip))
        return -1;
    /* Takes the first free slot, whether or not a listing uses it. */
    for (k = 0; k < HV_SLOT_COUNT && hv_table.slots[k].open_index != -1; ++k)
        ;
    if (k == HV_SLOT_COUNT)
        return -1;
    s = &hv_table.slots[k];
    s->open_index = k;
    s->open_transport = HV_TRANSPORT_UDP;
    s->local_ip = local_ip;
    s->device_ip = device_ip;
    s->extra_ip = extra_ip;
    s->local_port = HV_PORT;
    s->device_port = HV_PORT;
    /* The socket binds to local_ip on HV_PORT, and hv_transceive sends to device_ip on the same
       port. */
    sock = udp_transport_open(0, 0, 0, local_ip, HV_PORT);
    if (sock < 0) {
        s->udp_socket = -1;
        slot_close(k); /* also ends the socket layer's use begun by the open */
        return -1;
    }
    s->udp_socket = sock;
    return k;
}

int hv_open(int transport, const char *text)
{
    uint8_t frame[HV_FRAME_MAX];
    int k;
    int r;

    table_ensure();
    if (!text)
        return HV_ERR_FAIL;
    switch (transport) {
    case HV_TRANSPORT_SERIAL:
    case HV_TRANSPORT_HID: k = slot_open_named(transport, text); break;
    case HV_TRANSPORT_UDP: k = slot_open_udp(text); break;
    default: return HV_ERR_FAIL;
    }
    if (k < 0)
        return HV_ERR_FAIL;
    memset(frame, 0, sizeof frame);
    frame[0] = HV_CMD_OPEN;
    /* The open probe is a 2-byte frame. A shorter answer, a negative code or a non-zero status
       closes the slot without sending a close frame. */
    r = hv_transceive(k, frame, 2, HV_ANSWER_LEN_SHORT);
    if (r < HV_ANSWER_LEN_SHORT || frame[1] != 0) {
        slot_close(k);
        return HV_ERR_FAIL;
    }
    return k;
}

int hv_close(int handle)
{
    uint8_t frame[HV_FRAME_MAX];

    table_ensure();
    if (!valid_index(handle))
        return 0;
    memset(frame, 0, sizeof frame);
    frame[0] = HV_CMD_CLOSE;
    (void)hv_transceive(handle, frame, 2, HV_ANSWER_LEN_SHORT);
    slot_close(handle);
    return 0;
}

int hv_r_info(int handle, hv_info *info)
{
    uint8_t frame[HV_FRAME_MAX];
    int r;

    table_ensure();
    if (!info)
        return HV_ERR_INFO;
    memset(frame, 0, sizeof frame);
    frame[0] = HV_CMD_INFO;
    /* Any result below 20 bytes, negative codes included, becomes HV_ERR_INFO, so the cause is
       lost. */
    r = hv_transceive(handle, frame, 2, HV_ANSWER_LEN_INFO);
    if (r < HV_ANSWER_LEN_INFO)
        return HV_ERR_INFO;
    if (frame[1] != 0)
        return frame[1];
    hv_frame_unpack_info(frame, info);
    return HV_OK;
}

int hv_r_param(int handle, hv_param *param)
{
    uint8_t frame[HV_FRAME_MAX];
    int r;

    table_ensure();
    if (!param)
        return HV_ERR_FAIL;
    memset(frame, 0, sizeof frame);
    frame[0] = HV_CMD_R_PARAM;
    r = hv_transceive(handle, frame, 2, HV_ANSWER_LEN_PARAM);
    /* A short answer's byte count goes back as it is; for example, a 2-byte error answer returns
       2, not its status. */
    if (r < HV_ANSWER_LEN_PARAM)
        return r;
    if (frame[1] != 0)
        return frame[1];
    /* 2 header bytes plus the 360-byte record fill the 362-byte answer exactly. */
    memcpy(param, frame + 2, sizeof *param);
    return HV_OK;
}

int hv_w_param(int handle, const hv_param *param)
{
    uint8_t frame[HV_FRAME_MAX];
    int n;
    int r;

    table_ensure();
    if (!param)
        return HV_ERR_FAIL;
    memset(frame, 0, sizeof frame);
    n = hv_frame_w_param(frame, param);
    r = hv_transceive(handle, frame, n, HV_ANSWER_LEN_SHORT);
    if (r < HV_ANSWER_LEN_SHORT)
        return r;
    return frame[1];
}

int hv_relay(int handle, const hv_relay_cmd *cmd)
{
    uint8_t frame[HV_FRAME_MAX];
    int n;
    int r;

    if (!cmd)
        return HV_ERR_FAIL;
    /* Checked before anything is sent, so modes 4 and above never reach the board. */
    if (cmd->mode > HV_RELAY_JOG)
        return HV_ERR_MODE;
    table_ensure();
    memset(frame, 0, sizeof frame);
    n = hv_frame_relay(frame, HV_CMD_RELAY, cmd);
    r = hv_transceive(handle, frame, n, HV_ANSWER_LEN_RELAY);
    /* Up to 5 answer bytes are requested, but 2 are enough to yield the status. */
    if (r < HV_ANSWER_LEN_SHORT)
        return r;
    return frame[1]; /* 2 to 5 bytes: only the status is read */
}
