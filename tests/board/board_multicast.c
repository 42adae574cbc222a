/*
 * Finds the interface that carries a board's IPv4 address and opens one multicast group listener
 * per interface for a board_server. board_server_add calls board_address_ifindex to tag each board
 * with its interface. board_server_join binds a UDP socket to the group's address and port and
 * joins the group on one interface index. It then hands the socket to board_server_listen, which
 * owns it from then on.
 */
#define _DEFAULT_SOURCE /* getifaddrs */

#include "board_multicast.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

int board_address_ifindex(uint32_t ip)
{
    struct ifaddrs *all, *a;
    int index = 0;

    if (getifaddrs(&all) != 0)
        return 0;
    /* The loop ends at the first address that gives a non-zero index. if_nametoindex returns 0 on
       failure, so a failed name lookup lets the search go on. */
    for (a = all; a && !index; a = a->ifa_next)
        if (a->ifa_addr && a->ifa_addr->sa_family == AF_INET
            && ntohl(((const struct sockaddr_in *)a->ifa_addr)->sin_addr.s_addr) == ip)
            index = (int)if_nametoindex(a->ifa_name);
    /* The index is already copied out, so the list can be freed before returning. */
    freeifaddrs(all);
    return index;
}

int board_server_join(board_server *srv, const char *ifname, uint16_t port)
{
    struct sockaddr_in a;
    struct ip_mreqn membership;
    /* The name is resolved before the socket is made, so an unknown interface costs no descriptor. */
    int ifindex = (int)if_nametoindex(ifname);
    int one = 1, zero = 0;
    int fd;

    if (ifindex == 0)
        return -1;
    fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, BOARD_GROUP, &a.sin_addr);
    memset(&membership, 0, sizeof membership);
    membership.imr_multiaddr = a.sin_addr;
    /* Membership is chosen by interface index; memset leaves imr_address as zero. */
    membership.imr_ifindex = ifindex;
    /* Several interfaces may each have a listener on the group's port; each
     * gets only what arrives on its own interface. */
    if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0
        || bind(fd, (struct sockaddr *)&a, sizeof a) != 0
        || setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) != 0
        || setsockopt(fd, IPPROTO_IP, IP_MULTICAST_ALL, &zero, sizeof zero) != 0
        || board_server_listen(srv, fd, ifindex) != 0) {
        /* Any step failing, including a full listener table, closes the socket here. Once
           board_server_listen succeeds, the server closes fd in board_server_free. */
        close(fd);
        return -1;
    }
    return 0;
}
