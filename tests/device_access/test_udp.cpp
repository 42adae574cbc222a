// UDP unicast transport against the board server on loopback.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "hv_socket.h"
#include "transport_udp.h"
#include "udp_fixture.h"

namespace {

class Udp : public UdpTest {};

TEST_F(Udp, OpenReadWriteRelayClose)
{
    board_model *b = start_board(11, 777);
    int h = open_board(11);
    ASSERT_GE(h, 0);

    hv_param p;
    ASSERT_EQ(hv_r_param(h, &p), 0);
    EXPECT_EQ(p.sn, 777u);
    std::snprintf(p.router_ssid, sizeof p.router_ssid, "net");
    EXPECT_EQ(hv_w_param(h, &p), 0);
    hv_relay_cmd cmd{};
    cmd.mode = HV_RELAY_WRITE;
    cmd.relay = 0x05;
    cmd.on = 0x04;
    EXPECT_EQ(hv_relay(h, &cmd), 0);
    hv_info info;
    EXPECT_EQ(hv_r_info(h, &info), 0);
    EXPECT_EQ(info.value0, 777u);
    EXPECT_EQ(hv_close(h), 0);

    with_board([&] {
        EXPECT_STREQ(b->param.router_ssid, "net");
        EXPECT_EQ(b->param.relay_status, 0x04u);
        EXPECT_EQ(b->request_count, 6); // open, read, write, relay, info, close
    });
    EXPECT_EQ(hv_sock_users(), 0) << "every start-up is cleaned up";
}

} // namespace
