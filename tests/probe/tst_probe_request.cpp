// The probe's request: the plain routines, then the window against a server
// of the test's own on loopback.
#include "cgi_request.h"
#include "probe_harness.h"
#include "widget.h"

#include "hv_build_settings.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTextBlock>
#include <QtTest>

#include <memory>

// Lets LocalInterface values travel through QTest data columns, which hostAddressFromList_data
// fills with QList<LocalInterface> rows.
Q_DECLARE_METATYPE(LocalInterface)

namespace {

// Turns dotted text into the host-order number that the routines take and that the rows compare;
// text that is no IPv4 address gives 0.
quint32 ipv4(const char *text)
{
    return QHostAddress(QLatin1String(text)).toIPv4Address();
}

// A web server on 127.0.0.1 that records each connection's bytes. It either
// keeps every connection open or answers a complete request and closes.
class StandInServer
{
public:
    QByteArray answer;          // written after each complete request
    // When false, every connection stays open and only collects bytes; when true, each connection
    // that completes a request is sent `answer` and then closed by the server.
    bool close_after_answer = false;

    StandInServer()
    {
        // Port 0 lets the system pick a free loopback port, which port() reads back. A server that
        // cannot listen ends the whole run through qFatal.
        if (!server.listen(QHostAddress::LocalHost, 0))
            qFatal("stand-in server cannot listen: %s", qPrintable(server.errorString()));
        // The connection lasts as long as the member QTcpServer, so the lambda's `this` stays
        // valid while it can fire.
        QObject::connect(&server, &QTcpServer::newConnection, [this] { accept(); });
    }
    QString port() const { return QString::number(server.serverPort()); }
    quint16 port_number() const { return server.serverPort(); }

    // Counts every accepted socket, including one that never sent a byte.
    int connections() const { return peers.size(); }
    // QList::value gives an empty array for an index with no connection.
    QByteArray received(int i) const { return bytes.value(i); }
    QTcpSocket *peer(int i) const { return peers.value(i); }
    // Connections that carried a whole request (the request ends in 3 CRLF).
    int requests() const
    {
        int n = 0;
        for (const QByteArray &b : bytes)
            n += b.endsWith("\r\n\r\n\r\n") ? 1 : 0;
        return n;
    }
    // Takes the latest connection that carried any bytes, so a later accepted connection that sent
    // nothing does not hide the request; gives an empty array when none sent anything.
    QByteArray last_request() const
    {
        for (int i = bytes.size() - 1; i >= 0; --i)
            if (!bytes.at(i).isEmpty())
                return bytes.at(i);
        return {};
    }

private:
    void accept()
    {
        // Drains every pending connection. The sockets are children of the QTcpServer and are
        // destroyed with it.
        while (QTcpSocket *s = server.nextPendingConnection()) {
            // peers and bytes grow together, so index i names the same connection in both lists.
            const int i = peers.size();
            peers.append(s);
            bytes.append(QByteArray());
            QObject::connect(s, &QTcpSocket::readyRead, [this, s, i] {
                bytes[i] += s->readAll();
                // The check runs on the bytes gathered so far, so a request split over several
                // reads is answered once its last piece arrives. `answer` is read at that moment,
                // which lets a test change it between requests.
                if (close_after_answer && bytes[i].endsWith("\r\n\r\n\r\n")) {
                    s->write(answer);
                    s->disconnectFromHost();
                }
            });
        }
    }

    QTcpServer server;
    QList<QTcpSocket *> peers;
    QList<QByteArray> bytes;
};

// Several tests compare against this without typing into the CGI pane, so it must equal the text
// the window's CGI pane starts with.
QString default_cgi()
{
    return QStringLiteral("relay_cgi.cgi?type=0&relay=0&on=1&time=0&pwd=")
           + QLatin1String(HV_FACTORY_RELAY_PASSWORD) + QLatin1Char('&');
}

} // namespace

class ProbeRequestTest : public QObject
{
    Q_OBJECT

private slots:
    // The handler is installed once for the run; init() empties the collected lines before each
    // test function and each data row.
    void initTestCase() { DebugLines::install(); }
    void init() { DebugLines::clear(); }

    // Plain routines.
    void requestText_data();
    void requestText();
    void port_data();
    void port();
    void receivedText_data();
    void receivedText();
    void hostAddressFromList_data();
    void hostAddressFromList();
    void collectedInterfacesAreUsableIPv4();
    void debugNames();

    // The window against the stand-in server.
    void requestBytesAndSendPane_data();
    void requestBytesAndSendPane();
    void answerInSeveralReads_data();
    void answerInSeveralReads();
    void longAnswerWithoutLineBreak();
    void secondClickWhileConnected();
    void clickAfterServerClosed();
    void twoClicksWhileConnecting();
    void refusedConnectionKeepsSocket();
    void portAboveRangeWraps();
    void closingWindowWithOpenConnection();
};

void ProbeRequestTest::requestText_data()
{
    QTest::addColumn<QString>("cgi");
    QTest::addColumn<quint32>("host");
    QTest::addColumn<QString>("hostText");

    QTest::newRow("factory cgi") << default_cgi() << ipv4("192.168.1.7") << "192.168.1.7";
    QTest::newRow("empty cgi") << "" << ipv4("10.0.0.1") << "10.0.0.1";
    QTest::newRow("no address") << "x.cgi" << quint32(0) << "0.0.0.0";
    QTest::newRow("all ones") << "x.cgi" << quint32(0xffffffff) << "255.255.255.255";
    QTest::newRow("as typed") << QString::fromUtf8("a b.cgi?n=Grüße&l=1\n2") << ipv4("172.16.5.40")
                              << "172.16.5.40";
    QTest::newRow("placeholders kept") << "c.cgi?a=%1&b=%2&c=%L3" << ipv4("1.2.3.4") << "1.2.3.4";
}

void ProbeRequestTest::requestText()
{
    QFETCH(QString, cgi);
    QFETCH(quint32, host);
    QFETCH(QString, hostText);

    const QByteArray request = cgi_request_text(cgi, host).toUtf8();
    QCOMPARE(request, expected_request(cgi, hostText));
    // The last header is followed by two empty CRLF lines and no length header, so a server that
    // waits for three CRLF pairs sees the whole request.
    QVERIFY(request.endsWith("Upgrade-Insecure-Requests: 1\r\n\r\n\r\n"));
    QVERIFY(!request.contains("Content-Length"));
}

// The rows expect the number modulo 65536, and 0 for any text that is not a whole integer. For
// example, 70000 − 65536 = 4464, −1 becomes 65535, and 99999999999, which is beyond int, gives 0
// just as letters do.
void ProbeRequestTest::port_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint16>("port");

    QTest::newRow("8080") << "8080" << quint16(8080);
    QTest::newRow("80") << "80" << quint16(80);
    QTest::newRow("empty") << "" << quint16(0);
    QTest::newRow("letters") << "http" << quint16(0);
    QTest::newRow("number then letters") << "80x" << quint16(0);
    QTest::newRow("65535") << "65535" << quint16(65535);
    QTest::newRow("65536 wraps") << "65536" << quint16(0);
    QTest::newRow("70000 wraps") << "70000" << quint16(4464);
    QTest::newRow("negative") << "-1" << quint16(65535);
    QTest::newRow("beyond int") << "99999999999" << quint16(0);
}

void ProbeRequestTest::port()
{
    QFETCH(QString, text);
    QFETCH(quint16, port);
    QCOMPARE(port_from_text(text), port);
}

// The rows expect the bytes up to the first zero byte, decoded as UTF-8, with an incomplete
// sequence at the end turned into U+FFFD.
void ProbeRequestTest::receivedText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("plain") << QByteArray("HTTP/1.1 200 OK\r\n") << "HTTP/1.1 200 OK\r\n";
    QTest::newRow("empty") << QByteArray() << "";
    QTest::newRow("zero byte ends it") << QByteArray("ok\0hidden", 9) << "ok";
    QTest::newRow("zero byte first") << QByteArray("\0hidden", 7) << "";
    QTest::newRow("utf-8") << QByteArray("Gr\xc3\xbc\xc3\x9f" "e") << QString::fromUtf8("Grüße");
    QTest::newRow("split character") << QByteArray("a\xc3") << QString::fromUtf8("a\xef\xbf\xbd");
}

void ProbeRequestTest::receivedText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(received_text(bytes), text);
}

void ProbeRequestTest::hostAddressFromList_data()
{
    QTest::addColumn<QList<LocalInterface>>("locals");
    QTest::addColumn<quint32>("target");
    QTest::addColumn<quint32>("host");

    const LocalInterface lan{"eth0", ipv4("192.168.1.7"), ipv4("255.255.255.0")};
    const LocalInterface other{"eth1", ipv4("10.0.0.5"), ipv4("255.0.0.0")};
    const LocalInterface lan2{"wlan0", ipv4("192.168.1.9"), ipv4("255.255.255.0")};
    const LocalInterface wide{"eth2", ipv4("172.16.1.3"), ipv4("255.255.0.0")};
    const LocalInterface narrow{"eth3", ipv4("192.168.3.200"), ipv4("255.255.255.252")};

    QTest::newRow("own address on the server's network")
        << QList<LocalInterface>{other, lan} << ipv4("192.168.1.100") << ipv4("192.168.1.7");
    QTest::newRow("first match wins") << QList<LocalInterface>{lan2, lan} << ipv4("192.168.1.100")
                                      << ipv4("192.168.1.9");
    QTest::newRow("none there: the server") << QList<LocalInterface>{other, lan} << ipv4("192.168.2.100")
                                            << ipv4("192.168.2.100");
    QTest::newRow("no interfaces") << QList<LocalInterface>{} << ipv4("192.168.1.100") << ipv4("192.168.1.100");
    QTest::newRow("wide netmask not consulted") << QList<LocalInterface>{wide} << ipv4("172.16.2.1")
                                                << ipv4("172.16.2.1");
    QTest::newRow("narrow netmask not consulted") << QList<LocalInterface>{narrow} << ipv4("192.168.3.1")
                                                  << ipv4("192.168.3.200");
    QTest::newRow("no IPv4 address text") << QList<LocalInterface>{lan} << quint32(0) << quint32(0);
}

void ProbeRequestTest::hostAddressFromList()
{
    QFETCH(QList<LocalInterface>, locals);
    QFETCH(quint32, target);
    QFETCH(quint32, host);
    QCOMPARE(subnet_local_address(target, locals), host);
}

void ProbeRequestTest::collectedInterfacesAreUsableIPv4()
{
    // The preset entry shows that collect_interfaces appends to the list rather than replacing it;
    // only the entries after it are checked.
    QList<LocalInterface> list{{"kept", 1, 2}};
    collect_interfaces(list);
    QCOMPARE(list.first().name, QStringLiteral("kept")); // appends, keeps what was there
    for (const LocalInterface &local : list.mid(1)) {
        QVERIFY(local.ip != 0);
        QVERIFY2((local.ip >> 24) != 127, qPrintable(local.name));
        QVERIFY(!local.name.isEmpty());
    }
}

void ProbeRequestTest::debugNames()
{
    const QList<QPair<QAbstractSocket::SocketState, const char *>> states = {
        {QAbstractSocket::UnconnectedState, "UnconnectedState"},
        {QAbstractSocket::HostLookupState, "HostLookupState"},
        {QAbstractSocket::ConnectingState, "ConnectingState"},
        {QAbstractSocket::ConnectedState, "ConnectedState"},
        {QAbstractSocket::BoundState, "BoundState"},
        {QAbstractSocket::ListeningState, "ListeningState"},
        {QAbstractSocket::ClosingState, "ClosingState"},
    };
    for (const auto &s : states)
        QCOMPARE(socket_state_name(s.first), s.second);
    // A state value past the seven listed has no name, and of the errors only the three checked
    // here are named.
    QCOMPARE(socket_state_name(QAbstractSocket::SocketState(7)), nullptr);

    QCOMPARE(socket_error_name(QAbstractSocket::ConnectionRefusedError), "ConnectionRefusedError");
    QCOMPARE(socket_error_name(QAbstractSocket::RemoteHostClosedError), "RemoteHostClosedError");
    QCOMPARE(socket_error_name(QAbstractSocket::HostNotFoundError), "HostNotFoundError");
    QCOMPARE(socket_error_name(QAbstractSocket::NetworkError), nullptr);
    QCOMPARE(socket_error_name(QAbstractSocket::UnknownSocketError), nullptr);
}

void ProbeRequestTest::requestBytesAndSendPane_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("cgi");
    QTest::addColumn<QString>("hostText");

    // Nothing local shares 127.0.0.x but loopback, which is never a
    // candidate: the Host header names the server itself.
    QTest::newRow("factory cgi") << "127.0.0.1" << default_cgi() << "127.0.0.1";
    QTest::newRow("empty cgi") << "127.0.0.1" << "" << "127.0.0.1";
    QTest::newRow("typed with line break") << "127.0.0.1" << QString::fromUtf8("ä b.cgi?x=1\ny=2")
                                           << "127.0.0.1";
    // A host name is looked up by Qt; its Host header comes from 0.
    QTest::newRow("host name") << "localhost" << default_cgi() << "0.0.0.0";
}

void ProbeRequestTest::requestBytesAndSendPane()
{
    QFETCH(QString, address);
    QFETCH(QString, cgi);
    QFETCH(QString, hostText);

    StandInServer server;
    Widget window;
    aim_probe(window, address, server.port());
    probe_child<QPlainTextEdit>(window, "plainTextEdit_cgi")->setPlainText(cgi);
    click_call_cgi(window);

    QTRY_COMPARE(server.requests(), 1);
    const QByteArray expected = expected_request(cgi, hostText);
    QCOMPARE(server.last_request(), expected);
    QVERIFY(server.last_request().endsWith("\r\n\r\n\r\n"));

    QCOMPARE(pane_text(window, "plainTextEdit_send"), as_pane_shows({QString::fromUtf8(expected)}));
    QVERIFY(pane_text(window, "plainTextEdit_recv").isEmpty());

    const QStringList &lines = DebugLines::lines();
    // A first click creates a new socket, so the first two lines say so and no 'old socket' line
    // appears.
    QCOMPARE(lines.mid(0, 2), QStringList({probe_line::new_socket, probe_line::new_socket_server}));
    QVERIFY(lines.contains(probe_line::state("HostLookupState")));
    QVERIFY(lines.indexOf(probe_line::state("ConnectingState"))
            < lines.indexOf(probe_line::state("ConnectedState")));
    // The connected handler logs the byte count it sent, which must equal the length of the whole
    // expected request.
    QVERIFY(lines.contains(QStringLiteral("tcp_c_connected  send success bytes: %1").arg(expected.size())));
    QCOMPARE(DebugLines::count(probe_line::old_socket), 0);
}

// Each read becomes its own paragraph. A zero byte cuts only the read it is in. A UTF-8 character
// split between reads is decoded per read, so "a\xc3" shows as a followed by U+FFFD, and "\xa4z"
// shows as U+FFFD followed by z.
void ProbeRequestTest::answerInSeveralReads_data()
{
    QTest::addColumn<QList<QByteArray>>("reads");
    QTest::addColumn<QStringList>("paragraphs");

    QTest::newRow("three reads") << QList<QByteArray>{"HTTP/1.1 200 OK\r\n", "Content-Type: text/html\r\n\r\n",
                                                      "<html>relay on</html>"}
                                 << QStringList{"HTTP/1.1 200 OK\r\n", "Content-Type: text/html\r\n\r\n",
                                                "<html>relay on</html>"};
    QTest::newRow("zero byte") << QList<QByteArray>{"before", QByteArray("ok\0dropped", 10), "after"}
                               << QStringList{"before", "ok", "after"};
    QTest::newRow("character split between reads")
        << QList<QByteArray>{"a\xc3", "\xa4z"}
        << QStringList{QString::fromUtf8("a\xef\xbf\xbd"), QString::fromUtf8("\xef\xbf\xbdz")};
}

void ProbeRequestTest::answerInSeveralReads()
{
    QFETCH(QList<QByteArray>, reads);
    QFETCH(QStringList, paragraphs);

    StandInServer server;
    Widget window;
    aim_probe(window, "127.0.0.1", server.port());
    click_call_cgi(window);
    QTRY_COMPARE(server.requests(), 1);

    // One write at a time, each only once the window has read the last.
    for (int i = 0; i < reads.size(); ++i) {
        server.peer(0)->write(reads.at(i));
        // Waiting for each readyRead line keeps the writes apart; two writes sent back to back
        // could arrive as one read and merge into one paragraph.
        QTRY_COMPARE(DebugLines::count(probe_line::ready_read), i + 1);
    }
    QCOMPARE(pane_text(window, "plainTextEdit_recv"), as_pane_shows(paragraphs));

    // The server ends it: the error line, then the socket is released.
    server.peer(0)->disconnectFromHost();
    QTRY_COMPARE(DebugLines::count(probe_line::released), 1);
    QVERIFY(DebugLines::lines().contains(probe_line::error("RemoteHostClosedError")));
    // The socket is released through deleteLater; QTRY_VERIFY lets the event loop run the deferred
    // delete, so the window ends with no socket child.
    QTRY_VERIFY(probe_sockets(window).isEmpty());
    QCOMPARE(pane_text(window, "plainTextEdit_recv"), as_pane_shows(paragraphs));
}

// A long answer without a line break once froze the window for minutes
// while the pane laid it out; it must show whole, and the window go on.
void ProbeRequestTest::longAnswerWithoutLineBreak()
{
    static const char cycle[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    // The answer is 3 × 512 × 1024 = 1,572,864 bytes. The cycle has 36 characters, because sizeof
    // counts the terminating zero, hence the − 1.
    QByteArray answer(3 * 512 * 1024, '\0');
    for (int i = 0; i < answer.size(); ++i)
        answer[i] = cycle[i % (sizeof cycle - 1)]; // a lost or reordered piece shows

    StandInServer server;
    server.close_after_answer = true;
    server.answer = answer;
    Widget window;
    window.show(); // a shown pane lays out what it gets
    aim_probe(window, "127.0.0.1", server.port());
    click_call_cgi(window);
    // The 50-second limit covers both the transfer over loopback and the pane's layout of what it
    // receives.
    QTRY_VERIFY_WITH_TIMEOUT(DebugLines::count(probe_line::released) == 1, 50000);

    // Every read is a paragraph of its own; none is longer than one read may be.
    auto *pane = probe_child<QPlainTextEdit>(window, "plainTextEdit_recv");
    for (QTextBlock b = pane->document()->begin(); b.isValid(); b = b.next())
        QVERIFY2(b.length() - 1 <= max_read_size, qPrintable(QString::number(b.length())));
    QString shown = pane->toPlainText();
    // Removing the line breaks joins the paragraphs back together. Equal size and equal bytes then
    // show that every piece arrived once and in order.
    shown.remove(QLatin1Char('\n'));
    QCOMPARE(shown.size(), answer.size());
    QVERIFY(shown.toLatin1() == answer);

    // The log is cleared before the second request. A pane that then reads exactly "next" shows
    // that the clear emptied it and that the window still sends and receives.
    QTest::mouseClick(probe_child<QPushButton>(window, "pushButton_clear_log"), Qt::LeftButton);
    server.answer = "next";
    click_call_cgi(window);
    QTRY_COMPARE(pane_text(window, "plainTextEdit_recv"), QStringLiteral("next"));
    QCOMPARE(server.requests(), 2);
}

void ProbeRequestTest::secondClickWhileConnected()
{
    StandInServer server; // keeps connections open
    Widget window;
    aim_probe(window, "127.0.0.1", server.port());
    click_call_cgi(window);
    QTRY_COMPARE(server.requests(), 1);
    QCOMPARE(probe_sockets(window).size(), 1);
    QPointer<QTcpSocket> first = probe_sockets(window).first();

    DebugLines::clear();
    click_call_cgi(window);
    // Inside the click: the old connection aborted and released, a new socket made.
    QCOMPARE(DebugLines::lines().mid(0, 1), QStringList{probe_line::old_socket});
    QCOMPARE(DebugLines::count(probe_line::released), 1);
    QCOMPARE(DebugLines::count(probe_line::new_socket), 1);
    QVERIFY(DebugLines::lines().indexOf(probe_line::released)
            < DebugLines::lines().indexOf(probe_line::new_socket));

    QTRY_COMPARE(server.requests(), 2);
    // On the server side, the first connection ends once the window's second click has aborted it.
    QTRY_COMPARE(server.peer(0)->state(), QAbstractSocket::UnconnectedState);
    // The QPointer becomes null when the old socket is actually deleted, which needs the event
    // loop that QTRY_VERIFY runs.
    QTRY_VERIFY(first.isNull());
    QCOMPARE(probe_sockets(window).size(), 1);

    // Each connection carried the request exactly once.
    QTest::qWait(100);
    const QByteArray request = expected_request(default_cgi(), "127.0.0.1");
    QCOMPARE(server.connections(), 2);
    QCOMPARE(server.received(0), request);
    QCOMPARE(server.received(1), request);
    // Nothing cleared the send pane between the clicks, so it holds the request twice, once for
    // each click.
    QCOMPARE(pane_text(window, "plainTextEdit_send"),
             as_pane_shows({QString::fromUtf8(request), QString::fromUtf8(request)}));
}

void ProbeRequestTest::clickAfterServerClosed()
{
    StandInServer server;
    server.close_after_answer = true;
    server.answer = "HTTP/1.1 200 OK\r\n\r\nfirst";
    Widget window;
    aim_probe(window, "127.0.0.1", server.port());
    click_call_cgi(window);
    // The server answers and closes, so the window logs RemoteHostClosedError and then releases
    // its socket.
    QTRY_COMPARE(DebugLines::count(probe_line::released), 1);
    QVERIFY(DebugLines::lines().contains(probe_line::error("RemoteHostClosedError")));
    QTRY_VERIFY(probe_sockets(window).isEmpty());
    QVERIFY(pane_text(window, "plainTextEdit_recv").endsWith("first"));

    // The panes emptied in between: the next request starts at the top.
    QTest::mouseClick(probe_child<QPushButton>(window, "pushButton_clear_log"), Qt::LeftButton);
    server.answer = "second";
    DebugLines::clear();
    click_call_cgi(window);
    // The earlier socket is gone, so this click creates a new one rather than reusing it.
    QCOMPARE(DebugLines::lines().mid(0, 2), QStringList({probe_line::new_socket, probe_line::new_socket_server}));
    QCOMPARE(DebugLines::count(probe_line::old_socket), 0);

    QTRY_COMPARE(pane_text(window, "plainTextEdit_recv"), QStringLiteral("second"));
    QCOMPARE(server.requests(), 2);
    const QByteArray request = expected_request(default_cgi(), "127.0.0.1");
    // The clear emptied the send pane, so it holds only the second request.
    QCOMPARE(pane_text(window, "plainTextEdit_send"), as_pane_shows({QString::fromUtf8(request)}));
}

void ProbeRequestTest::twoClicksWhileConnecting()
{
    StandInServer server;
    Widget window;
    aim_probe(window, "127.0.0.1", server.port());

    click_call_cgi(window);
    // The connection is still being made: the second click comes before
    // the event loop has run.
    QCOMPARE(DebugLines::lines().last(), probe_line::state("ConnectingState"));
    QCOMPARE(probe_sockets(window).size(), 1);
    QTcpSocket *socket = probe_sockets(window).first();

    click_call_cgi(window);
    // The second click reuses the same socket ('old socket' line) and aborts the pending connect,
    // which logs UnconnectedState, while the new-socket line still counts only the first click.
    QCOMPARE(DebugLines::count(probe_line::old_socket), 1);
    QCOMPARE(DebugLines::count(probe_line::new_socket), 1);
    QVERIFY(DebugLines::lines().contains(probe_line::state("UnconnectedState")));

    QTRY_COMPARE(server.requests(), 1);
    QTest::qWait(100);
    // Only one request arrives, and last_request skips any connection that carried nothing, so an
    // accepted but abandoned first attempt does not hide it.
    QCOMPARE(server.requests(), 1);
    QCOMPARE(server.last_request(), expected_request(default_cgi(), "127.0.0.1"));
    QCOMPARE(DebugLines::count(probe_line::disconnected), 0);
    QCOMPARE(probe_sockets(window), QList<QTcpSocket *>{socket});
    // The same socket object serves the retried connect, and the connected handler runs once with
    // no disconnected line.
    QCOMPARE(DebugLines::count_starting("tcp_c_connected "), 1);
}

void ProbeRequestTest::refusedConnectionKeepsSocket()
{
    quint16 closed_port;
    {
        // Listening and then closing at the end of the block leaves a loopback port with nothing
        // behind it, so the connect is refused.
        QTcpServer reserve;
        QVERIFY(reserve.listen(QHostAddress::LocalHost, 0));
        closed_port = reserve.serverPort();
    }
    Widget window;
    aim_probe(window, "127.0.0.1", QString::number(closed_port));
    click_call_cgi(window);
    QTRY_VERIFY(DebugLines::lines().contains(probe_line::error("ConnectionRefusedError")));
    QVERIFY(DebugLines::lines().contains(probe_line::state("UnconnectedState")));

    QTest::qWait(50);
    // After the refusal the socket stays a child of the window, the disconnected handler never
    // runs and nothing is written to either pane.
    QCOMPARE(probe_sockets(window).size(), 1);
    QCOMPARE(DebugLines::count(probe_line::disconnected), 0);
    QVERIFY(pane_text(window, "plainTextEdit_send").isEmpty());
    QVERIFY(pane_text(window, "plainTextEdit_recv").isEmpty());

    // The kept socket serves the next click.
    StandInServer server;
    aim_probe(window, "127.0.0.1", server.port());
    DebugLines::clear();
    click_call_cgi(window);
    // The kept socket is reused, so the first line is the 'old socket' one and no new socket is
    // created.
    QCOMPARE(DebugLines::lines().first(), probe_line::old_socket);
    QTRY_COMPARE(server.requests(), 1);
    QCOMPARE(DebugLines::count(probe_line::new_socket), 0);
}

void ProbeRequestTest::portAboveRangeWraps()
{
    StandInServer server;
    Widget window;
    // The sum is computed in int, so a server on port 40000 is typed as 105536, which the port
    // routine turns back into 40000, as the port_data rows expect.
    aim_probe(window, "127.0.0.1", QString::number(server.port_number() + 65536));
    click_call_cgi(window);
    QTRY_COMPARE(server.requests(), 1);
}

void ProbeRequestTest::closingWindowWithOpenConnection()
{
    StandInServer server;
    auto window = std::make_unique<Widget>();
    aim_probe(*window, "127.0.0.1", server.port());
    click_call_cgi(*window);
    QTRY_COMPARE(server.requests(), 1);

    DebugLines::clear();
    // Destroying the window destroys its socket child with it. No 'tcp_c_' line appearing shows
    // that none of the window's slots ran during teardown.
    window.reset();
    // The socket went with the window, and no slot of the window ran
    // while it was being torn down.
    QCOMPARE(DebugLines::count_starting("tcp_c_"), 0);
    // The server sees its end of the connection close once the window's socket is gone.
    QTRY_COMPARE(server.peer(0)->state(), QAbstractSocket::UnconnectedState);
}

// Because the test includes QtWidgets, the generated main creates a QApplication, which the Widget
// windows need.
QTEST_MAIN(ProbeRequestTest)
#include "tst_probe_request.moc"
