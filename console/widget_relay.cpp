/*
 * widget_relay.cpp - the relay panel of the Test tab: Run, All On, All Off
 * and the eight relay boxes. Each action needs a selected found board and
 * sends at most one relay command to the board of the device box's current
 * entry: through the device access library for USB HID and serial entries,
 * as one datagram to the multicast group for network entries (whose answers
 * the answer reader logs).
 */
#include "widget.h"
#include "ui_widget.h"

#include <QCheckBox>
#include <QtGlobal>

#include "multicast_protocol.h"

namespace {

// Empty, not a number, or above 65535: 0.
quint16 field_number(const QString &text)
{
    return text.toUShort(nullptr, 10);
}

// Mode 1: set the relays under the mask to the states of the same bits.
hv_relay_cmd write_command(quint16 password, quint8 mask, quint8 on)
{
    hv_relay_cmd command = {};
    command.mode = HV_RELAY_WRITE;
    command.aux = 1;
    command.password = password;
    command.relay = mask;
    command.on = on;
    command.time = 0;
    return command;
}

} // namespace

void Widget::send_relay(const hv_relay_cmd &command)
{
    const int transport = ui->comboBox_device->currentData(TransportRole).toInt();
    if (transport == HV_TRANSPORT_SERIAL || transport == HV_TRANSPORT_HID) {
        board_access(tr("relay success"), tr("relay fail"),
                     [&](int handle) { return hv_relay(handle, &command); });
    } else if (transport == HV_TRANSPORT_UDP) {
        const QByteArray frame = multicast::relay_request(same_subnet() == 1, command);
        if (!frame.isEmpty())
            send_to_group(frame);
    }
}

void Widget::on_pushButton_relay_clicked()
{
    if (refuse_without_selection())
        return;

    // The boxes always hold their items with one of them current.
    const int index = qBound(0, ui->comboBox_relay->currentIndex(), 7);
    const int on = qBound(0, ui->comboBox_on->currentIndex(), 1);
    hv_relay_cmd command = {};
    command.mode = quint8(ui->comboBox_command->currentIndex());
    command.aux = 1;
    command.password = field_number(ui->lineEdit_relay_pwd->text());
    if (command.mode == HV_RELAY_WRITE) {
        // A mask of the relays to set and their new states: exactly one.
        command.relay = quint8(1u << index);
        command.on = quint8(unsigned(on) << index);
    } else {
        command.relay = quint8(index);
        command.on = quint8(on);
    }
    command.time = field_number(ui->lineEdit_delay->text());
    send_relay(command);
}

/* All On and All Off address the relays that the selected board has, as far
 * as the panel shows them (the first min(relay_count, 8)), and tick or untick
 * exactly those boxes: what the boxes show is what was sent. A board without
 * relays gets no command at all. */
void Widget::relay_all(bool on)
{
    if (refuse_without_selection())
        return;
    log_line(on ? tr("relay all on") : tr("relay all off"));

    const int count = qMin<int>(selected_record().relay_count, relay_boxes.size());
    if (count == 0)
        return; // an empty mask would switch nothing, yet cost a board access
    const quint8 mask = quint8((1u << count) - 1);
    send_relay(write_command(field_number(ui->lineEdit_relay_pwd->text()), mask, on ? mask : 0));

    // Whatever the board made of it: the boxes show what was asked for.
    // Ticking from code emits no clicked(), so no per-relay command follows.
    for (int i = 0; i < count; ++i)
        relay_boxes.value(i)->setChecked(on);
}

void Widget::on_pushButton_relay_all_on_clicked()
{
    relay_all(true);
}

void Widget::on_pushButton_relay_all_off_clicked()
{
    relay_all(false);
}

void Widget::relay_checkbox(int id)
{
    QCheckBox *box = relay_boxes.value(id);
    if (!box)
        return;
    const bool ticked = box->isChecked(); // the click has already changed it
    if (refuse_without_selection())
        return; // the box keeps what the click gave it

    // "On" and "Off" are not translated.
    log_line(tr("relay %1:%2").arg(id + 1).arg(ticked ? QStringLiteral("On") : QStringLiteral("Off")));
    const quint8 bit = quint8(1u << id);
    send_relay(write_command(field_number(ui->lineEdit_relay_pwd->text()), bit, ticked ? bit : 0));
}
