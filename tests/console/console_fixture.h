// Shared by the console's window tests: access to the window's state, the
// log pane's lines, the kernel's view of the multicast membership, and fake
// boards and ports behind the device access library.
#pragma once

#include <QCheckBox>
#include <QDateTime>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalMapper>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTest>
#include <QUdpSocket>
#include <cstring>
#include <deque>
#include <memory>

#include "fakes.h"
#include "ui_widget.h"
#include "widget.h"

// The window's private state, for the tests only.
struct WidgetTestAccess {
    static Ui::Widget *ui(Widget &w) { return w.ui; }
    static QUdpSocket *socket(Widget &w) { return w.udp_socket; }
    static QSignalMapper *mapper(Widget &w) { return w.relay_mapper; }
    static QTranslator *translator(Widget &w) { return w.translator; }
    static const QMap<int, QCheckBox *> &relay_boxes(Widget &w) { return w.relay_boxes; }
    static const QList<LocalInterface> &local_interfaces(Widget &w) { return w.local_interfaces; }
    static const QList<QNetworkInterface> &snapshot(Widget &w) { return w.iface_snapshot; }
    static const QNetworkInterface &multicast_iface(Widget &w) { return w.multicast_iface; }
    static int dev_count(Widget &w) { return w.dev_count; }
    static const QMap<quint64, hv_param> &device_map(Widget &w) { return w.device_map; }
    static const hv_param &current_param(Widget &w) { return w.current_param; }
};
using WA = WidgetTestAccess;

// The texts of the log pane's lines; every line must start with the local
// time stamp "yyyy:MM:dd-hh:mm:ss.zzz" and one blank.
inline QStringList log_texts(Widget &w)
{
    static const QRegularExpression stamp(
        QStringLiteral("^\\d{4}:\\d\\d:\\d\\d-\\d\\d:\\d\\d:\\d\\d\\.\\d{3} "));
    const QString all = WA::ui(w)->plainTextEdit_result->toPlainText();
    QStringList texts;
    if (all.isEmpty())
        return texts;
    for (const QString &line : all.split(QLatin1Char('\n'))) {
        if (!stamp.match(line).hasMatch()) {
            qWarning() << "log line without time stamp:" << line;
            texts << QStringLiteral("<no stamp> ") + line;
            continue;
        }
        texts << line.mid(24);
    }
    return texts;
}

// Multicast groups the kernel has joined on an interface of this namespace.
inline QStringList kernel_groups(const QString &dev)
{
    QProcess ip;
    ip.start(QStringLiteral("ip"), {QStringLiteral("maddr"), QStringLiteral("show"),
                                    QStringLiteral("dev"), dev});
    if (!ip.waitForFinished(5000) || ip.exitCode() != 0)
        return {QStringLiteral("<ip maddr failed>")};
    QStringList groups;
    const QStringList lines = QString::fromLocal8Bit(ip.readAllStandardOutput()).split('\n');
    for (const QString &line : lines) {
        const QStringList parts = line.simplified().split(' ');
        if (parts.size() >= 2 && parts[0] == QLatin1String("inet"))
            groups << parts[1];
    }
    return groups;
}

inline bool kernel_member(const QString &dev)
{
    return kernel_groups(dev).contains(multicast_group().toString());
}

// Fake USB HID boards and serial ports; forgotten again by reset(), which
// must run after every window has been destroyed (its hv_deinit).
class FakeDevices
{
public:
    ~FakeDevices() { reset(); }

    void reset()
    {
        hv_deinit();
        fakes_reset();
        boards_.clear();
    }

    board_model *board(uint32_t sn)
    {
        boards_.emplace_back();
        board_init(&boards_.back(), sn);
        return &boards_.back();
    }

    // The boards answer on their USB interface 1.
    int hid(board_model *b, const wchar_t *serial) { return fake_hid_add(b, serial, 1); }
    int serial(const char *name, board_model *b = nullptr) { return fake_serial_add(name, b); }

private:
    std::deque<board_model> boards_; // stable addresses
};

inline quint32 ipv4(const char *text)
{
    return QHostAddress(QString::fromLatin1(text)).toIPv4Address();
}
