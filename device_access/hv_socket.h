/*
 * hv_socket.h - the small datagram socket layer under the UDP transport.
 *
 * Contract:
 *  - hv_sock_startup() begins one use of the layer and must be paired with
 *    one hv_sock_cleanup(); sockets can be made only while at least one use
 *    is active (hv_sock_users() > 0).
 *  - Addresses and ports are passed in host byte order; the layer converts
 *    them for the wire.
 *  - Failing calls give -1 (or HV_SOCK_INVALID) and leave the reason in
 *    hv_sock_last_error(): HV_SOCK_WOULDBLOCK means "try again".
 *  - A datagram longer than the receive buffer is dropped and reported as a
 *    failure (HV_SOCK_MSGSIZE), never silently cut.
 *  - One caller at a time; no threads.
 */
#ifndef HV_SOCKET_H
#define HV_SOCKET_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int hv_sock;
#define HV_SOCK_INVALID (-1)

/* hv_sock_last_error() values */
#define HV_SOCK_OK 0
#define HV_SOCK_WOULDBLOCK 1
#define HV_SOCK_MSGSIZE 2
#define HV_SOCK_NOT_STARTED 3
#define HV_SOCK_OTHER 4

/* hv_sock_wait_readable() results */
#define HV_SOCK_WAIT_FAILED (-1)
#define HV_SOCK_WAIT_TIMEOUT 0
#define HV_SOCK_WAIT_READY 1
#define HV_SOCK_WAIT_NOT_READY 2 /* woke up, but the socket has nothing to read */

int hv_sock_startup(void); /* always 0 here */
void hv_sock_cleanup(void); /* ends one use; extra calls are ignored */
int hv_sock_users(void);    /* start-ups not yet cleaned up */

hv_sock hv_sock_udp(void); /* IPv4 datagram socket, blocking */
int hv_sock_set_broadcast(hv_sock s, int on);
int hv_sock_set_send_buffer(hv_sock s, int bytes);
int hv_sock_set_receive_buffer(hv_sock s, int bytes);
int hv_sock_bind(hv_sock s, uint32_t ip, uint16_t port);
void hv_sock_close(hv_sock s);

/* One datagram. Result: bytes sent, or -1. */
int hv_sock_send_to(hv_sock s, uint32_t ip, uint16_t port, const void *data, int len);

/* Waits up to `ms` for a datagram: HV_SOCK_WAIT_*. */
int hv_sock_wait_readable(hv_sock s, int ms);

/* One datagram of at most `size` bytes. Result: its length, or -1. The
 * sender's address and port are stored when ip/port are not NULL. */
int hv_sock_receive_from(hv_sock s, void *buf, int size, uint32_t *ip, uint16_t *port);

int hv_sock_last_error(void);

#ifdef __cplusplus
}
#endif

#endif
