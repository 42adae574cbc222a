/*
 * widget.cpp - start-up and end of the console's main window.
 */
#include "widget.h"
#include "ui_widget.h"

#include <QCheckBox>
#include <QSignalMapper>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTranslator>
#include <QUdpSocket>
#include <cstring>

#include "multicast_protocol.h"
#include "param_form.h"

QString version_text()
{
    return QStringLiteral("V%1.%2").arg(2).arg(0);
}

/* The device box announces its first entry as current the moment it is
 * inserted, and the slot that reacts reads the entry's item data: so every
 * entry goes in as one item that already carries its text and all its data. */
static void append_entry(QComboBox *box, QStandardItem *item)
{
    auto *model = qobject_cast<QStandardItemModel *>(box->model());
    Q_ASSERT(model); // the box keeps its own model
    model->appendRow(item);
}

static QStandardItem *board_entry(const hv_dev_entry &entry)
{
    // The name field may lack its NUL: never read past it.
    auto *item = new QStandardItem(param_form::text_from_board(entry.name, sizeof entry.name));
    item->setData(int(entry.transport), TransportRole);
    return item;
}

static QStandardItem *network_entry(const LocalInterface &address)
{
    auto *item = new QStandardItem(param_form::ipv4_text(address.ip));
    item->setData(int(HV_TRANSPORT_UDP), TransportRole);
    item->setData(quint32(address.netmask), NetmaskRole);
    item->setData(quint32(address.iface_index), IfacePosRole);
    item->setData(quint32(address.ip), AddressRole);
    return item;
}

Widget::Widget(QWidget *parent)
    : QWidget(parent),
      ui(new Ui::Widget),
      translator(nullptr),
      dev_count(0),
      udp_socket(nullptr),
      relay_mapper(nullptr)
{
    std::memset(&current_param, 0, sizeof current_param);
    std::memset(dev_table, 0, sizeof dev_table);

    translator = new QTranslator(this);
    const int language = initial_language(translator);
    const QStringList names = language_names();

    ui->setupUi(this);

    ui->label_ver->setText(version_text());

    ui->comboBox_language->addItems(names);
    ui->comboBox_language->setCurrentIndex(language);

    // Only now: filling the box above must not switch the language.
    connect(ui->comboBox_language, SIGNAL(do_language_change(int)), this,
            SLOT(on_language_change(int)));

    const QList<QCheckBox *> boxes = {ui->checkBox_relay_0, ui->checkBox_relay_1,
                                      ui->checkBox_relay_2, ui->checkBox_relay_3,
                                      ui->checkBox_relay_4, ui->checkBox_relay_5,
                                      ui->checkBox_relay_6, ui->checkBox_relay_7};
    for (int n = 0; n < boxes.size(); ++n)
        relay_boxes.insert(n, boxes[n]);

    // clicked() only: ticking a box from code must send no relay command.
    relay_mapper = new QSignalMapper(this);
    for (auto it = relay_boxes.cbegin(); it != relay_boxes.cend(); ++it) {
        relay_mapper->setMapping(it.value(), it.key());
        connect(it.value(), SIGNAL(clicked()), relay_mapper, SLOT(map()));
    }
    connect(relay_mapper, SIGNAL(mapped(int)), this, SLOT(relay_checkbox(int)));

    // Shared, so that other programs on this computer can use the port too.
    // Results are not looked at: the window opens whatever the network does.
    udp_socket = new QUdpSocket(this);
    udp_socket->bind(QHostAddress::AnyIPv4, HV_PORT,
                     QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint);
    udp_socket->setSocketOption(QAbstractSocket::MulticastLoopbackOption, 0);
    udp_socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption,
                                multicast::receive_buffer_bytes);
    connect(udp_socket, SIGNAL(readyRead()), this, SLOT(on_udp_multicast_ready_read()));

    collect_interfaces(local_interfaces, iface_snapshot);

    hv_init();
    dev_count = qint8(hv_dev_list(dev_table));

    ui->comboBox_device->clear();
    for (int k = 0; k < dev_count; ++k)
        append_entry(ui->comboBox_device, board_entry(dev_table[k]));
    for (const LocalInterface &address : qAsConst(local_interfaces))
        append_entry(ui->comboBox_device, network_entry(address));

    if (!local_interfaces.isEmpty()) {
        const QNetworkInterface iface = iface_snapshot.value(local_interfaces.first().iface_index);
        udp_socket->joinMulticastGroup(multicast_group(), iface);
        udp_socket->setMulticastInterface(iface);
        multicast_iface = iface;
        ui->comboBox_device->setCurrentIndex(dev_count);
    }
}

Widget::~Widget()
{
    hv_deinit();
    if (udp_socket) {
        udp_socket->close(); // ends the group membership
        delete udp_socket;
        udp_socket = nullptr;
    }
    if (relay_mapper) {
        delete relay_mapper;
        relay_mapper = nullptr;
    }
    // A destroyed translator takes itself out of the application.
    delete translator;
    translator = nullptr;
    delete ui;
}

// The window's meta-object goes with this file, not with the library's
// shared moc unit: programs that use only the form or the language box
// then do not pull the window and the device access library in.
#include "moc_widget.cpp"
