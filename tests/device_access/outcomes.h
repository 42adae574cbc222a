// Short answers and board statuses, and what each call makes of them: the
// same for every transport.
#pragma once

#include "fake_fixture.h"

struct Outcome {
    const char *name;
    int command;
    int answer_len;  // -1: the command's own
    int status;      // -1: the board's own
    int expected;
};

inline int run(int h, int command)
{
    hv_info info;
    hv_param p{};
    hv_relay_cmd c = relay_cmd(HV_RELAY_READ_STATUS);
    switch (command) {
    case HV_CMD_INFO: return hv_r_info(h, &info);
    case HV_CMD_R_PARAM: return hv_r_param(h, &p);
    case HV_CMD_W_PARAM: return hv_w_param(h, &p);
    default: return hv_relay(h, &c);
    }
}

inline const Outcome kOutcomes[] = {
    {"info short", HV_CMD_INFO, 19, -1, HV_ERR_INFO},
    {"info status", HV_CMD_INFO, -1, 7, 7},
    {"r_param short", HV_CMD_R_PARAM, 300, -1, 300},
    {"r_param one byte", HV_CMD_R_PARAM, 1, -1, 1},
    {"r_param status", HV_CMD_R_PARAM, -1, 200, 200},
    {"w_param short", HV_CMD_W_PARAM, 1, -1, 1},
    {"w_param status", HV_CMD_W_PARAM, -1, 9, 9},
    {"relay 2 bytes", HV_CMD_RELAY, 2, -1, 0},
    {"relay 3 bytes", HV_CMD_RELAY, 3, -1, 0},
    {"relay 1 byte", HV_CMD_RELAY, 1, -1, 1},
    {"relay status", HV_CMD_RELAY, -1, 4, 4},
};

// Runs every outcome on handle h; set(o, on) applies (on) or resets (off)
// the board's knobs for it.
template <class SetKnobs> void check_outcomes(int h, SetKnobs set)
{
    for (const Outcome &o : kOutcomes) {
        SCOPED_TRACE(o.name);
        set(o, true);
        EXPECT_EQ(run(h, o.command), o.expected);
        set(o, false);
    }
}

// The knobs of an outcome on a board model.
inline void set_knobs(board_model *b, const Outcome &o, bool on)
{
    board_set_answer_len(b, o.command, on ? o.answer_len : -1);
    board_set_status(b, o.command, on ? o.status : -1);
}
