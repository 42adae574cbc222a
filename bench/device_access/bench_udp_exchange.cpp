// One hv_r_param and one hv_relay exchange on an open UDP handle, each beside
// the floor: a plain blocking socket sending the same request bytes to the
// same board and reading an answer of the same size. The board process
// (tests/board, hv_board) must already answer on 127.0.N.2:60000; run.sh
// starts it. N comes from HV_BENCH_NET (default 201), so the benchmark keeps
// out of the address pairs that the tests use.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hv_device.h"

namespace {

int bench_net()
{
    const char *n = std::getenv("HV_BENCH_NET");
    return n ? std::atoi(n) : 201;
}

uint32_t loopback(int host)
{
    return 127u << 24 | uint32_t(bench_net()) << 8 | uint32_t(host);
}

// The library binds .1; the floor's socket .3; the board answers on .2.
std::string open_text()
{
    char t[64];
    std::snprintf(t, sizeof t, "127.0.%d.1:127.0.%d.2:0.0.0.0", bench_net(), bench_net());
    return t;
}

hv_relay_cmd relay_write()
{
    hv_relay_cmd c;
    c.mode = HV_RELAY_WRITE;
    c.aux = 1;
    c.password = 0;
    c.relay = 0x01;
    c.on = 0x01;
    c.time = 0;
    return c;
}

// The wire form of the requests that the library sends for these calls.
const uint8_t kParamRequest[] = {HV_CMD_R_PARAM, HV_STATUS_MASK};
const uint8_t kRelayRequest[] = {HV_CMD_RELAY, HV_STATUS_MASK, 1, HV_RELAY_WRITE, 0, 0, 0x01, 0x01};

class LibraryHandle {
public:
    explicit LibraryHandle(benchmark::State &state)
    {
        hv_init();
        handle_ = hv_open(HV_TRANSPORT_UDP, open_text().c_str());
        if (handle_ < 0)
            state.SkipWithError("hv_open failed: is the board process running (run.sh)?");
    }
    ~LibraryHandle()
    {
        if (handle_ >= 0)
            hv_close(handle_);
        hv_deinit();
    }
    int handle() const { return handle_; }
    bool ok() const { return handle_ >= 0; }

private:
    int handle_ = -1;
};

class PlainSocket {
public:
    explicit PlainSocket(benchmark::State &state)
    {
        fd_ = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        sockaddr_in a = address(loopback(3));
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
            state.SkipWithError("cannot bind the floor's socket");
            close_fd();
        }
        board_ = address(loopback(2));
    }
    ~PlainSocket() { close_fd(); }
    bool ok() const { return fd_ >= 0; }

    // One request out, one answer in; the answer's length.
    ssize_t exchange(const uint8_t *request, size_t n, uint8_t *answer, size_t cap)
    {
        if (sendto(fd_, request, n, 0, reinterpret_cast<const sockaddr *>(&board_), sizeof board_)
            != static_cast<ssize_t>(n))
            return -1;
        return recv(fd_, answer, cap, 0);
    }

private:
    static sockaddr_in address(uint32_t ip)
    {
        sockaddr_in a;
        std::memset(&a, 0, sizeof a);
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(ip);
        a.sin_port = htons(HV_PORT);
        return a;
    }
    void close_fd()
    {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
    }

    int fd_ = -1;
    sockaddr_in board_;
};

int call_r_param(int handle)
{
    hv_param param;
    int r = hv_r_param(handle, &param);
    benchmark::DoNotOptimize(param);
    return r;
}

int call_relay(int handle)
{
    const hv_relay_cmd cmd = relay_write();
    return hv_relay(handle, &cmd);
}

// One library call per iteration on the open handle; it must succeed.
void BM_library(benchmark::State &state, int (*call)(int))
{
    LibraryHandle lib(state);
    for (auto _ : state) {
        if (!lib.ok())
            break;
        if (call(lib.handle()) != 0) {
            state.SkipWithError("the call did not succeed");
            break;
        }
    }
}

// The same request bytes and answer size over a plain blocking socket.
template <size_t N> void BM_floor(benchmark::State &state, const uint8_t (&request)[N], int answer_len)
{
    PlainSocket sock(state);
    uint8_t answer[HV_FRAME_MAX];
    for (auto _ : state) {
        if (!sock.ok())
            break;
        if (sock.exchange(request, N, answer, sizeof answer) != answer_len) {
            state.SkipWithError("no answer of the expected length");
            break;
        }
        benchmark::DoNotOptimize(answer);
    }
}

// Round trips through another process: wall time is what counts.
BENCHMARK_CAPTURE(BM_library, r_param, call_r_param)->UseRealTime()->MinTime(0.3);
BENCHMARK_CAPTURE(BM_floor, r_param, kParamRequest, HV_ANSWER_LEN_PARAM)->UseRealTime()->MinTime(0.3);
BENCHMARK_CAPTURE(BM_library, relay, call_relay)->UseRealTime()->MinTime(0.3);
BENCHMARK_CAPTURE(BM_floor, relay, kRelayRequest, HV_ANSWER_LEN_RELAY)->UseRealTime()->MinTime(0.3);

} // namespace

BENCHMARK_MAIN();
