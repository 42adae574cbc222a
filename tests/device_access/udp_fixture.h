// Fixture for UDP tests on loopback: the library binds 127.0.N.1:60000, a
// board server thread answers on 127.0.N.2:60000. Each test picks its own N
// so tests can run in parallel although the port is always 60000.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "board_server.h"
#include "hv_device.h"

class UdpTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        hv_deinit();
        if (server_)
            board_server_free(server_);
    }

    static uint32_t ip(int n, int host)
    {
        return 127u << 24 | uint32_t(n) << 8 | uint32_t(host);
    }

    static std::string text(int n, int board_host = 2)
    {
        char t[64];
        std::snprintf(t, sizeof t, "127.0.%d.1:127.0.%d.%d:0.0.0.0", n, n, board_host);
        return t;
    }

    // Starts the board on 127.0.n.2; returns its model (lock to change it).
    board_model *start_board(int n, uint32_t sn = 4242)
    {
        server_ = board_server_new();
        int index = board_server_add(server_, ip(n, 2), HV_PORT, nullptr, sn);
        EXPECT_GE(index, 0) << "cannot bind 127.0." << n << ".2:" << HV_PORT;
        EXPECT_EQ(board_server_start(server_), 0);
        return board_server_model(server_, index);
    }

    int open_board(int n)
    {
        hv_init();
        return hv_open(HV_TRANSPORT_UDP, text(n).c_str());
    }

    template <class F> void with_board(F f)
    {
        board_server_lock(server_);
        f();
        board_server_unlock(server_);
    }

    board_server *server_ = nullptr;
};
