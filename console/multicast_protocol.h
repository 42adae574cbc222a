/*
 * multicast_protocol.h - the console's frames on the boards' multicast
 * group 224.0.2.11, port HV_PORT: the requests it sends and the reading of
 * the datagrams that come back.
 *
 * No widget and no socket here (Qt Core only), so the byte handling can be
 * called with any bytes of any length: by the window, by the tests and by
 * the fuzzer. GUI thread or any other; no state.
 *
 * Requests carry no board address: every board listening to the group may
 * answer, and each answer is read by itself. The command set depends on
 * where the selected board lies: HV_CMD_R_PARAM, HV_CMD_W_PARAM and
 * HV_CMD_RELAY for a board in a subnet of the chosen interface, their
 * multicast twins 0x05, 0x06 and 0x07 for any other board; a search is
 * always HV_CMD_R_PARAM_MCAST.
 */
#ifndef MULTICAST_PROTOCOL_H
#define MULTICAST_PROTOCOL_H

#include <QByteArray>
#include <QtGlobal>

#include "hv_device.h"

namespace multicast {

/* Receive buffer of the console's socket: every board of a full /24 answers
 * a search at once, 362 bytes each plus what the operating system keeps
 * around a datagram (about 1.2 KiB on Linux), and none may be lost before
 * the console reads them. */
constexpr int receive_buffer_bytes = 254 * 2048;

/* ---- Requests ---------------------------------------------------------
 * Byte 1 of every request is result 0 under the status mask, that is
 * HV_STATUS_MASK itself. */

/* Search: HV_CMD_R_PARAM_MCAST and the status byte, 2 bytes. */
QByteArray search_request();

/* Read parameters, 2 bytes: HV_CMD_R_PARAM on the subnet, else 0x05. */
QByteArray read_request(bool same_subnet);

/* Write parameters, 362 bytes: HV_CMD_W_PARAM on the subnet, else 0x06,
 * the status byte, then all 360 bytes of the record (sn included). */
QByteArray write_request(bool same_subnet, const hv_param &param);

/* Relay command: HV_CMD_RELAY on the subnet, else HV_CMD_RELAY_MCAST, the
 * status byte, then the relay payload as hv_relay builds it (byte 2 is the
 * command's aux). 6, 8, 9 or 7 bytes for modes 0 to 3; empty for a mode
 * above 3, for which no frame exists. */
QByteArray relay_request(bool same_subnet, const hv_relay_cmd &command);

/* ---- Answers ---------------------------------------------------------- */

enum class AnswerKind {
    Ignored,    /* unknown command, or a parameter answer under 362 bytes */
    Parameters, /* 0x03, 0x05: `param` holds the board's record */
    Written,    /* 0x04, 0x06: the payload is not read */
    Relay,      /* 0xFF, 0x07: `relay_kind` holds byte 3 */
};

struct Answer {
    AnswerKind kind;
    quint8 command;    /* byte 0 */
    quint8 status;     /* byte 1 XOR HV_STATUS_MASK; 0 is "ERR_SUCCESS" */
    bool multicast;    /* a multicast twin (0x05-0x07): its log line names the interface */
    quint8 relay_kind; /* relay answers: byte 3, an HV_RELAY_ mode or HV_RELAY_KEEPALIVE */
    hv_param param;    /* parameter answers: bytes 2..361; zeros otherwise */
};

/* Reads one datagram of `size` bytes. Bytes the datagram lacks read as 0
 * (so an empty one is command 0 with a non-zero status); nothing outside
 * [data, data + size) is read. A negative size counts as 0. */
Answer read_answer(const char *data, qint64 size);

/* The log text of a relay answer kind as its English source (context
 * "Widget", for tr), or nullptr for a kind that has none. */
const char *relay_kind_text(quint8 kind);

} // namespace multicast

#endif // MULTICAST_PROTOCOL_H
