// Read Config and Write Config over the network, for a selected board in
// the interface's subnet (10.200.0.2: commands 0x03 and 0x04) and one
// outside it (10.99.0.5, reached through a route: 0x05 and 0x06). Every
// board on the group gets every request and answers it. Also the refusals
// of every action that needs a selected board.
#include "e2e_fixture.h"

class ConfigTest : public QObject
{
    Q_OBJECT

    FakeDevices fakes;
    const QStringList addresses = {"10.200.0.2", "10.99.0.5"};
    const QList<quint32> serials = {10001, 10002};

    // Both boards found and the one of `row` selected; log emptied.
    void search_and_select(Widget &w, int row)
    {
        ::search_and_select(w, row, 2);
        QCOMPARE(item_texts(w), (QStringList{"10.200.0.2:10001", "10.99.0.5:10002"}));
    }

    bool start(Boards &boards)
    {
        return boards.start({"--board", "10.200.0.2/10001", "--board", "10.99.0.5/10002"});
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(!env("NS_PEER").isEmpty(), "run me through netns_run.sh");
        QLocale::setDefault(QLocale(QLocale::English));
    }
    void init() { fakes.reset(); }

    void read_config_data() { subnet_rows(HV_CMD_R_PARAM, HV_CMD_R_PARAM_MCAST); }
    void read_config()
    {
        QFETCH(int, row);
        QFETCH(int, command);
        QFETCH(QString, prefix);
        Boards boards;
        QVERIFY(start(boards));
        Widget w;
        search_and_select(w, row);
        QCOMPARE(WA::ui(w)->label_sn->text(), QString::number(serials[row])); // the selection shows it

        WA::ui(w)->pushButton_r_param->click();
        QTRY_COMPARE(log_texts(w).size(), 2);
        QTest::qWait(100);
        const QString line = prefix + QStringLiteral("r param success");
        QCOMPARE(log_texts(w), (QStringList{line, line}));
        for (const QString &board : addresses)
            QCOMPARE(boards.received_by(board),
                     (QList<QByteArray>{request_head(HV_CMD_R_PARAM_MCAST), request_head(command)}));
        // Known keys: no new item; the tab shows the last answer.
        QCOMPARE(item_texts(w).size(), 2);
        QCOMPARE(WA::ui(w)->label_sn->text(), QStringLiteral("10002"));
    }

    void write_config_data() { subnet_rows(HV_CMD_W_PARAM, HV_CMD_W_PARAM_MCAST); }
    void write_config()
    {
        QFETCH(int, row);
        QFETCH(int, command);
        QFETCH(QString, prefix);
        Boards boards;
        QVERIFY(start(boards));
        Widget w;
        search_and_select(w, 1 - row);
        // The tab shows the other board; the write takes the selected
        // board's stored record, overlaid with the tab's values.
        WA::ui(w)->listWidget_device->setCurrentRow(row);
        const quint64 key = item_key(w, row);
        hv_param expected = WA::device_map(w).value(key);
        WA::ui(w)->lineEdit_udp_server->setText(QStringLiteral("relay.example"));
        WA::ui(w)->lineEdit_udp_port->setText(QStringLiteral("4321"));
        WA::ui(w)->lineEdit_keep_alive->setText(QStringLiteral("60"));
        std::memset(expected.udp_server, 0, sizeof expected.udp_server);
        std::memcpy(expected.udp_server, "relay.example", 13);
        expected.udp_port = 4321;
        expected.keep_alive = 60;

        WA::ui(w)->pushButton_w_param->click();
        QTRY_COMPARE(log_texts(w).size(), 2);
        QTest::qWait(100);
        const QString line = prefix + QStringLiteral("w param success");
        QCOMPARE(log_texts(w), (QStringList{line, line}));

        // 362 bytes: command, status, then the whole record from sn on.
        const QByteArray frame = request_head(command) + record_bytes(expected);
        for (const QString &board : addresses) {
            const QList<QByteArray> got = boards.received_by(board);
            QCOMPARE(got.size(), 2);
            QCOMPARE(got[1].size(), 362);
            QCOMPARE(got[1].mid(2, 4), QByteArray::fromHex(row == 0 ? "11270000" : "12270000"));
            QCOMPARE(got[1], frame);
        }
        // Each answering board has the record written under its own address
        // and the serial number that was sent.
        for (const QString &board : addresses) {
            const quint64 written = (quint64(ipv4(board.toLatin1())) << 32) | serials[row];
            QVERIFY(WA::device_map(w).contains(written));
            QCOMPARE(record_bytes(WA::device_map(w).value(written)), record_bytes(expected));
        }
        QCOMPARE(item_texts(w).size(), 2); // write answers add no item

        // The boards took it: a fresh search shows the new values.
        WA::ui(w)->pushButton_search->click();
        QTRY_COMPARE(WA::ui(w)->listWidget_device->count(), 2);
        for (int r = 0; r < 2; ++r) {
            const hv_param now = WA::device_map(w).value(item_key(w, r));
            QCOMPARE(now.sn, serials[r]); // a board keeps its own identity
            QCOMPARE(QByteArray(now.udp_server), QByteArray("relay.example"));
            QCOMPARE(now.keep_alive, quint8(60));
        }
    }

    void malformed_mac_sends_nothing()
    {
        Boards boards;
        QVERIFY(start(boards));
        Widget w;
        search_and_select(w, 0);
        WA::ui(w)->lineEdit_mac->setText(QStringLiteral("aa:bb:cc:dd:ee"));
        WA::ui(w)->pushButton_w_param->click();
        QTest::qWait(300);
        QCOMPARE(log_texts(w), QStringList{"mac format error"});
        for (const QString &board : addresses)
            QCOMPARE(boards.received_by(board).size(), 1); // the search only
    }

    void refused_without_a_selected_board_data()
    {
        QTest::addColumn<bool>("search");
        QTest::addColumn<QString>("line");
        QTest::newRow("no board found") << false << "no device";
        QTest::newRow("none selected") << true << "please select device";
    }
    // Every action on a selected board: Read Config, Write Config and the
    // four of the relay panel.
    void refused_without_a_selected_board()
    {
        QFETCH(bool, search);
        QFETCH(QString, line);
        Boards boards;
        QVERIFY(start(boards));
        Widget w;
        if (search)
            search_all(w, 2);
        const QList<bool> before = box_states(w);
        Ui::Widget *ui = WA::ui(w);
        for (QAbstractButton *button : {static_cast<QAbstractButton *>(ui->pushButton_r_param),
                                        static_cast<QAbstractButton *>(ui->pushButton_w_param),
                                        static_cast<QAbstractButton *>(ui->pushButton_relay),
                                        static_cast<QAbstractButton *>(ui->pushButton_relay_all_on),
                                        static_cast<QAbstractButton *>(ui->pushButton_relay_all_off),
                                        static_cast<QAbstractButton *>(ui->checkBox_relay_3)})
            button->click();
        QTest::qWait(300);
        QCOMPARE(log_texts(w), (QVector<QString>(6, line).toList()));
        for (const QString &board : addresses)
            QCOMPARE(boards.received_by(board).size(), search ? 1 : 0);
        // Only the clicked box changed: it keeps what the click gave it.
        QList<bool> expected = before;
        expected[3] = !expected[3];
        QCOMPARE(box_states(w), expected);
    }
};

QTEST_MAIN(ConfigTest)
#include "tst_e2e_config.moc"
