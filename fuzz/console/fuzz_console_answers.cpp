// Fuzzes what the console does with the datagrams that reach its port:
// the reader that empties the socket's queue, then the reading of each
// datagram as an answer. The input is split into datagrams; a stand-in
// socket hands them out and may misreport their sizes or fail a read, as a
// socket can. Each datagram is handed on in a buffer of exactly its size,
// so the sanitizer sees any read outside it.
#include <QtGlobal>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>

#include "datagram_reader.h"
#include "multicast_protocol.h"

namespace {

struct Datagram {
    QByteArray bytes;
    qint64 reported; // what pendingDatagramSize() says
    bool fails;
};

struct FuzzSocket {
    std::deque<Datagram> queue;

    bool hasPendingDatagrams() const { return !queue.empty(); }
    qint64 pendingDatagramSize() const { return queue.empty() ? -1 : queue.front().reported; }
    qint64 readDatagram(char *data, qint64 max, QHostAddress *sender, quint16 *port)
    {
        const Datagram d = queue.front();
        queue.pop_front();
        if (d.fails)
            return -1;
        // A datagram longer than the buffer is cut, as the system does.
        const qint64 n = qMin<qint64>(max, d.bytes.size());
        if (n > 0)
            std::memcpy(data, d.bytes.constData(), size_t(n));
        *sender = QHostAddress(quint32(0x0AC80002));
        *port = 60000;
        return n;
    }
    QString errorString() const { return QStringLiteral("fuzzed failure"); }
};

// Layout of the input: records of [length][size adjustment][flags][bytes].
void split(const uint8_t *data, size_t size, FuzzSocket &socket)
{
    size_t at = 0;
    while (at + 3 <= size) {
        const size_t want = size_t(data[at]) * 4 + (data[at + 2] & 3);
        const int adjust = int(int8_t(data[at + 1]));
        const bool fails = (data[at + 2] & 0x80) != 0;
        at += 3;
        const size_t n = qMin(want, size - at);
        Datagram d;
        d.bytes = QByteArray(reinterpret_cast<const char *>(data + at), int(n));
        d.reported = (data[at - 1] & 0x40) ? qint64(n) + adjust : qint64(n);
        d.fails = fails;
        socket.queue.push_back(d);
        at += n;
    }
}

void handle(const char *data, qint64 size)
{
    if (size < 0 || size > 0x10000)
        __builtin_trap(); // the reader hands on no such size
    // Exactly the datagram's bytes, nothing around them.
    std::unique_ptr<char[]> exact(new char[size_t(size) + (size == 0)]);
    if (size > 0)
        std::memcpy(exact.get(), data, size_t(size));
    const multicast::Answer a = multicast::read_answer(size ? exact.get() : nullptr, size);
    // What the answer says must come from the datagram's own bytes.
    const quint8 command = size > 0 ? quint8(data[0]) : 0;
    const quint8 status = quint8((size > 1 ? quint8(data[1]) : 0) ^ quint8(HV_STATUS_MASK));
    if (a.command != command || a.status != status)
        __builtin_trap();
    if (a.kind == multicast::AnswerKind::Parameters
        && (size < HV_ANSWER_LEN_PARAM || std::memcmp(&a.param, data + 2, sizeof a.param) != 0))
        __builtin_trap();
    if (a.kind == multicast::AnswerKind::Relay && a.relay_kind != (size > 3 ? quint8(data[3]) : 0))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The reader reports failed reads on Qt's debug output: keep it quiet.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The whole input as one datagram, in a buffer of exactly its size.
    multicast::read_answer(reinterpret_cast<const char *>(data), qint64(size));

    FuzzSocket socket;
    split(data, size, socket);
    while (socket.hasPendingDatagrams())
        read_pending_datagrams(socket, [](const char *d, qint64 n, const QHostAddress &, quint16) {
            handle(d, n);
        });
    return 0;
}
