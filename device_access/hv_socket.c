/* POSIX implementation of the datagram socket layer. */
#define _POSIX_C_SOURCE 200809L

#include "hv_socket.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

/* Both are file statics shared by every socket: users gates socket creation, and last_error keeps
   only the most recent failure's reason. */
static int users;
static int last_error;

static int fail_with(int err)
{
    last_error = err;
    return -1;
}

static int fail_errno(void)
{
    /* Only EAGAIN/EWOULDBLOCK become HV_SOCK_WOULDBLOCK, which callers retry on; every other errno
       becomes HV_SOCK_OTHER. */
    return fail_with(errno == EAGAIN || errno == EWOULDBLOCK ? HV_SOCK_WOULDBLOCK : HV_SOCK_OTHER);
}

int hv_sock_startup(void)
{
    ++users;
    /* No system setup is needed on POSIX: start-up only counts the use and clears the stored
       error. */
    last_error = HV_SOCK_OK;
    return 0;
}

void hv_sock_cleanup(void)
{
    /* The guard keeps the count from going negative, so surplus cleanups are ignored. */
    if (users > 0)
        --users;
}

int hv_sock_users(void)
{
    return users;
}

hv_sock hv_sock_udp(void)
{
    int s;

    if (users == 0) {
        last_error = HV_SOCK_NOT_STARTED;
        return HV_SOCK_INVALID;
    }
    /* SOCK_CLOEXEC keeps the socket from being inherited by programs started with exec. */
    s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (s < 0) {
        fail_errno();
        return HV_SOCK_INVALID;
    }
    return s;
}

static int set_int_option(hv_sock s, int name, int value)
{
    if (setsockopt(s, SOL_SOCKET, name, &value, sizeof value) != 0)
        return fail_errno();
    return 0;
}

int hv_sock_set_broadcast(hv_sock s, int on)
{
    return set_int_option(s, SO_BROADCAST, on ? 1 : 0);
}

int hv_sock_set_send_buffer(hv_sock s, int bytes)
{
    return set_int_option(s, SO_SNDBUF, bytes);
}

int hv_sock_set_receive_buffer(hv_sock s, int bytes)
{
    return set_int_option(s, SO_RCVBUF, bytes);
}

static struct sockaddr_in make_address(uint32_t ip, uint16_t port)
{
    struct sockaddr_in a;

    memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    /* Callers pass host order; htonl/htons convert for the socket address. */
    a.sin_addr.s_addr = htonl(ip);
    a.sin_port = htons(port);
    return a;
}

int hv_sock_bind(hv_sock s, uint32_t ip, uint16_t port)
{
    struct sockaddr_in a = make_address(ip, port);

    if (bind(s, (struct sockaddr *)&a, sizeof a) != 0)
        return fail_errno();
    return 0;
}

void hv_sock_close(hv_sock s)
{
    /* Negative handles, HV_SOCK_INVALID included, are ignored. */
    if (s >= 0)
        close(s);
}

int hv_sock_send_to(hv_sock s, uint32_t ip, uint16_t port, const void *data, int len)
{
    struct sockaddr_in a = make_address(ip, port);
    ssize_t r;

    /* A signal interrupting sendto restarts it instead of reporting a failure. */
    do
        r = sendto(s, data, (size_t)len, 0, (struct sockaddr *)&a, sizeof a);
    while (r < 0 && errno == EINTR);
    if (r < 0)
        return fail_errno();
    return (int)r;
}

static long long now_ms(void)
{
    struct timespec ts;

    clock_gettime(CLOCK_MONOTONIC, &ts);
    /* The monotonic clock keeps wall-clock changes from stretching or cutting the wait. */
    return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

int hv_sock_wait_readable(hv_sock s, int ms)
{
    struct pollfd p;
    /* The deadline is fixed once, so after EINTR only the rest is polled: ms = 2000 interrupted at
       1500 polls 500 more. Negative ms becomes a single immediate check. */
    long long end = now_ms() + (ms > 0 ? ms : 0);
    int r;

    for (;;) {
        long long left = end - now_ms();

        p.fd = s;
        p.events = POLLIN;
        p.revents = 0;
        r = poll(&p, 1, left > 0 ? (int)left : 0);
        if (r >= 0 || errno != EINTR)
            break;
    }
    if (r < 0) {
        fail_errno();
        return HV_SOCK_WAIT_FAILED;
    }
    if (r == 0)
        return HV_SOCK_WAIT_TIMEOUT;
    /* poll can return with only error or hang-up flags set, which gives NOT_READY. */
    return (p.revents & POLLIN) ? HV_SOCK_WAIT_READY : HV_SOCK_WAIT_NOT_READY;
}

int hv_sock_receive_from(hv_sock s, void *buf, int size, uint32_t *ip, uint16_t *port)
{
    struct sockaddr_in a;
    socklen_t alen = sizeof a;
    ssize_t r;

    memset(&a, 0, sizeof a);
    do
        r = recvfrom(s, buf, (size_t)size, MSG_TRUNC, (struct sockaddr *)&a, &alen);
    while (r < 0 && errno == EINTR);
    if (r < 0)
        return fail_errno();
    if (r > size)
        return fail_with(HV_SOCK_MSGSIZE); /* the rest of it is gone: no partial answers */
    /* The sender is stored only after a successful, whole receive. */
    if (ip)
        *ip = ntohl(a.sin_addr.s_addr);
    if (port)
        *port = ntohs(a.sin_port);
    return (int)r;
}

int hv_sock_last_error(void)
{
    return last_error;
}
