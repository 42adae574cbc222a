// The UDP transport over a scripted socket layer: the paths a loopback
// socket never takes (a send that would block, a failed wait, a socket that
// cannot be made) and the pairing of start-up and clean-up.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

#include "hv_device.h"
#include "hv_socket.h"
#include "transport_udp.h"

namespace {

// Shared state behind the fake socket layer below. The fixture replaces it with a fresh Script
// before every test, so scripted results and counters never carry over from one test to the next.
struct Script {
    int users = 0;
    int startups = 0;
    bool socket_fails = false;
    bool bind_fails = false;
    int closed = 0;
    // Each send call takes the front entry. Once the queue is empty, every send reports its full
    // length as sent.
    std::deque<int> send_results; // -1 with the error below; else bytes sent
    // Each negative send result takes the next entry here as the layer's last error.
    std::deque<int> send_errors;
    // The length asked of every send call, recorded whether the call then succeeds or fails.
    std::vector<int> pieces;
    int wait_result = HV_SOCK_WAIT_READY;
    std::vector<uint8_t> datagram;
    uint32_t from = 0;
    // A nonzero value is returned as it stands, in place of delivering the datagram.
    int receive_result = 0; // 0: the datagram
    int last_error = HV_SOCK_OK;
};

Script S;

} // namespace

extern "C" {
// Start-up counts a user each time it is called. Clean-up never takes the count below zero, so an
// extra clean-up has no effect.
int hv_sock_startup(void) { ++S.users; ++S.startups; return 0; }
void hv_sock_cleanup(void) { if (S.users > 0) --S.users; }
int hv_sock_users(void) { return S.users; }
// A socket can only be made while at least one start-up is outstanding, and only when socket_fails
// is not set. Tests pass the handle 7 back in.
hv_sock hv_sock_udp(void) { return S.socket_fails || S.users == 0 ? HV_SOCK_INVALID : 7; }
int hv_sock_set_broadcast(hv_sock, int) { return 0; }
int hv_sock_set_send_buffer(hv_sock, int) { return 0; }
int hv_sock_set_receive_buffer(hv_sock, int) { return 0; }
int hv_sock_bind(hv_sock, uint32_t, uint16_t) { return S.bind_fails ? -1 : 0; }
void hv_sock_close(hv_sock) { ++S.closed; }
int hv_sock_last_error(void) { return S.last_error; }

// The requested length is recorded before the script is consulted, so attempts that fail or would
// block also show up in pieces.
int hv_sock_send_to(hv_sock, uint32_t, uint16_t, const void *, int len)
{
    S.pieces.push_back(len);
    if (S.send_results.empty())
        return len;
    int r = S.send_results.front();
    S.send_results.pop_front();
    if (r < 0) {
        S.last_error = S.send_errors.front();
        S.send_errors.pop_front();
    }
    return r;
}

int hv_sock_wait_readable(hv_sock, int) { return S.wait_result; }

int hv_sock_receive_from(hv_sock, void *buf, int size, uint32_t *ip, uint16_t *port)
{
    if (S.receive_result)
        return S.receive_result;
    // A datagram longer than the caller's buffer is reported as a failed receive rather than cut
    // short.
    if (int(S.datagram.size()) > size)
        return -1;
    std::memcpy(buf, S.datagram.data(), S.datagram.size());
    *ip = S.from;
    *port = 1234;
    return int(S.datagram.size());
}
}

namespace {

// The board address every test sends to and expects answers from.
const uint32_t kBoard = 0x7F000102;

class UdpScripted : public ::testing::Test {
protected:
    void SetUp() override { S = Script(); }
};

TEST_F(UdpScripted, SetUpFailuresCloseTheSocketAndPairStartUpWithCleanUp)
{
    S.bind_fails = true;
    EXPECT_EQ(udp_transport_open(0, 0, 0, 0x7F000101, HV_PORT), HV_UDP_SETUP_FAILED);
    EXPECT_EQ(S.closed, 1);
    // Bind failure: the socket is closed once, but the start-up stays counted until the transport
    // is closed.
    EXPECT_EQ(S.users, 1) << "the slot's close ends the use";
    // Closing with -1 runs the clean-up without closing a socket, which brings users back to zero.
    udp_transport_close(-1);
    EXPECT_EQ(S.users, 0);
    EXPECT_EQ(S.closed, 1) << "-1 is no socket";

    S = Script();
    S.socket_fails = true;
    EXPECT_EQ(udp_transport_open(0, 0, 0, 0x7F000101, HV_PORT), HV_UDP_SETUP_FAILED);
    udp_transport_close(-1);
    EXPECT_EQ(S.users, 0);
}

TEST_F(UdpScripted, SendRetriesAPieceThatWouldBlock)
{
    uint8_t frame[HV_FRAME_MAX] = {HV_CMD_RELAY};
    // Two would-block results followed by a full write: the same 6-byte piece is offered three
    // times, and the send still reports 6.
    S.send_results = {-1, -1, 6};
    S.send_errors = {HV_SOCK_WOULDBLOCK, HV_SOCK_WOULDBLOCK};
    EXPECT_EQ(udp_transport_send(7, kBoard, HV_PORT, frame, 6), 6);
    EXPECT_EQ(S.pieces, (std::vector<int>{6, 6, 6}));
}

TEST_F(UdpScripted, AnyOtherSendFailureIsAShortWrite)
{
    uint8_t frame[HV_FRAME_MAX] = {HV_CMD_RELAY};
    S.send_results = {-1};
    S.send_errors = {HV_SOCK_OTHER};
    EXPECT_EQ(udp_transport_transceive(7, kBoard, HV_PORT, frame, 6, 5), HV_ERR_FAIL);
    // The first transceive used up the lone -1 after one attempt (pieces 6). Here 3 of 6 bytes go,
    // then the remaining 3 fail, giving pieces 6, 6, 3.
    S.send_results = {3, -1}; // part of it went, the rest failed
    S.send_errors = {HV_SOCK_OTHER};
    EXPECT_EQ(udp_transport_transceive(7, kBoard, HV_PORT, frame, 6, 5), HV_ERR_FAIL);
    EXPECT_EQ(S.pieces, (std::vector<int>{6, 6, 3}));
}

TEST_F(UdpScripted, SendsInPiecesOfAtMost1468)
{
    std::vector<uint8_t> data(3000, 1);
    EXPECT_EQ(udp_transport_send(7, kBoard, HV_PORT, data.data(), 3000), 3000);
    // 3000 bytes split as 1468 + 1468 + 64.
    EXPECT_EQ(S.pieces, (std::vector<int>{1468, 1468, 64}));
    // An invalid socket and a zero length both return 0.
    EXPECT_EQ(udp_transport_send(-1, kBoard, HV_PORT, data.data(), 3), 0);
    EXPECT_EQ(udp_transport_send(7, kBoard, HV_PORT, data.data(), 0), 0);
}

TEST_F(UdpScripted, WaitResults)
{
    const struct {
        int layer, expected;
    } cases[] = {
        {HV_SOCK_WAIT_READY, HV_UDP_WAIT_READY},
        {HV_SOCK_WAIT_TIMEOUT, HV_UDP_WAIT_TIMEOUT},
        {HV_SOCK_WAIT_FAILED, HV_UDP_WAIT_FAILED},
        {HV_SOCK_WAIT_NOT_READY, HV_UDP_WAIT_NOT_READY},
    };
    uint8_t frame[HV_FRAME_MAX];
    for (const auto &c : cases) {
        // Tags any failure with the socket layer's wait result.
        SCOPED_TRACE(c.layer);
        S.wait_result = c.layer;
        // The answer is set again on every pass, because a ready wait consumes it through the
        // transceive.
        S.datagram = {HV_CMD_OPEN, HV_STATUS_MASK};
        S.from = kBoard;
        EXPECT_EQ(udp_transport_wait(7, 2000), c.expected);
        std::memset(frame, 0, sizeof frame);
        // only a ready socket is read; everything else is no answer
        EXPECT_EQ(udp_transport_transceive(7, kBoard, HV_PORT, frame, 2, 2),
                  c.layer == HV_SOCK_WAIT_READY ? 2 : HV_ERR_NO_ANSWER);
    }
}

TEST_F(UdpScripted, ReceiveFailureAndForeignSenderAreNoAnswer)
{
    uint8_t frame[HV_FRAME_MAX] = {HV_CMD_OPEN};
    S.receive_result = -1;
    // A failed receive reads as no answer, not as a transport error.
    EXPECT_EQ(udp_transport_transceive(7, kBoard, HV_PORT, frame, 2, 2), HV_ERR_NO_ANSWER);
    S.receive_result = 0;
    S.datagram = {HV_CMD_OPEN, HV_STATUS_MASK};
    // A well-formed reply from any address other than the board's is ignored.
    S.from = kBoard + 1;
    EXPECT_EQ(udp_transport_transceive(7, kBoard, HV_PORT, frame, 2, 2), HV_ERR_NO_ANSWER);
    S.from = kBoard;
    // With an answer length of 0, transceive returns 0 without waiting for a reply.
    EXPECT_EQ(udp_transport_transceive(7, kBoard, HV_PORT, frame, 2, 0), 0) << "no answer asked";
}

} // namespace
