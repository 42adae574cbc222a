// Search over the network: boards in the peer namespace answer the
// console's search, and the list of found boards grows in arrival order.
#include "e2e_fixture.h"

class SearchTest : public QObject
{
    Q_OBJECT

    FakeDevices fakes; // no USB HID board, no serial port: the address is entry 0

    const QStringList three = {"--board", "10.200.0.2/10001", "--board", "10.200.0.3/10002",
                               "--board", "10.200.0.4/10003"};

private slots:
    void initTestCase()
    {
        QVERIFY2(!env("NS_PEER").isEmpty(), "run me through netns_run.sh");
        QLocale::setDefault(QLocale(QLocale::English));
    }
    void init() { fakes.reset(); }

    void three_boards_listed_in_arrival_order()
    {
        Boards boards;
        QVERIFY(boards.start(three));
        Widget w;
        check_network_entry(w);
        DebugCapture debug;

        WA::ui(w)->pushButton_search->click();
        QTRY_COMPARE(WA::ui(w)->listWidget_device->count(), 3);
        QTest::qWait(200); // nothing more comes

        QCOMPARE(item_texts(w), (QStringList{"10.200.0.2:10001", "10.200.0.3:10002",
                                             "10.200.0.4:10003"}));
        const QList<quint64> keys = {board_key("10.200.0.2", 10001),
                                     board_key("10.200.0.3", 10002),
                                     board_key("10.200.0.4", 10003)};
        for (int row = 0; row < 3; ++row)
            QCOMPARE(item_key(w, row), keys[row]);
        QCOMPARE(WA::device_map(w).keys(), keys);
        QCOMPARE(WA::device_map(w).value(keys[1]).sn, quint32(10002));

        // The Config tab and current_param hold the last answer.
        QCOMPARE(WA::current_param(w).sn, quint32(10003));
        QCOMPARE(WA::ui(w)->label_sn->text(), QStringLiteral("10003"));
        QCOMPARE(WA::ui(w)->listWidget_device->currentRow(), -1); // nothing selected by itself

        const QString line = multicast_prefix() + QStringLiteral("r param success");
        QCOMPARE(log_texts(w), (QStringList{line, line, line}));

        // Each board saw exactly the two-byte search frame, from the console's port.
        for (const char *board : {"10.200.0.2", "10.200.0.3", "10.200.0.4"})
            QCOMPARE(boards.received_by(QString::fromLatin1(board)),
                     QList<QByteArray>{request_head(HV_CMD_R_PARAM_MCAST)});
        for (const Boards::Received &r : boards.received())
            QCOMPARE(r.from, env("ADDR_TEST") + QStringLiteral(":60000"));

        // One debug line per datagram received, with its size.
        const QStringList received = debug.lines.filter(QStringLiteral("recv"));
        QCOMPARE(received.size(), 3);
        for (const QString &text : received)
            QVERIFY2(text.endsWith(QStringLiteral(": 362")), qPrintable(text));
        QVERIFY(debug.lines.filter(QStringLiteral("ERR_SUCCESS")).isEmpty());
    }

    void search_starts_over()
    {
        Boards boards;
        QVERIFY(boards.start(three));
        Widget w;
        WA::ui(w)->pushButton_search->click();
        QTRY_COMPARE(WA::ui(w)->listWidget_device->count(), 3);
        WA::ui(w)->listWidget_device->setCurrentRow(1);

        WA::ui(w)->pushButton_search->click();
        // Emptied at the click, before any answer can come.
        QCOMPARE(WA::ui(w)->listWidget_device->count(), 0);
        QVERIFY(WA::device_map(w).isEmpty());
        QTRY_COMPARE(WA::ui(w)->listWidget_device->count(), 3);
        QTest::qWait(200);
        QCOMPARE(item_texts(w).size(), 3);
        QCOMPARE(WA::device_map(w).size(), 3);
        QCOMPARE(log_texts(w).size(), 6);
    }

    void same_board_answering_again_keeps_its_item()
    {
        Boards boards;
        QVERIFY(boards.start({"--board", "10.200.0.2/10001"}));
        Widget w;
        WA::ui(w)->pushButton_search->click();
        QTRY_COMPARE(WA::ui(w)->listWidget_device->count(), 1);
        WA::ui(w)->listWidget_device->setCurrentRow(0);

        // A read answer from the board already listed (in the subnet: 0x03).
        WA::ui(w)->pushButton_r_param->click();
        QTRY_COMPARE(log_texts(w).size(), 2);
        QCOMPARE(log_texts(w).last(), QStringLiteral("r param success"));
        QCOMPARE(item_texts(w), QStringList{"10.200.0.2:10001"});
        QCOMPARE(WA::device_map(w).size(), 1);
    }

    void no_board_answers()
    {
        Boards boards; // a board that is not on the group's interface
        QVERIFY(boards.start({"--board", "127.0.0.1/10001"}));
        Widget w;
        WA::ui(w)->pushButton_search->click();
        QTest::qWait(300);
        QCOMPARE(WA::ui(w)->listWidget_device->count(), 0);
        QVERIFY(WA::device_map(w).isEmpty());
        QVERIFY(log_texts(w).isEmpty());
        QVERIFY(boards.received().isEmpty());
    }
};

QTEST_MAIN(SearchTest)
#include "tst_e2e_search.moc"
