// Fuzzes the nine exported calls of the device access library over the
// fakes: USB HID boards and serial ports (tests/fakes) and a fuzz-driven
// socket layer for UDP (fake_socket.h). The input describes the devices, then
// a sequence of calls, each with the answers the boards give (their own,
// with a status or length knob, raw bytes, or silence) and scripted
// failures of hidapi, libserialport or the socket layer.
//
// Besides what the sanitizers catch, every result is checked against what
// the library may give for that call and, where the fakes were not scripted
// to fail the exchange, against the answer that reached the library (its
// length and status); records are checked to be written only on success and
// then with the answer's bytes, read-only records to stay unchanged, requests
// to carry the mask and their command's length, and nothing (port, handle,
// list, socket, socket start-up) to be left over after hv_deinit.
// HV_FUZZ_TRACE=1 prints the steps of an input.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fake_socket.h"
#include "fakes.h"
#include "hv_device.h"

#define CHECK(cond, ...)                                                                                 \
    do {                                                                                                 \
        if (!(cond)) {                                                                                   \
            std::fprintf(stderr, "check failed (%s:%d): %s: ", __FILE__, __LINE__, #cond);              \
            std::fprintf(stderr, __VA_ARGS__);                                                           \
            std::fputc('\n', stderr);                                                                    \
            std::abort();                                                                                \
        }                                                                                                \
    } while (0)

namespace {

// HV_FUZZ_TRACE=1 prints each step, to follow an input that fails a check.
bool tracing;
#define TRACE(...)                                                                                       \
    do {                                                                                                 \
        if (tracing)                                                                                     \
            std::fprintf(stderr, __VA_ARGS__);                                                           \
    } while (0)

constexpr int kBoards = 3;       // shared by the HID devices and serial ports
constexpr int kMaxDevices = 52;  // of each kind: more than the table's 48 slots
constexpr int kMaxOps = 64;
constexpr int kHidPathLen = 256; // the slot's path field

board_model boards[kBoards];
board_model udp_board;

struct HidDev {
    int id;
    board_model *board;
    bool ids_ok;
    int interface_number;
    size_t path_len;
    int report_len = 0;
    bool present = true;
    bool dirty = false; // scripted to fail exchanges
};

struct SerialDev {
    int id;
    board_model *board;
    std::string name;
    bool dirty = false; // scripted to fail exchanges, or cuts requests short
};

enum class AnswerMode { own, knobs, raw, silent };

class Run {
public:
    explicit Run(FuzzedDataProvider &in) : in_(in) {}

    void go()
    {
        add_devices();
        init();
        for (int op = 0; op < kMaxOps && in_.remaining_bytes() > 0; ++op)
            step();
        hv_deinit();
        check_nothing_left();
    }

private:
    struct Open {
        int handle;
        int transport;
        int device; // index into hids_ or serials_, -1 for UDP
    };

    // ---- devices --------------------------------------------------------

    board_model *pick_board()
    {
        return in_.ConsumeBool() ? &boards[in_.ConsumeIntegralInRange(0, kBoards - 1)] : nullptr;
    }

    std::wstring wide_text()
    {
        std::wstring s;
        int n = in_.ConsumeIntegralInRange(0, 40);
        for (int i = 0; i < n; ++i) {
            // mostly plain characters, some anything a 32-bit wchar_t holds
            wchar_t c = in_.ConsumeBool() ? wchar_t(in_.ConsumeIntegralInRange(0x20, 0x7E))
                                          : wchar_t(in_.ConsumeIntegral<uint32_t>());
            s.push_back(c ? c : L'x');
        }
        return s;
    }

    void add_hid()
    {
        board_model *b = pick_board();
        bool has_serial = in_.ConsumeBool();
        std::wstring serial = has_serial ? wide_text() : std::wstring();
        int iface = std::min(in_.ConsumeIntegralInRange(0, 3), 1); // mostly the boards' interface 1
        int id = fake_hid_add(b, has_serial ? serial.c_str() : nullptr, iface);
        if (id < 0)
            return;
        HidDev d{id, b, true, iface, std::strlen("/dev/fake-hidraw") + std::to_string(id).size()};
        uint8_t flags = in_.ConsumeIntegral<uint8_t>();
        if (flags & 0x01) {
            fake_hid_set_ids(id, HV_USB_VENDOR_ID ^ 1, HV_USB_PRODUCT_ID);
            d.ids_ok = false;
        }
        if (flags & 0x02) {
            std::string path(size_t(in_.ConsumeIntegralInRange(200, 300)), 'p');
            path = "/dev/" + path + std::to_string(id);
            fake_hid_set_path(id, path.c_str());
            d.path_len = path.size();
        }
        if (flags & 0x04) {
            d.report_len = in_.ConsumeIntegralInRange(1, 400);
            fake_hid_set_report_len(id, d.report_len);
        }
        if (flags & 0x08)
            fake_hid_fail_open(id, in_.ConsumeIntegralInRange(1, 3));
        if (flags & 0x10)
            fake_hid_fail_string(id, in_.ConsumeIntegralInRange(0, 3), in_.ConsumeIntegralInRange(1, 3));
        TRACE("HID board %d, interface %d, path of %zu bytes, report length %d\n", id, iface, d.path_len,
              d.report_len);
        hids_.push_back(d);
    }

    void add_serial()
    {
        board_model *b = pick_board();
        std::string name = in_.ConsumeRandomLengthString(40);
        name = name.c_str(); // up to the first NUL, as the port list gives it
        int id = fake_serial_add(name.c_str(), b);
        if (id < 0)
            return;
        SerialDev d{id, b, name};
        if (in_.ConsumeIntegral<uint8_t>() & 0x01) {
            fake_serial_set_write_limit(id, in_.ConsumeIntegralInRange(0, 10));
            truncating_ = true;
            d.dirty = true;
        }
        TRACE("serial port %d \"%s\"%s\n", id, name.c_str(), d.dirty ? " (cuts requests)" : "");
        serials_.push_back(d);
    }

    void add_devices()
    {
        int hid_n = in_.ConsumeBool() ? in_.ConsumeIntegralInRange(0, 3) : in_.ConsumeIntegralInRange(0, kMaxDevices);
        int serial_n = in_.ConsumeBool() ? in_.ConsumeIntegralInRange(0, 3) : in_.ConsumeIntegralInRange(0, kMaxDevices);
        for (int i = 0; i < hid_n; ++i)
            add_hid();
        for (int i = 0; i < serial_n; ++i)
            add_serial();
        if (in_.ConsumeIntegral<uint8_t>() == 0xA5) {
            fake_serial_fail(FAKE_ANY_PORT, FAKE_SP_LIST, 1);
            list_fails_ = true;
        }
    }

    // ---- listing --------------------------------------------------------

    // What hv_init must list: HID boards first, then the serial ports.
    // listed_hids: the indices into hids_ of the boards in slots 0, 1, ...
    void expected_listing(int *hid, int *serial, std::vector<std::string> *serial_names,
                          std::vector<size_t> *listed_hids) const
    {
        *hid = 0;
        listed_hids->clear();
        for (size_t i = 0; i < hids_.size(); ++i) {
            const HidDev &d = hids_[i];
            if (d.present && d.ids_ok && d.interface_number == 1 && d.path_len < kHidPathLen && *hid < HV_SLOT_COUNT) {
                ++*hid;
                listed_hids->push_back(i);
            }
        }
        *serial = 0;
        serial_names->clear();
        if (list_fails_)
            return;
        for (const SerialDev &d : serials_) {
            if (*hid + *serial == HV_SLOT_COUNT)
                break;
            if (d.name.size() < HV_NAME_LEN) {
                ++*serial;
                serial_names->push_back(d.name);
            }
        }
    }

    void init()
    {
        int hid, serial;
        std::vector<std::string> serial_names;
        expected_listing(&hid, &serial, &serial_names, &slot_hid_);
        int r = hv_init();
        TRACE("hv_init() = %d (HID %d, serial %d)\n", r, hid, serial);
        list_fails_ = false; // the scripted failure was used up
        CHECK(r == serial, "hv_init gave %d, %d serial ports listed", r, serial);
        open_.clear();
        check_dev_list(hid, serial, serial_names);
    }

    // Also remembers what is listed, for later checks.
    void check_dev_list(int hid, int serial, const std::vector<std::string> &serial_names)
    {
        listed_hid_ = hid;
        listed_serial_ = serial;
        listed_serial_names_ = serial_names;
        // exactly the room the caller must give, so a write past it is caught
        std::unique_ptr<hv_dev_entry[]> list(new hv_dev_entry[HV_DEV_LIST_MAX]);
        std::memset(list.get(), 0xCD, sizeof(hv_dev_entry) * HV_DEV_LIST_MAX);
        int r = hv_dev_list(list.get());
        int want = std::min(hid + serial, HV_DEV_LIST_MAX);
        CHECK(r == want, "hv_dev_list gave %d, want %d", r, want);
        names_.clear();
        for (int k = 0; k < r; ++k) {
            const hv_dev_entry &e = list[k];
            CHECK(std::memchr(e.name, 0, HV_NAME_LEN) != nullptr, "entry %d has no NUL", k);
            CHECK(e.transport == (k < hid ? HV_TRANSPORT_HID : HV_TRANSPORT_SERIAL), "entry %d transport %d", k,
                  int(e.transport));
            if (k >= hid)
                CHECK(serial_names[size_t(k - hid)] == e.name, "entry %d name", k);
            names_.push_back(e.name);
        }
    }

    // ---- answers and failures --------------------------------------------

    static std::vector<board_model *> all_boards()
    {
        std::vector<board_model *> v;
        for (board_model &b : boards)
            v.push_back(&b);
        v.push_back(&udp_board);
        return v;
    }

    void script_answers()
    {
        mode_ = static_cast<AnswerMode>(in_.ConsumeIntegralInRange(0, 3));
        raw_.assign(BOARD_ANSWER_MAX, 0);
        int status = -1, len = -1, raw_len = -1;
        if (mode_ == AnswerMode::knobs) {
            if (in_.ConsumeBool())
                status = in_.ConsumeIntegralInRange(0, 255);
            if (in_.ConsumeBool())
                len = in_.ConsumeBool() ? in_.ConsumeIntegralInRange(0, 24) : in_.ConsumeIntegralInRange(0, 400);
        } else if (mode_ == AnswerMode::raw) {
            raw_len = in_.ConsumeBool() ? in_.ConsumeIntegralInRange(0, 24) : in_.ConsumeIntegralInRange(0, BOARD_ANSWER_MAX);
            std::vector<uint8_t> head = in_.ConsumeBytes<uint8_t>(size_t(std::min(raw_len, 32)));
            uint8_t fill = in_.ConsumeIntegral<uint8_t>();
            for (int i = 0; i < raw_len; ++i)
                raw_[size_t(i)] = size_t(i) < head.size() ? head[size_t(i)] : fill;
            if (raw_len >= 2 && in_.ConsumeBool())
                raw_[1] = HV_STATUS_MASK; // result 0, so the success paths are reached
        }
        len_knob_ = len;
        status_knob_ = status;
        raw_len_ = raw_len;
        TRACE("answers: mode %d status %d len %d raw_len %d\n", int(mode_), status, len, raw_len);
        for (board_model *b : all_boards()) {
            board_set_status(b, BOARD_ALL_COMMANDS, status);
            board_set_answer_len(b, BOARD_ALL_COMMANDS, len);
            board_set_silent(b, BOARD_ALL_COMMANDS, mode_ == AnswerMode::silent);
            board_set_raw_answer(b, BOARD_ALL_COMMANDS, raw_.data(), raw_len);
        }
        // at most one fault of the socket layer per step, most steps none
        FakeSockScript sock;
        switch (in_.ConsumeIntegralInRange(0, 15)) {
        case 9: sock.socket_fails = true; break;
        case 10: sock.bind_fails = true; break;
        case 11: sock.would_block = in_.ConsumeIntegralInRange(1, 3); break;
        case 12: sock.send_mode = in_.ConsumeIntegralInRange(1, 2); break;
        case 13: sock.wait_mode = in_.ConsumeIntegralInRange(1, 3); break;
        case 14: sock.receive_fails = true; break;
        case 15: sock.other_sender = true; break;
        default: break;
        }
        fake_sock_script(sock);
    }

    // Scripted failures of hidapi or libserialport calls. Flushes are left
    // alone: a failed flush keeps stale answer bytes, which would make the
    // record checks below compare against the wrong answer.
    void inject_failure()
    {
        static const int serial_steps[] = {FAKE_SP_GET_BY_NAME, FAKE_SP_OPEN,     FAKE_SP_NEW_CONFIG, FAKE_SP_BAUDRATE,
                                           FAKE_SP_BITS,        FAKE_SP_STOPBITS, FAKE_SP_PARITY,     FAKE_SP_FLOWCONTROL,
                                           FAKE_SP_SET_CONFIG,  FAKE_SP_NEW_EVENT_SET, FAKE_SP_ADD_EVENTS, FAKE_SP_WAIT,
                                           FAKE_SP_READ,        FAKE_SP_WRITE};
        int times = in_.ConsumeIntegralInRange(1, 3);
        switch (in_.ConsumeIntegralInRange(0, 4)) {
        case 0:
            if (!hids_.empty())
                fake_hid_fail_open(pick(hids_).id, times);
            break;
        case 1:
            if (!hids_.empty())
                fake_hid_fail_string(pick(hids_).id, in_.ConsumeIntegralInRange(0, 3), times);
            break;
        case 2:
            if (!hids_.empty()) {
                HidDev &d = pick(hids_);
                fake_hid_fail_write(d.id, times);
                d.dirty = true;
            }
            break;
        case 3:
            if (!hids_.empty()) {
                HidDev &d = pick(hids_);
                fake_hid_unplug(d.id);
                d.present = false;
            }
            break;
        default: {
            int step = serial_steps[in_.ConsumeIntegralInRange<size_t>(0, sizeof serial_steps / sizeof serial_steps[0] - 1)];
            // these fail exchanges; the others only opening a port
            bool exchange = step == FAKE_SP_NEW_EVENT_SET || step == FAKE_SP_ADD_EVENTS || step == FAKE_SP_WAIT
                            || step == FAKE_SP_READ || step == FAKE_SP_WRITE;
            if (serials_.empty() || in_.ConsumeBool()) {
                fake_serial_fail(FAKE_ANY_PORT, step, times);
                serial_any_dirty_ |= exchange;
            } else {
                SerialDev &d = pick(serials_);
                fake_serial_fail(d.id, step, times);
                d.dirty |= exchange;
            }
            break;
        }
        }
    }

    template <class T> T &pick(std::vector<T> &v)
    {
        return v[in_.ConsumeIntegralInRange<size_t>(0, v.size() - 1)];
    }

    // ---- requests the boards saw ----------------------------------------

    void note_request_counts()
    {
        seen_.clear();
        for (board_model *b : all_boards())
            seen_.push_back(b->request_count);
    }

    int new_requests() const
    {
        int n = 0;
        std::vector<board_model *> v = all_boards();
        for (size_t i = 0; i < v.size(); ++i)
            n += v[i]->request_count - seen_[i];
        return n;
    }

    static int request_len(const board_request &q)
    {
        switch (q.bytes[0]) {
        case HV_CMD_OPEN:
        case HV_CMD_CLOSE:
        case HV_CMD_INFO:
        case HV_CMD_R_PARAM:
            return 2;
        case HV_CMD_W_PARAM:
            return HV_W_PARAM_LEN;
        case HV_CMD_RELAY: {
            static const int by_mode[] = {6, 8, 9, 7};
            if (q.len < 4)
                return q.len; // cut before the mode: only a truncating port does that
            CHECK(q.bytes[3] <= HV_RELAY_JOG, "relay frame with mode %d", q.bytes[3]);
            return by_mode[q.bytes[3]];
        }
        default:
            CHECK(false, "request with command 0x%02x", q.bytes[0]);
        }
        return -1;
    }

    void check_requests()
    {
        std::vector<board_model *> v = all_boards();
        for (size_t i = 0; i < v.size(); ++i) {
            int fresh = std::min(v[i]->request_count - seen_[i], BOARD_HISTORY);
            for (int back = 0; back < fresh; ++back) {
                const board_request *q = board_request_at(v[i], back);
                CHECK(q && q->len >= 1, "request missing");
                int want = request_len(*q);
                if (truncating_)
                    CHECK(q->len <= want, "request of %d bytes, command 0x%02x", q->len, q->bytes[0]);
                else
                    CHECK(q->len == want, "request of %d bytes, command 0x%02x", q->len, q->bytes[0]);
                if (q->len >= 2)
                    CHECK(q->bytes[1] == HV_STATUS_MASK, "request status byte 0x%02x", q->bytes[1]);
            }
        }
    }

    // ---- handles ------------------------------------------------------------

    const Open *find_open(int h) const
    {
        for (const Open &o : open_)
            if (o.handle == h)
                return &o;
        return nullptr;
    }

    // The fake device that an open handle reaches: a HID board by its slot's
    // listed path, a serial port by name (the fakes give the first port of
    // that name). -1 for UDP.
    int device_behind(int transport, int slot, const std::string &text) const
    {
        if (transport == HV_TRANSPORT_HID) {
            CHECK(size_t(slot) < slot_hid_.size(), "HID board opened in slot %d, which lists none", slot);
            return int(slot_hid_[size_t(slot)]);
        }
        if (transport == HV_TRANSPORT_SERIAL) {
            for (size_t i = 0; i < serials_.size(); ++i)
                if (serials_[i].name == text.c_str()) // what hv_open saw
                    return int(i);
            CHECK(false, "serial port \"%s\" opened, which the fakes do not have", text.c_str());
        }
        return -1;
    }

    bool is_open(int h) const
    {
        return std::any_of(open_.begin(), open_.end(), [h](const Open &o) { return o.handle == h; });
    }

    int transport_of(int h) const
    {
        for (const Open &o : open_)
            if (o.handle == h)
                return o.transport;
        return -1;
    }

    // An answer from another address than the board's is no answer.
    bool took_foreign(int h) const
    {
        return transport_of(h) == HV_TRANSPORT_UDP && fake_sock_foreign_delivered() > 0;
    }

    // What reached the library in the one exchange of a call: nothing, an
    // answer shorter than the call needs (value: its length), or a whole one
    // (value: its status). Unknown where the fakes were scripted to fail in
    // ways not followed here.
    enum class Outcome { unknown, none, short_answer, whole };
    struct Expected {
        Outcome outcome;
        int value;
    };

    static Expected classify(int len, int status, int need)
    {
        if (len <= 0)
            return {Outcome::none, 0};
        if (len < need)
            return {Outcome::short_answer, len};
        return {Outcome::whole, status};
    }

    // From the datagram that the socket layer handed over.
    static Expected udp_outcome(int need)
    {
        const std::vector<uint8_t> &d = fake_sock_last_delivered();
        if (fake_sock_delivered_count() != 1 || fake_sock_foreign_delivered() > 0)
            return {Outcome::none, 0};
        return classify(int(d.size()), d.size() >= 2 ? d[1] ^ HV_STATUS_MASK : 0, need);
    }

    static int answer_len(uint8_t command)
    {
        switch (command) {
        case HV_CMD_INFO: return HV_ANSWER_LEN_INFO;
        case HV_CMD_R_PARAM: return HV_ANSWER_LEN_PARAM;
        case HV_CMD_RELAY: return HV_ANSWER_LEN_RELAY;
        default: return HV_ANSWER_LEN_SHORT;
        }
    }

    // From what the board behind the HID device or serial port answered:
    // an input report cut to what was asked (padded or cut to the device's
    // report length first), or the first bytes of the serial stream.
    Expected expected(int h, uint8_t command, int need) const
    {
        const Open *o = find_open(h);
        if (!o)
            return {Outcome::unknown, 0};
        if (o->transport == HV_TRANSPORT_UDP)
            return udp_outcome(need);
        const board_model *board;
        int report_len = 0;
        if (o->transport == HV_TRANSPORT_HID) {
            const HidDev &d = hids_[o->device];
            if (d.dirty || !d.present)
                return {Outcome::unknown, 0};
            board = d.board;
            report_len = d.report_len;
        } else {
            const SerialDev &d = serials_[o->device];
            if (d.dirty || serial_any_dirty_)
                return {Outcome::unknown, 0};
            board = d.board;
        }
        if (!board || mode_ == AnswerMode::silent)
            return {Outcome::none, 0};
        int len;
        uint8_t wire_status; // 0 where a short answer was padded
        if (mode_ == AnswerMode::raw) {
            len = raw_len_;
            wire_status = raw_[1];
        } else {
            len = len_knob_ >= 0 ? len_knob_ : answer_len(command);
            wire_status = len >= 2 ? uint8_t((status_knob_ >= 0 ? status_knob_ : 0) ^ HV_STATUS_MASK) : 0;
        }
        if (report_len > 0)
            len = report_len;
        return classify(std::min(len, answer_len(command)), wire_status ^ HV_STATUS_MASK, need);
    }

    // Checks a result that passes the exchange's own result on against what
    // reached the library.
    void check_expected(int h, uint8_t command, int need, int r, const char *call)
    {
        Expected e = expected(h, command, need);
        switch (e.outcome) {
        case Outcome::unknown:
            break;
        case Outcome::none:
            // a request not sent whole (-1) is only scripted for UDP
            CHECK(r == HV_ERR_NO_ANSWER || (r == HV_ERR_FAIL && transport_of(h) == HV_TRANSPORT_UDP),
                  "%s gave %d without an answer", call, r);
            break;
        default:
            CHECK(r == e.value, "%s gave %d, want %d", call, r, e.value);
            break;
        }
    }

    // Checks a result that passes the exchange's own result on (hv_r_param,
    // hv_w_param, hv_relay): 0, a status, the length of an answer shorter
    // than `need`, -1, -2 or -3.
    void check_passed_on(int h, uint8_t command, int need, int r, const char *call)
    {
        CHECK(r >= HV_ERR_NOT_OPEN && r <= std::max(255, need - 1), "%s gave %d", call, r);
        if (!is_open(h))
            CHECK(r == HV_ERR_NOT_OPEN, "%s on handle %d that is not open gave %d", call, h, r);
        if (took_foreign(h))
            CHECK(r == HV_ERR_NO_ANSWER, "%s took an answer from another sender", call);
        check_expected(h, command, need, r, call);
    }

    // n bytes of the input, padded with a fill byte when it runs short.
    std::vector<uint8_t> fuzzed_bytes(size_t n)
    {
        std::vector<uint8_t> bytes = in_.ConsumeBytes<uint8_t>(n);
        bytes.resize(n, in_.ConsumeIntegral<uint8_t>());
        return bytes;
    }

    int pick_handle()
    {
        if (!open_.empty() && in_.ConsumeBool())
            return open_[in_.ConsumeIntegralInRange<size_t>(0, open_.size() - 1)].handle;
        return in_.ConsumeBool() ? in_.ConsumeIntegralInRange(-2, HV_SLOT_COUNT + 1) : in_.ConsumeIntegral<int>();
    }

    // The answer bytes an exchange on `h` can have taken a record from.
    std::vector<std::vector<uint8_t>> possible_answers(int h, uint8_t command)
    {
        std::vector<std::vector<uint8_t>> v;
        if (transport_of(h) == HV_TRANSPORT_UDP) {
            v.push_back(fake_sock_last_delivered());
        } else if (mode_ == AnswerMode::raw) {
            v.push_back(raw_);
        } else {
            for (board_model *b : all_boards()) {
                std::vector<uint8_t> a(HV_FRAME_MAX, 0);
                if (command == HV_CMD_R_PARAM)
                    std::memcpy(a.data() + 2, &b->param, sizeof b->param);
                else
                    std::memcpy(a.data() + 2, b->info, sizeof b->info);
                // a cut answer padded to a HID report's length has zeros there
                if (len_knob_ >= 0 && size_t(len_knob_) < a.size())
                    std::fill(a.begin() + len_knob_, a.end(), 0);
                v.push_back(a);
            }
        }
        for (auto &a : v)
            a.resize(std::max<size_t>(a.size(), HV_FRAME_MAX), 0);
        return v;
    }

    static uint32_t le32(const uint8_t *p)
    {
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }

    // ---- the calls ------------------------------------------------------------

    std::string open_text(int transport)
    {
        if ((transport == HV_TRANSPORT_SERIAL || transport == HV_TRANSPORT_HID) && !names_.empty() && in_.ConsumeBool())
            return pick(names_);
        if (transport == HV_TRANSPORT_UDP && in_.ConsumeBool()) {
            char t[128];
            int n[12];
            for (int &x : n)
                x = in_.ConsumeBool() ? in_.ConsumeIntegralInRange(0, 3) : in_.ConsumeIntegralInRange(0, 300);
            std::snprintf(t, sizeof t, "%d.%d.%d.%d:%d.%d.%d.%d:%d.%d.%d.%d", n[0], n[1], n[2], n[3], n[4], n[5], n[6],
                          n[7], n[8], n[9], n[10], n[11]);
            return t;
        }
        return in_.ConsumeRandomLengthString(80);
    }

    void call_open()
    {
        int pick_t = in_.ConsumeIntegralInRange(0, 3);
        int transport = pick_t < 3 ? pick_t : in_.ConsumeIntegral<int>();
        std::string text = open_text(transport);
        int r = hv_open(transport, text.c_str());
        TRACE("hv_open(%d, \"%s\") = %d\n", transport, text.c_str(), r);
        CHECK(r == HV_ERR_FAIL || (r >= 0 && r < HV_SLOT_COUNT), "hv_open gave %d", r);
        if (transport < HV_TRANSPORT_SERIAL || transport > HV_TRANSPORT_UDP)
            CHECK(r == HV_ERR_FAIL && new_requests() == 0, "hv_open with transport %d gave %d", transport, r);
        if (transport == HV_TRANSPORT_UDP) {
            // a good probe answer is the one thing a UDP open can still fail on after the exchange
            Expected e = udp_outcome(HV_ANSWER_LEN_SHORT);
            bool good = e.outcome == Outcome::whole && e.value == 0;
            CHECK(good ? r >= 0 : r == HV_ERR_FAIL, "hv_open over UDP gave %d, probe answered %s", r,
                  good ? "well" : "badly or not");
        }
        if (r >= 0) {
            CHECK(!is_open(r), "hv_open gave handle %d, which is open", r);
            open_.push_back(Open{r, transport, device_behind(transport, r, text)});
            Expected e = expected(r, HV_CMD_OPEN, HV_ANSWER_LEN_SHORT);
            CHECK(e.outcome == Outcome::unknown || (e.outcome == Outcome::whole && e.value == 0),
                  "hv_open gave %d without a good probe answer", r);
        }
    }

    void call_close()
    {
        int h = pick_handle();
        int r = hv_close(h);
        TRACE("hv_close(%d) = %d\n", h, r);
        CHECK(r == 0, "hv_close gave %d", r);
        if (!is_open(h))
            CHECK(new_requests() == 0, "hv_close of handle %d that is not open sent a request", h);
        open_.erase(std::remove_if(open_.begin(), open_.end(), [h](const Open &o) { return o.handle == h; }),
                    open_.end());
    }

    void call_r_info()
    {
        int h = pick_handle();
        std::unique_ptr<hv_info> info(new hv_info);
        std::memset(info.get(), 0xCD, sizeof *info);
        hv_info before = *info;
        int r = hv_r_info(h, info.get());
        TRACE("hv_r_info(%d) = %d\n", h, r);
        CHECK(r == 0 || (r >= 1 && r <= 255) || r == HV_ERR_INFO, "hv_r_info gave %d", r);
        if (!is_open(h))
            CHECK(r == HV_ERR_INFO, "hv_r_info on handle %d that is not open gave %d", h, r);
        Expected e = expected(h, HV_CMD_INFO, HV_ANSWER_LEN_INFO);
        if (e.outcome != Outcome::unknown) {
            // every outcome below 20 bytes is -5
            int want = e.outcome == Outcome::whole ? e.value : HV_ERR_INFO;
            CHECK(r == want, "hv_r_info gave %d, want %d", r, want);
        }
        if (r != 0) {
            CHECK(std::memcmp(info.get(), &before, sizeof before) == 0, "hv_r_info wrote the record and gave %d", r);
            return;
        }
        bool found = false;
        for (const auto &a : possible_answers(h, HV_CMD_INFO)) {
            const uint8_t *p = a.data();
            found |= info->byte0 == p[2] && info->byte1 == p[3] && info->value0 == le32(p + 4)
                     && info->value1 == le32(p + 8) && info->value2 == le32(p + 12) && info->value3 == le32(p + 16);
        }
        CHECK(found, "hv_r_info record is not the answer's");
    }

    void call_r_param()
    {
        int h = pick_handle();
        std::unique_ptr<hv_param> param(new hv_param);
        std::memset(param.get(), 0xCD, sizeof *param);
        int r = hv_r_param(h, param.get());
        TRACE("hv_r_param(%d) = %d\n", h, r);
        check_passed_on(h, HV_CMD_R_PARAM, HV_ANSWER_LEN_PARAM, r, "hv_r_param");
        const uint8_t *p = reinterpret_cast<const uint8_t *>(param.get());
        if (r != 0) {
            CHECK(std::all_of(p, p + sizeof *param, [](uint8_t c) { return c == 0xCD; }),
                  "hv_r_param wrote the record and gave %d", r);
            return;
        }
        bool found = false;
        for (const auto &a : possible_answers(h, HV_CMD_R_PARAM))
            found |= std::memcmp(p, a.data() + 2, sizeof *param) == 0;
        CHECK(found, "hv_r_param record is not the answer's");
    }

    void call_w_param()
    {
        int h = pick_handle();
        std::unique_ptr<hv_param> param(new hv_param);
        std::vector<uint8_t> bytes = fuzzed_bytes(sizeof *param);
        std::memcpy(param.get(), bytes.data(), sizeof *param);
        int r = hv_w_param(h, param.get());
        TRACE("hv_w_param(%d) = %d\n", h, r);
        check_passed_on(h, HV_CMD_W_PARAM, HV_ANSWER_LEN_SHORT, r, "hv_w_param");
        CHECK(std::memcmp(param.get(), bytes.data(), sizeof *param) == 0, "hv_w_param changed the caller's record");
    }

    void call_relay()
    {
        int h = pick_handle();
        std::unique_ptr<hv_relay_cmd> cmd(new hv_relay_cmd);
        std::vector<uint8_t> bytes = fuzzed_bytes(sizeof *cmd);
        if (in_.ConsumeBool())
            bytes[0] &= 0x03; // mostly modes the boards know
        std::memcpy(cmd.get(), bytes.data(), sizeof *cmd);
        int r = hv_relay(h, cmd.get());
        TRACE("hv_relay(%d, mode %d) = %d\n", h, cmd->mode, r);
        if (cmd->mode > HV_RELAY_JOG) {
            CHECK(r == HV_ERR_MODE && new_requests() == 0, "hv_relay with mode %d gave %d", cmd->mode, r);
        } else {
            check_passed_on(h, HV_CMD_RELAY, HV_ANSWER_LEN_SHORT, r, "hv_relay");
        }
        CHECK(std::memcmp(cmd.get(), bytes.data(), sizeof *cmd) == 0, "hv_relay changed the caller's command");
    }

    void call_deinit()
    {
        hv_deinit();
        open_.clear();
        slot_hid_.clear();
        CHECK(new_requests() == 0, "hv_deinit sent a request");
        check_nothing_left();
        check_dev_list(0, 0, {});
    }

    void step()
    {
        script_answers();
        note_request_counts();
        switch (in_.ConsumeIntegralInRange(0, 10)) {
        case 0:
        case 1: call_open(); break;
        case 2: call_close(); break;
        case 3: call_r_info(); break;
        case 4: call_r_param(); break;
        case 5: call_w_param(); break;
        case 6: call_relay(); break;
        case 7: inject_failure(); break;
        case 8: init(); break;
        case 9: call_deinit(); break;
        default: check_dev_list(listed_hid_, listed_serial_, listed_serial_names_); break;
        }
        check_requests();
    }

    void check_nothing_left()
    {
        CHECK(fakes_live_objects() == 0, "%d ports, handles or lists not released", fakes_live_objects());
        CHECK(fake_hid_open_handles() == 0, "%d HID handles open", fake_hid_open_handles());
        CHECK(fake_sock_open_count() == 0, "%d sockets open", fake_sock_open_count());
        CHECK(fake_sock_users() == 0, "%d socket start-ups not cleaned up", fake_sock_users());
    }


    FuzzedDataProvider &in_;
    std::vector<HidDev> hids_;
    std::vector<SerialDev> serials_;
    std::vector<std::string> names_; // as hv_dev_list gave them
    std::vector<Open> open_;         // handles given out and not closed
    std::vector<int> seen_;          // request counts of the boards before a call
    std::vector<uint8_t> raw_;       // the raw answer of this step, zero-padded
    AnswerMode mode_ = AnswerMode::own;
    int len_knob_ = -1;
    int status_knob_ = -1;          // the boards' status of this step, -1 their own
    int raw_len_ = -1;             // the boards' answer length of this step, -1 their own
    bool truncating_ = false; // a serial port cuts requests short
    bool list_fails_ = false;
    bool serial_any_dirty_ = false;  // a failure of any port's exchanges was scripted
    std::vector<size_t> slot_hid_;   // hids_ index of the board listed in each slot
    int listed_hid_ = 0; // what the last hv_init or hv_deinit left listed
    int listed_serial_ = 0;
    std::vector<std::string> listed_serial_names_;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // serial-number strings go through the locale's wide-to-multibyte conversion
    std::setlocale(LC_ALL, "C.UTF-8");
    tracing = std::getenv("HV_FUZZ_TRACE") != nullptr;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    hv_deinit();
    fakes_reset();
    for (int i = 0; i < kBoards; ++i)
        board_init(&boards[i], 5000u + uint32_t(i));
    board_init(&udp_board, 6000u);
    fake_sock_reset(&udp_board);

    FuzzedDataProvider in(data, size);
    Run(in).go();
    return 0;
}
