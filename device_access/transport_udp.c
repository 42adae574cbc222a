/*
 * Carries request and answer exchanges over the hv_sock layer. Open begins one use of that layer
 * and binds a socket, close ends the use, and transceive sends the request in pieces, then takes a
 * single datagram only from the board's address. Each open needs a matching close, also after a
 * failed open.
 */
#include "transport_udp.h"

#include <string.h>

#include "hv_device.h"
#include "hv_socket.h"

int udp_transport_open(int broadcast, int send_buffer, int receive_buffer, uint32_t local_ip, int local_port)
{
    hv_sock s;

    /* The use begins before the socket is tried, so a failed open must still be balanced by
       udp_transport_close(-1). */
    hv_sock_startup();
    s = hv_sock_udp();
    if (s == HV_SOCK_INVALID)
        return HV_UDP_SETUP_FAILED;
    /* optional tuning: a refusal is not fatal */
    if (broadcast == 1)
        (void)hv_sock_set_broadcast(s, 1);
    if (send_buffer > 0)
        (void)hv_sock_set_send_buffer(s, send_buffer);
    if (receive_buffer > 0)
        (void)hv_sock_set_receive_buffer(s, receive_buffer);
    if (hv_sock_bind(s, local_ip, (uint16_t)local_port) != 0) {
        hv_sock_close(s);
        return HV_UDP_SETUP_FAILED;
    }
    return s;
}

void udp_transport_close(int sock)
{
    if (sock != -1)
        hv_sock_close(sock);
    hv_sock_cleanup();
}

int udp_transport_send(int sock, uint32_t ip, int port, const uint8_t *data, int len)
{
    int total = 0;

    if (sock < 0 || len <= 0)
        return 0;
    while (total < len) {
        /* Pieces are capped at HV_UDP_PIECE_MAX: 3000 bytes go as 1468, 1468 and 64. */
        int piece = len - total < HV_UDP_PIECE_MAX ? len - total : HV_UDP_PIECE_MAX;
        int r = hv_sock_send_to(sock, ip, (uint16_t)port, data + total, piece);

        if (r > 0) {
            total += r;
            continue;
        }
        /* A would-block retries the same piece at once; any other failure or a zero-byte send
           stops, returning the partial total. */
        if (r < 0 && hv_sock_last_error() == HV_SOCK_WOULDBLOCK)
            continue;
        break;
    }
    return total;
}

int udp_transport_wait(int sock, int ms)
{
    switch (hv_sock_wait_readable(sock, ms)) {
    case HV_SOCK_WAIT_READY: return HV_UDP_WAIT_READY;
    case HV_SOCK_WAIT_TIMEOUT: return HV_UDP_WAIT_TIMEOUT;
    case HV_SOCK_WAIT_FAILED: return HV_UDP_WAIT_FAILED;
    default: return HV_UDP_WAIT_NOT_READY;
    }
}

int udp_transport_receive(int sock, uint32_t *ip, int *port, int ms, uint8_t *buf, int size)
{
    uint32_t from_ip = 0;
    uint16_t from_port = 0;
    int r;

    /* A timeout, a failed wait and a not-ready wake-up all give 0, so only a failed receive is
       negative. */
    if (udp_transport_wait(sock, ms) != HV_UDP_WAIT_READY)
        return 0;
    r = hv_sock_receive_from(sock, buf, size, &from_ip, &from_port);
    /* The sender is reported only for a datagram with bytes. */
    if (r > 0) {
        *ip = from_ip;
        *port = from_port;
    }
    return r;
}

int udp_transport_transceive(int sock, uint32_t ip, int port, uint8_t *frame, int n, int m)
{
    uint8_t rx[HV_UDP_PIECE_MAX];
    uint32_t from_ip = 0;
    int from_port = 0;
    int r;

    /* Anything short of the whole request counts as failure. */
    if (udp_transport_send(sock, ip, port, frame, n) != n)
        return HV_ERR_FAIL;
    memset(frame, 0, HV_FRAME_MAX);
    if (m <= 0)
        return 0;
    if (m > HV_FRAME_MAX)
        m = HV_FRAME_MAX;
    /* The answer lands in rx first, so a datagram from a foreign address leaves frame zeroed. */
    r = udp_transport_receive(sock, &from_ip, &from_port, HV_UDP_ANSWER_WAIT_MS, rx, m);
    if (r <= 0)
        return HV_ERR_NO_ANSWER;
    /* only the board's own address may answer; its sending port is not fixed */
    if (from_ip != ip)
        return HV_ERR_NO_ANSWER;
    memcpy(frame, rx, (size_t)r);
    return r;
}
