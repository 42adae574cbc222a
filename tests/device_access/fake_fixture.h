// Fixture for library tests over the fakes: a clean slot table and fakes
// for each test, and a check that nothing the fakes handed out is left.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>

#include "fakes.h"
#include "hv_device.h"

class FakeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hv_deinit();
        fakes_reset();
    }

    void TearDown() override
    {
        hv_deinit();
        EXPECT_EQ(fakes_live_objects(), 0) << "a port, handle or list was not released";
        EXPECT_EQ(fake_hid_open_handles(), 0);
        fakes_reset();
    }

    // A board the test owns, with serial number sn.
    board_model *board(uint32_t sn)
    {
        boards_.emplace_back();
        board_init(&boards_.back(), sn);
        return &boards_.back();
    }

    // The listed names, in list order.
    std::vector<std::string> listed()
    {
        hv_dev_entry list[HV_DEV_LIST_MAX];
        std::memset(list, 0, sizeof list);
        int n = hv_dev_list(list);
        std::vector<std::string> names;
        for (int i = 0; i < n; ++i)
            names.emplace_back(list[i].name);
        return names;
    }

    std::deque<board_model> boards_; // stable addresses
};

inline hv_relay_cmd relay_cmd(uint8_t mode, uint8_t relay = 0, uint8_t on = 0, uint16_t time = 0,
                              uint16_t password = 0, uint8_t aux = 1)
{
    hv_relay_cmd c;
    c.mode = mode;
    c.aux = aux;
    c.password = password;
    c.relay = relay;
    c.on = on;
    c.time = time;
    return c;
}
