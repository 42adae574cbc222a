// The relay panel over the network: Run in each mode, the relay boxes, All
// On and All Off, as the boards in the peer namespace receive them, and the
// answer lines the console logs. Two boards: 10.200.0.2 in the interface's
// subnet (command 0xFF) and 10.99.0.5 outside it (0x07).
#include "e2e_fixture.h"

// Each test function builds its own Boards and Widget, so nothing carries over between tests
// except `fakes`, which init resets.
class RelayTest : public QObject
{
    Q_OBJECT

    FakeDevices fakes;
    // The order of these entries fixes the order of the list that last_received returns, so
    // expected pairs are compared board by board in this order.
    const QStringList addresses = {"10.200.0.2", "10.99.0.5"};

    // The first board gets port 10001 and the second gets 10002; every test checks the result with
    // QVERIFY before it creates the Widget.
    bool start(Boards &boards)
    {
        return boards.start({"--board", "10.200.0.2/10001", "--board", "10.99.0.5/10002"});
    }

    // What each board received last, once both have something new.
    static QList<QByteArray> last_received(const Boards &boards, const QStringList &addresses,
                                           int count)
    {
        // `count` is the total number of frames a board should hold by now, not the number of new
        // ones, so callers pass growing totals such as 2, 3 and 4.
        QList<QByteArray> last;
        for (const QString &board : addresses) {
            const QList<QByteArray> got = boards.received_by(board);
            // A board whose list size differs from `count` yields a marker like "<1" (one frame
            // where two were expected) instead of a frame, so a failed comparison shows how many
            // frames actually arrived.
            last << (got.size() == count ? got.last() : QByteArray("<") + QByteArray::number(got.size()));
        }
        return last;
    }

private slots:
    void initTestCase()
    {
        // This fails the whole run at once with a hint when the namespace setup did not export
        // NS_PEER.
        QVERIFY2(!env("NS_PEER").isEmpty(), "run me through netns_run.sh");
        // The default locale is set before any Widget exists, so every test sees the same English
        // texts.
        QLocale::setDefault(QLocale(QLocale::English));
    }
    // This runs before every test function and before every data row of a data-driven one.
    void init() { fakes.reset(); }

    void run_data()
    {
        // Each column matches one QFETCH in run, by name and type.
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("relay");
        QTest::addColumn<int>("on");
        QTest::addColumn<QString>("delay");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("payload"); // from byte 2 on
        QTest::addColumn<QString>("answer");

        struct Case {
            const char *name;
            int mode, relay, on;
            const char *delay, *password, *payload, *answer;
        };
        // The payload strings are hex with spaces only for grouping; the spaces are stripped
        // before QByteArray::fromHex.
        const Case cases[] = {
            {"read status", 0, 4, 1, "9", "0", "010000 00", "read relay status success"},
            {"write relay 3 on", 1, 2, 1, "0", "1234", "0101d204 0404", "write relay success"},
            {"write relay 3 off", 1, 2, 0, "0", "0", "01010000 0400", "write relay success"},
            {"delay relay 1 on 5 s", 2, 0, 1, "5", "0", "01020000 010500", "relay delay success"},
            {"delay 70000 s is sent as 0", 2, 1, 0, "70000", "", "01020000 020000",
             "relay delay success"},
            {"delay of 65535 s", 2, 7, 1, "65535", "7", "01020700 0fffff", "relay delay success"},
            {"jog relay 8 off", 3, 7, 0, "0", "0", "01030000 0e", "relay momentary success"},
        };
        // Every case is emitted twice, once per board row, giving 14 rows; row 1 gets the suffix
        // ", outside the subnet" so the tags stay unique.
        for (int row : {0, 1})
            for (const Case &c : cases)
                QTest::newRow(QByteArray(c.name) + (row ? ", outside the subnet" : ", in the subnet"))
                    << row << c.mode << c.relay << c.on << QString::fromLatin1(c.delay)
                    << QString::fromLatin1(c.password)
                    << QByteArray::fromHex(QByteArray(c.payload).replace(' ', ""))
                    << QString::fromLatin1(c.answer);
    }
    void run()
    {
        QFETCH(int, row);
        QFETCH(int, mode);
        QFETCH(int, relay);
        QFETCH(int, on);
        QFETCH(QString, delay);
        QFETCH(QString, password);
        QFETCH(QByteArray, payload);
        QFETCH(QString, answer);
        Boards boards;
        QVERIFY(start(boards));
        Widget w;
        // The combo indexes below are set only after the selection, so the selection step cannot
        // overwrite them.
        search_and_select(w, row, 2);
        Ui::Widget *ui = WA::ui(w);
        ui->comboBox_command->setCurrentIndex(mode);
        ui->comboBox_relay->setCurrentIndex(relay);
        ui->comboBox_on->setCurrentIndex(on);
        ui->lineEdit_delay->setText(delay);
        ui->lineEdit_relay_pwd->setText(password);
        // The box states are taken before the click so that the check at the end can prove Run
        // left them as they were.
        const QList<bool> boxes = box_states(w);

        ui->pushButton_relay->click();
        QTRY_COMPARE(log_texts(w).size(), 2);
        // Both boards must have received the same frame; only the head changes with the row
        // (HV_CMD_RELAY for row 0, HV_CMD_RELAY_MCAST for row 1).
        const QByteArray frame =
            request_head(row == 0 ? HV_CMD_RELAY : HV_CMD_RELAY_MCAST) + payload;
        QCOMPARE(last_received(boards, addresses, 2), (QList<QByteArray>{frame, frame}));
        // Answers on the multicast row carry multicast_prefix in front of the text; row 0 answers
        // carry no prefix.
        const QString line = (row == 0 ? QString() : multicast_prefix()) + answer;
        QCOMPARE(log_texts(w), (QStringList{line, line}));
        QCOMPARE(box_states(w), boxes); // Run changes no box, nor does an answer
    }

    // The rows supply the columns row, command and prefix, which relay_boxes reads back with
    // QFETCH.
    void relay_boxes_data() { subnet_rows(HV_CMD_RELAY, HV_CMD_RELAY_MCAST); }
    void relay_boxes()
    {
        QFETCH(int, row);
        QFETCH(int, command);
        QFETCH(QString, prefix);
        Boards boards;
        QVERIFY(start(boards));
        Widget w;
        search_and_select(w, row, 2);
        WA::ui(w)->lineEdit_relay_pwd->setText(QStringLiteral("4660"));
        const QByteArray head = request_head(command);
        const QString answer = prefix + QStringLiteral("write relay success");
        // This is the eighth box, the one the log names "relay 8".
        QCheckBox *box = WA::relay_boxes(w).value(7);

        box->click(); // ticks it
        // Each click adds one line of its own to the log plus one answer per board, so the log
        // grows by three: 3, then 6, then 9.
        QTRY_COMPARE(log_texts(w).size(), 3);
        QCOMPARE(log_texts(w), (QStringList{"relay 8:On", answer, answer}));
        QByteArray frame = head + QByteArray::fromHex("01013412 8080");
        // A click sends one frame to each board, so the per-board totals go 2, 3, 4 over the three
        // clicks.
        QCOMPARE(last_received(boards, addresses, 2), (QList<QByteArray>{frame, frame}));

        box->click(); // unticks it
        QTRY_COMPARE(log_texts(w).size(), 6);
        // mid(3) skips the first click's three lines; the log is never cleared inside this test.
        QCOMPARE(log_texts(w).mid(3), (QStringList{"relay 8:Off", answer, answer}));
        frame = head + QByteArray::fromHex("01013412 8000");
        QCOMPARE(last_received(boards, addresses, 3), (QList<QByteArray>{frame, frame}));

        WA::relay_boxes(w).value(0)->click();
        QTRY_COMPARE(log_texts(w).size(), 9);
        QCOMPARE(log_texts(w)[6], QStringLiteral("relay 1:On"));
        frame = head + QByteArray::fromHex("01013412 0101");
        QCOMPARE(last_received(boards, addresses, 4), (QList<QByteArray>{frame, frame}));
    }

    // The boards have 8 relays: All On and All Off switch all eight, and the
    // eight boxes show just that. A board that reports no relays gets nothing
    // from either button, and no box changes.
    void all_on_and_all_off()
    {
        Boards boards;
        QVERIFY(start(boards));
        Widget w;
        search_and_select(w, 0, 2);
        // Row 0 must report 8 relays, or All On would send nothing and the rest of the test would
        // fail.
        QCOMPARE(WA::device_map(w).value(item_key(w, 0)).relay_count, quint8(8));
        const QString answer = QStringLiteral("write relay success");

        WA::ui(w)->pushButton_relay_all_on->click();
        QCOMPARE(box_states(w), (QVector<bool>(8, true).toList())); // at once, not on the answer
        QTRY_COMPARE(log_texts(w).size(), 3);
        QCOMPARE(log_texts(w), (QStringList{"relay all on", answer, answer}));
        QByteArray frame = request_head(HV_CMD_RELAY) + QByteArray::fromHex("01010000 ffff");
        QCOMPARE(last_received(boards, addresses, 2), (QList<QByteArray>{frame, frame}));

        // What the boards did: a search reads their relay states back.
        WA::ui(w)->pushButton_search->click();
        // The new search rebuilds the list, so the test waits for both boards to reappear before
        // it reads their records.
        QTRY_COMPARE(WA::ui(w)->listWidget_device->count(), 2);
        for (int r = 0; r < 2; ++r)
            QCOMPARE(WA::device_map(w).value(item_key(w, r)).relay_status, quint32(0xFF));
        // Selecting row 1 makes All Off go out on the multicast command with the prefixed answers,
        // and clearing the log lets the count restart at 3.
        WA::ui(w)->listWidget_device->setCurrentRow(1);
        WA::ui(w)->plainTextEdit_result->clear();

        WA::ui(w)->pushButton_relay_all_off->click();
        QCOMPARE(box_states(w), (QVector<bool>(8, false).toList()));
        QTRY_COMPARE(log_texts(w).size(), 3);
        const QString multicast_answer = multicast_prefix() + answer;
        QCOMPARE(log_texts(w), (QStringList{"relay all off", multicast_answer, multicast_answer}));
        frame = request_head(HV_CMD_RELAY_MCAST) + QByteArray::fromHex("01010000 ff00");
        // The search in between was each board's third frame, so All Off is the fourth.
        QCOMPARE(last_received(boards, addresses, 4), (QList<QByteArray>{frame, frame}));

        // A third board, in the subnet, that reports no relays.
        hv_param bare;
        // The record is zeroed first so that only `sn` is set; its relay count stays 0.
        std::memset(&bare, 0, sizeof bare);
        bare.sn = 777;
        // deliver injects this answer into the Widget directly, so neither network board sees any
        // frame from it.
        deliver(w, {::frame(HV_CMD_R_PARAM, 0, record_bytes(bare))});
        QCOMPARE(item_texts(w).value(2), env("ADDR_TEST") + QStringLiteral(":777"));
        WA::ui(w)->listWidget_device->setCurrentRow(2);
        QCOMPARE(WA::device_map(w).value(item_key(w, 2)).relay_count, quint8(0));
        WA::ui(w)->lineEdit_relay_pwd->setText(QStringLiteral("0"));
        WA::ui(w)->comboBox_command->setCurrentIndex(HV_RELAY_READ_STATUS);
        WA::relay_boxes(w).value(0)->setChecked(true);
        WA::relay_boxes(w).value(5)->setChecked(true);
        const QList<bool> boxes = box_states(w);
        WA::ui(w)->plainTextEdit_result->clear();

        WA::ui(w)->pushButton_relay_all_on->click();
        WA::ui(w)->pushButton_relay_all_off->click();
        // Only the two buttons' own lines are logged, and no answer follows, which shows neither
        // button sent anything.
        QCOMPARE(log_texts(w), (QStringList{"relay all on", "relay all off"}));
        QCOMPARE(box_states(w), boxes);
        // Run sends after them: the next frame the boards get is its own.
        WA::ui(w)->pushButton_relay->click();
        frame = request_head(HV_CMD_RELAY) + QByteArray::fromHex("01000000");
        // The fifth frame at each board is Run's, which proves All On and All Off added none; QTRY
        // waits for it to arrive.
        QTRY_COMPARE(last_received(boards, addresses, 5), (QList<QByteArray>{frame, frame}));
    }

};

// QTEST_MAIN supplies main(), creating the application object the Widget needs and running every
// private slot in order.
QTEST_MAIN(RelayTest)
#include "tst_e2e_relay.moc"
