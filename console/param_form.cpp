/*
 * Carries a board's parameter record (hv_param) between the record and the form's widgets:
 * show_params writes each field into labels, line edits, combo boxes and check boxes, and
 * form_to_record reads the editable fields back. Helpers convert between board values and widget
 * text: NUL-padded fixed-width text fields, IPv4 values, version words, MAC bytes, and combo
 * indexes mapped to RS485 values. Key and relay widgets are handled as parallel arrays walked up
 * to min(relay_count, MaxRelays). form_to_record fills fields in order and returns at the MAC
 * check, so the fields before it are already written on failure.
 */
#include "param_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <cstring>

#include "ui_widget.h"

namespace param_form {

namespace {

/* Combo box index <-> value of the RS485 fields. */
const quint32 rs485_baudrates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
// A one-item map: any data-bits value other than 8 shows index 0 and is written back as 8.
const quint32 rs485_databits[] = {8};
const quint32 rs485_stopbits[] = {1, 2};

/* Display names of the board models by model code; not translated. */
const char *const model_names[ModelCount] = {
    "HV-R1",       "HV-R2",       "HV-R4",       "HV-R8",       "HV-R16",      "HV-R32",
    "HV-R1-ETH",   "HV-R2-ETH",   "HV-R4-ETH",   "HV-R8-ETH",   "HV-R16-ETH",  "HV-R32-ETH",
    "HV-R1-WIFI",  "HV-R2-WIFI",  "HV-R4-WIFI",  "HV-R8-WIFI",  "HV-R1-485",   "HV-R2-485",
    "HV-R4-485",   "HV-R8-485",   "HV-R1-CAN",   "HV-R2-CAN",   "HV-R4-CAN",   "HV-R8-CAN",
    "HV-IO4",      "HV-IO8",      "HV-IO16",     "HV-DI8",      "HV-DO8",      "HV-AI4",
    "HV-AO4",      "HV-R4-POE",   "HV-R8-POE",   "HV-R16-POE",  "HV-GW-485",   "HV-GW-CAN",
};

/* The CAN identifier uses the low 29 bits; the top three belong to the board. */
constexpr quint32 can_id_mask = 0x1FFFFFFFu;

// Collected timing values above the limit are replaced, not clamped: keep-alive 150 becomes 30,
// while 120 stays 120.
constexpr quint16 keep_alive_limit = 120;
constexpr quint8 keep_alive_replacement = 30;
constexpr quint16 momentary_limit = 255;
constexpr quint8 momentary_replacement = 5;

// A board value the map lacks gives index 0, so for example a 300 baud board shows 1200 and is
// written back as 1200.
template <std::size_t N> int index_of(const quint32 (&map)[N], quint32 value)
{
    for (std::size_t i = 0; i < N; ++i)
        if (map[i] == value)
            return int(i);
    return 0;
}

/* An index without an item (-1) has no value in the map: the first one
 * stands in, as it does for a board value that the map lacks. */
template <std::size_t N> quint32 value_of(const quint32 (&map)[N], int index)
{
    return (index >= 0 && std::size_t(index) < N) ? map[index] : map[0];
}

// Text that is not a decimal in 0..65535, such as "", "-1" or "70000", fails the conversion and
// gives 0.
quint16 number16(const QLineEdit *edit)
{
    bool ok = false;
    const quint16 v = edit->text().toUShort(&ok, 10);
    return ok ? v : 0;
}

quint32 number32(const QLineEdit *edit)
{
    bool ok = false;
    const quint32 v = edit->text().toUInt(&ok, 10);
    return ok ? v : 0;
}

// Unreadable text gives 0 through number16, not the replacement; momentary text "300" gives 5.
quint8 timing(const QLineEdit *edit, quint16 limit, quint8 replacement)
{
    const quint16 v = number16(edit);
    return v > limit ? replacement : quint8(v);
}

QString version_text(quint32 v)
{
    // The low byte is the minor number and all higher bits the major one: 0x0203 gives "V2.3".
    return QStringLiteral("V%1.%2").arg(v >> 8).arg(v & 0xFFu);
}

QString mac_text(const uint8_t *mac)
{
    QString s = QStringLiteral("%1:%2:%3:%4:%5:%6");
    for (int i = 0; i < 6; ++i)
        s = s.arg(uint(mac[i]), 2, 16, QLatin1Char('0'));
    return s;
}

// Entry i of both arrays belongs to key and relay i.
struct Boxes {
    QComboBox *keys[MaxRelays];
    QCheckBox *relays[MaxRelays];
};

Boxes key_and_relay_boxes(Ui::Widget *ui)
{
    return Boxes{
        {ui->comboBox_key0_type, ui->comboBox_key1_type, ui->comboBox_key2_type,
         ui->comboBox_key3_type, ui->comboBox_key4_type, ui->comboBox_key5_type,
         ui->comboBox_key6_type, ui->comboBox_key7_type},
        {ui->checkBox_relay_0, ui->checkBox_relay_1, ui->checkBox_relay_2, ui->checkBox_relay_3,
         ui->checkBox_relay_4, ui->checkBox_relay_5, ui->checkBox_relay_6, ui->checkBox_relay_7},
    };
}

// Caps the loops below so they never index past the eight-box arrays: relay_count 16 gives 8.
unsigned relay_bound(const hv_param &p)
{
    return p.relay_count < MaxRelays ? p.relay_count : MaxRelays;
}

} // namespace

QString model_name(quint32 model)
{
    if (model < ModelCount)
        return QString::fromLatin1(model_names[model]);
    return QCoreApplication::translate("Widget", "Unknown Model");
}

QString text_from_board(const char *field, std::size_t width)
{
    const void *nul = std::memchr(field, '\0', width);
    // Without a NUL all width bytes are taken.
    const std::size_t len = nul ? std::size_t(static_cast<const char *>(nul) - field) : width;
    return QString::fromUtf8(field, int(len));
}

QByteArray text_to_board(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A surrogate pair is one character above U+00FF: one '?'.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        // Characters up to U+00FF map one-to-one onto bytes; a lone surrogate is above U+00FF and
        // becomes '?'.
        out.append(c.unicode() <= 0xFF ? char(c.unicode()) : '?');
    }
    return out;
}

void put_text(char *field, std::size_t width, const QString &text)
{
    std::memset(field, 0, width);
    const QByteArray bytes = text_to_board(text);
    // width - 1 keeps the last byte as the NUL from the memset: for a 16-byte field a 20-byte text
    // copies 15 bytes.
    const std::size_t n = qMin(std::size_t(bytes.size()), width - 1);
    std::memcpy(field, bytes.constData(), n);
}

QString ipv4_text(quint32 addr)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(addr >> 24)
        .arg((addr >> 16) & 0xFFu)
        .arg((addr >> 8) & 0xFFu)
        .arg(addr & 0xFFu);
}

quint32 ipv4_value(const QString &text)
{
    bool ok = false;
    const quint32 v = QHostAddress(text).toIPv4Address(&ok);
    return ok ? v : 0;
}

void show_params(Ui::Widget *ui, const hv_param &p)
{
    ui->label_sn->setText(QString::number(p.sn));
    ui->label_sw_ver->setText(version_text(p.sw_ver));
    ui->label_hw_ver->setText(version_text(p.hw_ver));
    ui->label_model->setText(model_name(p.model));

    ui->lineEdit_web_password->setText(text_from_board(p.web_password, sizeof p.web_password));

    ui->lineEdit_ip->setText(ipv4_text(p.ip));
    ui->lineEdit_netmask->setText(ipv4_text(p.netmask));
    ui->lineEdit_gateway->setText(ipv4_text(p.gateway));
    ui->lineEdit_dns->setText(ipv4_text(p.dns));
    // The stored dhcp code is used as the box index directly.
    ui->comboBox_dhcp->setCurrentIndex(p.dhcp);
    ui->lineEdit_mac->setText(mac_text(p.mac));

    ui->comboBox_rs485_baudrate->setCurrentIndex(index_of(rs485_baudrates, p.rs485_baudrate));
    ui->comboBox_rs485_databits->setCurrentIndex(index_of(rs485_databits, p.rs485_databits));
    ui->comboBox_rs485_stopbits->setCurrentIndex(index_of(rs485_stopbits, p.rs485_stopbits));
    // Codes the box has no item for leave it without a current item.
    ui->comboBox_rs485_parity->setCurrentIndex(int(p.rs485_parity));
    ui->comboBox_can_baudrate->setCurrentIndex(int(p.can_baudrate));
    // Only the low 29 bits are shown; form_to_record puts the top three back from the record.
    ui->lineEdit_can_id->setText(QString::number(p.can_id & can_id_mask));

    ui->lineEdit_udp_server->setText(text_from_board(p.udp_server, sizeof p.udp_server));
    ui->lineEdit_udp_port->setText(QString::number(p.udp_port));
    ui->lineEdit_tcp_server->setText(text_from_board(p.tcp_server, sizeof p.tcp_server));
    ui->lineEdit_tcp_port->setText(QString::number(p.tcp_port));
    ui->lineEdit_mqtt_server->setText(text_from_board(p.mqtt_server, sizeof p.mqtt_server));
    ui->lineEdit_mqtt_port->setText(QString::number(p.mqtt_port));

    // Both edits get the same number; form_to_record reads only lineEdit_password.
    const QString relay_password = QString::number(p.relay_password);
    ui->lineEdit_password->setText(relay_password);
    ui->lineEdit_relay_pwd->setText(relay_password);
    ui->comboBox_power_failure_recovery->setCurrentIndex(p.power_failure_recovery);

    // setChecked emits no clicked(), so nothing reaches the relay panel.
    const Boxes boxes = key_and_relay_boxes(ui);
    const unsigned bound = relay_bound(p);
    for (unsigned i = 0; i < bound; ++i) {
        boxes.keys[i]->setCurrentIndex(p.key_type[i]);
        // Bit i of relay_status ticks box i.
        boxes.relays[i]->setChecked((p.relay_status >> i) & 1u);
    }

    ui->lineEdit_router_ssid->setText(text_from_board(p.router_ssid, sizeof p.router_ssid));
    ui->lineEdit_router_pwd->setText(text_from_board(p.router_password, sizeof p.router_password));
    ui->lineEdit_keep_alive->setText(QString::number(p.keep_alive));
    ui->lineEdit_mementary_100ms->setText(QString::number(p.momentary_time));
}

int form_to_record(Ui::Widget *ui, hv_param &p)
{
    // A box without a current item gives -1, stored cut to the field's width.
    p.dhcp = quint8(ui->comboBox_dhcp->currentIndex());
    // Text that is no IPv4 address is stored as 0.
    p.ip = ipv4_value(ui->lineEdit_ip->text());
    p.netmask = ipv4_value(ui->lineEdit_netmask->text());
    p.gateway = ipv4_value(ui->lineEdit_gateway->text());
    p.dns = ipv4_value(ui->lineEdit_dns->text());

    const QStringList parts = ui->lineEdit_mac->text().split(QLatin1Char(':'));
    // Only fewer than six parts is refused: parts after the sixth are ignored, so
    // "aa:bb:cc:dd:ee:ff:11" passes.
    if (parts.size() < 6) {
        ui->lineEdit_mac->setFocus(Qt::OtherFocusReason);
        return MacFormatError;
    }
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        const uint v = parts.at(i).toUInt(&ok, 16);
        // A part that is not hex stores 0, and a wider one keeps its low byte: "1ff" gives 0xff.
        p.mac[i] = ok ? quint8(v & 0xFFu) : 0;
    }

    p.rs485_baudrate = value_of(rs485_baudrates, ui->comboBox_rs485_baudrate->currentIndex());
    p.rs485_databits = value_of(rs485_databits, ui->comboBox_rs485_databits->currentIndex());
    p.rs485_stopbits = value_of(rs485_stopbits, ui->comboBox_rs485_stopbits->currentIndex());
    p.rs485_parity = quint32(ui->comboBox_rs485_parity->currentIndex());
    p.can_baudrate = quint32(ui->comboBox_can_baudrate->currentIndex());
    // The board's top three bits survive: with p.can_id 0xE0000000 and text "5", the result is
    // 0xE0000005.
    p.can_id = (p.can_id & ~can_id_mask) | (number32(ui->lineEdit_can_id) & can_id_mask);

    put_text(p.web_password, sizeof p.web_password, ui->lineEdit_web_password->text());
    put_text(p.udp_server, sizeof p.udp_server, ui->lineEdit_udp_server->text());
    p.udp_port = number16(ui->lineEdit_udp_port);
    put_text(p.tcp_server, sizeof p.tcp_server, ui->lineEdit_tcp_server->text());
    p.tcp_port = number16(ui->lineEdit_tcp_port);
    put_text(p.mqtt_server, sizeof p.mqtt_server, ui->lineEdit_mqtt_server->text());
    p.mqtt_port = number16(ui->lineEdit_mqtt_port);
    // The relay password keeps number16's rule: non-numeric text stores 0.
    p.relay_password = number16(ui->lineEdit_password);
    p.power_failure_recovery = quint8(ui->comboBox_power_failure_recovery->currentIndex());

    const Boxes boxes = key_and_relay_boxes(ui);
    const unsigned bound = relay_bound(p);
    // key_type entries at and above the bound keep what the caller put there.
    for (unsigned i = 0; i < bound; ++i)
        p.key_type[i] = quint8(boxes.keys[i]->currentIndex());

    put_text(p.router_ssid, sizeof p.router_ssid, ui->lineEdit_router_ssid->text());
    put_text(p.router_password, sizeof p.router_password, ui->lineEdit_router_pwd->text());
    // Each timing field uses its own limit and replacement.
    p.keep_alive = timing(ui->lineEdit_keep_alive, keep_alive_limit, keep_alive_replacement);
    p.momentary_time = timing(ui->lineEdit_mementary_100ms, momentary_limit, momentary_replacement);
    return Collected;
}

} // namespace param_form
