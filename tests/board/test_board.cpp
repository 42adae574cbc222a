// The stand-in board: how the model answers, and the hv_board process.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "board_model.h"
#include "hv_device.h"

// Passed to posix_spawn, so hv_board inherits the test's environment.
extern char **environ;

namespace {

using Bytes = std::vector<uint8_t>;

// Runs one request through board_answer and returns an empty vector when the board stays silent;
// `late` reports the delay the model asks for.
Bytes ask(board_model *b, Bytes request, int *late = nullptr)
{
    uint8_t answer[BOARD_ANSWER_MAX];
    int l = 0;
    int n = board_answer(b, request.data(), int(request.size()), answer, &l);
    if (late)
        *late = l;
    return n < 0 ? Bytes{} : Bytes(answer, answer + n);
}

// Status bytes are XORed with this mask, so status 0 comes back as M itself.
const uint8_t M = HV_STATUS_MASK;

TEST(BoardModel, EchoesTheCommandMasksTheStatusAndAnswersAtTheCommandsLength)
{
    board_model b;
    board_init(&b, 9);
    const struct {
        Bytes request;
        size_t length;
        int status;
    } cases[] = {
        {{HV_CMD_OPEN, M}, 2, 0},
        {{HV_CMD_CLOSE, M}, 2, 0},
        {{HV_CMD_INFO, M}, 20, 0},
        {{HV_CMD_R_PARAM, M}, 362, 0},
        {{HV_CMD_R_PARAM_MCAST, M}, 362, 0},
        {{HV_CMD_RELAY, M, 1, 0, 0, 0}, 5, 0},
        {{HV_CMD_RELAY_MCAST, M, 1, 0, 0, 0}, 5, 0},
        {{HV_CMD_RELAY, M, 1}, 5, BOARD_ERR_LENGTH},
        {{HV_CMD_W_PARAM, M, 1}, 2, BOARD_ERR_LENGTH},
        {{0x42, M}, 2, BOARD_ERR_COMMAND},
    };
    // Each case checks the echoed command in byte 0, the masked status in byte 1 and the answer
    // length.
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.request[0]));
        Bytes a = ask(&b, c.request);
        ASSERT_EQ(a.size(), c.length);
        EXPECT_EQ(a[0], c.request[0]);
        EXPECT_EQ(a[1], uint8_t(c.status ^ M));
    }
    // The test expects index 0 to hold the newest request: 0x42, the last case.
    EXPECT_EQ(b.request_count, 10);
    EXPECT_EQ(board_request_at(&b, 0)->bytes[0], 0x42);
}

TEST(BoardModel, KeepsItsParametersAndRelays)
{
    board_model b;
    board_init(&b, 9);
    Bytes r = ask(&b, {HV_CMD_R_PARAM, M});
    hv_param p;
    // The record starts after the command and status bytes.
    std::memcpy(&p, r.data() + 2, sizeof p);
    EXPECT_EQ(p.sn, 9u);
    EXPECT_STREQ(p.web_password, HV_FACTORY_WEB_PASSWORD);

    // the library's write (from byte 16) and the console's (whole record)
    std::snprintf(p.router_ssid, sizeof p.router_ssid, "a");
    // The serial number is changed here only to check that the board ignores a written one.
    p.sn = 1;
    Bytes w{HV_CMD_W_PARAM, M};
    w.insert(w.end(), reinterpret_cast<uint8_t *>(&p) + HV_W_PARAM_SKIP, reinterpret_cast<uint8_t *>(&p + 1));
    EXPECT_EQ(ask(&b, w)[1], M);
    EXPECT_STREQ(b.param.router_ssid, "a");
    std::snprintf(p.router_ssid, sizeof p.router_ssid, "b");
    Bytes whole{HV_CMD_W_PARAM_MCAST, M};
    whole.insert(whole.end(), reinterpret_cast<uint8_t *>(&p), reinterpret_cast<uint8_t *>(&p + 1));
    EXPECT_EQ(ask(&b, whole)[1], M);
    EXPECT_STREQ(b.param.router_ssid, "b");
    EXPECT_EQ(b.param.sn, 9u) << "a board keeps its serial number";

    EXPECT_EQ(ask(&b, {HV_CMD_RELAY, M, 1, HV_RELAY_WRITE, 0, 0, 0x05, 0x04})[4], 0x04);
    EXPECT_EQ(ask(&b, {HV_CMD_RELAY, M, 1, HV_RELAY_DELAY, 0, 0, 0x01, 0x2C, 0x01})[3], HV_RELAY_DELAY);
    EXPECT_TRUE(board_relay_on(&b, 0));
    // 0x01, 0x2C read high byte first give 0x012C = 300.
    EXPECT_EQ(b.last_relay_time, 300);
    ask(&b, {HV_CMD_RELAY, M, 1, HV_RELAY_JOG, 0x34, 0x12, 0x04});
    EXPECT_EQ(b.last_relay_mode, HV_RELAY_JOG);
    EXPECT_EQ(b.last_relay_index, 2);
    // 0x34, 0x12 read low byte first give 0x1234.
    EXPECT_EQ(b.last_relay_password, 0x1234);
    EXPECT_EQ(b.param.relay_status, 0x05u) << "a jog leaves the relay as it was";
}

TEST(BoardModel, Knobs)
{
    board_model b;
    board_init(&b, 9);
    board_set_status(&b, HV_CMD_INFO, 7);
    board_set_answer_len(&b, HV_CMD_R_PARAM, 300);
    board_set_silent(&b, HV_CMD_CLOSE, 1);
    board_set_late(&b, HV_CMD_OPEN, 2500);
    EXPECT_EQ(ask(&b, {HV_CMD_INFO, M})[1], 7 ^ M);
    EXPECT_EQ(ask(&b, {HV_CMD_R_PARAM, M}).size(), 300u);
    EXPECT_TRUE(ask(&b, {HV_CMD_CLOSE, M}).empty());
    // The late knob keeps the answer the same and only reports the 2500 ms delay.
    int late = 0;
    EXPECT_EQ(ask(&b, {HV_CMD_OPEN, M}, &late).size(), 2u);
    EXPECT_EQ(late, 2500);
    board_set_answer_len(&b, HV_CMD_RELAY, 9);
    Bytes padded = ask(&b, {HV_CMD_RELAY, M, 1, 0, 0, 0});
    EXPECT_EQ(padded, (Bytes{HV_CMD_RELAY, M, 8, 0, 0, 0, 0, 0, 0}));

    const uint8_t raw[3] = {0xEE, 0xDD, 0xCC};
    board_set_raw_answer(&b, HV_CMD_OPEN, raw, 3);
    EXPECT_EQ(ask(&b, {HV_CMD_OPEN, M}), (Bytes{0xEE, 0xDD, 0xCC}));
    EXPECT_EQ(ask(&b, {HV_CMD_INFO, M}).size(), 20u) << "other commands answer as before";
    // A null answer with length -1 removes the raw answer, and the command answers normally again.
    board_set_raw_answer(&b, HV_CMD_OPEN, nullptr, -1);
    EXPECT_EQ(ask(&b, {HV_CMD_OPEN, M}).size(), 2u);
}

// ---- the board process ----

bool wait_for_file(const std::string &path)
{
    // Gives up after 1000 tries of 10 ms, about ten seconds.
    for (int i = 0; i < 1000; ++i) {
        struct stat st;
        if (stat(path.c_str(), &st) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

pid_t spawn(std::vector<std::string> args)
{
    // args is a local copy, so the data() pointers stay valid while posix_spawn uses argv.
    args.insert(args.begin(), HV_BOARD_EXE);
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, HV_BOARD_EXE, nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    return pid;
}

int exit_code(pid_t pid)
{
    int st = 0;
    waitpid(pid, &st, 0);
    // A process ended by a signal yields -1, which no expected code matches.
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

class BoardProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and test name keep directories of parallel runs and tests apart.
        dir = testing::TempDir() + "hv_board_" + std::to_string(getpid()) + "_" +
              testing::UnitTest::GetInstance()->current_test_info()->name();
        mkdir(dir.c_str(), 0700);
        ready = dir + "/ready";
        record = dir + "/record";
        // Stale files are removed so wait_for_file cannot see a ready file from an earlier run.
        std::remove(ready.c_str());
        std::remove(record.c_str());
    }
    void TearDown() override
    {
        // In TearDown, the library is released even when an assertion ends the test early.
        hv_deinit();
        std::remove(ready.c_str());
        std::remove(record.c_str());
        rmdir(dir.c_str());
    }
    std::string dir, ready, record;
};

TEST_F(BoardProcess, AnswersOnItsAddressesAndRecordsWhatItGot)
{
    pid_t pid = spawn({"--ready", ready, "--record", record, "--status", "0x02=7", "--board", "127.0.50.2/555",
                       "--boards", "127.0.50.3", "2"});
    ASSERT_GT(pid, 0);
    // hv_board makes the ready file only after every socket is bound, so connecting earlier could
    // miss a board.
    ASSERT_TRUE(wait_for_file(ready));

    hv_init();
    const struct {
        const char *text;
        uint32_t sn;
    } boards[] = {{"127.0.50.1:127.0.50.2:0.0.0.0", 555}, {"127.0.50.1:127.0.50.3:0.0.0.0", 1001},
                  {"127.0.50.1:127.0.50.4:0.0.0.0", 1002}};
    for (const auto &b : boards) {
        SCOPED_TRACE(b.text);
        int h = hv_open(HV_TRANSPORT_UDP, b.text);
        ASSERT_GE(h, 0);
        hv_param p;
        EXPECT_EQ(hv_r_param(h, &p), 0);
        EXPECT_EQ(p.sn, b.sn);
        hv_info info;
        EXPECT_EQ(hv_r_info(h, &info), 7) << "the knob applies to every board";
        hv_close(h);
    }
    kill(pid, SIGTERM);
    EXPECT_EQ(exit_code(pid), 0);

    std::ifstream in(record);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // 3 boards × 4 datagrams = 12 lines; each board's lines come together because the boards are
    // opened one after another.
    ASSERT_EQ(lines.size(), 12u); // open, read, info, close for each board
    char first[64];
    // Board address, sender with the library's port, length 2, then the request in hex.
    std::snprintf(first, sizeof first, "127.0.50.2 127.0.50.1:%d 2 00%02x", HV_PORT, HV_STATUS_MASK);
    EXPECT_EQ(lines[0], first);
    EXPECT_EQ(lines[4].rfind("127.0.50.3 ", 0), 0u);
}

TEST_F(BoardProcess, ExitCodes)
{
    EXPECT_EQ(exit_code(spawn({"--board", "192.0.2.1"})), 1) << "an address it cannot bind";
    EXPECT_EQ(exit_code(spawn({"--board", "not-an-address"})), 2);
    // A --status knob with no `=` is a usage error.
    EXPECT_EQ(exit_code(spawn({"--status", "0x02"})), 2);
    EXPECT_EQ(exit_code(spawn({})), 2);
    // With --duration, the process polls in steps of at most 100 ms and exits with 0 after 10 ms.
    EXPECT_EQ(exit_code(spawn({"--duration", "10", "--board", "127.0.51.2"})), 0);
}

} // namespace
