/*
 * widget_params.cpp - the parameter block in the Config tab. The work is
 * done by the plain functions of param_form; the window adds its log line.
 */
#include "widget.h"
#include "ui_widget.h"

#include "param_form.h"

void Widget::show_params(const hv_param &param)
{
    param_form::show_params(ui, param);
}

int Widget::form_to_record(hv_param &param)
{
    const int result = param_form::form_to_record(ui, param);
    if (result == param_form::MacFormatError)
        log_line(tr("mac format error"));
    return result;
}
