/* Plays many boards in one process and answers their UDP requests through board_answer. Each board
   owns a socket bound to its own address; that socket is also its unicast listener, and group
   sockets are extra listeners. board_server_poll waits on every listener and routes each datagram
   to one board, or to every board on the listener's interface. Answers go out at once or wait in a
   fixed table with a due time, drained by later polls. The mutex guards only the model calls, so
   knobs can change while the board_server_start thread runs the loop. board_server_stop joins that
   thread, and free calls it before closing sockets. */
#define _POSIX_C_SOURCE 200809L

#include "board_server.h"
#include "board_multicast.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

/* Bound on queued late answers; serve_board drops any answer beyond it. */
#define PENDING_MAX 64

typedef struct server_board {
    board_model *model;
    /* Non-zero when the server allocated the model and must free it. */
    int owned;
    uint32_t ip;
    int fd; /* bound to ip:port; answers leave from here */
    int ifindex; /* interface that carries ip, 0 when none does */
} server_board;

/* A socket that receives requests. board >= 0: for that board alone;
 * board < 0: for every board on interface ifindex (a group listener). */
typedef struct listener {
    int fd;
    int board;
    int ifindex;
    int owned; /* closed with the server (group listeners) */
} listener;

/* An answer held back until `due` (monotonic milliseconds), with a copy of the sender to reply to. */
typedef struct pending {
    int board;
    struct sockaddr_in to;
    uint8_t bytes[BOARD_ANSWER_MAX];
    int len;
    long long due;
} pending;

struct board_server {
    server_board boards[BOARD_SERVER_MAX];
    int board_count;
    /* Board sockets and group listeners share this table, so together they never exceed
       BOARD_SERVER_MAX; poll's fd array has the same size. */
    listener listeners[BOARD_SERVER_MAX];
    int listener_count;
    pending late[PENDING_MAX];
    int late_count;
    FILE *record;
    pthread_mutex_t lock;
    pthread_t thread;
    int thread_running;
    /* Set by board_server_stop, read by the loop on the server thread. */
    volatile sig_atomic_t stop;
};

static long long now_ms(void)
{
    struct timespec ts;

    clock_gettime(CLOCK_MONOTONIC, &ts);
    /* Monotonic, so wall-clock changes do not move due times; e.g. 5 s and 250000000 ns give 5250
       ms. */
    return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

int board_parse_ip(const char *text, uint32_t *ip)
{
    struct in_addr a;

    if (inet_pton(AF_INET, text, &a) != 1)
        return -1;
    *ip = ntohl(a.s_addr);
    return 0;
}

board_server *board_server_new(void)
{
    /* calloc leaves counts, record and thread_running at zero, which every other function relies
       on. */
    board_server *srv = calloc(1, sizeof *srv);

    if (srv)
        pthread_mutex_init(&srv->lock, NULL);
    return srv;
}

void board_server_free(board_server *srv)
{
    int i;

    if (!srv)
        return;
    /* The thread is joined first so it never polls a descriptor closed below. */
    board_server_stop(srv);
    /* Board sockets are listeners with owned 0; they are closed once, in the board loop. */
    for (i = 0; i < srv->listener_count; ++i)
        if (srv->listeners[i].owned)
            close(srv->listeners[i].fd);
    for (i = 0; i < srv->board_count; ++i) {
        close(srv->boards[i].fd);
        if (srv->boards[i].owned)
            free(srv->boards[i].model);
    }
    if (srv->record)
        fclose(srv->record);
    pthread_mutex_destroy(&srv->lock);
    free(srv);
}

int board_server_add(board_server *srv, uint32_t ip, uint16_t port, board_model *model, uint32_t sn)
{
    struct sockaddr_in a;
    server_board *b;
    int fd;

    /* Each board also takes a listener slot, so both tables must have room. */
    if (srv->board_count == BOARD_SERVER_MAX || srv->listener_count == BOARD_SERVER_MAX)
        return -1;
    fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(ip);
    a.sin_port = htons(port);
    /* Binding fails for an address this host cannot use; hv_board then exits with 1. */
    if (bind(fd, (struct sockaddr *)&a, sizeof a) != 0) {
        close(fd);
        return -1;
    }
    b = &srv->boards[srv->board_count];
    /* Ownership is decided before allocation, so a caller's model is never freed by the server. */
    b->owned = model == NULL;
    if (!model) {
        model = malloc(sizeof *model);
        if (!model) {
            close(fd);
            return -1;
        }
        board_init(model, sn);
    }
    b->model = model;
    b->ip = ip;
    b->fd = fd;
    /* 0 when no interface carries ip. Group listeners always have a non-zero index from
       if_nametoindex, so such a board gets only unicast requests. */
    b->ifindex = board_address_ifindex(ip);
    srv->listeners[srv->listener_count].fd = fd;
    srv->listeners[srv->listener_count].board = srv->board_count;
    srv->listeners[srv->listener_count].ifindex = b->ifindex;
    srv->listeners[srv->listener_count].owned = 0;
    ++srv->listener_count;
    /* Returns the new board's index, then counts it. */
    return srv->board_count++;
}

board_model *board_server_model(board_server *srv, int index)
{
    return index >= 0 && index < srv->board_count ? srv->boards[index].model : NULL;
}

int board_server_count(const board_server *srv)
{
    return srv->board_count;
}

int board_server_listen(board_server *srv, int fd, int ifindex)
{
    if (srv->listener_count == BOARD_SERVER_MAX)
        return -1;
    srv->listeners[srv->listener_count].fd = fd;
    srv->listeners[srv->listener_count].board = -1;
    srv->listeners[srv->listener_count].ifindex = ifindex;
    srv->listeners[srv->listener_count].owned = 1;
    ++srv->listener_count;
    return 0;
}

int board_server_record(board_server *srv, const char *path)
{
    if (srv->record)
        fclose(srv->record);
    /* A previous record file is closed first; if fopen fails, recording is off. */
    srv->record = fopen(path, "a");
    return srv->record ? 0 : -1;
}

void board_server_lock(board_server *srv)
{
    pthread_mutex_lock(&srv->lock);
}

void board_server_unlock(board_server *srv)
{
    pthread_mutex_unlock(&srv->lock);
}

static void record_line(board_server *srv, int board, const struct sockaddr_in *from, const uint8_t *bytes, int len)
{
    char board_ip[INET_ADDRSTRLEN], from_ip[INET_ADDRSTRLEN];
    struct in_addr a;
    int i;

    if (!srv->record)
        return;
    a.s_addr = htonl(srv->boards[board].ip);
    inet_ntop(AF_INET, &a, board_ip, sizeof board_ip);
    inet_ntop(AF_INET, &from->sin_addr, from_ip, sizeof from_ip);
    fprintf(srv->record, "%s %s:%u %d ", board_ip, from_ip, ntohs(from->sin_port), len);
    for (i = 0; i < len; ++i)
        fprintf(srv->record, "%02x", bytes[i]);
    fputc('\n', srv->record);
    /* Flushed per line so the file is complete even if the process is killed. */
    fflush(srv->record);
}

static void send_answer(board_server *srv, int board, const struct sockaddr_in *to, const uint8_t *bytes, int len)
{
    (void)sendto(srv->boards[board].fd, bytes, (size_t)len, 0, (const struct sockaddr *)to, sizeof *to);
}

/* One board handles one request and answers now or when it is due. */
static void serve_board(board_server *srv, int board, const struct sockaddr_in *from, const uint8_t *req, int n)
{
    uint8_t answer[BOARD_ANSWER_MAX];
    int late = 0;
    int len;

    /* Recorded before answering, so requests a silent board ignores still appear in the record. */
    record_line(srv, board, from, req, n);
    pthread_mutex_lock(&srv->lock);
    /* Only board_answer touches the shared model, so only it is locked. The late table is used by
       the polling thread alone. */
    len = board_answer(srv->boards[board].model, req, n, answer, &late);
    pthread_mutex_unlock(&srv->lock);
    /* A negative length means the board stays silent. */
    if (len < 0)
        return;
    if (late <= 0) {
        send_answer(srv, board, from, answer, len);
        return;
    }
    if (srv->late_count == PENDING_MAX)
        return; /* too many late answers queued: this one is lost */
    pending *p = &srv->late[srv->late_count++];
    p->board = board;
    p->to = *from;
    memcpy(p->bytes, answer, (size_t)len);
    p->len = len;
    /* E.g. now 10000 and late 2500 give due 12500. */
    p->due = now_ms() + late;
}

static int serve_listener(board_server *srv, const listener *l)
{
    uint8_t req[BOARD_REQUEST_MAX];
    struct sockaddr_in from;
    socklen_t flen = sizeof from;
    /* MSG_DONTWAIT keeps a listener that poll reported readable from blocking if the datagram is
       gone. */
    ssize_t n = recvfrom(l->fd, req, sizeof req, MSG_DONTWAIT, (struct sockaddr *)&from, &flen);

    /* A failed read counts as nothing handled. */
    if (n < 0)
        return 0;
    if (l->board >= 0) {
        serve_board(srv, l->board, &from, req, (int)n);
    } else {
        /* a group request: every board on the interface answers it, each
         * from its own address */
        int i;

        for (i = 0; i < srv->board_count; ++i)
            if (srv->boards[i].ifindex == l->ifindex)
                serve_board(srv, i, &from, req, (int)n);
    }
    return 1;
}

static void send_due(board_server *srv)
{
    long long now = now_ms();
    int i = 0;

    /* Swap-remove: the last entry moves into slot i and i is not advanced, so that moved entry is
       checked too; queue order is not kept. */
    while (i < srv->late_count) {
        if (srv->late[i].due <= now) {
            send_answer(srv, srv->late[i].board, &srv->late[i].to, srv->late[i].bytes, srv->late[i].len);
            srv->late[i] = srv->late[--srv->late_count];
        } else {
            ++i;
        }
    }
}

int board_server_poll(board_server *srv, int timeout_ms)
{
    struct pollfd fds[BOARD_SERVER_MAX];
    long long wait = timeout_ms;
    int handled = 0;
    int i, r;

    /* The wait shrinks to the earliest due answer; e.g. timeout 100 with one answer due in 30
       waits 30, and an overdue one waits 0. */
    for (i = 0; i < srv->late_count; ++i) {
        long long left = srv->late[i].due - now_ms();

        if (left < wait)
            wait = left < 0 ? 0 : left;
    }
    for (i = 0; i < srv->listener_count; ++i) {
        fds[i].fd = srv->listeners[i].fd;
        fds[i].events = POLLIN;
        fds[i].revents = 0;
    }
    r = poll(fds, (nfds_t)srv->listener_count, (int)wait);
    /* EINTR leaves r negative, so no listener is read, but due answers are still sent. */
    if (r < 0 && errno != EINTR)
        return -1;
    for (i = 0; r > 0 && i < srv->listener_count; ++i)
        if (fds[i].revents & POLLIN)
            handled += serve_listener(srv, &srv->listeners[i]);
    send_due(srv);
    return handled;
}

int board_server_run(board_server *srv, volatile sig_atomic_t *stop)
{
    /* Each poll lasts at most 100 ms, so a stop request is seen soon after the current poll
       returns. */
    while (!*stop)
        if (board_server_poll(srv, 100) < 0)
            return -1;
    return 0;
}

static void *thread_main(void *arg)
{
    board_server *srv = arg;

    /* The result is ignored; a poll error ends the thread while thread_running stays set until
       stop joins it. */
    board_server_run(srv, &srv->stop);
    return NULL;
}

int board_server_start(board_server *srv)
{
    if (srv->thread_running)
        return 0;
    /* Cleared before the thread starts, so an earlier stop does not end the new loop at once. */
    srv->stop = 0;
    if (pthread_create(&srv->thread, NULL, thread_main, srv) != 0)
        return -1;
    srv->thread_running = 1;
    return 0;
}

void board_server_stop(board_server *srv)
{
    if (!srv->thread_running)
        return;
    /* The join waits for the loop to see the flag, which can take up to one poll interval. */
    srv->stop = 1;
    pthread_join(srv->thread, NULL);
    srv->thread_running = 0;
}
