/*
 * board_server.h - boards on the IP network, for tests: one process (or one
 * thread of a test) plays many boards, each on its own IPv4 address and
 * port (60000 normally), answering UDP requests through board_model.
 *
 * Structure, so that more ways of listening can be added without touching
 * the answering code:
 *   - a board: its board_model, its address, and the socket bound to that
 *     address; answers always leave from this socket, so the sender address
 *     a client sees is the board's own;
 *   - a listener: a socket that receives requests and the boards that get
 *     them. Each board's own socket is its unicast listener. A group
 *     listener (board_multicast.h) is a socket bound to the group's port
 *     with membership of 224.0.2.11 on one interface, whose requests go to
 *     every board on that interface, each answering the sender from its own
 *     socket; the record then has one line per board that got it.
 *
 * Knobs are the board_model's; change them between board_server_lock() and
 * board_server_unlock() while the server thread runs.
 * Every datagram received can be written to a record file, one line each:
 *   "<board address> <sender address>:<port> <length> <hex bytes>"
 */
#ifndef HV_BOARD_SERVER_H
#define HV_BOARD_SERVER_H

#include <signal.h>
#include <stdint.h>

#include "board_model.h"

#ifdef __cplusplus
extern "C" {
#endif

#define BOARD_SERVER_MAX 1024

typedef struct board_server board_server;

board_server *board_server_new(void);
/* Stops the thread if running, closes every socket, frees own models. */
void board_server_free(board_server *srv);

/* A board on ip:port (host byte order). `model` is the caller's (it must
 * outlive the server), or NULL for one the server keeps, made with
 * board_init(sn). Result: the board's index, or -1 when the address cannot
 * be bound. */
int board_server_add(board_server *srv, uint32_t ip, uint16_t port, board_model *model, uint32_t sn);
board_model *board_server_model(board_server *srv, int index);
int board_server_count(const board_server *srv);

/* Hands `fd` (a bound socket; the server closes it) to the server: its
 * requests go to every board whose address is on interface `ifindex`.
 * 0, or -1 when the server is full. */
int board_server_listen(board_server *srv, int fd, int ifindex);

/* Appends a line per datagram received to `path`. 0, or -1. */
int board_server_record(board_server *srv, const char *path);

/* Handles requests and due late answers for up to `timeout_ms`.
 * Result: datagrams received, or -1. */
int board_server_poll(board_server *srv, int timeout_ms);

/* Runs until *stop becomes non-zero (checked at least every 100 ms). */
int board_server_run(board_server *srv, volatile sig_atomic_t *stop);

/* The same loop on a thread of its own; stop joins it. 0, or -1. */
int board_server_start(board_server *srv);
void board_server_stop(board_server *srv);

void board_server_lock(board_server *srv);
void board_server_unlock(board_server *srv);

/* "a.b.c.d" to host order. 0, or -1 when malformed. */
int board_parse_ip(const char *text, uint32_t *ip);

#ifdef __cplusplus
}
#endif

#endif
