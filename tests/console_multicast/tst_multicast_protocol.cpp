// Request frames and answer reading of the console's multicast protocol,
// and the reader that empties the socket's queue, against a stand-in socket
// whose reads can fail.
#include <QTest>
#include <cstring>
#include <deque>

#include "datagram_reader.h"
#include "multicast_protocol.h"

namespace {

QByteArray head(int command)
{
    QByteArray bytes(2, '\0');
    bytes[0] = char(command);
    bytes[1] = char(quint8(HV_STATUS_MASK));
    return bytes;
}

// Builds the relay command the frame tests feed to relay_request. The zero-initialising `= {}`
// leaves nothing undefined, and each field is then set from the arguments. Password 0x1234 and aux
// 1 are the defaults, so most rows only vary mode, relay, on and time.
hv_relay_cmd relay(int mode, int r, int on, int time, int password = 0x1234, int aux = 1)
{
    hv_relay_cmd c = {};
    c.mode = quint8(mode);
    c.aux = quint8(aux);
    c.password = quint16(password);
    c.relay = quint8(r);
    c.on = quint8(on);
    c.time = quint16(time);
    return c;
}

// Datagrams waiting in a stand-in socket; a null entry is one whose read fails.
struct FakeSocket {
    // Datagrams in arrival order. A null QByteArray is a read that fails. An empty but non-null
    // one such as "" is a zero-length datagram that reads successfully.
    std::deque<QByteArray> queue;
    // Counts readDatagram calls, failed ones included.
    int reads = 0;

    bool hasPendingDatagrams() const { return !queue.empty(); }
    qint64 pendingDatagramSize() const { return queue.empty() ? -1 : queue.front().size(); }
    // Pops the front entry before checking it, so a failing datagram is consumed too. That is why
    // a second read_pending_datagrams call in failed_read_is_skipped_not_handled reaches "b". Only
    // min(max, size) bytes are copied, but the full size is returned.
    qint64 readDatagram(char *data, qint64 max, QHostAddress *sender, quint16 *port)
    {
        ++reads;
        const QByteArray d = queue.front();
        queue.pop_front();
        if (d.isNull())
            return -1;
        std::memcpy(data, d.constData(), size_t(qMin<qint64>(max, d.size())));
        *sender = QHostAddress(QStringLiteral("10.0.0.9"));
        *port = 60000;
        return d.size();
    }
    // The text the reader is expected to log. failed_read_is_skipped_not_handled matches it
    // through QTest::ignoreMessage.
    QString errorString() const { return QStringLiteral("stand-in failure"); }
};

} // namespace

class MulticastProtocolTest : public QObject
{
    Q_OBJECT

private slots:
    void requests_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QByteArray>("expected");
        using namespace multicast;
        // A search is always sent with the multicast command. read_request(true) picks the subnet
        // command and read_request(false) the multicast one.
        QTest::newRow("search") << search_request() << head(HV_CMD_R_PARAM_MCAST);
        QTest::newRow("read, subnet") << read_request(true) << head(HV_CMD_R_PARAM);
        QTest::newRow("read, elsewhere") << read_request(false) << head(HV_CMD_R_PARAM_MCAST);
        // Mode 0 carries only aux, mode and the password in little-endian order: 01, 00, 34 12.
        // Relay, on and time are not sent.
        QTest::newRow("relay read status")
            << relay_request(true, relay(0, 5, 1, 9)) << head(HV_CMD_RELAY) + QByteArray::fromHex("01003412");
        // Write mode adds the relay mask byte (0x05, bits 0 and 2) and the on mask byte (0x04)
        // after the four common bytes.
        QTest::newRow("relay write, relays 1 and 3")
            << relay_request(true, relay(1, 0x05, 0x04, 9))
            << head(HV_CMD_RELAY) + QByteArray::fromHex("01013412 0504");
        // Delay mode packs relay and on into one byte as (relay << 1) | on. With zero-based relay
        // 3 and on 1 this gives 0x07, and time 300 = 0x012C follows as 2c 01. Password 0x00FF is
        // written as ff 00.
        QTest::newRow("relay delay, relay 4 on for 300 s, elsewhere")
            << relay_request(false, relay(2, 3, 1, 300, 0x00FF, 7))
            << head(HV_CMD_RELAY_MCAST) + QByteArray::fromHex("0702ff00 072c01");
        // Jog uses the same packed byte with no time: (7 << 1) | 0 = 0x0e.
        QTest::newRow("relay jog, relay 8 off")
            << relay_request(true, relay(3, 7, 0, 9)) << head(HV_CMD_RELAY) + QByteArray::fromHex("01033412 0e");
        // An unknown mode yields an empty frame rather than a partial one.
        QTest::newRow("relay mode 4: no frame") << relay_request(true, relay(4, 1, 1, 1)) << QByteArray();
    }
    void requests()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QByteArray, expected);
        // Comparing the spaced hex strings makes a failure print readable bytes.
        QCOMPARE(frame.toHex(' '), expected.toHex(' '));
    }

    // Every byte of the record gets a distinct value, so a shifted or dropped byte shows up. sn =
    // 10001 = 0x2711 then appears as 11 27 00 00.
    void write_request_carries_the_whole_record()
    {
        hv_param p;
        for (size_t i = 0; i < sizeof p; ++i)
            reinterpret_cast<quint8 *>(&p)[i] = quint8(i * 7 + 1);
        p.sn = 10001;
        for (bool subnet : {true, false}) {
            const QByteArray frame = multicast::write_request(subnet, p);
            // A 2-byte head followed by the raw record, copied whole.
            QCOMPARE(frame.size(), 362);
            QCOMPARE(frame.left(2), head(subnet ? HV_CMD_W_PARAM : HV_CMD_W_PARAM_MCAST));
            QCOMPARE(frame.mid(2, 4), QByteArray::fromHex("11270000")); // sn, little-endian
            QCOMPARE(frame.mid(2), QByteArray(reinterpret_cast<const char *>(&p), int(sizeof p)));
        }
    }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("multicast");
        QTest::addColumn<int>("relay_kind");

        // The enum values are compared as ints so the data rows can hold them in plain int
        // columns.
        const int ignored = int(multicast::AnswerKind::Ignored);
        const int params = int(multicast::AnswerKind::Parameters);
        const int written = int(multicast::AnswerKind::Written);
        const int relayed = int(multicast::AnswerKind::Relay);
        const QByteArray record(360, '\x11');
        // Status reads as the byte XORed with HV_STATUS_MASK, so a head built by head() decodes to
        // 0. With no status byte, status stays HV_STATUS_MASK.
        QTest::newRow("empty") << QByteArray() << ignored << HV_STATUS_MASK << false << 0;
        // The command byte alone is enough to classify the answer and set the multicast flag;
        // status keeps its default.
        QTest::newRow("one byte") << QByteArray(1, HV_CMD_RELAY_MCAST) << relayed << HV_STATUS_MASK << true << 0;
        // A parameters answer needs the full 2 + 360 bytes. The record is then copied into param,
        // which answers() compares.
        QTest::newRow("parameters") << head(HV_CMD_R_PARAM) + record << params << 0 << false << 0;
        // One byte short of a full record is Ignored, although status and the multicast flag are
        // still decoded.
        QTest::newRow("parameters, 361 bytes") << head(HV_CMD_R_PARAM_MCAST) + record.left(359) << ignored << 0
                                               << true << 0;
        QTest::newRow("write") << head(HV_CMD_W_PARAM_MCAST) << written << 0 << true << 0;
        // Three bytes carry no kind, so relay_kind stays 0. The five-byte answer below yields 4.
        QTest::newRow("relay of 3 bytes") << head(HV_CMD_RELAY) + '\x08' << relayed << 0 << false << 0;
        QTest::newRow("relay keep alive") << head(HV_CMD_RELAY) + QByteArray::fromHex("080400") << relayed << 0
                                          << false << 4;
        QByteArray failed = head(HV_CMD_INFO);
        // 0x33 survives the XOR, so an unknown command still reports its status while being
        // Ignored.
        failed[1] = char(quint8(HV_STATUS_MASK ^ 0x33));
        QTest::newRow("unknown, failure status") << failed << ignored << 0x33 << false << 0;
    }
    void answers()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(bool, multicast);
        QFETCH(int, relay_kind);

        // The datagram sits in a larger buffer whose other bytes must not count.
        QByteArray buffer = bytes + QByteArray(400, '\x77');
        const multicast::Answer a = multicast::read_answer(buffer.constData(), bytes.size());
        QCOMPARE(int(a.kind), kind);
        QCOMPARE(int(a.status), status);
        QCOMPARE(a.multicast, multicast);
        QCOMPARE(int(a.relay_kind), relay_kind);
        // param holds the record only for Parameters answers and is all zero for every other kind.
        if (a.kind == multicast::AnswerKind::Parameters)
            QCOMPARE(QByteArray(reinterpret_cast<const char *>(&a.param), 360), bytes.mid(2, 360));
        else
            QCOMPARE(QByteArray(reinterpret_cast<const char *>(&a.param), 360), QByteArray(360, '\0'));
    }

    void relay_kind_texts()
    {
        QCOMPARE(QByteArray(multicast::relay_kind_text(HV_RELAY_WRITE)), QByteArray("write relay success"));
        QCOMPARE(QByteArray(multicast::relay_kind_text(HV_RELAY_KEEPALIVE)), QByteArray("relay keep alive"));
        // A kind with no text gives a null pointer.
        QVERIFY(!multicast::relay_kind_text(5));
    }

    void reader_takes_every_datagram_in_order()
    {
        FakeSocket socket;
        socket.queue = {"a", "", "bcd"};
        QList<QByteArray> seen;
        const int handled = read_pending_datagrams(socket, [&](const char *data, qint64 size,
                                                              const QHostAddress &sender, quint16 port) {
            seen << QByteArray(data, int(size));
            QCOMPARE(sender, QHostAddress(QStringLiteral("10.0.0.9")));
            QCOMPARE(port, quint16(60000));
        });
        // The zero-length datagram counts as handled, so three reads give three calls.
        QCOMPARE(handled, 3);
        QCOMPARE(seen, (QList<QByteArray>{"a", "", "bcd"}));
        QVERIFY(socket.queue.empty());
    }

    void failed_read_is_skipped_not_handled()
    {
        FakeSocket socket;
        socket.queue = {"a", QByteArray(), "b"};
        QList<QByteArray> seen;
        const auto handle = [&](const char *data, qint64 size, const QHostAddress &, quint16) {
            seen << QByteArray(data, int(size));
        };
        QTest::ignoreMessage(QtDebugMsg, "recv failed: \"stand-in failure\"");
        // What came before the failure is handled; the rest waits for the
        // socket's next notification.
        QCOMPARE(read_pending_datagrams(socket, handle), 1);
        QCOMPARE(seen, QList<QByteArray>{"a"});
        QCOMPARE(read_pending_datagrams(socket, handle), 1);
        QCOMPARE(seen, (QList<QByteArray>{"a", "b"}));
    }
};

// No widgets are needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(MulticastProtocolTest)
#include "tst_multicast_protocol.moc"
