/* Serial line transport over libserialport, 115200 8N1, no flow control. */
#include "transport_serial.h"

#include <libserialport.h>
#include <string.h>

/* Milliseconds: the write limit, the wait for the first byte, then the read of the answer once
   data is there. */
#define SERIAL_BAUD 115200
#define SERIAL_WRITE_TIMEOUT_MS 2000
#define SERIAL_WAIT_MS 2000
#define SERIAL_READ_TIMEOUT_MS 500

int serial_transport_enumerate(int first, int32_t *counter)
{
    struct sp_port **ports = NULL;
    /* k is the next free slot, starting at first; listing stops when the table is full and later
       ports stay unlisted. */
    int k = first;
    int i;

    *counter = 0;
    if (sp_list_ports(&ports) == SP_OK && ports) {
        for (i = 0; ports[i] && k < HV_SLOT_COUNT; ++i) {
            const char *name = sp_get_port_name(ports[i]);
            hv_slot *s;

            /* a name cut to fit would name another port */
            if (!name || strlen(name) >= HV_NAME_LEN)
                continue;
            s = &hv_table.slots[k];
            strcpy(s->name, name);
            s->listed_transport = HV_TRANSPORT_SERIAL;
            ++*counter;
            ++k;
        }
    }
    /* The list is freed whenever one was returned, also when the table filled before its end. */
    if (ports)
        sp_free_port_list(ports);
    return *counter;
}

static int configure(struct sp_port *port)
{
    struct sp_port_config *config = NULL;
    int ok;

    if (sp_new_config(&config) != SP_OK)
        return 0;
    /* The chain stops at the first refused setting; the config is freed on both outcomes. */
    ok = sp_set_config_baudrate(config, SERIAL_BAUD) == SP_OK
         && sp_set_config_bits(config, 8) == SP_OK
         && sp_set_config_stopbits(config, 1) == SP_OK
         && sp_set_config_parity(config, SP_PARITY_NONE) == SP_OK
         && sp_set_config_flowcontrol(config, SP_FLOWCONTROL_NONE) == SP_OK
         && sp_set_config(port, config) == SP_OK;
    sp_free_config(config);
    return ok;
}

struct sp_port *serial_transport_open(const char *name)
{
    struct sp_port *port = NULL;

    if (sp_get_port_by_name(name, &port) != SP_OK || !port)
        return NULL;
    if (sp_open(port, SP_MODE_READ_WRITE) != SP_OK) {
        sp_free_port(port);
        return NULL;
    }
    /* Flushing after configuration drops bytes that arrived before the open. On failure the port
       is closed before it is freed. */
    if (!configure(port) || sp_flush(port, SP_BUF_BOTH) != SP_OK) {
        sp_close(port);
        sp_free_port(port);
        return NULL;
    }
    return port;
}

int serial_transport_close(struct sp_port *port)
{
    if (port) {
        sp_close(port);
        sp_free_port(port);
    }
    return 0;
}

int serial_transport_wait(struct sp_port *port, int ms)
{
    struct sp_event_set *set = NULL;
    enum sp_return r;

    if (sp_new_event_set(&set) != SP_OK)
        return HV_ERR_NO_ANSWER;
    if (sp_add_port_events(set, port, SP_EVENT_RX_READY) != SP_OK) {
        sp_free_event_set(set);
        return HV_ERR_NO_ANSWER;
    }
    /* a wait that times out is no failure: the read below decides */
    r = sp_wait(set, (unsigned)ms);
    /* The event set is freed on every path. */
    sp_free_event_set(set);
    return r == SP_OK ? 0 : HV_ERR_NO_ANSWER;
}

int serial_transport_transceive(struct sp_port *port, uint8_t *frame, int n, int m)
{
    enum sp_return r;

    /* anything still queued, a late answer included, belongs to no one */
    (void)sp_flush(port, SP_BUF_BOTH);
    if (n < 0)
        n = 0;
    if (n > HV_FRAME_MAX)
        n = HV_FRAME_MAX;
    r = sp_blocking_write(port, frame, (size_t)n, SERIAL_WRITE_TIMEOUT_MS);
    /* A negative error or a short count both fail the call: 5 of 8 bytes written gives
       HV_ERR_FAIL. */
    if ((int)r != n)
        return HV_ERR_FAIL;
    /* Clearing before reading makes bytes past a short answer read as zero, not request leftovers.
       The request is gone even when m <= 0. */
    memset(frame, 0, HV_FRAME_MAX);
    if (m <= 0)
        return 0;
    if (m > HV_FRAME_MAX)
        m = HV_FRAME_MAX;
    /* The read starts only after data is signalled, then gets a shorter limit for the rest. */
    if (serial_transport_wait(port, SERIAL_WAIT_MS) != 0)
        return HV_ERR_NO_ANSWER;
    r = sp_blocking_read(port, frame, (size_t)m, SERIAL_READ_TIMEOUT_MS);
    /* A read that times out still returns what arrived; 0 or an error means no answer. */
    return r > 0 ? (int)r : HV_ERR_NO_ANSWER;
}
