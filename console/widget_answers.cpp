/*
 * widget_answers.cpp - the answer reader and the list of found boards.
 *
 * Every datagram that reaches the console's port is read as an answer,
 * whoever sent it: there is no matching of answers to requests. A board is
 * known by its key, (sender IPv4 << 32) | serial number; the list shows one
 * item per key in the order the keys first came.
 */
#include "widget.h"
#include "ui_widget.h"

#include <QDebug>
#include <QListWidgetItem>
#include <QUdpSocket>

#include "datagram_reader.h"
#include "multicast_protocol.h"
#include "param_form.h"

namespace {

quint64 board_key(quint32 address, quint32 sn)
{
    return (quint64(address) << 32) | sn;
}

} // namespace

void Widget::on_udp_multicast_ready_read()
{
    // A search brings an answer from every board at once. The window is not
    // redrawn before this slot returns, so the form and the log pane only
    // have to end as if each answer had been shown and logged in turn: the
    // pane takes all lines in one append (each stamped when its answer was
    // handled), and the form shows only what would remain of each record.
    QStringList log;
    QVector<hv_param> shown;
    read_pending_datagrams(*udp_socket, [&](const char *data, qint64 size,
                                            const QHostAddress &sender, quint16 port) {
        handle_datagram(data, size, sender, port, log, shown);
    });
    show_in_turn(shown);
    append_log_lines(log);
}

void Widget::show_in_turn(const QVector<hv_param> &records)
{
    // show_params sets every field of the form but the key and relay boxes
    // at and above the record's relay bound, which keep what they showed. A
    // record leaves a trace only when it is the last one, or when its bound
    // is above the bounds of all records after it.
    QVector<int> traced;
    int covered = -1;
    for (int i = records.size() - 1; i >= 0; --i) {
        const int bound = int(qMin<unsigned>(records[i].relay_count, param_form::MaxRelays));
        if (bound > covered) {
            traced.prepend(i);
            covered = bound;
        }
    }
    for (int i : qAsConst(traced))
        show_params(records[i]);
}

void Widget::handle_datagram(const char *data, qint64 size, const QHostAddress &sender,
                             quint16 port, QStringList &log, QVector<hv_param> &shown)
{
    qDebug() << "recv " << sender << ":" << port << ":" << size;
    const multicast::Answer answer = multicast::read_answer(data, size);
    if (answer.status != 0)
        qDebug() << "result: " << answer.status << "!=ERR_SUCCESS";

    const quint32 address = sender.toIPv4Address();
    // The interface that holds the membership now, not necessarily the one
    // the datagram came in on.
    const QString prefix = answer.multicast
        ? tr("interface:%1 multicast ").arg(multicast_iface.humanReadableName())
        : QString();

    switch (answer.kind) {
    case multicast::AnswerKind::Parameters: {
        log << stamped_log_line(prefix + tr("r param success"));
        current_param = answer.param;
        const quint64 key = board_key(address, current_param.sn);
        shown << current_param;
        const bool known = device_map.contains(key);
        device_map.insert(key, current_param);
        if (!known) {
            auto *item = new QListWidgetItem(
                sender.toString() + QLatin1Char(':') + QStringLiteral("%1").arg(current_param.sn));
            item->setData(Qt::UserRole, key);
            ui->listWidget_device->addItem(item);
        }
        break;
    }
    case multicast::AnswerKind::Written:
        // The payload holds nothing of the record: what was written is the
        // record that Write Config sent, still in current_param.
        device_map.insert(board_key(address, current_param.sn), current_param);
        log << stamped_log_line(prefix + tr("w param success"));
        break;
    case multicast::AnswerKind::Relay: {
        const char *text = multicast::relay_kind_text(answer.relay_kind);
        log << stamped_log_line(prefix + (text ? tr(text) : QString()));
        break;
    }
    case multicast::AnswerKind::Ignored:
        break;
    }
}

void Widget::on_listWidget_device_currentRowChanged(int currentRow)
{
    if (currentRow < 0)
        return; // the list was emptied
    // Shows the record only: Write Config and the relay panel take it from
    // device_map themselves.
    show_params(selected_record());
}
