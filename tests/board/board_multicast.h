/*
 * board_multicast.h - boards that listen to the console's multicast group
 * 224.0.2.11, as boards on a network do.
 *
 * board_server_join() gives a board_server one group listener per
 * interface: a socket bound to the group's address and port with
 * membership on that interface only. A request that reaches it goes to
 * every board of the server whose address is on that interface, and each
 * board answers the sender from its own socket, so the console sees one
 * answer per board, from the board's own address. Requests of either
 * command set (0x03, 0x04, 0xFF and their twins 0x05, 0x06, 0x07) are
 * answered alike.
 */
#ifndef HV_BOARD_MULTICAST_H
#define HV_BOARD_MULTICAST_H

#include <stdint.h>

#include "board_server.h"

#ifdef __cplusplus
extern "C" {
#endif

#define BOARD_GROUP "224.0.2.11"

/* Joins the group on interface `ifname` and listens on the group's `port`.
 * 0, or -1 (no such interface, or the socket cannot be made, bound or
 * joined). */
int board_server_join(board_server *srv, const char *ifname, uint16_t port);

/* Index of the interface that carries IPv4 address `ip` (host order), or 0
 * when no interface does. */
int board_address_ifindex(uint32_t ip);

#ifdef __cplusplus
}
#endif

#endif
