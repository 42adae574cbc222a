// The POSIX socket layer on loopback (127.0.40.x).
#include <gtest/gtest.h>

#include <cstring>

#include "hv_socket.h"

namespace {

// Two loopback addresses for the socket pair. receive_from reports the sender in the same form, so
// it compares with kA directly.
const uint32_t kA = 0x7F002801; // 127.0.40.1
const uint32_t kB = 0x7F002802; // 127.0.40.2

// Each test starts the layer once and TearDown cleans it up once. The user count must then be back
// at 0.
class SocketLayer : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(hv_sock_startup(), 0); }
    void TearDown() override
    {
        // a and b are still HV_SOCK_INVALID in tests that never call pair.
        hv_sock_close(a);
        hv_sock_close(b);
        hv_sock_cleanup();
        EXPECT_EQ(hv_sock_users(), 0);
    }

    // Binds a to kA and b to kB. Each test passes its own ports, so bindings do not clash.
    void pair(uint16_t port_a, uint16_t port_b)
    {
        a = hv_sock_udp();
        b = hv_sock_udp();
        ASSERT_NE(a, HV_SOCK_INVALID);
        ASSERT_NE(b, HV_SOCK_INVALID);
        ASSERT_EQ(hv_sock_bind(a, kA, port_a), 0);
        ASSERT_EQ(hv_sock_bind(b, kB, port_b), 0);
    }

    hv_sock a = HV_SOCK_INVALID, b = HV_SOCK_INVALID;
};

TEST_F(SocketLayer, NoSocketWithoutStartUp)
{
    // Undoes SetUp's start-up, so no user is left.
    hv_sock_cleanup();
    EXPECT_EQ(hv_sock_udp(), HV_SOCK_INVALID);
    EXPECT_EQ(hv_sock_last_error(), HV_SOCK_NOT_STARTED);
    hv_sock_cleanup(); // unpaired clean-up is ignored
    EXPECT_EQ(hv_sock_users(), 0);
    // Starts the layer again so that TearDown's cleanup has a start-up to pair with.
    hv_sock_startup();
}

TEST_F(SocketLayer, DatagramRoundTripWithSender)
{
    pair(40001, 40002);
    const uint8_t msg[3] = {1, 2, 3};
    EXPECT_EQ(hv_sock_send_to(a, kB, 40002, msg, 3), 3);
    EXPECT_EQ(hv_sock_wait_readable(b, 1000), HV_SOCK_WAIT_READY);
    uint8_t buf[8];
    uint32_t ip = 0;
    uint16_t port = 0;
    // The sender's address and port come back along with the 3 bytes.
    EXPECT_EQ(hv_sock_receive_from(b, buf, sizeof buf, &ip, &port), 3);
    EXPECT_EQ(ip, kA);
    EXPECT_EQ(port, 40001);
    EXPECT_EQ(0, std::memcmp(buf, msg, 3));
}

TEST_F(SocketLayer, WaitTimesOut)
{
    pair(40003, 40004);
    EXPECT_EQ(hv_sock_wait_readable(b, 20), HV_SOCK_WAIT_TIMEOUT);
    // A 0 ms wait checks once and times out at once when nothing is queued.
    EXPECT_EQ(hv_sock_wait_readable(b, 0), HV_SOCK_WAIT_TIMEOUT);
}

TEST_F(SocketLayer, WaitOnAClosedSocketDoesNotReportData)
{
    hv_sock s = hv_sock_udp();
    hv_sock_close(s);
    int r = hv_sock_wait_readable(s, 0);
    // Either result passes, as long as the closed socket is not reported ready.
    EXPECT_TRUE(r == HV_SOCK_WAIT_NOT_READY || r == HV_SOCK_WAIT_FAILED) << r;
}

// A datagram longer than the buffer is a failure and is gone: no part of
// it is taken for an answer.
TEST_F(SocketLayer, OversizedDatagramIsDroppedAsAFailure)
{
    pair(40005, 40006);
    const uint8_t big[7] = {1, 2, 3, 4, 5, 6, 7};
    const uint8_t small[2] = {9, 9};
    hv_sock_send_to(a, kB, 40006, big, 7);
    hv_sock_send_to(a, kB, 40006, small, 2);
    uint8_t buf[5];
    ASSERT_EQ(hv_sock_wait_readable(b, 1000), HV_SOCK_WAIT_READY);
    // The 7-byte datagram does not fit in 5 bytes: the call fails with HV_SOCK_MSGSIZE.
    EXPECT_EQ(hv_sock_receive_from(b, buf, 5, nullptr, nullptr), -1);
    EXPECT_EQ(hv_sock_last_error(), HV_SOCK_MSGSIZE);
    ASSERT_EQ(hv_sock_wait_readable(b, 1000), HV_SOCK_WAIT_READY);
    // The next receive gets the 2-byte datagram, so the oversized one is gone.
    EXPECT_EQ(hv_sock_receive_from(b, buf, 5, nullptr, nullptr), 2);
}

TEST_F(SocketLayer, SecondBindOfAnAddressFails)
{
    pair(40007, 40008);
    hv_sock c = hv_sock_udp();
    // kA:40007 is already bound to a, so a third socket cannot bind to it.
    EXPECT_EQ(hv_sock_bind(c, kA, 40007), -1);
    hv_sock_close(c);
}

} // namespace
