/*
 * widget_interfaces.cpp - the usable local IPv4 addresses, the interface
 * that holds the multicast membership, and the subnet test.
 */
#include "widget.h"
#include "ui_widget.h"

#include <QListWidgetItem>
#include <QUdpSocket>

void collect_interfaces(QList<LocalInterface> &out, QList<QNetworkInterface> &snapshot)
{
    snapshot = QNetworkInterface::allInterfaces();
    for (int p = 0; p < snapshot.size(); ++p) {
        const QNetworkInterface &iface = snapshot.at(p);
        const QNetworkInterface::InterfaceFlags flags = iface.flags();
        if (!iface.isValid() || (flags & QNetworkInterface::IsLoopBack)
            || !(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning))
            continue;
        const QList<QNetworkAddressEntry> entries = iface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            // IPv6 entries read as 0 here and are dropped.
            if (entry.ip().isNull() || entry.ip().toIPv4Address() == 0)
                continue;
            out.append(LocalInterface{iface.name(), entry.ip().toIPv4Address(),
                                      entry.netmask().toIPv4Address(), qint32(p)});
        }
    }
}

void Widget::on_comboBox_device_currentIndexChanged(int index)
{
    // Data an entry lacks reads as 0.
    const int transport = ui->comboBox_device->currentData(TransportRole).toInt();
    const int position = ui->comboBox_device->currentData(IfacePosRole).toInt();
    if (index < 0 || transport != HV_TRANSPORT_UDP)
        return; // USB HID and serial entries leave the membership where it is

    const QNetworkInterface chosen = iface_snapshot.value(position);
    // Another address of the interface that already holds the membership.
    if (chosen.index() == multicast_iface.index())
        return;

    // Results are not looked at: the console goes on with the chosen interface.
    if (multicast_iface.isValid())
        udp_socket->leaveMulticastGroup(multicast_group(), multicast_iface);
    udp_socket->joinMulticastGroup(multicast_group(), chosen);
    udp_socket->setMulticastInterface(chosen);
    multicast_iface = chosen;
}

int Widget::same_subnet()
{
    const int position = ui->comboBox_device->currentData(IfacePosRole).toInt();
    const QListWidgetItem *item = ui->listWidget_device->currentItem();
    const quint64 key = item ? item->data(Qt::UserRole).toULongLong() : 0;
    const quint32 board = quint32(key >> 32);

    // Every IPv4 address of the interface counts, not only the entry's own.
    const QList<QNetworkAddressEntry> entries = iface_snapshot.value(position).addressEntries();
    for (const QNetworkAddressEntry &entry : entries) {
        if (entry.ip().isNull() || entry.ip().toIPv4Address() == 0)
            continue;
        const quint32 a = entry.ip().toIPv4Address();
        const quint32 m = entry.netmask().toIPv4Address();
        if ((a & m) == (board & m))
            return 1;
    }
    return 0;
}
