/* UDP unicast transport: local address:60000 to the board's address:60000.
 * Internal. */
#ifndef HV_TRANSPORT_UDP_H
#define HV_TRANSPORT_UDP_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define HV_UDP_PIECE_MAX 1468   /* largest datagram sent, and the receive buffer */
#define HV_UDP_ANSWER_WAIT_MS 2000
#define HV_UDP_SETUP_FAILED (-9)

/* udp_transport_wait results */
#define HV_UDP_WAIT_READY 0
#define HV_UDP_WAIT_FAILED (-3)
#define HV_UDP_WAIT_TIMEOUT (-5)
#define HV_UDP_WAIT_NOT_READY (-14)

/* Begins one use of the socket layer (ended by udp_transport_close, also
 * after a failure) and makes a socket bound to local_ip:local_port; options
 * only when asked (broadcast 1, buffer sizes above 0).
 * Result: the socket, or HV_UDP_SETUP_FAILED. */
int udp_transport_open(int broadcast, int send_buffer, int receive_buffer, uint32_t local_ip, int local_port);

/* Closes the socket (unless -1) and ends the use begun by the open. */
void udp_transport_close(int sock);

/* Sends `len` bytes in pieces of at most HV_UDP_PIECE_MAX; a piece that
 * would block is tried again. Result: the number of bytes sent. */
int udp_transport_send(int sock, uint32_t ip, int port, const uint8_t *data, int len);

/* HV_UDP_WAIT_* */
int udp_transport_wait(int sock, int ms);

/* One datagram of at most `size` bytes within `ms`. Result: its length, 0
 * when nothing came in time, negative when receiving failed. */
int udp_transport_receive(int sock, uint32_t *ip, int *port, int ms, uint8_t *buf, int size);

/* Request of n bytes to ip:port, answer of up to m bytes into `frame`, taken
 * only from ip. Result: the answer length (1..m), 0 when m <= 0,
 * HV_ERR_FAIL (not sent whole), HV_ERR_NO_ANSWER. */
int udp_transport_transceive(int sock, uint32_t ip, int port, uint8_t *frame, int n, int m);

#ifdef __cplusplus
}
#endif

#endif
