// UDP unicast transport against the board server on loopback. Each test
// has its own 127.0.N.x addresses (N below), so they run in parallel.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "fakes.h"
#include "hv_socket.h"
#include "outcomes.h"
#include "slot_table.h"
#include "udp_fixture.h"

namespace {

class Udp : public UdpTest {
protected:
    // A datagram from addr:port (0: any port) to the library's 127.0.n.1:60000.
    void send_from(uint32_t addr, uint16_t port, int n, const uint8_t *bytes, size_t len)
    {
        int fd = socket(AF_INET, SOCK_DGRAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(addr);
        a.sin_port = htons(port);
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(ip(n, 1));
        to.sin_port = htons(HV_PORT);
        EXPECT_EQ(sendto(fd, bytes, len, 0, reinterpret_cast<sockaddr *>(&to), sizeof to), ssize_t(len));
        close(fd);
    }
};

TEST_F(Udp, OpenReadWriteRelayClose)
{
    board_model *b = start_board(11, 777);
    int h = open_board(11);
    ASSERT_GE(h, 0);

    hv_param p;
    ASSERT_EQ(hv_r_param(h, &p), 0) << "a 362-byte answer is returned whole";
    EXPECT_EQ(p.sn, 777u);
    std::snprintf(p.router_ssid, sizeof p.router_ssid, "net");
    EXPECT_EQ(hv_w_param(h, &p), 0);
    hv_relay_cmd cmd = relay_cmd(HV_RELAY_WRITE, 0x05, 0x04);
    EXPECT_EQ(hv_relay(h, &cmd), 0);
    hv_info info;
    EXPECT_EQ(hv_r_info(h, &info), 0);
    EXPECT_EQ(+info.value0, 777u);
    EXPECT_EQ(hv_close(h), 0);

    with_board([&] {
        EXPECT_STREQ(b->param.router_ssid, "net");
        EXPECT_EQ(b->param.relay_status, 0x04u);
        EXPECT_EQ(b->request_count, 6); // open, read, write, relay, info, close
    });
    EXPECT_EQ(hv_sock_users(), 0) << "every start-up is cleaned up";
}

// The probe is one 2-byte datagram from local port 60000 to the board's 60000.
TEST_F(Udp, ProbeIsOneDatagramBetweenThePorts)
{
    start_board(12);
    std::string record = testing::TempDir() + "hv_udp_probe_" + std::to_string(getpid()) + ".txt";
    std::remove(record.c_str());
    ASSERT_EQ(board_server_record(server_, record.c_str()), 0);
    int h = open_board(12);
    ASSERT_GE(h, 0);
    board_server_stop(server_);
    std::ifstream in(record);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    char expected[64];
    std::snprintf(expected, sizeof expected, "127.0.12.2 127.0.12.1:%d 2 00%02x", HV_PORT, HV_STATUS_MASK);
    EXPECT_EQ(line, expected);
    EXPECT_FALSE(std::getline(in, line));
    std::remove(record.c_str());
    hv_close(h);
}

TEST_F(Udp, ShortAnswersAndStatuses)
{
    board_model *b = start_board(13);
    int h = open_board(13);
    ASSERT_GE(h, 0);
    check_outcomes(h, [&](const Outcome &o, bool on) { with_board([&] { set_knobs(b, o, on); }); });
    hv_close(h);
}

// A datagram longer than the call asks for is no answer.
TEST_F(Udp, AnswerLongerThanAskedIsNoAnswer)
{
    board_model *b = start_board(14);
    int h = open_board(14);
    ASSERT_GE(h, 0);
    hv_relay_cmd c = relay_cmd(0);
    const struct {
        int len, expected;
    } cases[] = {{5, 0}, {4, 0}, {6, HV_ERR_NO_ANSWER}, {7, HV_ERR_NO_ANSWER}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.len);
        with_board([&] { board_set_answer_len(b, HV_CMD_RELAY, k.len); });
        EXPECT_EQ(hv_relay(h, &c), k.expected);
    }
    with_board([&] { board_set_answer_len(b, HV_CMD_INFO, 21); });
    hv_info info;
    EXPECT_EQ(hv_r_info(h, &info), HV_ERR_INFO);
    hv_close(h);
}

TEST_F(Udp, SilenceGivesNoAnswer)
{
    board_model *b = start_board(15);
    int h = open_board(15);
    ASSERT_GE(h, 0);
    with_board([&] { board_set_silent(b, HV_CMD_R_PARAM, 1); });
    hv_param p;
    EXPECT_EQ(hv_r_param(h, &p), HV_ERR_NO_ANSWER);
    hv_close(h);
    hv_init();
    EXPECT_EQ(hv_open(HV_TRANSPORT_UDP, text(15, 9).c_str()), HV_ERR_FAIL) << "no board at 127.0.15.9";
    EXPECT_EQ(hv_sock_users(), 0);
}

// An answer that comes after its exchange gave up stays queued and is the
// answer of the next exchange.
TEST_F(Udp, LateAnswerIsTakenByTheNextExchange)
{
    board_model *b = start_board(16);
    int h = open_board(16);
    ASSERT_GE(h, 0);
    with_board([&] {
        board_set_late(b, HV_CMD_RELAY, 2600);
        board_set_status(b, HV_CMD_RELAY, 42);
    });
    hv_relay_cmd c = relay_cmd(0);
    EXPECT_EQ(hv_relay(h, &c), HV_ERR_NO_ANSWER);
    with_board([&] {
        board_set_late(b, HV_CMD_RELAY, 1500); // its own answer comes after the late one
        board_set_status(b, HV_CMD_RELAY, -1);
    });
    EXPECT_EQ(hv_relay(h, &c), 42) << "the earlier answer was taken";
    hv_close(h);
}

// Only the board's address may answer; its sending port does not matter.
TEST_F(Udp, AnswerFromAnotherAddressIsNoAnswer)
{
    board_model *b = start_board(17);
    int h = open_board(17);
    ASSERT_GE(h, 0);
    with_board([&] { board_set_silent(b, HV_CMD_RELAY, 1); });
    const uint8_t answer[5] = {HV_CMD_RELAY, HV_STATUS_MASK, 0, 0, 0};
    hv_relay_cmd c = relay_cmd(0);

    send_from(ip(17, 3), HV_PORT, 17, answer, sizeof answer);
    EXPECT_EQ(hv_relay(h, &c), HV_ERR_NO_ANSWER);
    send_from(ip(17, 2), 0, 17, answer, sizeof answer); // board's address, other port
    EXPECT_EQ(hv_relay(h, &c), 0);
    hv_close(h);
}

TEST_F(Udp, BindFailures)
{
    start_board(18);
    hv_init();
    int h = hv_open(HV_TRANSPORT_UDP, text(18).c_str());
    ASSERT_GE(h, 0);
    EXPECT_EQ(hv_open(HV_TRANSPORT_UDP, text(18).c_str()), HV_ERR_FAIL) << "port 60000 taken";
    EXPECT_EQ(hv_sock_users(), 1);
    hv_close(h);
    // not an address of this computer: the bind fails before anything is sent
    EXPECT_EQ(hv_open(HV_TRANSPORT_UDP, "192.0.2.1:127.0.18.2:0.0.0.0"), HV_ERR_FAIL);
    EXPECT_EQ(hv_sock_users(), 0);
    for (int k = 0; k < HV_SLOT_COUNT; ++k)
        EXPECT_EQ(hv_table.slots[k].open_index, -1);
}

// A text that is not exactly twelve numbers of 0-255 would address some
// other host or hide a typing error: it is refused.
TEST_F(Udp, MalformedTextsAreRefused)
{
    start_board(19); // a board that would answer, had anything been sent
    hv_init();
    for (const char *t : {"", "127.0.19.1", "127.0.19.1:127.0.19.2", "127.0.19.1:127.0.19.2:0.0.0",
                          "127.0.19.1:127.0.19.258:0.0.0.0", "127.0.19.1:127.0.19.-2:0.0.0.0",
                          "127.0.19.1;127.0.19.2;0.0.0.0", "127.0.19.1:127.0.19.2:0.0.0.999",
                          "127.0.19.1:127.0.19.99999999999:0.0.0.0", "a.b.c.d:e.f.g.h:i.j.k.l",
                          "127.0.19.1:127.0.19.2:0.0.0.0xyz", "127.0.19.1:127.0.19.2:0.0.0.0:9.9.9.9",
                          "127.0.19.1:127.0.19.2:0.0.0.0 junk", "127.0.19.1:127.0.19.2:0.0.0.0\n"}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(hv_open(HV_TRANSPORT_UDP, t), HV_ERR_FAIL);
        EXPECT_EQ(hv_sock_users(), 0);
    }
}

TEST_F(Udp, OpenTextFieldsGoToTheSlot)
{
    start_board(20);
    hv_init();
    int h = hv_open(HV_TRANSPORT_UDP, "127.0.20.1:127.0.20.2:10.1.2.3");
    ASSERT_GE(h, 0);
    const hv_slot &s = hv_table.slots[h];
    EXPECT_EQ(s.local_ip, ip(20, 1));
    EXPECT_EQ(s.device_ip, ip(20, 2));
    EXPECT_EQ(s.extra_ip, 0x0A010203u);
    EXPECT_EQ(s.local_port, HV_PORT);
    EXPECT_EQ(s.device_port, HV_PORT);
    EXPECT_EQ(s.open_transport, HV_TRANSPORT_UDP);
    hv_close(h);
    EXPECT_EQ(hv_table.slots[h].udp_socket, -1);
}

// A UDP board takes the first free slot, even a listed one; that device
// cannot be opened until the UDP board is closed.
TEST_F(Udp, UdpOpenTakesAListedSlot)
{
    start_board(21);
    fakes_reset();
    board_model hid;
    board_init(&hid, 1);
    fake_hid_add(&hid, L"ONE", 1);
    hv_init();
    int h = hv_open(HV_TRANSPORT_UDP, text(21).c_str());
    EXPECT_EQ(h, 0);
    EXPECT_EQ(hv_open(HV_TRANSPORT_HID, "ONE"), HV_ERR_FAIL);
    hv_close(h);
    int k = hv_open(HV_TRANSPORT_HID, "ONE");
    EXPECT_EQ(k, 0);
    hv_close(k);
    hv_deinit();
    fakes_reset();
}

} // namespace
