// A socket layer for fuzzing the UDP transport: the hv_sock_* functions of
// device_access/hv_socket.h, without any real socket. Each request sent is
// answered at once through one board_model; what the fuzz input scripts
// (refusals, would-block, a wait that fails, an answer from another sender)
// happens on the next calls. Follows the contract of the real layer: no
// socket without a start-up, a datagram longer than the receive buffer is
// dropped and reported as a failure.
#pragma once

#include <cstdint>
#include <vector>

#include "board_model.h"

struct FakeSockScript {
    bool socket_fails = false;
    bool bind_fails = false;
    int would_block = 0;       // sends refused with "would block" first
    int send_mode = 0;         // 0 sent, 1 nothing sent (0 bytes), 2 failure
    int wait_mode = 0;         // 0 as the queue is, 1 failure, 2 woke but not ready, 3 time-out
    bool receive_fails = false;
    bool other_sender = false; // the answer comes from another address
};

// Forgets every socket and start-up; answers come from `board`.
void fake_sock_reset(board_model *board);
void fake_sock_script(const FakeSockScript &script);

int fake_sock_users();        // start-ups not yet cleaned up
int fake_sock_open_count();   // sockets made and not closed
// The bytes of the last datagram handed to the library, or empty.
const std::vector<uint8_t> &fake_sock_last_delivered();
// Datagrams from another sender than the request's addressee handed to the
// library since the last reset or script.
int fake_sock_foreign_delivered();
// Datagrams handed to the library since the last reset or script.
int fake_sock_delivered_count();
