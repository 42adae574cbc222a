/*
 * Simulates the hv_sock_* UDP layer with a fixed table of sockets, each holding a queue of answers
 * waiting to be read. A send passes the request to the board model and queues the board's answer
 * on the same socket at once; wait and receive then report on that queue and drain it. The script
 * set by fake_sock_script decides faults for the socket, bind, send, wait and receive calls, and
 * receipts update counters that the fuzzer reads back. fake_sock_reset must run before each input,
 * since it clears every socket, the start-up count, the board and the script.
 */
#include "fake_socket.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "hv_socket.h"

namespace {

constexpr int kSockets = 64;
// Handles are slot index plus 3, so slot 0 is handle 3 and slot 63 is handle 66.
constexpr int kFirstSocket = 3;
// A fifth answer queued on one socket pushes out the oldest.
constexpr int kQueueMax = 4;
constexpr int kPieceMax = 1468; // largest datagram the layer's users send

struct Datagram {
    std::vector<uint8_t> bytes;
    uint32_t from = 0;
    bool foreign = false;
};

struct Socket {
    bool open = false;
    std::deque<Datagram> queue;
};

Socket sockets[kSockets];
int users;
int last_error;
board_model *board;
FakeSockScript script;
std::vector<uint8_t> delivered;
int foreign_delivered;
int delivered_count;

// Aborting turns a broken contract, such as using a closed handle, into a crash the fuzzer
// reports.
[[noreturn]] void misuse(const char *what)
{
    std::fprintf(stderr, "socket layer misused: %s\n", what);
    std::abort();
}

Socket &socket_at(hv_sock s)
{
    // Handle 2 gives -1 and handle 67 gives 64, so both abort, as does a closed slot.
    int i = s - kFirstSocket;
    if (i < 0 || i >= kSockets || !sockets[i].open)
        misuse("not an open socket");
    return sockets[i];
}

int fail(int error)
{
    last_error = error;
    return -1;
}

} // namespace

void fake_sock_reset(board_model *b)
{
    for (Socket &s : sockets)
        s = Socket();
    users = 0;
    last_error = HV_SOCK_OK;
    board = b;
    script = FakeSockScript();
    delivered.clear();
    foreign_delivered = 0;
    delivered_count = 0;
}

// Counters restart so they cover only the calls after this script; the last delivered bytes are
// kept.
void fake_sock_script(const FakeSockScript &s)
{
    script = s;
    foreign_delivered = 0;
    delivered_count = 0;
}

int fake_sock_delivered_count()
{
    return delivered_count;
}

int fake_sock_foreign_delivered()
{
    return foreign_delivered;
}

int fake_sock_users()
{
    return users;
}

int fake_sock_open_count()
{
    int n = 0;
    for (const Socket &s : sockets)
        n += s.open;
    return n;
}

const std::vector<uint8_t> &fake_sock_last_delivered()
{
    return delivered;
}

extern "C" {

int hv_sock_startup(void)
{
    ++users;
    last_error = HV_SOCK_OK;
    return 0;
}

void hv_sock_cleanup(void)
{
    // Extra cleanups leave the count at zero instead of going negative.
    if (users > 0)
        --users;
}

int hv_sock_users(void)
{
    return users;
}

hv_sock hv_sock_udp(void)
{
    if (users == 0) {
        last_error = HV_SOCK_NOT_STARTED;
        return HV_SOCK_INVALID;
    }
    if (script.socket_fails) {
        last_error = HV_SOCK_OTHER;
        return HV_SOCK_INVALID;
    }
    for (int i = 0; i < kSockets; ++i) {
        if (!sockets[i].open) {
            sockets[i] = Socket();
            sockets[i].open = true;
            return kFirstSocket + i;
        }
    }
    last_error = HV_SOCK_OTHER;
    return HV_SOCK_INVALID;
}

int hv_sock_set_broadcast(hv_sock s, int)
{
    socket_at(s);
    return 0;
}

int hv_sock_set_send_buffer(hv_sock s, int)
{
    socket_at(s);
    return 0;
}

int hv_sock_set_receive_buffer(hv_sock s, int)
{
    socket_at(s);
    return 0;
}

int hv_sock_bind(hv_sock s, uint32_t, uint16_t)
{
    socket_at(s);
    return script.bind_fails ? fail(HV_SOCK_OTHER) : 0;
}

void hv_sock_close(hv_sock s)
{
    // Closing drops queued answers, and a second close of the same handle aborts.
    socket_at(s) = Socket();
}

int hv_sock_send_to(hv_sock s, uint32_t ip, uint16_t, const void *data, int len)
{
    Socket &sock = socket_at(s);
    if (len <= 0 || len > kPieceMax)
        misuse("datagram length");
    // reading the whole request lets the sanitizer check the caller's buffer
    std::vector<uint8_t> request(static_cast<const uint8_t *>(data), static_cast<const uint8_t *>(data) + len);
    // Refusals are counted down one per call, and they come before send_mode; the copy above is
    // made even for a refused send.
    if (script.would_block > 0) {
        --script.would_block;
        return fail(HV_SOCK_WOULDBLOCK);
    }
    if (script.send_mode == 1)
        return 0;
    if (script.send_mode == 2)
        return fail(HV_SOCK_OTHER);
    if (board) {
        Datagram d;
        d.bytes.resize(BOARD_ANSWER_MAX);
        int late = 0;
        int n = board_answer(board, request.data(), len, d.bytes.data(), &late);
        // A negative count queues nothing, yet the send still reports all len bytes as sent.
        if (n >= 0) {
            d.bytes.resize(size_t(n));
            // Flipping the lowest address bit makes the sender differ from the addressee, and
            // foreign marks it for counting on receipt.
            d.from = script.other_sender ? ip ^ 1u : ip;
            d.foreign = script.other_sender;
            if (sock.queue.size() == kQueueMax)
                sock.queue.pop_front();
            sock.queue.push_back(std::move(d));
        }
    }
    return len;
}

int hv_sock_wait_readable(hv_sock s, int)
{
    Socket &sock = socket_at(s);
    switch (script.wait_mode) {
    case 1:
        last_error = HV_SOCK_OTHER;
        return HV_SOCK_WAIT_FAILED;
    case 2:
        return HV_SOCK_WAIT_NOT_READY;
    case 3:
        return HV_SOCK_WAIT_TIMEOUT;
    default:
        return sock.queue.empty() ? HV_SOCK_WAIT_TIMEOUT : HV_SOCK_WAIT_READY;
    }
}

int hv_sock_receive_from(hv_sock s, void *buf, int size, uint32_t *ip, uint16_t *port)
{
    Socket &sock = socket_at(s);
    if (script.receive_fails)
        return fail(HV_SOCK_OTHER);
    if (sock.queue.empty())
        return fail(HV_SOCK_WOULDBLOCK);
    // The datagram leaves the queue before the size check, so one too large for buf is lost and
    // only reported.
    Datagram d = std::move(sock.queue.front());
    sock.queue.pop_front();
    if (int(d.bytes.size()) > size)
        return fail(HV_SOCK_MSGSIZE);
    if (!d.bytes.empty())
        std::memcpy(buf, d.bytes.data(), d.bytes.size());
    if (ip)
        *ip = d.from;
    if (port)
        *port = 60000;
    // These are updated only when a datagram is actually handed over.
    delivered = d.bytes;
    foreign_delivered += d.foreign;
    ++delivered_count;
    return int(d.bytes.size());
}

int hv_sock_last_error(void)
{
    return last_error;
}

} // extern "C"
