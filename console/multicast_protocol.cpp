/*
 * multicast_protocol.cpp - request frames and answer reading of the
 * console's multicast protocol.
 */
#include "multicast_protocol.h"

#include <QtGlobal>
#include <cstring>

namespace multicast {

namespace {

// Builds a zero-filled frame of `length` bytes with the command in byte 0 and the masked status in
// byte 1, so `length` must be at least 2; callers fill any bytes after those.
QByteArray request(quint8 command, int length)
{
    QByteArray frame(length, '\0');
    frame[0] = char(command);
    frame[1] = char(quint8(HV_STATUS_MASK)); // result 0, masked
    return frame;
}

} // namespace

QByteArray search_request()
{
    return request(HV_CMD_R_PARAM_MCAST, 2);
}

QByteArray read_request(bool same_subnet)
{
    return request(same_subnet ? HV_CMD_R_PARAM : HV_CMD_R_PARAM_MCAST, 2);
}

QByteArray write_request(bool same_subnet, const hv_param &param)
{
    QByteArray frame = request(same_subnet ? HV_CMD_W_PARAM : HV_CMD_W_PARAM_MCAST,
                               HV_W_PARAM_MCAST_LEN);
    // The raw record is copied from byte 2 onward, so the frame length must be at least 2 + sizeof
    // param (362 = 2 + 360).
    std::memcpy(frame.data() + 2, &param, sizeof param);
    return frame;
}

QByteArray relay_request(bool same_subnet, const hv_relay_cmd &command)
{
    // Frame lengths by mode 0 to 3; the check below keeps the index inside these four entries.
    static const int length_by_mode[] = {6, 8, 9, 7};
    if (command.mode > HV_RELAY_JOG)
        return QByteArray();

    QByteArray frame = request(same_subnet ? HV_CMD_RELAY : HV_CMD_RELAY_MCAST,
                               length_by_mode[command.mode]);
    frame[2] = char(command.aux);
    frame[3] = char(command.mode);
    // Password goes low byte first: 0x1234 gives byte 4 = 0x34 and byte 5 = 0x12.
    frame[4] = char(command.password & 0xFF);
    frame[5] = char(command.password >> 8);
    switch (command.mode) {
    case HV_RELAY_WRITE:
        frame[6] = char(command.relay);
        frame[7] = char(command.on);
        break;
    case HV_RELAY_DELAY:
        // The relay number is shifted left past bit 0, which holds `on`: relay 3 switched on gives
        // 0x07.
        frame[6] = char(quint8((command.relay << 1) | command.on));
        frame[7] = char(command.time & 0xFF);
        frame[8] = char(command.time >> 8);
        break;
    case HV_RELAY_JOG:
        frame[6] = char(quint8((command.relay << 1) | command.on));
        break;
    default: // read status: no more bytes
        break;
    }
    return frame;
}

Answer read_answer(const char *data, qint64 size)
{
    // With null data the size is forced to 0, so `byte` returns 0 without touching `data`.
    if (size < 0 || !data)
        size = 0;
    // Any index past the end reads as 0, so a short datagram still yields a command and a status.
    const auto byte = [&](qint64 i) -> quint8 { return i < size ? quint8(data[i]) : 0; };

    Answer answer;
    // Zeroing the whole struct is what leaves `param` and `relay_kind` at zero for answers that
    // don't fill them.
    std::memset(&answer, 0, sizeof answer);
    answer.kind = AnswerKind::Ignored;
    answer.command = byte(0);
    answer.status = quint8(byte(1) ^ quint8(HV_STATUS_MASK));

    switch (answer.command) {
    case HV_CMD_R_PARAM_MCAST:
        answer.multicast = true;
        Q_FALLTHROUGH();
    case HV_CMD_R_PARAM:
        // The copy reads bytes 2 to 361, so only an answer at least this long is taken; a shorter
        // one stays Ignored.
        if (size >= HV_ANSWER_LEN_PARAM) {
            answer.kind = AnswerKind::Parameters;
            std::memcpy(&answer.param, data + 2, sizeof answer.param);
        }
        break;
    case HV_CMD_W_PARAM_MCAST:
        answer.multicast = true;
        Q_FALLTHROUGH();
    case HV_CMD_W_PARAM:
        answer.kind = AnswerKind::Written;
        break;
    case HV_CMD_RELAY_MCAST:
        answer.multicast = true;
        Q_FALLTHROUGH();
    case HV_CMD_RELAY:
        answer.kind = AnswerKind::Relay;
        // A relay answer shorter than 4 bytes gets `relay_kind` 0.
        answer.relay_kind = byte(3);
        break;
    default:
        break;
    }
    return answer;
}

const char *relay_kind_text(quint8 kind)
{
    // QT_TRANSLATE_NOOP only marks the source text; the caller translates it under context
    // "Widget".
    switch (kind) {
    case HV_RELAY_READ_STATUS: return QT_TRANSLATE_NOOP("Widget", "read relay status success");
    case HV_RELAY_WRITE: return QT_TRANSLATE_NOOP("Widget", "write relay success");
    case HV_RELAY_DELAY: return QT_TRANSLATE_NOOP("Widget", "relay delay success");
    case HV_RELAY_JOG: return QT_TRANSLATE_NOOP("Widget", "relay momentary success");
    case HV_RELAY_KEEPALIVE: return QT_TRANSLATE_NOOP("Widget", "relay keep alive");
    default: return nullptr;
    }
}

} // namespace multicast
