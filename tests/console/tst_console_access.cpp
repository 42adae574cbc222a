// The log pane and the access to USB HID and serial boards: one open, one
// library call, its line, one close, against fake boards.
#include "console_fixture.h"

using Commands = QList<int>;
// Registers the QList<int> alias with the meta-type system, so the data table can carry a list of
// command numbers as a column and QFETCH can read it back.
Q_DECLARE_METATYPE(Commands)

class AccessTest : public QObject
{
    Q_OBJECT

    FakeDevices fakes;

    // Collects the first byte of each request the board model kept, asking board_request_at for
    // every back index from request_count-1 down to 0 and skipping any it does not return; the
    // rows compare the result with lists written in sending order, open before call before close.
    static Commands received(const board_model *b)
    {
        Commands commands;
        for (int back = b->request_count - 1; back >= 0; --back)
            if (const board_request *r = board_request_at(b, back))
                commands << r->bytes[0];
        return commands;
    }

private slots:
    void initTestCase()
    {
        // Fails at once unless IF_TEST is set. The English default locale makes the window's tr()
        // texts and log lines match the English strings the rows expect.
        QVERIFY2(!qEnvironmentVariableIsEmpty("IF_TEST"), "run me through netns_run.sh");
        QLocale::setDefault(QLocale(QLocale::English));
    }
    // Runs before every test function: hv_deinit, then the fakes and boards are forgotten, so
    // nothing carries over. Each Widget is a local of the previous function and is already gone by
    // then.
    void init() { fakes.reset(); }

    // before and after bracket both calls, so every parsed stamp must fall between them. The first
    // line is 23 stamp characters, one blank and the five letters of "first", which makes 29.
    void log_line_stamps_local_time()
    {
        Widget w;
        const QDateTime before = QDateTime::currentDateTime();
        w.log_line(QStringLiteral("first"));
        w.log_line(QString());
        const QDateTime after = QDateTime::currentDateTime();

        const QStringList lines = WA::ui(w)->plainTextEdit_result->toPlainText().split('\n');
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].size(), 23 + 1 + 5);
        QCOMPARE(lines[0].mid(23), QStringLiteral(" first"));
        QCOMPARE(lines[1].mid(23), QStringLiteral(" ")); // an empty text still makes a line
        for (const QString &line : lines) {
            const QDateTime stamp =
                QDateTime::fromString(line.left(23), QStringLiteral("yyyy:MM:dd-hh:mm:ss.zzz"));
            QVERIFY2(stamp.isValid(), qPrintable(line));
            QVERIFY(stamp >= before && stamp <= after);
        }
        // Two blocks, so no empty trailing block is left behind the second line.
        QCOMPARE(WA::ui(w)->plainTextEdit_result->blockCount(), 2);
    }

    // Typed text stays in the first block, and the log line still becomes the last block.
    void log_line_goes_after_typed_text()
    {
        Widget w;
        QPlainTextEdit *pane = WA::ui(w)->plainTextEdit_result;
        QTest::keyClicks(pane, QStringLiteral("typed"));
        pane->moveCursor(QTextCursor::Start); // the cursor does not decide where lines go
        w.log_line(QStringLiteral("logged"));
        QCOMPARE(pane->blockCount(), 2);
        QCOMPARE(pane->document()->firstBlock().text(), QStringLiteral("typed"));
        QCOMPARE(pane->document()->lastBlock().text().mid(24), QStringLiteral("logged"));
    }

    // Six rows per transport, each with one fault knob. "board refuses the call" passes the
    // board's status 5 straight through, and "short answer" gives back the 300 set as the answer
    // length. Both open-failure rows expect the same two lines, even for serial. An unanswered
    // open probe was still sent, but a device that never opens receives no command at all.
    void access_sequence_data()
    {
        QTest::addColumn<bool>("serial");
        QTest::addColumn<QString>("knob");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<Commands>("commands");
        QTest::addColumn<int>("result");

        const QStringList ok = {"open hid success", "r_param success", "close hid success"};
        const QStringList failed = {"open hid success", "r_param fail", "close hid success"};
        const QStringList no_open = {"open hid fail", "open fail"};
        const Commands all = {HV_CMD_OPEN, HV_CMD_R_PARAM, HV_CMD_CLOSE};
        for (bool serial : {false, true}) {
            const char *kind = serial ? "serial " : "hid ";
            QTest::newRow(QByteArray(kind) + "success") << serial << "" << ok << all << 0;
            QTest::newRow(QByteArray(kind) + "board refuses the call")
                << serial << "status" << failed << all << 5;
            QTest::newRow(QByteArray(kind) + "short answer")
                << serial << "short" << failed << all << 300;
            QTest::newRow(QByteArray(kind) + "no answer to the call")
                << serial << "silent" << failed << all << int(HV_ERR_NO_ANSWER);
            QTest::newRow(QByteArray(kind) + "open probe unanswered")
                << serial << "open silent" << no_open << Commands{HV_CMD_OPEN} << int(HV_ERR_FAIL);
            QTest::newRow(QByteArray(kind) + "device does not open")
                << serial << "open fails" << no_open << Commands{} << int(HV_ERR_FAIL);
        }
    }
    void access_sequence()
    {
        QFETCH(bool, serial);
        QFETCH(QString, knob);
        QFETCH(QStringList, lines);
        QFETCH(Commands, commands);
        QFETCH(int, result);

        // Each row uses one board with serial number 10001, reached either as a serial port or
        // over USB HID.
        board_model *b = fakes.board(10001);
        const int id = serial ? fakes.serial("/dev/ttyS0", b) : fakes.hid(b, L"HVB10001");
        // Only one knob applies per row. "open fails" is tested with serial first, because the two
        // transports fail their open through different fake calls.
        if (knob == "status")
            board_set_status(b, HV_CMD_R_PARAM, 5);
        else if (knob == "short")
            board_set_answer_len(b, HV_CMD_R_PARAM, 300);
        else if (knob == "silent")
            board_set_silent(b, HV_CMD_R_PARAM, 1);
        else if (knob == "open silent")
            board_set_silent(b, HV_CMD_OPEN, 1);
        else if (knob == "open fails" && serial)
            fake_serial_fail(id, FAKE_SP_OPEN, 1);
        else if (knob == "open fails")
            fake_hid_fail_open(id, 1);

        // The window is built after the fakes exist, so its device box already lists them. The one
        // board is entry 0, ahead of the network addresses.
        Widget w;
        WA::ui(w)->comboBox_device->setCurrentIndex(0); // the namespace's address is current
        QCOMPARE(WA::ui(w)->comboBox_device->currentText(),
                 serial ? QStringLiteral("/dev/ttyS0") : QStringLiteral("HVB10001"));

        // Zeroing param means the sn check below can pass only if the call really filled it.
        hv_param param;
        std::memset(&param, 0, sizeof param);
        QStringList lines_at_success;
        // The success callback takes a copy of the log at the moment it runs. This lets the test
        // see which lines came before the close.
        const int got = w.board_access(
            w.tr("r_param success"), w.tr("r_param fail"),
            [&](int handle) { return hv_r_param(handle, &param); },
            [&] { lines_at_success = log_texts(w); });

        QCOMPARE(got, result);
        QCOMPARE(log_texts(w), lines);
        QCOMPARE(received(b), commands);
        if (result == 0) {
            QCOMPARE(param.sn, quint32(10001));
            // The action's own work comes before the close.
            QCOMPARE(lines_at_success, lines.mid(0, 2));
        } else {
            // On any failure the success callback never runs, so its copy stays empty.
            QVERIFY(lines_at_success.isEmpty());
        }
        // Closed again, whatever the call gave.
        QCOMPARE(serial ? fake_serial_is_open(id) : fake_hid_open_handles(), 0);
    }

    // The window's part of the Config tab: a malformed MAC text is logged.
    void params_in_the_form()
    {
        // relay_status 0x2 sets only bit 1, so relay 1 is checked and relay 0 is not.
        Widget w;
        hv_param param;
        std::memset(&param, 0, sizeof param);
        param.sn = 10001;
        param.relay_count = 2;
        param.relay_status = 0x2;
        w.show_params(param);
        QCOMPARE(WA::ui(w)->label_sn->text(), QStringLiteral("10001"));
        QVERIFY(!WA::ui(w)->checkBox_relay_0->isChecked());
        QVERIFY(WA::ui(w)->checkBox_relay_1->isChecked());

        // Five MAC groups make form_to_record return -7 and log one line. The valid six-group text
        // that follows adds no line and fills mac[5] with 0xFF.
        WA::ui(w)->lineEdit_mac->setText(QStringLiteral("aa:bb:cc:dd:ee"));
        QCOMPARE(w.form_to_record(param), -7);
        QCOMPARE(log_texts(w), QStringList{"mac format error"});

        WA::ui(w)->lineEdit_mac->setText(QStringLiteral("aa:bb:cc:dd:ee:ff"));
        QCOMPARE(w.form_to_record(param), 0);
        QCOMPARE(param.mac[5], quint8(0xFF));
        QCOMPARE(log_texts(w), QStringList{"mac format error"});
    }

    // A handle of 0 or more means the open worked. Open and close each log one line and send one
    // command.
    void open_and_close_by_hand()
    {
        board_model *b = fakes.board(10001);
        fakes.hid(b, L"HVB10001");
        Widget w;
        WA::ui(w)->comboBox_device->setCurrentIndex(0);
        const int handle = w.open_selected();
        QVERIFY(handle >= 0);
        w.close_handle(handle);
        QCOMPARE(log_texts(w), (QStringList{"open hid success", "close hid success"}));
        QCOMPARE(received(b), (Commands{HV_CMD_OPEN, HV_CMD_CLOSE}));
    }
};

// The .moc include is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(AccessTest)
#include "tst_console_access.moc"
