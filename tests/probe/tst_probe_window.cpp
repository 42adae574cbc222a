// The probe window's form, its defaults and the clear-log button.
#include "probe_harness.h"
#include "widget.h"

#include "hv_build_settings.h"

#include <QLabel>
#include <QMetaMethod>
#include <QtTest>

class ProbeWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void formWidgets_data();
    void formWidgets();
    void creationOrder();
    void texts_data();
    void texts();
    void initialCgiTextCarriesFactoryPassword();
    void everyFieldAcceptsTyping();
    void resizingMovesNothing();
    void clearLogEmptiesOnlyThePanes();
    void slotTable();
};

// Each row names a direct child of the window and pins its class, its rectangle in window
// coordinates and whether it carries the large bold font; formWidgets reads these columns in this
// order.
void ProbeWindowTest::formWidgets_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("bigFont");

    QTest::newRow("call cgi") << "pushButton_call_cgi" << "QPushButton" << QRect(14, 80, 161, 101) << true;
    QTest::newRow("port") << "lineEdit_port" << "QLineEdit" << QRect(90, 50, 61, 20) << false;
    QTest::newRow("label") << "label" << "QLabel" << QRect(10, 50, 81, 16) << false;
    QTest::newRow("label_2") << "label_2" << "QLabel" << QRect(10, 20, 81, 16) << false;
    QTest::newRow("label_3") << "label_3" << "QLabel" << QRect(190, 370, 54, 12) << false;
    QTest::newRow("label_4") << "label_4" << "QLabel" << QRect(190, 4, 54, 12) << false;
    QTest::newRow("ip") << "lineEdit_ip" << "QLineEdit" << QRect(90, 20, 91, 20) << false;
    QTest::newRow("cgi") << "plainTextEdit_cgi" << "QPlainTextEdit" << QRect(190, 20, 551, 111) << false;
    QTest::newRow("recv") << "plainTextEdit_recv" << "QPlainTextEdit" << QRect(190, 385, 551, 151) << false;
    QTest::newRow("send") << "plainTextEdit_send" << "QPlainTextEdit" << QRect(190, 160, 551, 201) << false;
    QTest::newRow("label_5") << "label_5" << "QLabel" << QRect(190, 144, 54, 12) << false;
    QTest::newRow("clear log") << "pushButton_clear_log" << "QPushButton" << QRect(10, 230, 161, 101) << true;
}

// Builds a fresh window for every row, so one row's checks never depend on another's.
void ProbeWindowTest::formWidgets()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QRect, geometry);
    QFETCH(bool, bigFont);

    Widget window;
    QCOMPARE(window.objectName(), QStringLiteral("Widget"));
    QCOMPARE(window.size(), QSize(752, 541));

    // The object name alone finds the child; the parent check below then rules out a widget nested
    // deeper.
    QWidget *child = window.findChild<QWidget *>(name);
    QVERIFY(child);
    QCOMPARE(child->parentWidget(), &window);
    // Compares the exact class name, so a subclass of the expected widget type would fail the row.
    QCOMPARE(QString::fromLatin1(child->metaObject()->className()), kind);
    QCOMPARE(child->geometry(), geometry);
    // Large-font buttons must be 24-point and bold; every other widget must have exactly the
    // window's font, meaning no font of its own was set.
    if (bigFont) {
        QCOMPARE(child->font().pointSize(), 24);
        QVERIFY(child->font().bold());
        QCOMPARE(child->font().weight(), 75);
    } else {
        QCOMPARE(child->font(), window.font());
    }
}

// QObject::children() lists children in the order they were added, so this comparison fixes the
// order in which the window builds its widgets.
void ProbeWindowTest::creationOrder()
{
    Widget window;
    QStringList names;
    // Any non-widget child would also appear here and break the comparison.
    for (QObject *child : window.children())
        names << child->objectName();
    QCOMPARE(names, QStringList({"pushButton_call_cgi", "lineEdit_port", "label", "label_2", "label_3",
                                 "label_4", "lineEdit_ip", "plainTextEdit_cgi", "plainTextEdit_recv",
                                 "plainTextEdit_send", "label_5", "pushButton_clear_log"}));
}

// Lists only widgets with a text property; the three plain-text panes are left out because the
// generic text lookup in texts() would not read their content.
void ProbeWindowTest::texts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");

    QTest::newRow("call cgi") << "pushButton_call_cgi" << "Call CGI";
    QTest::newRow("port") << "lineEdit_port" << "80";
    QTest::newRow("label") << "label" << "port";
    QTest::newRow("label_2") << "label_2" << "web server";
    QTest::newRow("label_3") << "label_3" << "CGI res";
    QTest::newRow("label_4") << "label_4" << "CGI param";
    QTest::newRow("ip") << "lineEdit_ip" << "192.168.1.100";
    QTest::newRow("label_5") << "label_5" << "CGI req";
    QTest::newRow("clear log") << "pushButton_clear_log" << "clear log";
}

// Reads text through the dynamic property system, so one check covers labels, buttons and line
// edits alike.
void ProbeWindowTest::texts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);

    Widget window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Quellin"));
    QObject *child = window.findChild<QObject *>(name);
    QVERIFY(child);
    QCOMPARE(child->property("text").toString(), text);
}

// The expected request is the fixed query prefix plus the build setting's factory relay password
// and a closing ampersand.
void ProbeWindowTest::initialCgiTextCarriesFactoryPassword()
{
    Widget window;
    const QString expected = QStringLiteral("relay_cgi.cgi?type=0&relay=0&on=1&time=0&pwd=")
                             + QLatin1String(HV_FACTORY_RELAY_PASSWORD) + QLatin1Char('&');
    QCOMPARE(pane_text(window, "plainTextEdit_cgi"), expected);
    // Pins the total length, so changing the password's length in the build settings fails this
    // test even if the pane follows the new value.
    QCOMPARE(expected.size(), 47);
    QVERIFY(pane_text(window, "plainTextEdit_send").isEmpty());
    QVERIFY(pane_text(window, "plainTextEdit_recv").isEmpty());
}

// Every editable field, including the reply pane, must stay writable after construction.
void ProbeWindowTest::everyFieldAcceptsTyping()
{
    Widget window;
    for (const char *name : {"lineEdit_ip", "lineEdit_port"})
        QVERIFY(!probe_child<QLineEdit>(window, name)->isReadOnly());
    for (const char *name : {"plainTextEdit_cgi", "plainTextEdit_send", "plainTextEdit_recv"})
        QVERIFY(!probe_child<QPlainTextEdit>(window, name)->isReadOnly());
}

// The window must be shown and exposed before geometries are recorded, since sizes can change when
// a widget is first shown.
void ProbeWindowTest::resizingMovesNothing()
{
    Widget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QMap<QString, QRect> before;
    // Keyed by object name, so the same children are compared after each resize.
    for (QWidget *child : window.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        before[child->objectName()] = child->geometry();

    // Tries one size larger and one smaller than the designed size; every child must keep its
    // rectangle, meaning no layout moves or stretches it.
    for (const QSize &size : {QSize(1200, 900), QSize(300, 200)}) {
        window.resize(size);
        // A short wait lets pending resize and layout events run before geometries are read.
        QTest::qWait(20);
        for (QWidget *child : window.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            QCOMPARE(child->geometry(), before.value(child->objectName()));
    }
}

// Checks that clearing empties only the send and reply panes and leaves the request pane and the
// address fields as they are.
void ProbeWindowTest::clearLogEmptiesOnlyThePanes()
{
    Widget window;
    auto *clear = probe_child<QPushButton>(window, "pushButton_clear_log");

    // On empty panes it changes nothing.
    const QString cgi = pane_text(window, "plainTextEdit_cgi");
    // First click on a freshly built window, whose send pane starts empty, to show clearing is
    // harmless there.
    QTest::mouseClick(clear, Qt::LeftButton);
    QVERIFY(pane_text(window, "plainTextEdit_send").isEmpty());
    QCOMPARE(pane_text(window, "plainTextEdit_cgi"), cgi);

    // Sets the address and port through the harness so the later checks can show that clearing
    // keeps them.
    aim_probe(window, "127.0.0.1", "8080");
    probe_child<QPlainTextEdit>(window, "plainTextEdit_cgi")->setPlainText("a.cgi?x=1");
    probe_child<QPlainTextEdit>(window, "plainTextEdit_send")->setPlainText("sent\nlines");
    probe_child<QPlainTextEdit>(window, "plainTextEdit_recv")->setPlainText("received");
    QTest::mouseClick(clear, Qt::LeftButton);

    QVERIFY(pane_text(window, "plainTextEdit_send").isEmpty());
    QVERIFY(pane_text(window, "plainTextEdit_recv").isEmpty());
    QCOMPARE(pane_text(window, "plainTextEdit_cgi"), QStringLiteral("a.cgi?x=1"));
    QCOMPARE(probe_child<QLineEdit>(window, "lineEdit_ip")->text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(probe_child<QLineEdit>(window, "lineEdit_port")->text(), QStringLiteral("8080"));
    // Clearing must open no connection.
    QVERIFY(probe_sockets(window).isEmpty());
}

// Checks the slots the window declares itself, in declaration order, by reading its static
// meta-object without building a window.
void ProbeWindowTest::slotTable()
{
    const QMetaObject &meta = Widget::staticMetaObject;
    QCOMPARE(QString::fromLatin1(meta.className()), QStringLiteral("Widget"));
    // Subtracting the offset leaves only methods declared in the window class, not inherited ones.
    QCOMPARE(meta.methodCount() - meta.methodOffset(), 7);
    // The window adds no properties of its own.
    QCOMPARE(meta.propertyCount(), meta.propertyOffset());

    const QStringList expected = {
        "on_pushButton_call_cgi_clicked()",
        "tcp_c_connected()",
        "tcp_c_disconnected()",
        "tcp_c_state_changed(QAbstractSocket::SocketState)",
        "tcp_c_error(QAbstractSocket::SocketError)",
        "tcp_c_readyRead()",
        "on_pushButton_clear_log_clicked()",
    };
    for (int i = 0; i < expected.size(); ++i) {
        // Meta-method indices follow declaration order, so index offset plus i must match the i-th
        // expected signature.
        const QMetaMethod method = meta.method(meta.methodOffset() + i);
        QCOMPARE(QString::fromLatin1(method.methodSignature()), expected.at(i));
        QCOMPARE(method.methodType(), QMetaMethod::Slot);
        // Each must be a private slot; a public slot or an invokable method would fail here.
        QCOMPARE(method.access(), QMetaMethod::Private);
    }
}

QTEST_MAIN(ProbeWindowTest)
#include "tst_probe_window.moc"
