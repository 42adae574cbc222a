// The parameter block between hv_param and the form: show_params and
// form_to_record on the real form applied to a plain QWidget.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>
#include <cstddef>
#include <cstring>
#include <memory>

#include "hv_device.h"
#include "param_form.h"
#include "ui_widget.h"

namespace {

// Translates the one text the parameter form looks up itself.
class FakeTranslator : public QTranslator
{
public:
    // Answers only the ("Widget", "Unknown Model") lookup. Every other lookup gets a null QString,
    // so it falls back to its source text.
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (qstrcmp(context, "Widget") == 0 && qstrcmp(source, "Unknown Model") == 0)
            return QStringLiteral("Modele inconnu");
        return QString();
    }
    // installTranslator returns false for a translator that reports itself empty, and model_name()
    // verifies the install. Claiming to be non-empty keeps that check true.
    bool isEmpty() const override { return false; }
};

// A record a board could send, every field in range of what the form shows.
hv_param sample_record()
{
    hv_param p;
    // Zeroing first clears padding, reserved fields and the bytes after each string's NUL.
    // round_trip_keeps_the_record compares whole records with memcmp, so those bytes must be
    // predictable.
    std::memset(&p, 0, sizeof p);
    // Above 2^31, so a signed display would show a negative number.
    p.sn = 4000000001u;
    p.sw_ver = 0x0203;
    // Shown as "V1.10": the low byte is printed in decimal, not hex.
    p.hw_ver = 0x010A;
    p.model = 3;
    std::strcpy(p.web_password, "secret");
    p.ip = 0xC0A80164;      // 192.168.1.100
    p.netmask = 0xFFFFFF00; // 255.255.255.0
    p.gateway = 0xC0A80101;
    p.dns = 0x08080808;
    p.dhcp = 1;
    // A leading zero byte and 0xFF check two-digit padding and lower-case hex.
    const uint8_t mac[6] = {0x00, 0x0A, 0xFF, 0x10, 0x20, 0x30};
    std::memcpy(p.mac, mac, 6);
    // 9600 sits at index 3 of the baud map {1200, 2400, 4800, 9600, ...}.
    p.rs485_baudrate = 9600;
    p.rs485_databits = 8;
    // Stop bits 2 is index 1 of the map {1, 2}. Parity 2 and CAN 11 are shown as the index itself.
    p.rs485_stopbits = 2;
    p.rs485_parity = 2;
    p.can_baudrate = 11;
    // 0x123 is shown in decimal as "291".
    p.can_id = 0x123;
    std::strcpy(p.udp_server, "udp.example.net");
    p.udp_port = 5000;
    std::strcpy(p.tcp_server, "10.1.2.3");
    p.tcp_port = 65535;
    std::strcpy(p.mqtt_server, "mqtt.example.net");
    p.mqtt_port = 1883;
    // Four digits, which the password edits can hold in full.
    p.relay_password = 9876;
    p.power_failure_recovery = 1;
    p.relay_count = 8;
    // 0xA5 alternates bits, so both checked and unchecked relays are tested.
    p.relay_status = 0xA5;
    for (int i = 0; i < 8; ++i)
        p.key_type[i] = uint8_t(i % 3);
    std::strcpy(p.router_ssid, "home-net");
    std::strcpy(p.router_password, "wifi-pass");
    // keep_alive 60 and momentary 200 lie inside the ranges the collect accepts (0–120 and 0–255).
    p.keep_alive = 60;
    p.momentary_time = 200;
    return p;
}

// A record whose every byte differs from its neighbours, to see which bytes
// a collect changes.
hv_param pattern_record()
{
    hv_param p;
    auto *b = reinterpret_cast<unsigned char *>(&p);
    for (std::size_t i = 0; i < sizeof p; ++i)
        b[i] = static_cast<unsigned char>(i * 7 + 3);
    return p;
}

const unsigned char *bytes(const hv_param &p)
{
    return reinterpret_cast<const unsigned char *>(&p);
}

} // namespace

class TestParamForm : public QObject
{
    Q_OBJECT

private:
    // Rebuilt around each test by init and cleanup, so no form state leaks between tests. ui only
    // holds pointers to widgets that setupUi parents to host.
    std::unique_ptr<QWidget> host;
    std::unique_ptr<Ui::Widget> ui;

    // Looks the per-index widgets up by object name. Key boxes and relay boxes are numbered 0 to
    // 7.
    QComboBox *key(int i) const { return host->findChild<QComboBox *>(QStringLiteral("comboBox_key%1_type").arg(i)); }
    QCheckBox *relay(int i) const { return host->findChild<QCheckBox *>(QStringLiteral("checkBox_relay_%1").arg(i)); }
    QLineEdit *edit(const QString &name) const { return host->findChild<QLineEdit *>(name); }
    QComboBox *combo(const QString &name) const { return host->findChild<QComboBox *>(name); }

    // Collects the form into a copy of `base` and checks that it succeeds.
    hv_param collect(const hv_param &base)
    {
        // Works on a copy, so the caller's base stays intact for byte-by-byte comparison. A
        // non-Collected result is only warned about, leaving the field checks to report what went
        // wrong.
        hv_param p = base;
        const int rc = param_form::form_to_record(ui.get(), p);
        if (rc != param_form::Collected)
            qWarning("form_to_record gave %d", rc);
        return p;
    }

private slots:
    void init()
    {
        host.reset(new QWidget);
        ui.reset(new Ui::Widget);
        ui->setupUi(host.get());
    }
    void cleanup()
    {
        ui.reset();
        host.reset();
    }

    void shows_every_field()
    {
        const hv_param p = sample_record();
        // Every field is shown from one record. The checks below cover each widget the record
        // feeds.
        param_form::show_params(ui.get(), p);

        QCOMPARE(ui->label_sn->text(), QStringLiteral("4000000001"));
        QCOMPARE(ui->label_sw_ver->text(), QStringLiteral("V2.3"));
        QCOMPARE(ui->label_hw_ver->text(), QStringLiteral("V1.10"));
        QCOMPARE(ui->label_model->text(), param_form::model_name(3));
        QCOMPARE(ui->lineEdit_web_password->text(), QStringLiteral("secret"));
        QCOMPARE(ui->lineEdit_ip->text(), QStringLiteral("192.168.1.100"));
        QCOMPARE(ui->lineEdit_netmask->text(), QStringLiteral("255.255.255.0"));
        QCOMPARE(ui->lineEdit_gateway->text(), QStringLiteral("192.168.1.1"));
        QCOMPARE(ui->lineEdit_dns->text(), QStringLiteral("8.8.8.8"));
        QCOMPARE(ui->comboBox_dhcp->currentIndex(), 1);
        QCOMPARE(ui->lineEdit_mac->text(), QStringLiteral("00:0a:ff:10:20:30"));
        QCOMPARE(ui->comboBox_rs485_baudrate->currentIndex(), 3);
        QCOMPARE(ui->comboBox_rs485_databits->currentIndex(), 0);
        QCOMPARE(ui->comboBox_rs485_stopbits->currentIndex(), 1);
        QCOMPARE(ui->comboBox_rs485_parity->currentIndex(), 2);
        QCOMPARE(ui->comboBox_can_baudrate->currentIndex(), 11);
        QCOMPARE(ui->lineEdit_can_id->text(), QStringLiteral("291"));
        QCOMPARE(ui->lineEdit_udp_server->text(), QStringLiteral("udp.example.net"));
        QCOMPARE(ui->lineEdit_udp_port->text(), QStringLiteral("5000"));
        QCOMPARE(ui->lineEdit_tcp_server->text(), QStringLiteral("10.1.2.3"));
        QCOMPARE(ui->lineEdit_tcp_port->text(), QStringLiteral("65535"));
        QCOMPARE(ui->lineEdit_mqtt_server->text(), QStringLiteral("mqtt.example.net"));
        QCOMPARE(ui->lineEdit_mqtt_port->text(), QStringLiteral("1883"));
        // relay_password feeds both lineEdit_password and lineEdit_relay_pwd, but only the first
        // is collected (see relay_password_from_config_tab_only).
        QCOMPARE(ui->lineEdit_password->text(), QStringLiteral("9876"));
        QCOMPARE(ui->lineEdit_relay_pwd->text(), QStringLiteral("9876"));
        QCOMPARE(ui->comboBox_power_failure_recovery->currentIndex(), 1);
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(key(i)->currentIndex(), i % 3);
            // Relay box i is checked exactly when bit i of relay_status is set.
            QCOMPARE(relay(i)->isChecked(), bool((0xA5 >> i) & 1));
        }
        QCOMPARE(ui->lineEdit_router_ssid->text(), QStringLiteral("home-net"));
        QCOMPARE(ui->lineEdit_router_pwd->text(), QStringLiteral("wifi-pass"));
        QCOMPARE(ui->lineEdit_keep_alive->text(), QStringLiteral("60"));
        QCOMPARE(ui->lineEdit_mementary_100ms->text(), QStringLiteral("200"));
    }

    // What a board sent comes back byte for byte when nobody edits the form.
    void round_trip_keeps_the_record()
    {
        const hv_param p = sample_record();
        param_form::show_params(ui.get(), p);
        // Starting from the pattern means any byte the collect fails to write differs from p.
        hv_param back = pattern_record();
        // Bytes the collect does not write come from the stored record.
        std::memcpy(&back, &p, 16);
        back.reserved0 = p.reserved0;
        back.relay_count = p.relay_count;
        back.relay_status = p.relay_status;
        // The whole key_type array is copied, because only the first relay_count (8 here) entries
        // are collected.
        std::memcpy(back.key_type, p.key_type, sizeof p.key_type);
        std::memcpy(back.reserved1, p.reserved1, sizeof p.reserved1);
        // The collect keeps can_id's top three bits from the base and writes the low 29 bits from
        // the form. Clearing the base makes those top bits match p's, which are zero.
        back.can_id = 0;
        QCOMPARE(param_form::form_to_record(ui.get(), back), int(param_form::Collected));
        // Compares every byte including padding, which is why sample_record zeroes the record
        // first.
        QVERIFY(std::memcmp(&back, &p, sizeof p) == 0);
    }

    void version_rule_data()
    {
        QTest::addColumn<quint32>("value");
        QTest::addColumn<QString>("text");
        // The text is "V" + (value >> 8) + "." + (value & 0xFF), both in decimal. So 0xFFFFFFFF
        // gives 16777215 and 255.
        QTest::newRow("2.0") << 0x0200u << "V2.0";
        QTest::newRow("1.10") << 0x010Au << "V1.10";
        QTest::newRow("1.5") << 0x0105u << "V1.5";
        QTest::newRow("zero") << 0u << "V0.0";
        QTest::newRow("upper 24 bits") << 0xFFFFFFFFu << "V16777215.255";
    }
    void version_rule()
    {
        QFETCH(quint32, value);
        QFETCH(QString, text);
        hv_param p = sample_record();
        p.sw_ver = value;
        p.hw_ver = value;
        param_form::show_params(ui.get(), p);
        QCOMPARE(ui->label_sw_ver->text(), text);
        QCOMPARE(ui->label_hw_ver->text(), text);
    }

    void model_table()
    {
        QSet<QString> seen;
        // Every index below ModelCount must have a non-empty, printable-ASCII name that differs
        // from "Unknown Model". The set size then proves all names are distinct.
        for (quint32 m = 0; m < param_form::ModelCount; ++m) {
            const QString name = param_form::model_name(m);
            QVERIFY2(!name.isEmpty(), qPrintable(QString::number(m)));
            QVERIFY2(name != QLatin1String("Unknown Model"), qPrintable(name));
            for (QChar c : name)
                QVERIFY2(c.unicode() >= 0x20 && c.unicode() < 0x7F, qPrintable(name));
            seen.insert(name);
        }
        QCOMPARE(seen.size(), int(param_form::ModelCount));
    }

    void model_name_data()
    {
        QTest::addColumn<quint32>("model");
        QTest::addColumn<bool>("known");
        // Per these rows, 0 to 35 have names and anything from 36 up, including the top-bit
        // values, does not.
        QTest::newRow("0") << 0u << true;
        QTest::newRow("35, the last") << 35u << true;
        QTest::newRow("36") << 36u << false;
        QTest::newRow("0x80000000") << 0x80000000u << false;
        QTest::newRow("all bits") << 0xFFFFFFFFu << false;
    }
    void model_name()
    {
        QFETCH(quint32, model);
        QFETCH(bool, known);
        hv_param p = sample_record();
        p.model = model;
        param_form::show_params(ui.get(), p);
        if (known) {
            QCOMPARE(ui->label_model->text(), param_form::model_name(model));
            QVERIFY(ui->label_model->text() != QLatin1String("Unknown Model"));
        } else {
            // Without a translator the fallback text shows in English.
            QCOMPARE(ui->label_model->text(), QStringLiteral("Unknown Model"));
            FakeTranslator tr;
            QVERIFY(QCoreApplication::installTranslator(&tr));
            // Showing again with the translator installed proves the fallback text is looked up
            // through the "Widget" context on each show_params call. The translator lives on the
            // stack, so it is removed before it goes out of scope.
            param_form::show_params(ui.get(), p);
            QCoreApplication::removeTranslator(&tr);
            QCOMPARE(ui->label_model->text(), QStringLiteral("Modele inconnu"));
        }
    }

    void mac_shown_data()
    {
        QTest::addColumn<QByteArray>("mac");
        QTest::addColumn<QString>("text");
        // Each byte is two lower-case hex digits, joined by colons.
        QTest::newRow("leading zeros") << QByteArray("\x00\x0A\xFF\x10\x20\x30", 6) << "00:0a:ff:10:20:30";
        QTest::newRow("lower case") << QByteArray("\x0A\x1B\x2C\x3D\x4E\x5F", 6) << "0a:1b:2c:3d:4e:5f";
    }
    void mac_shown()
    {
        QFETCH(QByteArray, mac);
        QFETCH(QString, text);
        hv_param p = sample_record();
        std::memcpy(p.mac, mac.constData(), 6);
        param_form::show_params(ui.get(), p);
        QCOMPARE(ui->lineEdit_mac->text(), text);
    }

    void mac_read_back_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("mac");
        // Each of the first six colon parts is parsed as hex, so single digits and mixed case are
        // accepted.
        QTest::newRow("mixed case, one digit") << "0A:0b:C:d:e:F" << QByteArray("\x0A\x0B\x0C\x0D\x0E\x0F", 6);
        // Parts after the sixth are ignored.
        QTest::newRow("seventh part ignored") << "aa:bb:cc:dd:ee:ff:11" << QByteArray("\xAA\xBB\xCC\xDD\xEE\xFF", 6);
        // A part that does not parse becomes 0. That covers empty parts, non-hex text, a minus
        // sign and a value too large for 32 bits.
        QTest::newRow("empty part") << "aa::cc:dd:ee:ff" << QByteArray("\xAA\x00\xCC\xDD\xEE\xFF", 6);
        // Only the low 8 bits are kept: 0x1FF gives 0xFF.
        QTest::newRow("low 8 bits") << "1ff:2:3:4:5:6" << QByteArray("\xFF\x02\x03\x04\x05\x06", 6);
        QTest::newRow("not hex") << "zz:bb:cc:dd:ee:-1" << QByteArray("\x00\xBB\xCC\xDD\xEE\x00", 6);
        QTest::newRow("too large for 32 bits") << "123456789:1:2:3:4:5" << QByteArray("\x00\x01\x02\x03\x04\x05", 6);
        // Five colons make six empty parts, which is enough to be accepted, and each part becomes
        // 0.
        QTest::newRow("five colons, all empty") << ":::::" << QByteArray(6, '\0');
    }
    void mac_read_back()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, mac);
        // Showing the sample first fills every other field with valid values, so only the MAC text
        // decides the outcome.
        param_form::show_params(ui.get(), sample_record());
        ui->lineEdit_mac->setText(text);
        const hv_param p = collect(pattern_record());
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(p.mac), 6), mac);
    }

    void mac_failure_data()
    {
        QTest::addColumn<QString>("text");
        // Fewer than six colon parts is an error. An empty string or a dash-separated string
        // splits into a single part.
        QTest::newRow("five parts") << "aa:bb:cc:dd:ee";
        QTest::newRow("empty") << "";
        QTest::newRow("dashes") << "aa-bb-cc-dd-ee-ff";
    }
    // Only dhcp and the four addresses are in the record; the focus is on the
    // MAC field.
    void mac_failure()
    {
        QFETCH(QString, text);
        param_form::show_params(ui.get(), sample_record());
        ui->lineEdit_mac->setText(text);
        // The config tab and the window are made visible so focus can move. Focus starts on
        // lineEdit_ip, so a move to lineEdit_mac is observable.
        ui->tabWidget->setCurrentWidget(ui->tab_config);
        host->show();
        ui->lineEdit_ip->setFocus();

        const hv_param before = pattern_record();
        hv_param p = before;
        QCOMPARE(param_form::form_to_record(ui.get(), p), int(param_form::MacFormatError));
        // On failure the collect puts the focus on the MAC edit.
        QCOMPARE(host->focusWidget(), static_cast<QWidget *>(ui->lineEdit_mac));

        QCOMPARE(p.dhcp, uint8_t(1));
        QCOMPARE(p.ip, 0xC0A80164u);
        QCOMPARE(p.netmask, 0xFFFFFF00u);
        QCOMPARE(p.gateway, 0xC0A80101u);
        QCOMPARE(p.dns, 0x08080808u);
        // Only dhcp and the ip to dns span may differ from before. Everything after the MAC is
        // left as the pattern, so the collect stops at the error. The range assumes ip, netmask,
        // gateway and dns are laid out in that order.
        for (std::size_t i = 0; i < sizeof p; ++i) {
            const bool written = (i >= offsetof(hv_param, ip) && i < offsetof(hv_param, dns) + 4)
                                 || i == offsetof(hv_param, dhcp);
            if (!written)
                QVERIFY2(bytes(p)[i] == bytes(before)[i], qPrintable(QString("byte %1").arg(i)));
        }
    }

    void address_shown_data()
    {
        QTest::addColumn<quint32>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0u << "0.0.0.0";
        // The most significant byte is printed first.
        QTest::newRow("most significant first") << 0xC0A80164u << "192.168.1.100";
        QTest::newRow("all ones") << 0xFFFFFFFFu << "255.255.255.255";
    }
    void address_shown()
    {
        QFETCH(quint32, value);
        QFETCH(QString, text);
        hv_param p = sample_record();
        p.ip = p.netmask = p.gateway = p.dns = value;
        param_form::show_params(ui.get(), p);
        QCOMPARE(ui->lineEdit_ip->text(), text);
        QCOMPARE(ui->lineEdit_netmask->text(), text);
        QCOMPARE(ui->lineEdit_gateway->text(), text);
        QCOMPARE(ui->lineEdit_dns->text(), text);
    }

    void address_read_back_data()
    {
        QTest::addColumn<int>("field"); // 0 ip, 1 netmask, 2 gateway, 3 dns
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("value");
        // Text that is not a dotted IPv4 address writes 0 without failing the collect. That covers
        // an octet over 255, empty text, letters, a fifth part and IPv6.
        QTest::newRow("ip 300") << 0 << "192.168.1.300" << 0u;
        QTest::newRow("ip empty") << 0 << "" << 0u;
        QTest::newRow("netmask letters") << 1 << "mask" << 0u;
        QTest::newRow("gateway five parts") << 2 << "1.2.3.4.5" << 0u;
        QTest::newRow("dns ipv6") << 3 << "fe80::1" << 0u;
        QTest::newRow("dns valid") << 3 << "10.0.0.1" << 0x0A000001u;
        QTest::newRow("ip broadcast") << 0 << "255.255.255.255" << 0xFFFFFFFFu;
    }
    // Each address field is read by itself: a bad one leaves the others.
    void address_read_back()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(quint32, value);
        param_form::show_params(ui.get(), sample_record());
        QLineEdit *edits[4] = {ui->lineEdit_ip, ui->lineEdit_netmask, ui->lineEdit_gateway, ui->lineEdit_dns};
        edits[field]->setText(text);
        const hv_param p = collect(pattern_record());
        // The unedited fields keep the values shown from sample_record.
        quint32 expected[4] = {0xC0A80164u, 0xFFFFFF00u, 0xC0A80101u, 0x08080808u};
        expected[field] = value;
        const quint32 got[4] = {p.ip, p.netmask, p.gateway, p.dns};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(got[i], expected[i]);
    }

    // Combo boxes: the three RS485 value maps, then the fields that hold the
    // box's index itself (-1 for a box left without a current item).
    void combo_fields_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("width");
        QTest::addColumn<quint32>("value");
        QTest::addColumn<int>("index");
        QTest::addColumn<quint32>("written");
        // Byte offsets of the mapped fields, so one data row can name any field and its width.
        const int baud = offsetof(hv_param, rs485_baudrate), data = offsetof(hv_param, rs485_databits),
                  stop = offsetof(hv_param, rs485_stopbits);
        const quint32 rates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
        for (int i = 0; i < 8; ++i)
            QTest::newRow(qPrintable(QString("baud %1").arg(rates[i])))
                << "comboBox_rs485_baudrate" << baud << 4 << rates[i] << i << rates[i];
        // A value missing from the map shows index 0, so the collect writes back the map's first
        // entry, 1200.
        QTest::newRow("baud 14400 not in map") << "comboBox_rs485_baudrate" << baud << 4 << 14400u << 0 << 1200u;
        QTest::newRow("baud 0") << "comboBox_rs485_baudrate" << baud << 4 << 0u << 0 << 1200u;
        QTest::newRow("databits 8") << "comboBox_rs485_databits" << data << 4 << 8u << 0 << 8u;
        // The data-bits map has only 8. 7 shows index 0 and is written back as 8.
        QTest::newRow("databits 7") << "comboBox_rs485_databits" << data << 4 << 7u << 0 << 8u;
        QTest::newRow("stopbits 1") << "comboBox_rs485_stopbits" << stop << 4 << 1u << 0 << 1u;
        QTest::newRow("stopbits 2") << "comboBox_rs485_stopbits" << stop << 4 << 2u << 1 << 2u;
        // The stop-bits map is {1, 2}. 3 falls back to index 0 and becomes 1.
        QTest::newRow("stopbits 3") << "comboBox_rs485_stopbits" << stop << 4 << 3u << 0 << 1u;
        const int dhcp = offsetof(hv_param, dhcp), par = offsetof(hv_param, rs485_parity),
                  can = offsetof(hv_param, can_baudrate), pfr = offsetof(hv_param, power_failure_recovery);
        QTest::newRow("dhcp 0") << "comboBox_dhcp" << dhcp << 1 << 0u << 0 << 0u;
        QTest::newRow("dhcp 1") << "comboBox_dhcp" << dhcp << 1 << 1u << 1 << 1u;
        // A value with no matching item leaves the box at -1. -1 written into a 1-byte field reads
        // back as 0xFF, and into a 4-byte field as 0xFFFFFFFF.
        QTest::newRow("dhcp 5, no item") << "comboBox_dhcp" << dhcp << 1 << 5u << -1 << 0xFFu;
        QTest::newRow("parity 2") << "comboBox_rs485_parity" << par << 4 << 2u << 2 << 2u;
        QTest::newRow("parity 7, no item") << "comboBox_rs485_parity" << par << 4 << 7u << -1 << 0xFFFFFFFFu;
        QTest::newRow("parity all bits") << "comboBox_rs485_parity" << par << 4 << 0xFFFFFFFFu << -1 << 0xFFFFFFFFu;
        QTest::newRow("can 12, 1 Mbit/s") << "comboBox_can_baudrate" << can << 4 << 12u << 12 << 12u;
        QTest::newRow("can 13, no item") << "comboBox_can_baudrate" << can << 4 << 13u << -1 << 0xFFFFFFFFu;
        QTest::newRow("recovery 1") << "comboBox_power_failure_recovery" << pfr << 1 << 1u << 1 << 1u;
        QTest::newRow("recovery 2, no item") << "comboBox_power_failure_recovery" << pfr << 1 << 2u << -1 << 0xFFu;
    }
    void combo_fields()
    {
        QFETCH(QString, box);
        QFETCH(int, offset);
        QFETCH(int, width);
        QFETCH(quint32, value);
        QFETCH(int, index);
        QFETCH(quint32, written);
        hv_param p = sample_record();
        // Places the low `width` bytes of value into the field at offset.
        std::memcpy(reinterpret_cast<char *>(&p) + offset, &value, width);
        param_form::show_params(ui.get(), p);
        QCOMPARE(combo(box)->currentIndex(), index);
        // Collecting into the pattern ensures the read-back value comes from the box, not from the
        // base.
        const hv_param back = collect(pattern_record());
        quint32 got = 0;
        // got starts at zero, so a 1-byte field reads back zero-extended.
        std::memcpy(&got, reinterpret_cast<const char *>(&back) + offset, width);
        QCOMPARE(got, written);
    }

    // A map box that lost its current item must not index past the map.
    void value_map_without_current_item()
    {
        param_form::show_params(ui.get(), sample_record());
        // Index -1 in a value map falls back to the map's first entry rather than reading outside
        // it.
        ui->comboBox_rs485_baudrate->setCurrentIndex(-1);
        ui->comboBox_rs485_databits->setCurrentIndex(-1);
        ui->comboBox_rs485_stopbits->setCurrentIndex(-1);
        const hv_param p = collect(pattern_record());
        QCOMPARE(p.rs485_baudrate, 1200u);
        QCOMPARE(p.rs485_databits, 8u);
        QCOMPARE(p.rs485_stopbits, 1u);
    }

    void can_id_data()
    {
        QTest::addColumn<quint32>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("written");
        // The edit shows only the low 29 bits in decimal: 0xE0000005 shows 5, and 0x40000000 shows
        // 0. Written = (stored & 0xE0000000) | (parsed & 0x1FFFFFFF).
        QTest::newRow("top bits kept") << 0xE0000005u << "5" << "7" << 0xE0000007u;
        // 2^29 has no low 29 bits set, so only the stored top bits remain: 0xE0000000.
        QTest::newRow("2^29 keeps low bits") << 0xE0000005u << "5" << "536870912" << 0xE0000000u;
        QTest::newRow("2^29 + 1") << 0x00000005u << "5" << "536870913" << 0x00000001u;
        // 4294967295 & 0x1FFFFFFF = 0x1FFFFFFF, combined with the stored top bits 0x40000000 gives
        // 0x5FFFFFFF.
        QTest::newRow("32-bit max") << 0x40000000u << "0" << "4294967295" << 0x5FFFFFFFu;
        // Text that does not fit 32 bits, or is letters or negative, parses as 0, leaving only the
        // top bits.
        QTest::newRow("too large") << 0xA0000001u << "1" << "4294967296" << 0xA0000000u;
        QTest::newRow("letters") << 0x20000009u << "9" << "x1" << 0x20000000u;
        QTest::newRow("minus") << 0x00000009u << "9" << "-1" << 0x00000000u;
    }
    void can_id()
    {
        QFETCH(quint32, stored);
        QFETCH(QString, shown);
        QFETCH(QString, text);
        QFETCH(quint32, written);
        hv_param p = sample_record();
        p.can_id = stored;
        param_form::show_params(ui.get(), p);
        QCOMPARE(ui->lineEdit_can_id->text(), shown);
        ui->lineEdit_can_id->setText(text);
        // Collecting into the same record that was shown supplies the stored top bits.
        QCOMPARE(collect(p).can_id, written);
    }

    void ports_data()
    {
        QTest::addColumn<quint32>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("written");
        // A value above 65535 from a board is shown as is. It cannot be written back and becomes
        // 0, as do 65536, letters, empty text and a minus sign.
        QTest::newRow("70000 from a board") << 70000u << "70000" << "70000" << 0u;
        QTest::newRow("65535") << 1u << "1" << "65535" << 65535u;
        QTest::newRow("65536") << 1u << "1" << "65536" << 0u;
        QTest::newRow("letters") << 1u << "1" << "80a" << 0u;
        QTest::newRow("empty") << 1u << "1" << "" << 0u;
        QTest::newRow("minus") << 1u << "1" << "-80" << 0u;
        QTest::newRow("all bits") << 0xFFFFFFFFu << "4294967295" << "0" << 0u;
    }
    // Each port is 16 bits in the form, stored zero-extended in 32.
    void ports()
    {
        QFETCH(quint32, stored);
        QFETCH(QString, shown);
        QFETCH(QString, text);
        QFETCH(quint32, written);
        hv_param p = sample_record();
        p.udp_port = p.tcp_port = p.mqtt_port = stored;
        param_form::show_params(ui.get(), p);
        for (QLineEdit *e : {ui->lineEdit_udp_port, ui->lineEdit_tcp_port, ui->lineEdit_mqtt_port}) {
            QCOMPARE(e->text(), shown);
            e->setText(text);
        }
        const hv_param back = collect(pattern_record());
        QCOMPARE(back.udp_port, written);
        QCOMPARE(back.tcp_port, written);
        QCOMPARE(back.mqtt_port, written);
    }

    void relay_password_data()
    {
        QTest::addColumn<quint16>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<quint16>("written");
        QTest::newRow("4 digits") << quint16(9999) << "9999" << quint16(9999);
        QTest::newRow("0") << quint16(0) << "0" << quint16(0);
        // The password edits hold at most four characters, so 12345 shows as "1234" and is written
        // back as 1234.
        QTest::newRow("12345 cut by the field") << quint16(12345) << "1234" << quint16(1234);
    }
    void relay_password()
    {
        QFETCH(quint16, stored);
        QFETCH(QString, shown);
        QFETCH(quint16, written);
        hv_param p = sample_record();
        p.relay_password = stored;
        param_form::show_params(ui.get(), p);
        QCOMPARE(ui->lineEdit_password->text(), shown);
        QCOMPARE(ui->lineEdit_relay_pwd->text(), shown);
        // The value written must come from the form, since the base is the pattern.
        QCOMPARE(collect(pattern_record()).relay_password, written);
    }

    // Only lineEdit_password goes to the record.
    void relay_password_from_config_tab_only()
    {
        param_form::show_params(ui.get(), sample_record());
        ui->lineEdit_password->setText(QStringLiteral("42"));
        ui->lineEdit_relay_pwd->setText(QStringLiteral("7777"));
        // 42 comes from lineEdit_password. The 7777 typed on the relay tab is never collected.
        QCOMPARE(collect(pattern_record()).relay_password, quint16(42));
    }

    void timing_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("written");
        const QString ka = QStringLiteral("lineEdit_keep_alive"), mo = QStringLiteral("lineEdit_mementary_100ms");
        QTest::newRow("keep-alive 0") << ka << "0" << 0;
        QTest::newRow("keep-alive 120") << ka << "120" << 120;
        // keep_alive accepts 0 to 120. Any larger number becomes 30, and unparsable or empty text
        // becomes 0.
        QTest::newRow("keep-alive 121") << ka << "121" << 30;
        QTest::newRow("keep-alive 255") << ka << "255" << 30;
        QTest::newRow("keep-alive 300") << ka << "300" << 30;
        QTest::newRow("keep-alive 9999") << ka << "9999" << 30;
        QTest::newRow("keep-alive empty") << ka << "" << 0;
        QTest::newRow("keep-alive letters") << ka << "ab" << 0;
        QTest::newRow("momentary 0") << mo << "0" << 0;
        QTest::newRow("momentary 255") << mo << "255" << 255;
        // momentary_time accepts 0 to 255. Larger numbers become 5, and empty text becomes 0.
        QTest::newRow("momentary 256") << mo << "256" << 5;
        QTest::newRow("momentary 1000") << mo << "1000" << 5;
        QTest::newRow("momentary empty") << mo << "" << 0;
    }
    void timing()
    {
        QFETCH(QString, edit);
        QFETCH(QString, text);
        QFETCH(int, written);
        param_form::show_params(ui.get(), sample_record());
        // `this->` is needed because the QString parameter `edit` hides the member function of the
        // same name.
        this->edit(edit)->setText(text);
        const hv_param p = collect(pattern_record());
        QCOMPARE(int(edit.contains("keep") ? p.keep_alive : p.momentary_time), written);
    }

    void timing_shown()
    {
        hv_param p = sample_record();
        // show_params displays stored timings unchanged, even 255, which the collect would turn
        // into 30.
        p.keep_alive = 255;
        p.momentary_time = 0;
        param_form::show_params(ui.get(), p);
        QCOMPARE(ui->lineEdit_keep_alive->text(), QStringLiteral("255"));
        QCOMPARE(ui->lineEdit_mementary_100ms->text(), QStringLiteral("0"));
    }

    void relay_bound_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("bound");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("2") << 2 << 2;
        QTest::newRow("7") << 7 << 7;
        QTest::newRow("8") << 8 << 8;
        // The bound is min(relay_count, 8), so 9 and 255 behave as 8.
        QTest::newRow("9 works as 8") << 9 << 8;
        QTest::newRow("255 works as 8") << 255 << 8;
    }
    // Keys and relays at and above the bound keep what an earlier board
    // showed, and only keys below it are collected.
    void relay_bound()
    {
        QFETCH(int, count);
        QFETCH(int, bound);

        hv_param first = sample_record();
        first.relay_count = 8;
        // The first show checks all eight relays and sets every key to index 2. This leaves values
        // that a second show must either replace or keep.
        first.relay_status = 0xFF;
        for (int i = 0; i < 8; ++i)
            first.key_type[i] = 2;
        param_form::show_params(ui.get(), first);

        // clicked is only emitted by user clicks or click(), so zero counts prove show_params
        // changes the boxes without announcing a click.
        QList<QSignalSpy *> clicks;
        for (int i = 0; i < 8; ++i)
            clicks << new QSignalSpy(relay(i), &QCheckBox::clicked);

        hv_param second = sample_record();
        second.relay_count = uint8_t(count);
        // The low byte is zero, so every relay below the bound is shown unchecked. The bits above
        // 8 are set but have no box.
        second.relay_status = 0xFFFFFF00u; // every shown relay off
        for (int i = 0; i < 32; ++i)
            second.key_type[i] = 1;
        param_form::show_params(ui.get(), second);

        for (int i = 0; i < 8; ++i) {
            QCOMPARE(key(i)->currentIndex(), i < bound ? 1 : 2);
            QCOMPARE(relay(i)->isChecked(), i >= bound);
            QCOMPARE(clicks[i]->count(), 0); // the relay panel hears nothing
        }
        // The spies are not parented, so they are deleted here.
        qDeleteAll(clicks);

        // Every key is set to 0, but only keys below the bound may reach the record. The bound is
        // taken from the base's relay_count.
        for (int i = 0; i < 8; ++i)
            key(i)->setCurrentIndex(0);
        hv_param base = pattern_record();
        base.relay_count = uint8_t(count);
        const hv_param p = collect(base);
        for (int i = 0; i < 32; ++i)
            QCOMPARE(int(p.key_type[i]), i < bound ? 0 : int(base.key_type[i]));
    }

    // relay_count comes from the record, not from what the form showed last.
    void relay_bound_read_from_record()
    {
        hv_param shown = sample_record();
        shown.relay_count = 8;
        param_form::show_params(ui.get(), shown);
        hv_param base = pattern_record();
        base.relay_count = 2;
        const hv_param p = collect(base);
        // Keys 0 and 1 hold 0 and 1 from sample_record's i % 3. Base relay_count 2 limits the
        // collect to them, even though 8 relays were shown.
        QCOMPARE(int(p.key_type[0]), 0);
        QCOMPARE(int(p.key_type[1]), 1);
        for (int i = 2; i < 32; ++i)
            QCOMPARE(p.key_type[i], base.key_type[i]);
    }

    // Every byte that the collect does not own keeps the caller's value,
    // whatever the form holds.
    void untouched_bytes_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("from_board");
        QTest::newRow("defaults, 0 relays") << 0 << false;
        QTest::newRow("defaults, 3 relays") << 3 << false;
        QTest::newRow("board shown, 8 relays") << 8 << true;
        QTest::newRow("board shown, 200 relays") << 200 << true;
    }
    void untouched_bytes()
    {
        QFETCH(int, count);
        QFETCH(bool, from_board);
        // Covers both a form still at its defaults and a form that was filled from a board.
        if (from_board)
            param_form::show_params(ui.get(), sample_record());
        hv_param before = pattern_record();
        before.relay_count = uint8_t(count);
        hv_param p = before;
        QCOMPARE(param_form::form_to_record(ui.get(), p), int(param_form::Collected));

        // 200 relays still bound the keys at 8.
        const std::size_t bound = std::size_t(qMin(count, 8));
        auto kept = [&](std::size_t i) {
            // The bytes the collect must leave alone: the 16-byte header, reserved0, relay_count,
            // everything from relay_status up to key_type, the key_type entries from the bound up
            // to router_ssid, and reserved1 onward.
            return i < offsetof(hv_param, web_password) // sn, versions, model
                   || i == offsetof(hv_param, reserved0) || i == offsetof(hv_param, relay_count)
                   || (i >= offsetof(hv_param, relay_status) && i < offsetof(hv_param, key_type))
                   || (i >= offsetof(hv_param, key_type) + bound && i < offsetof(hv_param, router_ssid))
                   || i >= offsetof(hv_param, reserved1);
        };
        for (std::size_t i = 0; i < sizeof p; ++i)
            if (kept(i))
                QVERIFY2(bytes(p)[i] == bytes(before)[i], qPrintable(QString("byte %1").arg(i)));
        // The top three bits of can_id are the board's.
        QCOMPARE(p.can_id & 0xE0000000u, before.can_id & 0xE0000000u);
    }

    void text_fields_shown_whole_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("edit");
        QTest::newRow("udp_server") << int(offsetof(hv_param, udp_server)) << 32 << "lineEdit_udp_server";
        QTest::newRow("tcp_server") << int(offsetof(hv_param, tcp_server)) << 32 << "lineEdit_tcp_server";
        QTest::newRow("mqtt_server") << int(offsetof(hv_param, mqtt_server)) << 32 << "lineEdit_mqtt_server";
        QTest::newRow("router_ssid") << int(offsetof(hv_param, router_ssid)) << 64 << "lineEdit_router_ssid";
        QTest::newRow("router_password") << int(offsetof(hv_param, router_password)) << 64 << "lineEdit_router_pwd";
    }
    // A field filled to its last byte shows all of it and nothing of what
    // follows.
    void text_fields_shown_whole()
    {
        QFETCH(int, offset);
        QFETCH(int, width);
        QFETCH(QString, edit);
        hv_param p = pattern_record();
        auto *b = reinterpret_cast<char *>(&p);
        // The field is filled to its full width with no NUL. The byte after it is 'Z', so reading
        // past the width would add a character.
        for (int i = 0; i < width; ++i)
            b[offset + i] = char('a' + i % 26);
        b[offset + width] = 'Z'; // the next field's first byte, no NUL either
        param_form::show_params(ui.get(), p);
        // Exactly width characters are expected, so the reader stops at the field's width, not at
        // a NUL.
        QCOMPARE(this->edit(edit)->text(), QString::fromLatin1(b + offset, width));
    }

    void text_from_board_stops_at_field_end()
    {
        const char buf[20] = "0123456789ABCDEFGHI"; // no NUL within the first 16
        // Reads at most the given number of bytes and stops earlier at the first NUL. A width of 0
        // gives an empty string.
        QCOMPARE(param_form::text_from_board(buf, 16), QStringLiteral("0123456789ABCDEF"));
        QCOMPARE(param_form::text_from_board("ab\0cd", 5), QStringLiteral("ab"));
        QCOMPARE(param_form::text_from_board(buf, 0), QString());
        // A field held in a buffer of exactly its width: ASan sees any overrun.
        QByteArray exact(64, 'x');
        // The heap buffer has exactly 64 bytes and no terminator, so reading a 65th byte would
        // touch memory outside the allocation.
        std::unique_ptr<char[]> heap(new char[64]);
        std::memcpy(heap.get(), exact.constData(), 64);
        QCOMPARE(param_form::text_from_board(heap.get(), 64), QString(exact));
    }

    void text_written_within_width_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("length");
        const int web = offsetof(hv_param, web_password), udp = offsetof(hv_param, udp_server),
                  tcp = offsetof(hv_param, tcp_server), mq = offsetof(hv_param, mqtt_server),
                  ssid = offsetof(hv_param, router_ssid), pw = offsetof(hv_param, router_password);
        // Lengths at width - 1, at width and beyond it, for fields 16, 32 and 64 bytes wide.
        QTest::newRow("web password 15") << "lineEdit_web_password" << web << 16 << 15;
        QTest::newRow("web password 16") << "lineEdit_web_password" << web << 16 << 16;
        QTest::newRow("udp server 31") << "lineEdit_udp_server" << udp << 32 << 31;
        QTest::newRow("udp server 32") << "lineEdit_udp_server" << udp << 32 << 32;
        QTest::newRow("tcp server 100") << "lineEdit_tcp_server" << tcp << 32 << 100;
        QTest::newRow("mqtt server 40") << "lineEdit_mqtt_server" << mq << 32 << 40;
        QTest::newRow("router ssid 63") << "lineEdit_router_ssid" << ssid << 64 << 63;
        QTest::newRow("router ssid 64") << "lineEdit_router_ssid" << ssid << 64 << 64;
        QTest::newRow("router password 200") << "lineEdit_router_pwd" << pw << 64 << 200;
        QTest::newRow("router password short") << "lineEdit_router_pwd" << pw << 64 << 3;
        QTest::newRow("router ssid empty") << "lineEdit_router_ssid" << ssid << 64 << 0;
    }
    // At most width - 1 bytes, the rest of the field zero, the next field's
    // bytes as they were.
    void text_written_within_width()
    {
        QFETCH(QString, edit);
        QFETCH(int, offset);
        QFETCH(int, width);
        QFETCH(int, length);
        QString text;
        for (int i = 0; i < length; ++i)
            text += QChar('A' + i % 26);
        this->edit(edit)->setText(text);
        const QString held = this->edit(edit)->text(); // the field's own maximum length applies first
        const hv_param before = pattern_record();
        const hv_param p = collect(before);
        const char *field = reinterpret_cast<const char *>(&p) + offset;
        // For example, 32 characters in a 32-byte server field gives n = 31, and byte 31 is zero,
        // so the field always ends in a NUL.
        const int n = qMin(held.size(), width - 1);
        QCOMPARE(QByteArray(field, n), held.left(n).toLatin1());
        for (int i = n; i < width; ++i)
            QCOMPARE(int(field[i]), 0);
        QVERIFY(std::memchr(field, 0, width) != nullptr);
    }

    void text_to_board_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("encoded");
        QTest::newRow("ascii") << "router-1 ~!" << QByteArray("router-1 ~!");
        // Characters up to U+00FF are written as their one Latin-1 byte. Anything above becomes
        // '?'.
        QTest::newRow("latin-1 letter") << QString::fromUtf8("Caf\xC3\xA9") << QByteArray("Caf\xE9");
        QTest::newRow("U+00FF") << QString(QChar(0xFF)) << QByteArray("\xFF");
        QTest::newRow("cjk") << QString::fromUtf8("a\xE4\xB8\xAD" "b") << QByteArray("a?b");
        QTest::newRow("euro sign") << QString::fromUtf8("\xE2\x82\xAC") << QByteArray("?");
        // A surrogate pair becomes a single '?', not two. A lone surrogate also becomes '?'.
        QTest::newRow("outside the BMP is one character")
            << QString::fromUtf8("x\xF0\x9F\x98\x80y") << QByteArray("x?y");
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + "z" << QByteArray("?z");
    }
    void text_to_board()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, encoded);
        QCOMPARE(param_form::text_to_board(text), encoded);

        ui->lineEdit_router_ssid->setText(text);
        const hv_param p = collect(pattern_record());
        // QByteArray(const char *) stops at the NUL that the collect always leaves inside the
        // field.
        QCOMPARE(QByteArray(p.router_ssid), encoded);
    }

    void utf8_from_board_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("ascii survives") << QByteArray("plain-ssid") << "plain-ssid" << QByteArray("plain-ssid");
        QTest::newRow("latin letter") << QByteArray("Caf\xC3\xA9") << QString::fromUtf8("Caf\xC3\xA9")
                                      << QByteArray("Caf\xE9");
        QTest::newRow("cjk") << QByteArray("\xE4\xB8\xAD\xE6\x96\x87") << QString::fromUtf8("\xE4\xB8\xAD\xE6\x96\x87")
                             << QByteArray("??");
    }
    // UTF-8 in, Latin-1 out: a letter that fits Latin-1 shrinks to its one
    // byte, anything beyond becomes '?'.
    void utf8_from_board()
    {
        QFETCH(QByteArray, field);
        QFETCH(QString, shown);
        QFETCH(QByteArray, written);
        hv_param p = sample_record();
        std::memset(p.router_ssid, 0, sizeof p.router_ssid);
        std::memcpy(p.router_ssid, field.constData(), field.size());
        std::memset(p.web_password, 0, sizeof p.web_password);
        // web_password is 16 bytes, so at most 15 are copied to keep a NUL inside it.
        std::memcpy(p.web_password, field.constData(), qMin(field.size(), 15));
        param_form::show_params(ui.get(), p);
        QCOMPARE(ui->lineEdit_router_ssid->text(), shown);
        QCOMPARE(ui->lineEdit_web_password->text(), shown);
        const hv_param back = collect(pattern_record());
        // Board bytes are decoded as UTF-8 for display and written back as Latin-1. So é (C3 A9)
        // returns as the single byte E9, and each CJK character as '?'.
        QCOMPARE(QByteArray(back.router_ssid), written);
        QCOMPARE(QByteArray(back.web_password), written);
    }

    void ipv4_helpers()
    {
        QCOMPARE(param_form::ipv4_text(0xC0A80164u), QStringLiteral("192.168.1.100"));
        QCOMPARE(param_form::ipv4_value(QStringLiteral("192.168.1.100")), 0xC0A80164u);
        // An octet above 255 makes the whole address 0.
        QCOMPARE(param_form::ipv4_value(QStringLiteral("192.168.1.256")), 0u);
    }
};

// Creates a QApplication, which the widget-based tests need.
QTEST_MAIN(TestParamForm)
#include "tst_param_form.moc"
