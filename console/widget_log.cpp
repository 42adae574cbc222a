/*
 * widget_log.cpp - the log pane and the access to USB HID and serial boards
 * through the device access library. A board is open only within one user
 * action: open, one call, close.
 */
#include "widget.h"
#include "ui_widget.h"

#include <QDateTime>

#include "param_form.h"

QString stamped_log_line(const QString &text)
{
    // Turning the time into local time is slow (the time zone is looked up
    // each time), and a burst of answers logs many lines within the same
    // millisecond: those share one stamp. GUI thread only.
    static qint64 last_ms = -1;
    static QString last_stamp;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now != last_ms) {
        last_stamp = QDateTime::fromMSecsSinceEpoch(now).toString(QStringLiteral("yyyy:MM:dd-hh:mm:ss.zzz"));
        last_ms = now;
    }
    return last_stamp + QLatin1Char(' ') + text;
}

void Widget::log_line(const QString &text)
{
    ui->plainTextEdit_result->appendPlainText(stamped_log_line(text));
}

void Widget::append_log_lines(const QStringList &lines)
{
    // One append for all: the pane lays its text out once, not per line.
    // Each line is still a paragraph of its own.
    if (!lines.isEmpty())
        ui->plainTextEdit_result->appendPlainText(lines.join(QLatin1Char('\n')));
}

int Widget::open_selected()
{
    const int transport = ui->comboBox_device->currentData(TransportRole).toInt();
    // The library takes Latin-1 names; what Latin-1 cannot hold becomes '?'.
    const QByteArray name = param_form::text_to_board(ui->comboBox_device->currentText());
    const int handle = hv_open(transport, name.constData());
    log_line(handle == -1 ? tr("open hid fail") : tr("open hid success"));
    return handle;
}

void Widget::close_handle(int handle)
{
    hv_close(handle);
    log_line(tr("close hid success"));
}

int Widget::board_access(const QString &success_text, const QString &failure_text,
                         const std::function<int(int handle)> &call,
                         const std::function<void()> &after_success)
{
    const int handle = open_selected();
    if (handle == -1) {
        log_line(tr("open fail"));
        return HV_ERR_FAIL;
    }
    const int result = call(handle);
    if (result == 0) {
        log_line(success_text);
        if (after_success)
            after_success();
    } else {
        log_line(failure_text);
    }
    close_handle(handle);
    return result;
}
