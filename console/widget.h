/*
 * widget.h - the relay console's main window.
 *
 * The window holds the console's whole run-time state in its members; each
 * concern lives in its own source file:
 *   widget.cpp            start-up (constructor, destructor)
 *   widget_interfaces.cpp local IPv4 addresses and the multicast membership
 *   widget_log.cpp        the log pane and the access to USB HID and serial boards
 *   widget_language.cpp   languages
 *   widget_params.cpp     the parameter block in the Config tab
 *   widget_requests.cpp   Search, Read Config and Write Config
 *   widget_answers.cpp    the answer reader and the list of found boards
 *   widget_relay.cpp      the relay panel
 * Everything runs on the GUI thread.
 */
#ifndef WIDGET_H
#define WIDGET_H

#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QNetworkInterface>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>
#include <functional>

#include "hv_device.h"

class QCheckBox;
class QSignalMapper;
class QTranslator;
class QUdpSocket;

namespace Ui {
class Widget;
}

/* One usable local IPv4 address. Addresses are 32-bit values with the first
 * dotted number in the most significant byte. */
struct LocalInterface {
    QString name;        /* the interface's system name */
    quint32 ip;          /* the address */
    quint32 netmask;     /* its netmask */
    qint32 iface_index;  /* position of the interface in the snapshot, not the OS index */
};

/* Replaces snapshot by all network interfaces and appends one record to out
 * per non-zero IPv4 address of every valid, up and running interface that is
 * not loopback, in interface order, then address order. */
void collect_interfaces(QList<LocalInterface> &out, QList<QNetworkInterface> &snapshot);

/* The boards' multicast group; they listen and answer on HV_PORT. */
inline QHostAddress multicast_group()
{
    return QHostAddress(QStringLiteral("224.0.2.11"));
}

/* Item-data roles of the device box entries. */
enum DeviceRole {
    TransportRole = Qt::UserRole,      /* int: HV_TRANSPORT_SERIAL, _HID or _UDP */
    NetmaskRole = Qt::UserRole + 1,    /* network entries: quint32 netmask */
    IfacePosRole = Qt::UserRole + 2,   /* network entries: quint32 snapshot position */
    AddressRole = Qt::UserRole + 3,    /* network entries: quint32 address */
};

/* Languages: 13 rows, index = position in the language box. */
constexpr int language_count = 13;

/* Loads and installs the translation of the default locale's language
 * (English when no row names it), sets the layout direction; the row index. */
int initial_language(QTranslator *translator);

/* Replaces the installed translation by row index's and sets the layout
 * direction. Always 0; an index outside 0..12 changes nothing. */
int load_language(QTranslator *translator, int index);

/* The 13 display names, in index order; never translated. */
QStringList language_names();

/* "yyyy:MM:dd-hh:mm:ss.zzz <text>" with the local time now: a log line. */
QString stamped_log_line(const QString &text);

/* "V2.0", the console's version as the window shows it. */
QString version_text();

class Widget : public QWidget
{
    Q_OBJECT

public:
    explicit Widget(QWidget *parent = nullptr);
    ~Widget();

    /* Appends "yyyy:MM:dd-hh:mm:ss.zzz <text>" (local time) to the log pane;
     * text is already translated. */
    void log_line(const QString &text);

    /* Appends lines made by stamped_log_line, each as a paragraph of its
     * own, in one go (as log_line would one by one, only faster). */
    void append_log_lines(const QStringList &lines);

    /* Opens the board of the device box's current entry (transport 0 or 1)
     * by its name and logs the outcome. The handle, or -1. */
    int open_selected();

    /* Closes a handle from open_selected and logs it. */
    void close_handle(int handle);

    /* One access to the board of the device box's current entry (transport
     * 0 or 1): open; on failure log "open fail" and stop. Otherwise make the
     * one library call, log success_text when it gave 0, else failure_text;
     * after a success run after_success; close the board whatever the call
     * gave. Result: the call's result, or HV_ERR_FAIL when the open failed. */
    int board_access(const QString &success_text, const QString &failure_text,
                     const std::function<int(int handle)> &call,
                     const std::function<void()> &after_success = {});

    /* 1 when the selected found board lies in a subnet of an IPv4 address of
     * the current network entry's interface, else 0. */
    int same_subnet();

    /* The Config tab from a record, and back (0, or -7 on a malformed MAC
     * text, which is logged). */
    void show_params(const hv_param &param);
    int form_to_record(hv_param &param);

private slots:
    void on_language_change(int index);
    void on_udp_multicast_ready_read();
    void on_comboBox_device_currentIndexChanged(int index);
    void on_pushButton_r_param_clicked();
    void on_pushButton_w_param_clicked();
    void on_pushButton_search_clicked();
    void on_pushButton_relay_clicked();
    void on_listWidget_device_currentRowChanged(int currentRow);
    void on_pushButton_relay_all_on_clicked();
    void on_pushButton_relay_all_off_clicked();
    void relay_checkbox(int id);

private:
    friend struct WidgetTestAccess; /* defined by the tests only */

    /* Logs "no device" or "please select device" and gives true unless a
     * row of the found-board list is selected. */
    bool refuse_without_selection();
    /* The selected row's board key, and the record stored under it (zeros
     * when none is). Only after refuse_without_selection gave false. */
    quint64 selected_key() const;
    hv_param selected_record() const;
    /* Sends one request to the boards' group through udp_socket. */
    void send_to_group(const QByteArray &frame);
    /* One datagram that reached udp_socket, whoever sent it. Its log line,
     * if any, goes to `log` (stamped now) for append_log_lines, and a record
     * to show in the Config tab to `shown` for show_in_turn. */
    void handle_datagram(const char *data, qint64 size, const QHostAddress &sender, quint16 port,
                         QStringList &log, QVector<hv_param> &shown);
    /* Leaves the form as show_params on each record in turn would. */
    void show_in_turn(const QVector<hv_param> &records);
    /* Sends a relay command to the board of the device box's current entry. */
    void send_relay(const hv_relay_cmd &command);
    /* All On and All Off. */
    void relay_all(bool on);

    Ui::Widget *ui;
    QTranslator *translator;
    QList<LocalInterface> local_interfaces;
    hv_param current_param;
    QMap<quint64, hv_param> device_map;
    hv_dev_entry dev_table[32];
    qint8 dev_count;
    QUdpSocket *udp_socket;
    QList<QNetworkInterface> iface_snapshot;
    QSignalMapper *relay_mapper;
    QMap<int, QCheckBox *> relay_boxes;
    QNetworkInterface multicast_iface;
};

#endif // WIDGET_H
