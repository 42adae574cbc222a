// The answer reader against crafted datagrams sent to the console's port
// from the test namespace itself: short and empty datagrams, unknown
// commands, parameter answers too short or too long, relay answers of any
// kind and length, non-zero status, and requests that other programs send
// to the group (they reach the console as any answer does).
#include "e2e_fixture.h"

using Datagrams = QList<QByteArray>;

// Each test builds a fresh Widget on its network entry, pushes datagrams at the console's port
// through deliver(), and then checks the log, the list of found boards, the captured debug output
// and the stored records; init() resets the fakes before every test function.
class AnswersTest : public QObject
{
    Q_OBJECT

    FakeDevices fakes;

    // The record is zeroed first, so padding and unset fields compare equal byte for byte through
    // record_bytes(); sw_ver 0x0105 is what the label shows as "V1.5".
    static hv_param record(quint32 sn, quint8 keep_alive = 0)
    {
        hv_param p;
        std::memset(&p, 0, sizeof p);
        p.sn = sn;
        p.sw_ver = 0x0105;
        p.relay_count = 2;
        p.keep_alive = keep_alive;
        return p;
    }

    // frame() stores the status XOR-ed with the mask, so a status of 7 reaches the console as a
    // failure while the record still follows.
    static QByteArray parameter_answer(int command, quint32 sn, int status = 0, quint8 keep_alive = 0)
    {
        return frame(command, status, record_bytes(record(sn, keep_alive)));
    }


private slots:
    void initTestCase()
    {
        QVERIFY2(!env("IF_TEST").isEmpty(), "run me through netns_run.sh");
        QLocale::setDefault(QLocale(QLocale::English));
    }
    void init() { fakes.reset(); }

    void datagrams_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<QStringList>("lines");   // the log's texts before deliver()'s own
        QTest::addColumn<QStringList>("items");   // the list of found boards afterwards
        // Empty and one-byte datagrams expect one such line each, as does any non-zero status.
        QTest::addColumn<int>("status_lines");    // "!=ERR_SUCCESS" debug lines
        QTest::addColumn<bool>("written");        // current_param stored under the sender

        // An answer from the test side's own address with serial 4242 is listed as
        // "ADDR_TEST:4242".
        const QString p = multicast_prefix();
        const QString item = env("ADDR_TEST") + QStringLiteral(":4242");
        const QStringList none;
        QTest::newRow("empty") << QByteArray() << none << none << 1 << false;
        QTest::newRow("command byte only") << QByteArray(1, HV_CMD_R_PARAM_MCAST) << none << none << 1
                                           << false;
        QTest::newRow("search request of another program")
            << frame(HV_CMD_R_PARAM_MCAST, 0) << none << none << 0 << false;
        QTest::newRow("read request of another program")
            << frame(HV_CMD_R_PARAM, 0) << none << none << 0 << false;
        // A full parameter answer is 362 bytes (2 of head, 360 of record), so cutting it to 361
        // leaves it one byte short: no log line, no item, no failure line.
        QTest::newRow("parameter answer of 361 bytes")
            << parameter_answer(HV_CMD_R_PARAM_MCAST, 4242).left(361) << none << none << 0 << false;
        QTest::newRow("parameter answer")
            << parameter_answer(HV_CMD_R_PARAM, 4242) << QStringList{"r param success"}
            << QStringList{item} << 0 << false;
        // Extra bytes after the record (38 of them here) do not stop the answer from being read.
        QTest::newRow("multicast parameter answer, longer than needed")
            << parameter_answer(HV_CMD_R_PARAM_MCAST, 4242) + QByteArray(38, '\x55')
            << QStringList{p + "r param success"} << QStringList{item} << 0 << false;
        // The board is still listed and logged as a success; only the debug output reports the
        // status 7.
        QTest::newRow("parameter answer with a failure status")
            << parameter_answer(HV_CMD_R_PARAM_MCAST, 4242, 7) << QStringList{p + "r param success"}
            << QStringList{item} << 1 << false;
        // Each row name shows the command as two hex digits, for example 0xFE gives "unknown
        // command 0xfe"; the 18 payload bytes are never read.
        for (int command : {HV_CMD_OPEN, HV_CMD_CLOSE, HV_CMD_INFO, 0x08, 0x80, 0xFE})
            QTest::newRow(qPrintable(QStringLiteral("unknown command 0x%1").arg(command, 2, 16, QLatin1Char('0'))))
                << frame(command, 0, QByteArray(18, '\x01')) << none << none << 0 << false;
        // A write answer carries no record: the console stores its own current_param under the
        // sender, hence written is true.
        QTest::newRow("write answer") << frame(HV_CMD_W_PARAM, 0) << QStringList{"w param success"}
                                      << none << 0 << true;
        QTest::newRow("multicast write answer with a failure status")
            << frame(HV_CMD_W_PARAM_MCAST, 3) << QStringList{p + "w param success"} << none << 1 << true;
        // Although this datagram carries a full record, it is handled as a write answer, so the
        // stored record is the console's own one, not the one that was sent.
        QTest::newRow("write request of another program")
            << parameter_answer(HV_CMD_W_PARAM_MCAST, 4242) << QStringList{p + "w param success"}
            << none << 0 << true;

        // bytes holds hex text after the two-byte head, with spaces dropped; an unknown kind
        // expects an empty text, or only the prefix on the multicast twin. Short relay answers (3
        // or 2 bytes) still log the read-status line.
        struct Relay {
            const char *name;
            int command;
            const char *bytes; // from byte 2 on
            QString text;
        };
        const Relay relays[] = {
            {"relay answer, read status", HV_CMD_RELAY, "080000", "read relay status success"},
            {"relay answer, write", HV_CMD_RELAY, "080100", "write relay success"},
            {"relay answer, delay", HV_CMD_RELAY, "080200", "relay delay success"},
            {"relay answer, jog", HV_CMD_RELAY, "080300", "relay momentary success"},
            {"relay answer, keep alive", HV_CMD_RELAY, "080400", "relay keep alive"},
            {"relay answer of an unknown kind", HV_CMD_RELAY, "080900", ""},
            {"multicast relay answer, write", HV_CMD_RELAY_MCAST, "080100", p + "write relay success"},
            {"multicast relay answer of an unknown kind", HV_CMD_RELAY_MCAST, "08ff00", p},
            {"relay answer of 3 bytes", HV_CMD_RELAY, "08", "read relay status success"},
            {"multicast relay answer of 2 bytes", HV_CMD_RELAY_MCAST, "",
             p + "read relay status success"},
            {"relay request of another program", HV_CMD_RELAY, "01010000 0404", "write relay success"},
        };
        for (const Relay &r : relays)
            QTest::newRow(r.name) << frame(r.command, 0, QByteArray::fromHex(QByteArray(r.bytes).replace(' ', "")))
                                  << QStringList{r.text} << none << 0 << false;
    }
    void datagrams()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, items);
        QFETCH(int, status_lines);
        QFETCH(bool, written);
        // The capture begins after the window is built, so only lines from this delivery are
        // counted.
        Widget w;
        check_network_entry(w);
        DebugCapture debug;
        // Kept so that rows which store nothing can show current_param left unchanged.
        const hv_param before = WA::current_param(w);

        deliver(w, {datagram});

        QCOMPARE(log_texts(w), lines + QStringList{delivered_line()});
        QCOMPARE(item_texts(w), items);
        const QStringList received = debug.lines.filter(QStringLiteral("recv"));
        // Two "recv" lines: the crafted datagram and deliver()'s closing relay answer; the first
        // ends with its size, for example ": 0" for the empty row.
        QCOMPARE(received.size(), 2);
        QVERIFY2(received[0].endsWith(QStringLiteral(": %1").arg(datagram.size())), qPrintable(received[0]));
        QCOMPARE(debug.lines.filter(QStringLiteral("!=ERR_SUCCESS")).size(), status_lines);

        if (!items.isEmpty()) {
            // Shown, stored under the sender's address and the record's serial number.
            QCOMPARE(WA::current_param(w).sn, quint32(4242));
            QCOMPARE(WA::ui(w)->label_sn->text(), QStringLiteral("4242"));
            QCOMPARE(WA::ui(w)->label_sw_ver->text(), QStringLiteral("V1.5"));
            // The key puts the sender's IPv4 address in the upper 32 bits and the record's serial
            // in the lower 32.
            QCOMPARE(item_key(w, 0), board_key(env("ADDR_TEST").toLatin1(), 4242));
            QCOMPARE(WA::device_map(w).keys(), QList<quint64>{item_key(w, 0)});
        } else {
            QCOMPARE(record_bytes(WA::current_param(w)), record_bytes(before));
            const QList<quint64> stored = WA::device_map(w).keys();
            if (written) // the console's own current record, under the sender
                QCOMPARE(stored, QList<quint64>{board_key(env("ADDR_TEST").toLatin1(), before.sn)});
            else
                QVERIFY(stored.isEmpty());
        }
    }

    void same_board_again_replaces_its_record()
    {
        Widget w;
        // Both answers come from the same address with serial 4242, so they share one key; the
        // later keep_alive of 20 replaces the earlier 10.
        deliver(w, {parameter_answer(HV_CMD_R_PARAM_MCAST, 4242, 0, 10),
                    parameter_answer(HV_CMD_R_PARAM, 4242, 0, 20)});
        QCOMPARE(item_texts(w).size(), 1);
        QCOMPARE(WA::device_map(w).size(), 1);
        QCOMPARE(WA::device_map(w).first().keep_alive, quint8(20));
    }

    // Answers that come together leave the form as showing each in turn
    // would: a record with fewer relays leaves the boxes above its relay
    // count as the records before it set them.
    void answers_together_leave_the_form_as_one_by_one()
    {
        Widget w;
        Ui::Widget *ui = WA::ui(w);
        QList<QByteArray> answers;
        const struct {
            quint32 sn;
            quint8 relays;
            quint32 status;
            quint8 key;
        } boards[] = {{1, 8, 0xFF, 2}, {2, 5, 0x00, 1}, {3, 2, 0x01, 0}};
        for (const auto &b : boards) {
            hv_param p = record(b.sn);
            p.relay_count = b.relays;
            p.relay_status = b.status;
            std::memset(p.key_type, b.key, sizeof p.key_type);
            answers << frame(HV_CMD_R_PARAM_MCAST, 0, record_bytes(p));
        }
        deliver(w, answers);

        QCOMPARE(item_texts(w).size(), 3);
        QCOMPARE(ui->label_sn->text(), QStringLiteral("3"));
        // Traced: status 0x01 ticks box 0 but not box 1; status 0x00 unticks boxes 2-4; status
        // 0xFF ticks boxes 5-7. The key types follow the same split: 0,0 then 1,1,1 then 2,2,2.
        const QList<bool> ticked = {true, false, false, false, false, true, true, true};
        const QList<int> keys = {0, 0, 1, 1, 1, 2, 2, 2};
        const QList<QComboBox *> key_boxes = {ui->comboBox_key0_type, ui->comboBox_key1_type,
                                              ui->comboBox_key2_type, ui->comboBox_key3_type,
                                              ui->comboBox_key4_type, ui->comboBox_key5_type,
                                              ui->comboBox_key6_type, ui->comboBox_key7_type};
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(WA::relay_boxes(w).value(i)->isChecked(), ticked[i]);
            QCOMPARE(key_boxes[i]->currentIndex(), keys[i]);
        }
    }

    void selecting_a_board_shows_its_record()
    {
        Widget w;
        deliver(w, {parameter_answer(HV_CMD_R_PARAM_MCAST, 4242),
                    parameter_answer(HV_CMD_R_PARAM_MCAST, 4343)});
        QCOMPARE(WA::ui(w)->label_sn->text(), QStringLiteral("4343"));
        WA::ui(w)->listWidget_device->setCurrentRow(0);
        QCOMPARE(WA::ui(w)->label_sn->text(), QStringLiteral("4242"));
        // Selecting row 0 only displays 4242; current_param still holds the last answer, 4343.
        QCOMPARE(WA::current_param(w).sn, quint32(4343)); // only shown, not taken

        // A write answer then stores the record that current_param holds.
        deliver(w, {frame(HV_CMD_W_PARAM, 0)});
        QVERIFY(WA::device_map(w).contains(board_key(env("ADDR_TEST").toLatin1(), 4343)));
        // The write stores 4343 under the sender's key, which the search answer already made, so
        // the map keeps two entries.
        QCOMPARE(WA::device_map(w).size(), 2);
    }
};

QTEST_MAIN(AnswersTest)
#include "tst_e2e_answers.moc"
