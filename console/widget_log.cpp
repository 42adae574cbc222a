/*
 * widget_log.cpp - the log pane and the access to USB HID and serial boards
 * through the device access library. A board is open only within one user
 * action: open, one call, close.
 */
#include "widget.h"
#include "ui_widget.h"

#include <QDateTime>

#include "param_form.h"

void Widget::log_line(const QString &text)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy:MM:dd-hh:mm:ss.zzz"));
    ui->plainTextEdit_result->appendPlainText(stamp + QLatin1Char(' ') + text);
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
