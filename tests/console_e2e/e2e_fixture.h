// Shared by the console's end-to-end tests: a window in the test namespace,
// boards (the hv_board process) in the peer namespace that answer its
// multicast requests, what the boards received, and what the console wrote
// to Qt's debug output.
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

#include "console_fixture.h"
#include "multicast_protocol.h"

inline QString env(const char *name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

// A request as a board receives it: command and the masked status 0.
inline QByteArray request_head(int command)
{
    QByteArray head(2, '\0');
    head[0] = char(command);
    head[1] = char(quint8(HV_STATUS_MASK));
    return head;
}

// A frame as a board sends it: command, status under the mask, payload.
inline QByteArray frame(int command, int status, const QByteArray &payload = QByteArray())
{
    QByteArray bytes(2, '\0');
    bytes[0] = char(command);
    bytes[1] = char(quint8(status ^ HV_STATUS_MASK));
    return bytes + payload;
}

inline QByteArray record_bytes(const hv_param &p)
{
    return QByteArray(reinterpret_cast<const char *>(&p), int(sizeof p));
}

inline quint64 board_key(const char *address, quint32 sn)
{
    return (quint64(ipv4(address)) << 32) | sn;
}

// The hv_board process in the peer namespace, listening to the group on the
// peer's interface; stopped when the object goes.
class Boards
{
public:
    struct Received {
        QString board; // the board's own address
        QString from;  // sender address:port
        QByteArray bytes;
    };

    ~Boards() { stop(); }

    // args: the boards and knobs of hv_board (--board ADDR/SN, --boards ...).
    bool start(const QStringList &args)
    {
        if (!dir_.isValid())
            return false;
        record_ = dir_.filePath(QStringLiteral("record"));
        const QString ready = dir_.filePath(QStringLiteral("ready"));
        process_.setProcessChannelMode(QProcess::ForwardedChannels);
        process_.start(QStringLiteral("ip"),
                       QStringList{QStringLiteral("netns"), QStringLiteral("exec"), env("NS_PEER"),
                                   QStringLiteral(HV_BOARD_EXE), QStringLiteral("--multicast"),
                                   env("IF_PEER"), QStringLiteral("--record"), record_,
                                   QStringLiteral("--ready"), ready}
                           + args);
        QElapsedTimer waited;
        waited.start();
        while (!QFile::exists(ready)) {
            if (process_.state() == QProcess::NotRunning || waited.elapsed() > 10000)
                return false;
            QTest::qWait(10);
        }
        return true;
    }

    void stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(5000);
    }

    // Every datagram the boards received, in order; a group request shows
    // once per board that got it.
    QList<Received> received() const
    {
        QList<Received> all;
        QFile file(record_);
        if (!file.open(QIODevice::ReadOnly))
            return all;
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QList<QByteArray> f = line.split(' ');
            if (f.size() == 4)
                all.append({QString::fromLatin1(f[0]), QString::fromLatin1(f[1]),
                            QByteArray::fromHex(f[3])});
        }
        return all;
    }

    QList<QByteArray> received_by(const QString &board) const
    {
        QList<QByteArray> bytes;
        for (const Received &r : received())
            if (r.board == board)
                bytes << r.bytes;
        return bytes;
    }

private:
    QTemporaryDir dir_;
    QString record_;
    QProcess process_;
};

// Qt's debug output while the object lives (what the console reports there).
class DebugCapture
{
public:
    DebugCapture()
    {
        current = this;
        previous_ = qInstallMessageHandler(&DebugCapture::handle);
    }
    ~DebugCapture()
    {
        qInstallMessageHandler(previous_);
        current = nullptr;
    }
    QStringList lines;

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (current && type == QtDebugMsg)
            current->lines << text;
        if (current && current->previous_)
            current->previous_(type, context, text);
    }
    static inline DebugCapture *current = nullptr;
    QtMessageHandler previous_;
};

inline QStringList item_texts(Widget &w)
{
    QStringList texts;
    const QListWidget *list = WA::ui(w)->listWidget_device;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

inline quint64 item_key(Widget &w, int row)
{
    return WA::ui(w)->listWidget_device->item(row)->data(Qt::UserRole).toULongLong();
}

// The prefix of the log lines of answers to the multicast twins.
inline QString multicast_prefix()
{
    return QStringLiteral("interface:%1 multicast ").arg(env("IF_TEST"));
}

// A window on the namespace's one address, checked to be the current entry.
inline void check_network_entry(Widget &w)
{
    QVERIFY(WA::ui(w)->comboBox_device->currentData(TransportRole).toInt() == HV_TRANSPORT_UDP);
    QCOMPARE(WA::ui(w)->comboBox_device->currentText(), env("ADDR_TEST"));
}

// Searches on the network entry until `count` boards are listed, then
// empties the log. No row is selected.
inline void search_all(Widget &w, int count)
{
    check_network_entry(w);
    WA::ui(w)->pushButton_search->click();
    QTRY_COMPARE(WA::ui(w)->listWidget_device->count(), count);
    WA::ui(w)->plainTextEdit_result->clear();
}

// The same, and the board of `row` selected (which shows its record).
inline void search_and_select(Widget &w, int row, int count)
{
    search_all(w, count);
    WA::ui(w)->listWidget_device->setCurrentRow(row);
    WA::ui(w)->plainTextEdit_result->clear();
}

inline QList<bool> box_states(Widget &w)
{
    QList<bool> states;
    for (QCheckBox *box : WA::relay_boxes(w))
        states << box->isChecked();
    return states;
}

// Data rows for a request to a selected board in the interface's subnet
// (row 0, 10.200.0.2: the command, no prefix) and outside it (row 1,
// 10.99.0.5: its multicast twin, the prefix), with boards_net.sh.
inline void subnet_rows(int command, int twin)
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("board in the subnet") << 0 << command << QString();
    QTest::newRow("board outside it") << 1 << twin << multicast_prefix();
}

// The log text of the datagram that deliver() sends last.
inline QString delivered_line()
{
    return QStringLiteral("relay momentary success");
}

// Sends each datagram from the test side's address to the console's port,
// then a relay answer that the console logs, and waits for its line: all
// datagrams before it have been handled by then.
inline void deliver(Widget &w, const QList<QByteArray> &datagrams)
{
    QUdpSocket sender;
    QVERIFY(sender.bind(QHostAddress(env("ADDR_TEST")), 0));
    const QHostAddress console(env("ADDR_TEST"));
    const QByteArray last = frame(HV_CMD_RELAY, 0, QByteArray::fromHex("0803ff"));
    for (const QByteArray &d : datagrams + QList<QByteArray>{last})
        QCOMPARE(sender.writeDatagram(d, console, HV_PORT), qint64(d.size()));
    QTRY_VERIFY(!log_texts(w).isEmpty() && log_texts(w).last() == delivered_line());
}
