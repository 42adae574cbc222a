// USB HID transport against the board model through the hidapi fakes.
#include "fake_fixture.h"
#include "outcomes.h"
#include "slot_table.h"

namespace {

class Hid : public FakeTest {
protected:
    void SetUp() override
    {
        FakeTest::SetUp();
        // The tests read this 100 back as the board's sn and as info.value0, so it is what tells
        // this board apart from others.
        b = board(100);
        // Interface 1 is the only one the slot table lists. Interfaces 0 and 2 of the same board
        // are skipped in the slot-table tests.
        dev = fake_hid_add(b, L"ONE", 1);
        // Listing happens here, after the fake device exists. hv_open only finds names that this
        // call put in the table.
        hv_init();
    }

    // With one listed board, the open is expected at handle 0.
    int open() { return hv_open(HV_TRANSPORT_HID, "ONE"); }

    // The board model answering every exchange; tests turn its knobs (silence, lateness, status,
    // answer length) between calls.
    board_model *b = nullptr;
    // Index of the fake HID device, passed to the fake_hid_* knobs that make its open, reads or
    // writes fail.
    int dev = -1;
};

TEST_F(Hid, EveryCallSucceedsAgainstABoard)
{
    int h = open();
    ASSERT_EQ(h, 0);
    // The opened device is expected to be switched to nonblocking mode, so reads return by their
    // own timeout.
    EXPECT_EQ(fake_hid_nonblocking(dev), 1);
    hv_info info;
    EXPECT_EQ(hv_r_info(h, &info), 0);
    // Unary + promotes value0 to an integer type before it is compared with 100u.
    EXPECT_EQ(+info.value0, 100u);
    hv_param p;
    ASSERT_EQ(hv_r_param(h, &p), 0);
    EXPECT_EQ(p.sn, 100u);
    std::snprintf(p.router_ssid, sizeof p.router_ssid, "home");
    p.sn = 5; // not sent
    EXPECT_EQ(hv_w_param(h, &p), 0);
    EXPECT_STREQ(b->param.router_ssid, "home");
    // The board's sn stays 100 although p.sn was set to 5, while the SSID in the same record did
    // arrive.
    EXPECT_EQ(b->param.sn, 100u);
    // Afterwards relay 0 is off and relay 2 is on. Bits 0 and 2 are both set in 0x05, but only bit
    // 2 is set in 0x04.
    hv_relay_cmd c = relay_cmd(HV_RELAY_WRITE, 0x05, 0x04);
    EXPECT_EQ(hv_relay(h, &c), 0);
    EXPECT_FALSE(board_relay_on(b, 0));
    EXPECT_TRUE(board_relay_on(b, 2));
    // Each read is given 2000 ms. The fake clock stays at 0 because the board answered every
    // exchange at once.
    EXPECT_EQ(fake_hid_last_read_timeout(), 2000);
    EXPECT_EQ(fake_clock_ms(), 0u) << "no exchange waited";
    EXPECT_EQ(hv_close(h), 0);
    // Close still sends a request to the board, recognised by HV_CMD_CLOSE as its first byte.
    EXPECT_EQ(board_request_at(b, 0)->bytes[0], HV_CMD_CLOSE);
}

TEST_F(Hid, ShortAnswersAndStatuses)
{
    int h = open();
    ASSERT_EQ(h, 0);
    // The shared cases are run here; the lambda lets them switch each outcome on and off in this
    // board model.
    check_outcomes(h, [&](const Outcome &o, bool on) { set_knobs(b, o, on); });
    // a failed read leaves the record alone
    board_set_answer_len(b, HV_CMD_R_PARAM, 300);
    hv_param p;
    // The 0x77 fill shows whether the call wrote anything into p.
    std::memset(&p, 0x77, sizeof p);
    // A short answer gives its byte count, here 300, rather than 0 or an error code.
    EXPECT_EQ(hv_r_param(h, &p), 300);
    EXPECT_EQ(p.sn, 0x77777777u);
    hv_close(h);
}

TEST_F(Hid, SilenceGivesNoAnswerAfterTheReadTimeout)
{
    int h = open();
    ASSERT_EQ(h, 0);
    // Every command, including the close and the probe of a later open, now goes unanswered.
    board_set_silent(b, BOARD_ALL_COMMANDS, 1);
    hv_param p;
    uint64_t t0 = fake_clock_ms();
    EXPECT_EQ(hv_r_param(h, &p), HV_ERR_NO_ANSWER);
    // Exactly one 2000 ms read timeout passes on the fake clock; no real time is spent.
    EXPECT_EQ(fake_clock_ms() - t0, 2000u);
    // hv_r_info gives the same HV_ERR_INFO for a null record as for a missing answer.
    EXPECT_EQ(hv_r_info(h, nullptr), HV_ERR_INFO);
    hv_info info;
    EXPECT_EQ(hv_r_info(h, &info), HV_ERR_INFO);
    hv_relay_cmd c = relay_cmd(0);
    EXPECT_EQ(hv_relay(h, &c), HV_ERR_NO_ANSWER);
    EXPECT_EQ(hv_close(h), 0) << "close ignores the missing answer";
    // Reopening sends the HV_CMD_OPEN probe, which the silent board does not answer, so the open
    // fails.
    EXPECT_EQ(hv_open(HV_TRANSPORT_HID, "ONE"), HV_ERR_FAIL) << "the probe finds no board";
}

TEST_F(Hid, FailedWriteShowsAsNoAnswer)
{
    int h = open();
    // The count of 1 fails one write only: the first relay call reports no answer and the second
    // succeeds.
    fake_hid_fail_write(dev, 1);
    hv_relay_cmd c = relay_cmd(0);
    EXPECT_EQ(hv_relay(h, &c), HV_ERR_NO_ANSWER);
    EXPECT_EQ(hv_relay(h, &c), 0);
    hv_close(h);
}

// Input is not cleared before a request: a late answer becomes the answer
// of the next exchange with the board.
TEST_F(Hid, LateAnswerIsTakenByTheNextExchange)
{
    int h = open();
    // 2500 ms is later than the 2000 ms read timeout, so the first exchange gives up before the
    // answer comes.
    board_set_late(b, HV_CMD_RELAY, 2500);
    // Status 42 marks the late answer so the next call can show it received that one.
    board_set_status(b, HV_CMD_RELAY, 42);
    hv_relay_cmd c = relay_cmd(0);
    EXPECT_EQ(hv_relay(h, &c), HV_ERR_NO_ANSWER);
    board_set_late(b, HV_CMD_RELAY, 0);
    // Status -1 puts the board back to its ordinary answers, as the later tests also do.
    board_set_status(b, HV_CMD_RELAY, -1);
    EXPECT_EQ(hv_relay(h, &c), 42) << "the earlier answer was taken";
    // The second exchange's own answer is left behind as one queued report.
    EXPECT_EQ(fake_hid_pending_reports(dev), 1);
    hv_close(h);
}

// An input report has a fixed length: the answer is the shorter of the
// report and what the call asks for.
TEST_F(Hid, FixedReportLength)
{
    // The report length is set before the open, for every read on this device.
    fake_hid_set_report_len(dev, 64);
    int h = open();
    ASSERT_EQ(h, 0);
    hv_relay_cmd c = relay_cmd(0);
    EXPECT_EQ(hv_relay(h, &c), 0);
    // A relay answer is 5 bytes, less than the 64-byte report, so the read asks for 5.
    EXPECT_EQ(fake_hid_last_read_length(), 5);
    hv_info info;
    EXPECT_EQ(hv_r_info(h, &info), 0);
    hv_param p;
    EXPECT_EQ(hv_r_param(h, &p), 64) << "a 362-byte answer does not fit one 64-byte report";
    hv_close(h);
}

TEST_F(Hid, OpenFailsWhenTheBoardOrItsStringsFail)
{
    // Each case makes one step of the open fail; "probe status" has no script and sets the board's
    // status in the loop instead.
    struct Case {
        const char *name;
        void (*script)(int dev);
    } cases[] = {
        {"open", [](int d) { fake_hid_fail_open(d, 1); }},
        {"manufacturer", [](int d) { fake_hid_fail_string(d, FAKE_HID_MANUFACTURER, 1); }},
        {"product", [](int d) { fake_hid_fail_string(d, FAKE_HID_PRODUCT, 1); }},
        {"serial", [](int d) { fake_hid_fail_string(d, FAKE_HID_SERIAL, 1); }},
        {"probe status", [](int) {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every script uses a count of 1, so the failure is gone by the second open in the same
        // iteration.
        c.script(dev);
        bool probe = std::string(c.name) == "probe status";
        // A nonzero probe status, 1 here, makes the board refuse the open.
        if (probe)
            board_set_status(b, HV_CMD_OPEN, 1);
        EXPECT_EQ(open(), HV_ERR_FAIL);
        // After a failed open, nothing stays open in the fake and the slot's open_index is back to
        // -1.
        EXPECT_EQ(fake_hid_open_handles(), 0) << "the device is closed again";
        EXPECT_EQ(hv_table.slots[0].open_index, -1);
        // Undoes the probe status so the following open can succeed.
        board_set_status(b, HV_CMD_OPEN, -1);
        int h = open();
        EXPECT_EQ(h, 0) << "the next open works";
        hv_close(h);
    }
}

// hidraw cannot read indexed strings at all: there the failed read must not
// keep every board from opening; elsewhere it fails the open like the others.
TEST_F(Hid, IndexedStringFailureCountsOnlyWhereTheBackendReadsThem)
{
    // FAKE_ALWAYS keeps failing every read of an indexed string, not just the first.
    fake_hid_fail_string(dev, FAKE_HID_INDEXED, FAKE_ALWAYS);
    int h = open();
    // HV_HID_INDEXED_STRING decides which outcome this build must give.
    if (HV_HID_INDEXED_STRING) {
        EXPECT_EQ(h, HV_ERR_FAIL);
        EXPECT_EQ(fake_hid_open_handles(), 0) << "the device is closed again";
    } else {
        EXPECT_EQ(h, 0);
        EXPECT_EQ(fake_hid_open_handles(), 1);
        hv_close(h);
    }
}

TEST_F(Hid, UnpluggedAfterListingStaysListedButDoesNotOpen)
{
    // The board disappears after hv_init has listed it in SetUp, so the table still holds its
    // name.
    fake_hid_unplug(dev);
    EXPECT_EQ(listed(), std::vector<std::string>{"ONE"});
    EXPECT_EQ(open(), HV_ERR_FAIL);
}

// Releasing hidapi's shared state while another board is open would break
// that board's handle: it waits for the last close.
TEST_F(Hid, ClosingOneOfTwoBoardsKeepsTheOtherWorking)
{
    board_model *b2 = board(200);
    fake_hid_add(b2, L"TWO", 1);
    // hv_init lists again so that "TWO" gets a slot, handle 1, after "ONE" at 0.
    hv_init();
    int h1 = open();
    int h2 = hv_open(HV_TRANSPORT_HID, "TWO");
    ASSERT_EQ(h1, 0);
    ASSERT_EQ(h2, 1);
    // The count before any close, since SetUp and earlier calls may already have released hidapi.
    int exits = fake_hid_exit_calls();

    hv_close(h1);
    // No release while h2 is still open; the read through h2 right after proves its handle still
    // works.
    EXPECT_EQ(fake_hid_exit_calls(), exits);
    hv_param p;
    EXPECT_EQ(hv_r_param(h2, &p), 0);
    EXPECT_EQ(p.sn, 200u);

    hv_close(h2);
    EXPECT_EQ(fake_hid_exit_calls(), exits + 1) << "released with the last board";
    // hv_init's result counts serial ports only, as the slot-table tests show, so it is 0 here
    // even though both HID boards are listed again.
    EXPECT_EQ(hv_init(), 0);
    EXPECT_EQ(listed(), (std::vector<std::string>{"ONE", "TWO"}));
    h1 = open();
    EXPECT_EQ(h1, 0);
    EXPECT_EQ(hv_r_param(h1, &p), 0);
    hv_close(h1);
}

TEST_F(Hid, DeinitReleasesHidapi)
{
    // Deinit releases hidapi once even with no board open.
    int exits = fake_hid_exit_calls();
    hv_deinit();
    EXPECT_EQ(fake_hid_exit_calls(), exits + 1);
}

} // namespace
