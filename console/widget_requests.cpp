/*
 * widget_requests.cpp - Search, Read Config and Write Config. USB HID and
 * serial boards are reached through the device access library within one
 * access (open, one call, close); network boards by one datagram to the
 * multicast group, whose answers the answer reader takes whenever they come
 * (widget_answers.cpp). The console keeps no state per network request.
 */
#include "widget.h"
#include "ui_widget.h"

#include <QListWidgetItem>
#include <QUdpSocket>
#include <cstring>

#include "multicast_protocol.h"

namespace {

hv_param zero_record()
{
    hv_param record;
    std::memset(&record, 0, sizeof record);
    return record;
}

} // namespace

bool Widget::refuse_without_selection()
{
    if (ui->listWidget_device->count() == 0) {
        log_line(tr("no device"));
        return true;
    }
    if (ui->listWidget_device->currentRow() < 0) {
        log_line(tr("please select device"));
        return true;
    }
    return false;
}

quint64 Widget::selected_key() const
{
    const QListWidgetItem *item = ui->listWidget_device->currentItem();
    return item ? item->data(Qt::UserRole).toULongLong() : 0;
}

hv_param Widget::selected_record() const
{
    return device_map.value(selected_key(), zero_record());
}

void Widget::send_to_group(const QByteArray &frame)
{
    // The result is not looked at: a request that does not leave simply
    // gets no answer.
    udp_socket->writeDatagram(frame, multicast_group(), HV_PORT);
}

void Widget::on_pushButton_search_clicked()
{
    const int transport = ui->comboBox_device->currentData(TransportRole).toInt();
    device_map.clear();
    ui->listWidget_device->clear();

    if (transport == HV_TRANSPORT_UDP) {
        send_to_group(multicast::search_request());
        return;
    }
    if (transport != HV_TRANSPORT_SERIAL && transport != HV_TRANSPORT_HID)
        return;

    hv_param read = zero_record();
    board_access(tr("search device success"), tr("search device fail"),
                 [&](int handle) { return hv_r_param(handle, &read); },
                 [&] {
                     current_param = read;
                     const quint64 key = quint64(current_param.sn); // address half 0
                     device_map.insert(key, current_param);
                     auto *item = new QListWidgetItem(QStringLiteral("%1").arg(current_param.sn));
                     item->setData(Qt::UserRole, key);
                     ui->listWidget_device->addItem(item);
                 });
}

void Widget::on_pushButton_r_param_clicked()
{
    const int transport = ui->comboBox_device->currentData(TransportRole).toInt();
    if (refuse_without_selection())
        return;

    if (transport == HV_TRANSPORT_UDP) {
        send_to_group(multicast::read_request(same_subnet() == 1));
        return;
    }
    if (transport != HV_TRANSPORT_SERIAL && transport != HV_TRANSPORT_HID)
        return;

    // The board of the device box's entry is read; the selected row only
    // has to exist.
    hv_param read = zero_record();
    board_access(tr("r_param success"), tr("r_param fail"),
                 [&](int handle) { return hv_r_param(handle, &read); },
                 [&] {
                     current_param = read;
                     device_map.insert(quint64(current_param.sn), current_param);
                     show_params(current_param);
                 });
}

void Widget::on_pushButton_w_param_clicked()
{
    const int transport = ui->comboBox_device->currentData(TransportRole).toInt();
    if (refuse_without_selection())
        return;

    // The selected board's own stored record, overlaid with the Config tab:
    // what the tab showed before the selection does not matter.
    const quint64 key = selected_key();
    current_param = selected_record();
    if (form_to_record(current_param) != 0)
        return; // "mac format error" is logged; nothing is sent

    if (transport == HV_TRANSPORT_UDP) {
        send_to_group(multicast::write_request(same_subnet() == 1, current_param));
        return;
    }
    if (transport != HV_TRANSPORT_SERIAL && transport != HV_TRANSPORT_HID)
        return;

    board_access(tr("w_param success"), tr("w_param fail"),
                 [&](int handle) { return hv_w_param(handle, &current_param); },
                 [&] { device_map.insert(key, current_param); });
}
