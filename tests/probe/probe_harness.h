// Shared by the probe's tests: the debug lines the window writes, its widgets
// by object name, and the request text a server should receive.
#ifndef PROBE_HARNESS_H
#define PROBE_HARNESS_H

#include "widget.h"

#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTcpSocket>
#include <QTest>
#include <QtGlobal>

// Collects every qDebug line; warnings and worse still reach QtTest's log.
class DebugLines
{
public:
    static void install()
    {
        if (!previous)
            previous = qInstallMessageHandler(&DebugLines::handle);
    }
    static void clear() { lines().clear(); }
    static QStringList &lines()
    {
        static QStringList all;
        return all;
    }
    static int count(const QString &line) { return lines().count(line); }
    static int count_starting(const QString &prefix)
    {
        int n = 0;
        for (const QString &l : lines())
            n += l.startsWith(prefix) ? 1 : 0;
        return n;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type == QtDebugMsg)
            lines().append(message);
        else
            previous(type, context, message);
    }
    static inline QtMessageHandler previous = nullptr;
};

// The lines as Qt's debug stream writes them: items separated by one blank.
namespace probe_line {
inline const QString new_socket = QStringLiteral("new QTcpSocket connect signal slot ");
inline const QString new_socket_server = QStringLiteral("new QTcpSocket connect server ");
inline const QString old_socket = QStringLiteral("old QTcpSocket connect server ");
inline const QString disconnected = QStringLiteral("tcp_c_disconnected ");
inline const QString released = QStringLiteral("tcp_c_disconnected  deleteLater");
inline const QString ready_read = QStringLiteral("tcp_c_readyRead");
inline QString state(const char *name) { return QStringLiteral("tcp_c_state_changed  ") + QLatin1String(name); }
inline QString error(const char *name) { return QStringLiteral("display_error ") + QLatin1String(name); }
}

template <typename T>
T *probe_child(QWidget &window, const char *name)
{
    T *child = window.findChild<T *>(QLatin1String(name));
    if (!child)
        qFatal("probe window has no %s", name);
    return child;
}

inline void aim_probe(QWidget &window, const QString &address, const QString &port)
{
    probe_child<QLineEdit>(window, "lineEdit_ip")->setText(address);
    probe_child<QLineEdit>(window, "lineEdit_port")->setText(port);
}

inline void click_call_cgi(QWidget &window)
{
    QTest::mouseClick(probe_child<QPushButton>(window, "pushButton_call_cgi"), Qt::LeftButton);
}

inline QString pane_text(QWidget &window, const char *name)
{
    return probe_child<QPlainTextEdit>(window, name)->toPlainText();
}

// Sockets that still exist as children of the window (deferred deletes are
// run by QTest::qWait and the QTRY_ macros).
inline QList<QTcpSocket *> probe_sockets(QWidget &window)
{
    return window.findChildren<QTcpSocket *>();
}

// The bytes a server must receive for a CGI text and a Host-header address.
inline QByteArray expected_request(const QString &cgi, const QString &host)
{
    return "GET /" + cgi.toUtf8() + " HTTP/1.1\r\n"
           "Host: " + host.toLatin1() + "\r\n"
           "User-Agent: Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:60.0) Gecko/20100101 Firefox/60.0\r\n"
           "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"
           "Accept-Language: zh-CN,zh;q=0.8,zh-TW;q=0.7,zh-HK;q=0.5,en-US;q=0.3,en;q=0.2\r\n"
           "Accept-Encoding: gzip, deflate\r\n"
           "Connection: keep-alive\r\n"
           "Upgrade-Insecure-Requests: 1\r\n"
           "\r\n"
           "\r\n";
}

// How a pane shows a text appended to it: what the window's panes are
// compared against, since a pane turns each CR and LF into a line break.
inline QString as_pane_shows(const QStringList &paragraphs)
{
    QPlainTextEdit pane;
    for (const QString &p : paragraphs)
        pane.appendPlainText(p);
    return pane.toPlainText();
}

#endif
