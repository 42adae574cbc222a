/*
 * widget_pending.cpp - slots whose work is not built yet: the multicast
 * requests, the answer reader and the relay panel. They are declared and
 * bound so that the window's slot table is complete, and they do nothing:
 * no request is sent, no answer is read, no relay is switched.
 */
#include "widget.h"

void Widget::on_udp_multicast_ready_read()
{
    // Not built yet: answers stay queued in the socket.
}

void Widget::on_pushButton_r_param_clicked()
{
    // Not built yet.
}

void Widget::on_pushButton_w_param_clicked()
{
    // Not built yet.
}

void Widget::on_pushButton_search_clicked()
{
    // Not built yet.
}

void Widget::on_pushButton_relay_clicked()
{
    // Not built yet.
}

void Widget::on_listWidget_device_currentRowChanged(int currentRow)
{
    Q_UNUSED(currentRow) // not built yet
}

void Widget::on_pushButton_relay_all_on_clicked()
{
    // Not built yet.
}

void Widget::on_pushButton_relay_all_off_clicked()
{
    // Not built yet.
}

void Widget::relay_checkbox(int id)
{
    Q_UNUSED(id) // not built yet
}
