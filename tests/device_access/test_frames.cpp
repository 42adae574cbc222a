// Frames on the wire: what each call sends, over USB HID and a serial line,
// and how the status mask is applied both ways.
#include <vector>

#include "fake_fixture.h"
#include "hv_frame.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Checks the exact bytes each library call puts on the wire, over USB HID and a serial line, using
// the fakes' record of what the board received or what was written. The Call table pairs each call
// with its expected request; each test opens a fresh handle per call and compares the last request
// or write against that. Further tests cover relay modes that must send nothing, the layout of the
// parameter write frame, byte order in the information answer, and the status mask M, which is
// XOR-ed into byte 1 of every frame both ways.
const uint8_t M = HV_STATUS_MASK;

// Fills every byte with i * 7 + 3, truncated to 8 bits (byte 0 is 3, byte 1 is 10, byte 37 is 6),
// so a field sent from the wrong offset yields different bytes and the comparison fails.
hv_param sample_param()
{
    hv_param p;
    uint8_t *raw = reinterpret_cast<uint8_t *>(&p);
    for (size_t i = 0; i < sizeof p; ++i)
        raw[i] = uint8_t(i * 7 + 3);
    return p;
}

// The n bytes of a request whose bytes 0 and 1 are command and mask.
Bytes request(uint8_t command, Bytes payload = {})
{
    // A request's status byte is the mask itself, so every expected frame starts with the command
    // and M.
    Bytes b{command, M};
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

// run returns the call's result, which each test expects to be 0; expected is the whole request
// frame, header included.
struct Call {
    const char *name;
    int (*run)(int handle);
    Bytes expected;
};

int call_info(int h) { hv_info i; return hv_r_info(h, &i); }
int call_r_param(int h) { hv_param p; return hv_r_param(h, &p); }
int call_w_param(int h) { hv_param p = sample_param(); return hv_w_param(h, &p); }
// The expected bytes below follow from these arguments: aux 9, then the mode, then password 0x1234
// low byte first; time 300 is 0x012C and goes as 0x2C, 0x01.
int call_relay0(int h) { hv_relay_cmd c = relay_cmd(0, 6, 1, 300, 0x1234, 9); return hv_relay(h, &c); }
int call_relay1(int h) { hv_relay_cmd c = relay_cmd(1, 0x05, 0x04, 300, 0x1234, 9); return hv_relay(h, &c); }
int call_relay2(int h) { hv_relay_cmd c = relay_cmd(2, 3, 1, 300, 0x1234, 9); return hv_relay(h, &c); }
int call_relay3(int h) { hv_relay_cmd c = relay_cmd(3, 3, 0, 300, 0x1234, 9); return hv_relay(h, &c); }
int call_close(int h) { return hv_close(h); }

Bytes w_param_request()
{
    hv_param p = sample_param();
    const uint8_t *raw = reinterpret_cast<const uint8_t *>(&p);
    // The frame carries the record only from offset HV_W_PARAM_SKIP to its end, not the whole
    // record.
    return request(HV_CMD_W_PARAM, Bytes(raw + HV_W_PARAM_SKIP, raw + sizeof p));
}

std::vector<Call> calls()
{
    return {
        {"info", call_info, request(HV_CMD_INFO)},
        {"r_param", call_r_param, request(HV_CMD_R_PARAM)},
        {"relay read status", call_relay0, request(HV_CMD_RELAY, {9, 0, 0x34, 0x12})},
        {"relay write", call_relay1, request(HV_CMD_RELAY, {9, 1, 0x34, 0x12, 0x05, 0x04})},
        {"relay delay", call_relay2, request(HV_CMD_RELAY, {9, 2, 0x34, 0x12, 0x07, 0x2C, 0x01})},
        {"relay jog", call_relay3, request(HV_CMD_RELAY, {9, 3, 0x34, 0x12, 0x06})},
        {"w_param", call_w_param, w_param_request()}, // after the relays: it sets the password
        {"close", call_close, request(HV_CMD_CLOSE)},
    };
}

class Frames : public FakeTest {
protected:
    // The frame the board received last, as it was on the wire.
    Bytes last_request(board_model *b)
    {
        // Index 0 is the most recent request; with none received this returns an empty vector, so
        // the comparison fails instead of reading past the end.
        const board_request *r = board_request_at(b, 0);
        return r ? Bytes(r->bytes, r->bytes + r->len) : Bytes{};
    }
};

TEST_F(Frames, EachCallSendsItsRequestOverHid)
{
    board_model *b = board(1);
    b->param.relay_password = 0x1234;
    int dev = fake_hid_add(b, L"ONE", 1);
    hv_init();
    for (const Call &c : calls()) {
        SCOPED_TRACE(c.name);
        int h = hv_open(HV_TRANSPORT_HID, "ONE");
        ASSERT_EQ(h, 0);
        // Opening sends its own request, so the call's frame is only checked after the open frame
        // has been seen.
        EXPECT_EQ(last_request(b), request(HV_CMD_OPEN));
        EXPECT_EQ(c.run(h), 0);
        EXPECT_EQ(last_request(b), c.expected);
        // one write: report ID 0, then the frame
        uint8_t written[HV_FRAME_MAX + 1];
        // HID writes one byte more than the frame, report ID 0 first.
        ASSERT_EQ(fake_hid_last_write(dev, written, sizeof written), int(c.expected.size()) + 1);
        EXPECT_EQ(written[0], 0);
        hv_close(h);
    }
}

TEST_F(Frames, EachCallSendsItsRequestOverSerial)
{
    board_model *b = board(1);
    b->param.relay_password = 0x1234;
    int port = fake_serial_add("/dev/ttyUSB0", b);
    hv_init();
    for (const Call &c : calls()) {
        SCOPED_TRACE(c.name);
        int h = hv_open(HV_TRANSPORT_SERIAL, "/dev/ttyUSB0");
        ASSERT_EQ(h, 0);
        EXPECT_EQ(c.run(h), 0);
        uint8_t written[HV_FRAME_MAX];
        // A serial write has no report ID: the written bytes must equal the frame exactly.
        int n = fake_serial_last_write(port, written, sizeof written);
        EXPECT_EQ(Bytes(written, written + n), c.expected);
        hv_close(h);
    }
}

TEST_F(Frames, ModeFourAndAboveBuildNothingAndSendNothing)
{
    board_model *b = board(1);
    fake_hid_add(b, L"ONE", 1);
    hv_init();
    int h = hv_open(HV_TRANSPORT_HID, "ONE");
    // Taken after the open, so only relay traffic is counted; an unchanged count shows hv_relay
    // rejects these modes before anything is sent.
    int before = b->request_count;
    for (int mode : {4, 5, 255}) {
        hv_relay_cmd c = relay_cmd(uint8_t(mode));
        uint8_t frame[HV_FRAME_MAX] = {};
        EXPECT_EQ(hv_frame_relay(frame, HV_CMD_RELAY, &c), 0);
        EXPECT_EQ(frame[0], 0) << "nothing built";
        EXPECT_EQ(hv_relay(h, &c), HV_ERR_MODE);
    }
    EXPECT_EQ(b->request_count, before);
    hv_close(h);
}

TEST_F(Frames, WriteParametersCarriesTheRecordFromWebPasswordOn)
{
    hv_param p = sample_param();
    std::snprintf(p.web_password, sizeof p.web_password, "%s", HV_FACTORY_WEB_PASSWORD);
    uint8_t frame[HV_FRAME_MAX] = {};
    // 346 is the 2 header bytes plus 344 record bytes starting at record offset 16, where
    // web_password lies, as the two memcmp calls check.
    ASSERT_EQ(hv_frame_w_param(frame, &p), HV_W_PARAM_LEN);
    EXPECT_EQ(HV_W_PARAM_LEN, 346);
    EXPECT_EQ(0, std::memcmp(frame + 2, p.web_password, sizeof p.web_password));
    EXPECT_EQ(0, std::memcmp(frame + 2, reinterpret_cast<uint8_t *>(&p) + 16, 344));
    EXPECT_EQ(frame[346], 0) << "nothing past the frame";
}

TEST_F(Frames, InformationAnswerIsLittleEndian)
{
    // Bytes 2 and 3 are byte0 and byte1, bytes 4 to 7 give value0 low byte first (0x04030201), and
    // byte 19 is the high byte of value3; the unary plus makes gtest print numbers.
    uint8_t answer[20] = {HV_CMD_INFO, 0, 0xAA, 0xBB, 0x01, 0x02, 0x03, 0x04};
    answer[19] = 0x80;
    hv_info info;
    hv_frame_unpack_info(answer, &info);
    EXPECT_EQ(+info.byte0, 0xAA);
    EXPECT_EQ(+info.byte1, 0xBB);
    EXPECT_EQ(+info.value0, 0x04030201u);
    EXPECT_EQ(+info.value1, 0u);
    EXPECT_EQ(+info.value3, 0x80000000u);
}

// Byte 1 is XOR-ed with the mask both ways; no other byte is touched.
TEST_F(Frames, StatusMaskBothWays)
{
    board_model *b = board(1);
    fake_hid_add(b, L"ONE", 1);
    hv_init();
    int h = hv_open(HV_TRANSPORT_HID, "ONE");
    ASSERT_EQ(h, 0);
    EXPECT_EQ(last_request(b)[1], M) << "a request's status byte is the mask itself";

    // a raw answer whose byte 1 is the mask is result 0; the record is
    // answer bytes 2..361, reserved bytes included
    hv_param sent = sample_param();
    // Byte 1 set to M decodes to status 0, and the record is copied from answer byte 2.
    uint8_t raw[HV_ANSWER_LEN_PARAM] = {HV_CMD_R_PARAM, M};
    std::memcpy(raw + 2, &sent, sizeof sent);
    board_set_raw_answer(b, HV_CMD_R_PARAM, raw, sizeof raw);
    hv_param got;
    ASSERT_EQ(hv_r_param(h, &got), 0);
    EXPECT_EQ(0, std::memcmp(&got, &sent, sizeof got));

    for (int status : {1, 0x5A, 255}) {
        // A status s travels as s ^ M, and the library XORs it back, so hv_r_param returns s
        // itself.
        raw[1] = uint8_t(status ^ M);
        board_set_raw_answer(b, HV_CMD_R_PARAM, raw, sizeof raw);
        EXPECT_EQ(hv_r_param(h, &got), status);
    }
    raw[1] = 0; // wire byte 0 is not success: it is the mask
    board_set_raw_answer(b, HV_CMD_R_PARAM, raw, sizeof raw);
    EXPECT_EQ(hv_r_param(h, &got), M);
    board_set_raw_answer(b, 0, nullptr, -1);
    hv_close(h);
}

} // namespace
