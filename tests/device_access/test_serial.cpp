// Serial line transport against the board model through the libserialport
// fakes.
#include <libserialport.h>

#include "outcomes.h"
#include "slot_table.h"

namespace {

// Name of the port the fixture adds. PortWithNothingAttached lists it before "/dev/ttyS0" because
// it is added first.
const char *const kPort = "/dev/ttyUSB0";

// Fixture: board 300 is attached to the fake port kPort, and the port is listed before each test.
class Serial : public FakeTest {
protected:
    void SetUp() override
    {
        FakeTest::SetUp();
        b = board(300);
        // The returned index addresses this port in the fake_serial_* knobs and queries.
        port = fake_serial_add(kPort, b);
        hv_init();
    }

    int open() { return hv_open(HV_TRANSPORT_SERIAL, kPort); }

    board_model *b = nullptr;
    int port = -1;
};

TEST_F(Serial, OpensAt115200EightNOneAndAnswers)
{
    int h = open();
    ASSERT_EQ(h, 0);
    // The port settings as the fake received them during the open.
    fake_serial_settings s = fake_serial_get_settings(port);
    EXPECT_EQ(s.baudrate, 115200);
    EXPECT_EQ(s.bits, 8);
    EXPECT_EQ(s.stopbits, 1);
    EXPECT_EQ(s.parity, SP_PARITY_NONE);
    EXPECT_EQ(s.flowcontrol, SP_FLOWCONTROL_NONE);

    hv_param p;
    ASSERT_EQ(hv_r_param(h, &p), 0) << "362 bytes come within the one read";
    EXPECT_EQ(p.sn, 300u);
    // Write and wait each get 2000 ms. The read gets 500 ms and asks for exactly the param
    // answer's length.
    EXPECT_EQ(fake_serial_last_write_timeout(), 2000);
    EXPECT_EQ(fake_serial_last_wait_timeout(), 2000);
    EXPECT_EQ(fake_serial_last_read_timeout(), 500);
    EXPECT_EQ(fake_serial_last_read_count(), HV_ANSWER_LEN_PARAM);
    hv_info info;
    EXPECT_EQ(hv_r_info(h, &info), 0);
    EXPECT_EQ(hv_w_param(h, &p), 0);
    // The board records relay index 3 and time 300 from this delay command.
    hv_relay_cmd c = relay_cmd(HV_RELAY_DELAY, 3, 1, 300);
    EXPECT_EQ(hv_relay(h, &c), 0);
    EXPECT_EQ(b->last_relay_index, 3);
    EXPECT_EQ(b->last_relay_time, 300);
    // The fake clock stays at 0: no exchange had to wait.
    EXPECT_EQ(fake_clock_ms(), 0u);
    EXPECT_EQ(hv_close(h), 0);
    EXPECT_FALSE(fake_serial_is_open(port));
}

TEST_F(Serial, ShortAnswersAndStatuses)
{
    int h = open();
    ASSERT_EQ(h, 0);
    // The same shared outcome cases as for the other transports, switched in this port's board
    // model.
    check_outcomes(h, [&](const Outcome &o, bool on) { set_knobs(b, o, on); });
    hv_close(h);
}

// Nothing comes: the wait ends without failure after 2000 ms, the read
// after 500 more.
TEST_F(Serial, SilenceGivesNoAnswerAfterWaitAndRead)
{
    int h = open();
    board_set_silent(b, BOARD_ALL_COMMANDS, 1);
    uint64_t t0 = fake_clock_ms();
    hv_relay_cmd c = relay_cmd(0);
    EXPECT_EQ(hv_relay(h, &c), HV_ERR_NO_ANSWER);
    // 2500 ms: the full 2000 ms wait plus the full 500 ms read.
    EXPECT_EQ(fake_clock_ms() - t0, 2500u);
    hv_close(h);
}

TEST_F(Serial, PortWithNothingAttachedFailsAtTheProbeAndIsClosed)
{
    // A null board means nothing answers on this port.
    int empty = fake_serial_add("/dev/ttyS0", nullptr);
    hv_init();
    EXPECT_EQ(listed(), (std::vector<std::string>{kPort, "/dev/ttyS0"}));
    EXPECT_EQ(hv_open(HV_TRANSPORT_SERIAL, "/dev/ttyS0"), HV_ERR_FAIL);
    // The probe exchange spends 2500 ms, the same as a silent relay call.
    EXPECT_EQ(fake_clock_ms(), 2500u);
    // The port is opened once for the probe and is shut again after it fails.
    EXPECT_EQ(fake_serial_open_count(empty), 1);
    EXPECT_FALSE(fake_serial_is_open(empty));
}

// The flush at the start of an exchange throws away an answer that came
// after its own exchange gave up.
TEST_F(Serial, LateAnswerIsFlushedByTheNextExchange)
{
    int h = open();
    // 2600 ms is past the 2500 ms exchange, so the answer arrives after the call has given up.
    board_set_late(b, HV_CMD_RELAY, 2600);
    board_set_status(b, HV_CMD_RELAY, 42);
    hv_relay_cmd c = relay_cmd(0);
    EXPECT_EQ(hv_relay(h, &c), HV_ERR_NO_ANSWER);
    board_set_late(b, HV_CMD_RELAY, 0);
    board_set_status(b, HV_CMD_RELAY, -1);
    fake_clock_advance(200); // the caller takes a moment; the answer arrives
    // The late 5-byte relay answer is now waiting in the port.
    EXPECT_EQ(fake_serial_pending_bytes(port), 5);
    // The flush dropped status 42, and the board's fresh answer gives 0.
    EXPECT_EQ(hv_relay(h, &c), 0) << "the late answer was not taken";
    EXPECT_EQ(fake_serial_pending_bytes(port), 0);
    hv_close(h);
}

TEST_F(Serial, LongerAnswerIsReadUpToWhatTheCallNeeds)
{
    int h = open();
    // The board sends 30 bytes for info, and the call reads only the bytes it needs from them.
    board_set_answer_len(b, HV_CMD_INFO, 30);
    hv_info info;
    EXPECT_EQ(hv_r_info(h, &info), 0);
    hv_close(h);
}

TEST_F(Serial, ShortWriteFails)
{
    int h = open();
    // Only 1 byte of each request is written. Unlike a failed HID write, this gives HV_ERR_FAIL,
    // not no answer.
    fake_serial_set_write_limit(port, 1);
    hv_relay_cmd c = relay_cmd(0);
    EXPECT_EQ(hv_relay(h, &c), HV_ERR_FAIL);
    hv_param p{};
    EXPECT_EQ(hv_w_param(h, &p), HV_ERR_FAIL);
    // -1 removes the limit. The failure on the next line counts once, so the call after it
    // succeeds.
    fake_serial_set_write_limit(port, -1);
    fake_serial_fail(port, FAKE_SP_WRITE, 1);
    EXPECT_EQ(hv_relay(h, &c), HV_ERR_FAIL);
    EXPECT_EQ(hv_relay(h, &c), 0);
    // Even with nothing written, close reports success.
    fake_serial_set_write_limit(port, 0);
    EXPECT_EQ(hv_close(h), 0);
    fake_serial_set_write_limit(port, 1);
    // The open's probe is also cut to 1 byte, so the open fails and leaves the port closed.
    EXPECT_EQ(open(), HV_ERR_FAIL) << "the probe is not written whole";
    EXPECT_FALSE(fake_serial_is_open(port));
}

TEST_F(Serial, WaitOrReadFailureGivesNoAnswer)
{
    int h = open();
    hv_relay_cmd c = relay_cmd(0);
    // Each step fails once: that exchange gives no answer, and the very next one succeeds.
    for (int step : {FAKE_SP_NEW_EVENT_SET, FAKE_SP_ADD_EVENTS, FAKE_SP_WAIT, FAKE_SP_READ}) {
        SCOPED_TRACE(step);
        // The event-set step is failed through FAKE_ANY_PORT, not through this port's index.
        fake_serial_fail(step == FAKE_SP_NEW_EVENT_SET ? FAKE_ANY_PORT : port, step, 1);
        EXPECT_EQ(hv_relay(h, &c), HV_ERR_NO_ANSWER);
        EXPECT_EQ(hv_relay(h, &c), 0);
    }
    hv_close(h);
}

// A port that refuses a step of the open is closed and freed; the next open
// of the same port works as for a port never opened.
TEST_F(Serial, PortRefusingASettingThenOpensAgain)
{
    // `any` says the step is failed through FAKE_ANY_PORT instead of this port.
    const struct {
        int step;
        bool any;
    } steps[] = {
        {FAKE_SP_GET_BY_NAME, false}, {FAKE_SP_OPEN, false},    {FAKE_SP_NEW_CONFIG, true},
        {FAKE_SP_BAUDRATE, true},     {FAKE_SP_BITS, true},      {FAKE_SP_STOPBITS, true},
        {FAKE_SP_PARITY, true},       {FAKE_SP_FLOWCONTROL, true}, {FAKE_SP_SET_CONFIG, false},
        {FAKE_SP_FLUSH, false},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.step);
        fake_serial_fail(s.any ? FAKE_ANY_PORT : port, s.step, 1);
        EXPECT_EQ(open(), HV_ERR_FAIL);
        EXPECT_FALSE(fake_serial_is_open(port));
        // After a failed open, no port or configuration object is left in the fakes.
        EXPECT_EQ(fakes_live_objects(), 0) << "port and configuration freed";
        EXPECT_EQ(hv_table.slots[0].open_index, -1);
        int h = open();
        EXPECT_EQ(h, 0);
        hv_close(h);
    }
}

TEST_F(Serial, NonZeroProbeStatusFailsTheOpen)
{
    // A probe status of 3 refuses the open just as 1 does in the HID tests.
    board_set_status(b, HV_CMD_OPEN, 3);
    EXPECT_EQ(open(), HV_ERR_FAIL);
    EXPECT_FALSE(fake_serial_is_open(port));
}

TEST_F(Serial, EveryExchangeFlushesFirst)
{
    int h = open();
    // The open's own flushes are left out, so only the two relay exchanges are counted.
    int flushes = fake_serial_flush_calls(port);
    hv_relay_cmd c = relay_cmd(0);
    hv_relay(h, &c);
    hv_relay(h, &c);
    EXPECT_EQ(fake_serial_flush_calls(port) - flushes, 2);
    hv_close(h);
}

} // namespace
