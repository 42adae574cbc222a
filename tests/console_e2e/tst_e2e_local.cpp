// Search, Read Config, Write Config and the relay panel for USB HID and
// serial entries: fake boards behind the device access library, the log
// lines of each access (open, the call's line, close) and the frames the
// board got. The window still runs in a test namespace: it binds its port
// and joins the group at start.
#include "e2e_fixture.h"

using Commands = QList<int>;
Q_DECLARE_METATYPE(Commands)

class LocalTest : public QObject
{
    Q_OBJECT

    FakeDevices fakes;

    // Commands the board received from the `since`-th request on.
    static Commands received_since(const board_model *b, int since)
    {
        Commands commands;
        for (int back = b->request_count - 1 - since; back >= 0; --back)
            if (const board_request *r = board_request_at(b, back))
                commands << r->bytes[0];
        return commands;
    }

    static QByteArray last_request(const board_model *b)
    {
        const board_request *r = board_request_at(b, 1); // the close came after it
        return r ? QByteArray(reinterpret_cast<const char *>(r->bytes), r->len) : QByteArray();
    }

    // A board on entry 0 of the device box, USB HID or serial; `id` is the
    // fakes' id of its device or port.
    board_model *attach(bool serial, int &id, quint8 relay_count = 8)
    {
        board_model *b = fakes.board(10001);
        b->param.relay_count = relay_count;
        id = serial ? fakes.serial("/dev/ttyS0", b) : fakes.hid(b, L"HVB10001");
        return b;
    }

    void fail_open(bool serial, int id)
    {
        if (serial)
            fake_serial_fail(id, FAKE_SP_OPEN, 1);
        else
            fake_hid_fail_open(id, 1);
    }

    // The board searched, listed and selected on entry 0; log emptied.
    void found(Widget &w)
    {
        WA::ui(w)->comboBox_device->setCurrentIndex(0);
        WA::ui(w)->pushButton_search->click();
        QCOMPARE(item_texts(w), QStringList{"10001"});
        WA::ui(w)->listWidget_device->setCurrentRow(0);
        WA::ui(w)->plainTextEdit_result->clear();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(!env("IF_TEST").isEmpty(), "run me through netns_run.sh");
        QLocale::setDefault(QLocale(QLocale::English));
    }
    void init() { fakes.reset(); }

    void actions_data()
    {
        QTest::addColumn<bool>("serial");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<Commands>("commands");

        struct Action {
            const char *name;
            int command;
            QStringList before; // the action's own line ahead of the access
            const char *success, *failure;
        };
        const Action actions[] = {
            {"search", HV_CMD_R_PARAM, {}, "search device success", "search device fail"},
            {"read", HV_CMD_R_PARAM, {}, "r_param success", "r_param fail"},
            {"write", HV_CMD_W_PARAM, {}, "w_param success", "w_param fail"},
            {"run", HV_CMD_RELAY, {}, "relay success", "relay fail"},
            {"all on", HV_CMD_RELAY, {"relay all on"}, "relay success", "relay fail"},
            {"all off", HV_CMD_RELAY, {"relay all off"}, "relay success", "relay fail"},
            {"box", HV_CMD_RELAY, {"relay 1:On"}, "relay success", "relay fail"},
        };
        for (bool serial : {false, true}) {
            for (const Action &a : actions) {
                const QByteArray name = QByteArray(serial ? "serial, " : "hid, ") + a.name;
                QTest::newRow(name + ", success")
                    << serial << a.name << "success"
                    << a.before + QStringList{"open hid success", a.success, "close hid success"}
                    << Commands{HV_CMD_OPEN, a.command, HV_CMD_CLOSE};
                QTest::newRow(name + ", the board refuses")
                    << serial << a.name << "refused"
                    << a.before + QStringList{"open hid success", a.failure, "close hid success"}
                    << Commands{HV_CMD_OPEN, a.command, HV_CMD_CLOSE};
                QTest::newRow(name + ", no open")
                    << serial << a.name << "no open" << a.before + QStringList{"open hid fail", "open fail"}
                    << Commands{};
            }
        }
    }
    void actions()
    {
        QFETCH(bool, serial);
        QFETCH(QString, action);
        QFETCH(QString, outcome);
        QFETCH(QStringList, lines);
        QFETCH(Commands, commands);
        int id = -1;
        board_model *b = attach(serial, id, 2);
        Widget w;
        Ui::Widget *ui = WA::ui(w);
        ui->comboBox_device->setCurrentIndex(0);
        QCOMPARE(ui->comboBox_device->currentData(TransportRole).toInt(),
                 serial ? HV_TRANSPORT_SERIAL : HV_TRANSPORT_HID);
        if (action != QLatin1String("search"))
            found(w);
        ui->lineEdit_udp_server->setText(QStringLiteral("hid.example"));
        ui->lineEdit_relay_pwd->setText(QStringLiteral("17"));
        ui->comboBox_command->setCurrentIndex(HV_RELAY_WRITE);
        ui->comboBox_relay->setCurrentIndex(2);
        ui->comboBox_on->setCurrentIndex(1);
        ui->checkBox_relay_5->setChecked(true);
        const QString shown_sn = ui->label_sn->text();
        const int since = b->request_count;
        if (outcome == QLatin1String("refused"))
            board_set_status(b, commands.at(1), 5); // the action's own command
        if (outcome == QLatin1String("no open"))
            fail_open(serial, id);

        if (action == QLatin1String("search"))
            ui->pushButton_search->click();
        else if (action == QLatin1String("read"))
            ui->pushButton_r_param->click();
        else if (action == QLatin1String("write"))
            ui->pushButton_w_param->click();
        else if (action == QLatin1String("run"))
            ui->pushButton_relay->click();
        else if (action == QLatin1String("all on"))
            ui->pushButton_relay_all_on->click();
        else if (action == QLatin1String("all off"))
            ui->pushButton_relay_all_off->click();
        else
            ui->checkBox_relay_0->click();

        QCOMPARE(log_texts(w), lines);
        QCOMPARE(received_since(b, since), commands);
        QCOMPARE(serial ? fake_serial_is_open(id) : fake_hid_open_handles(), 0); // closed again

        const bool ok = outcome == QLatin1String("success");
        const quint64 key = 10001; // address half 0
        if (action == QLatin1String("search")) {
            QCOMPARE(item_texts(w), ok ? QStringList{"10001"} : QStringList());
            QCOMPARE(WA::device_map(w).keys(), ok ? QList<quint64>{key} : QList<quint64>());
            QCOMPARE(ui->label_sn->text(), shown_sn); // the tab is not refreshed
            if (!ok) { // the board opens again afterwards
                board_set_status(b, HV_CMD_R_PARAM, -1);
                ui->pushButton_search->click();
                QCOMPARE(log_texts(w).mid(lines.size()),
                         (QStringList{"open hid success", "search device success", "close hid success"}));
            }
        } else if (action == QLatin1String("read")) {
            QCOMPARE(ui->label_sn->text(), QStringLiteral("10001")); // shown by the selection
            QCOMPARE(item_texts(w).size(), 1);
            QCOMPARE(ui->lineEdit_udp_server->text(),
                     ok ? QString() : QStringLiteral("hid.example")); // the read record shown
        } else if (action == QLatin1String("write")) {
            if (ok) {
                // The library writes the record from byte 16 on; the stored
                // record takes the tab's values.
                const QByteArray sent = last_request(b);
                QCOMPARE(sent.size(), HV_W_PARAM_LEN);
                const hv_param stored = WA::device_map(w).value(key);
                QCOMPARE(QByteArray(stored.udp_server), QByteArray("hid.example"));
                QCOMPARE(sent.mid(2), record_bytes(stored).mid(HV_W_PARAM_SKIP));
                QCOMPARE(QByteArray(b->param.udp_server), QByteArray("hid.example"));
            } else {
                QCOMPARE(QByteArray(WA::device_map(w).value(key).udp_server), QByteArray());
            }
        } else if (ok) {
            // Relay frames: mode 1, aux 1, password 17, then mask and on-bits.
            QByteArray payload;
            if (action == QLatin1String("run"))
                payload = QByteArray::fromHex("04 04");
            else if (action == QLatin1String("all on"))
                payload = QByteArray::fromHex("03 03"); // the board's two relays
            else if (action == QLatin1String("all off"))
                payload = QByteArray::fromHex("03 00");
            else
                payload = QByteArray::fromHex("01 01");
            QCOMPARE(last_request(b), request_head(HV_CMD_RELAY) + QByteArray::fromHex("01011100") + payload);
        }
        if (action.startsWith(QLatin1String("all"))) {
            // Relays 1 and 2 of the two: ticked or unticked whatever the
            // access gave; box 6 is no relay of this board and keeps its tick.
            const bool on = action == QLatin1String("all on");
            QCOMPARE(box_states(w), (QList<bool>{on, on, false, false, false, true, false, false}));
        }
    }

    void all_on_follows_the_relay_count_data()
    {
        QTest::addColumn<int>("relay_count");
        QTest::addColumn<int>("mask");
        QTest::newRow("none: no access at all") << 0 << 0x00;
        QTest::newRow("two") << 2 << 0x03;
        QTest::newRow("five") << 5 << 0x1F;
        QTest::newRow("eight") << 8 << 0xFF;
        QTest::newRow("twelve: the eight the panel has") << 12 << 0xFF;
    }
    void all_on_follows_the_relay_count()
    {
        QFETCH(int, relay_count);
        QFETCH(int, mask);
        int id = -1;
        board_model *b = attach(false, id, quint8(relay_count));
        Widget w;
        found(w);
        for (QCheckBox *box : WA::relay_boxes(w))
            box->setChecked(false);
        WA::ui(w)->lineEdit_relay_pwd->setText(QString());
        const int since = b->request_count;

        WA::ui(w)->pushButton_relay_all_on->click();
        if (relay_count == 0) {
            QCOMPARE(log_texts(w), QStringList{"relay all on"});
            QCOMPARE(received_since(b, since), Commands{});
        } else {
            QCOMPARE(last_request(b), request_head(HV_CMD_RELAY) + QByteArray::fromHex("01010000")
                                          + char(mask) + char(mask));
        }
        QCOMPARE(b->param.relay_status, quint32(mask));
        const QList<bool> states = box_states(w);
        for (int i = 0; i < 8; ++i)
            QCOMPARE(states[i], bool(mask >> i & 1)); // the boxes show what was sent
    }

    // On a USB HID entry the entry's board is switched, whichever board the
    // selected row shows (here one found on the network).
    void entry_board_is_switched_not_the_row()
    {
        int id = -1;
        board_model *b = attach(false, id);
        Widget w;
        hv_param other;
        std::memset(&other, 0, sizeof other);
        other.sn = 777;
        WA::ui(w)->comboBox_device->setCurrentIndex(1); // the network entry
        check_network_entry(w);
        deliver(w, {frame(HV_CMD_R_PARAM_MCAST, 0, record_bytes(other))});
        QCOMPARE(item_texts(w), QStringList{env("ADDR_TEST") + QStringLiteral(":777")});
        WA::ui(w)->listWidget_device->setCurrentRow(0);
        WA::ui(w)->comboBox_device->setCurrentIndex(0);
        WA::ui(w)->plainTextEdit_result->clear();

        WA::ui(w)->pushButton_relay->click();
        QCOMPARE(log_texts(w), (QStringList{"open hid success", "relay success", "close hid success"}));
        QCOMPARE(received_since(b, 0), (Commands{HV_CMD_OPEN, HV_CMD_RELAY, HV_CMD_CLOSE}));
    }

    void refused_with_an_empty_list()
    {
        int id = -1;
        board_model *b = attach(true, id);
        Widget w;
        WA::ui(w)->comboBox_device->setCurrentIndex(0);
        WA::ui(w)->pushButton_r_param->click();
        WA::ui(w)->pushButton_w_param->click();
        WA::ui(w)->pushButton_relay->click();
        QCOMPARE(log_texts(w), (QStringList{"no device", "no device", "no device"}));
        QCOMPARE(b->request_count, 0);
    }
};

QTEST_MAIN(LocalTest)
#include "tst_e2e_local.moc"
