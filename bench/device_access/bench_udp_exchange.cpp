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

void BM_library_r_param(benchmark::State &state)
{
    LibraryHandle lib(state);
    hv_param param;
    for (auto _ : state) {
        if (!lib.ok())
            break;
        int r = hv_r_param(lib.handle(), &param);
        if (r != 0) {
            state.SkipWithError("hv_r_param did not succeed");
            break;
        }
        benchmark::DoNotOptimize(param);
    }
}

void BM_floor_r_param(benchmark::State &state)
{
    PlainSocket sock(state);
    uint8_t answer[HV_FRAME_MAX];
    for (auto _ : state) {
        if (!sock.ok())
            break;
        if (sock.exchange(kParamRequest, sizeof kParamRequest, answer, sizeof answer) != HV_ANSWER_LEN_PARAM) {
            state.SkipWithError("no parameter answer");
            break;
        }
        benchmark::DoNotOptimize(answer);
    }
}

void BM_library_relay(benchmark::State &state)
{
    LibraryHandle lib(state);
    const hv_relay_cmd cmd = relay_write();
    for (auto _ : state) {
        if (!lib.ok())
            break;
        if (hv_relay(lib.handle(), &cmd) != 0) {
            state.SkipWithError("hv_relay did not succeed");
            break;
        }
    }
}

void BM_floor_relay(benchmark::State &state)
{
    PlainSocket sock(state);
    uint8_t answer[HV_FRAME_MAX];
    for (auto _ : state) {
        if (!sock.ok())
            break;
        if (sock.exchange(kRelayRequest, sizeof kRelayRequest, answer, sizeof answer) != HV_ANSWER_LEN_RELAY) {
            state.SkipWithError("no relay answer");
            break;
        }
        benchmark::DoNotOptimize(answer);
    }
}

// Round trips through another process: wall time is what counts.
BENCHMARK(BM_library_r_param)->UseRealTime()->MinTime(0.3);
BENCHMARK(BM_floor_r_param)->UseRealTime()->MinTime(0.3);
BENCHMARK(BM_library_relay)->UseRealTime()->MinTime(0.3);
BENCHMARK(BM_floor_relay)->UseRealTime()->MinTime(0.3);

} // namespace

BENCHMARK_MAIN();
