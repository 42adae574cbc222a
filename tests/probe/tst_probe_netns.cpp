// The Host header between two network namespaces (run by run_netns.sh): the
// test side has one interface, the stand-in web server listens on port 8080
// at the peer's address on that /24 and at a second address beyond it.
#include "cgi_request.h"
#include "probe_harness.h"
#include "widget.h"

#include "hv_build_settings.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QtTest>

namespace {

QString env(const char *name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

quint32 ipv4(const QString &text)
{
    return QHostAddress(text).toIPv4Address();
}

} // namespace

class ProbeNetnsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { DebugLines::clear(); }
    void onlyTheVethAddressIsCollected();
    void hostHeader_data();
    void hostHeader();
};

void ProbeNetnsTest::initTestCase()
{
    if (env("ADDR_TEST").isEmpty() || env("PROBE_FAR_ADDR").isEmpty())
        QSKIP("needs the namespaces of run_netns.sh");
    DebugLines::install();
}

void ProbeNetnsTest::onlyTheVethAddressIsCollected()
{
    QList<LocalInterface> list;
    collect_interfaces(list);
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().name, env("IF_TEST"));
    QCOMPARE(list.first().ip, ipv4(env("ADDR_TEST")));
    const int prefix = env("PREFIX_LEN").toInt();
    QCOMPARE(list.first().netmask, quint32(0xffffffffu << (32 - prefix)));

    QCOMPARE(subnet_local_address(ipv4(env("ADDR_PEER"))), ipv4(env("ADDR_TEST")));
    QCOMPARE(subnet_local_address(ipv4(env("PROBE_FAR_ADDR"))), ipv4(env("PROBE_FAR_ADDR")));
}

void ProbeNetnsTest::hostHeader_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("host");

    QTest::newRow("server on our /24: our own address") << env("ADDR_PEER") << env("ADDR_TEST");
    QTest::newRow("no address of ours on its /24: the server's")
        << env("PROBE_FAR_ADDR") << env("PROBE_FAR_ADDR");
}

void ProbeNetnsTest::hostHeader()
{
    QFETCH(QString, server);
    QFETCH(QString, host);

    Widget window;
    aim_probe(window, server, "8080");
    click_call_cgi(window);
    // The server answers with the request's bytes in hex and closes.
    QTRY_COMPARE(DebugLines::count(probe_line::released), 1);

    const QString cgi = pane_text(window, "plainTextEdit_cgi");
    const QByteArray expected = expected_request(cgi, host);
    const QString hex = pane_text(window, "plainTextEdit_recv").remove(QRegularExpression("\\s"));
    QCOMPARE(QByteArray::fromHex(hex.toLatin1()), expected);
    QCOMPARE(pane_text(window, "plainTextEdit_send"), as_pane_shows({QString::fromUtf8(expected)}));
}

QTEST_MAIN(ProbeNetnsTest)
#include "tst_probe_netns.moc"
