/*
 * param_form.h - carries a board's parameter block (hv_param) between the
 * record and the Config tab of the console's form.
 *
 * Plain functions on the form object, so they work on the window's form and
 * on a form applied to any QWidget (the tests do that). GUI thread only.
 *
 * The window's members delegate to them:
 *
 *   void Widget::show_params(const hv_param &p)
 *       { param_form::show_params(ui, p); }
 *
 *   int Widget::form_to_record(hv_param &p)
 *   {
 *       const int rc = param_form::form_to_record(ui, p);
 *       if (rc == param_form::MacFormatError)
 *           log(tr("mac format error"));   // the window's log line
 *       return rc;
 *   }
 *
 * Nothing here writes to the log pane: the one log line of a failed collect
 * ("mac format error", context "Widget") is the window's job, keyed on
 * MacFormatError. The focus move to lineEdit_mac is done here.
 */
#ifndef PARAM_FORM_H
#define PARAM_FORM_H

#include <QByteArray>
#include <QString>
#include <cstddef>

#include "hv_device.h"

namespace Ui {
class Widget;
}

namespace param_form {

/* Results of form_to_record. */
enum Result {
    Collected = 0,       /* every field collected: the record may be written */
    MacFormatError = -7, /* MAC text has fewer than six colon-separated parts;
                            dhcp, ip, netmask, gateway and dns are already in
                            the record, nothing after them; focus is on
                            lineEdit_mac; write nothing to the board */
};

/* Number of entries of the model-name table (model codes 0..ModelCount-1). */
constexpr unsigned ModelCount = 36;

/* Keys and relays the form shows at most. */
constexpr unsigned MaxRelays = 8;

/* Fills every object of the form that shows a field of p: the Info labels,
 * the Config tab's fields, lineEdit_relay_pwd and the relay check boxes.
 * Keys and relays at and above min(relay_count, 8) are left as they were.
 * Ticking the boxes here emits no clicked(), so no relay command is sent. */
void show_params(Ui::Widget *ui, const hv_param &p);

/* Reads the editable Config fields into p; sn, the versions, model,
 * relay_count, relay_status, key_type entries at and above the relay bound
 * and the reserved bytes keep what the caller put there. relay_count and the
 * top three bits of can_id are read from p. Result: Collected or
 * MacFormatError. */
int form_to_record(Ui::Widget *ui, hv_param &p);

/* Display name of a model code; "Unknown Model" (translated, context
 * "Widget") from ModelCount up. */
QString model_name(quint32 model);

/* A text field from a board (or a name from the library), decoded as UTF-8:
 * the bytes up to the first NUL, or all width bytes when there is none.
 * Never reads past field + width. */
QString text_from_board(const char *field, std::size_t width);

/* A text for a board (or for the library), encoded as Latin-1: each
 * character up to U+00FF becomes that byte, every other character one '?'. */
QByteArray text_to_board(const QString &text);

/* Zeroes the whole field, then copies at most width - 1 bytes of
 * text_to_board(text), so the field always ends in a NUL. width >= 1. */
void put_text(char *field, std::size_t width, const QString &text);

/* IPv4 value (first dotted number in the most significant byte) as
 * "a.b.c.d", and back; a text that is no IPv4 address gives 0. */
QString ipv4_text(quint32 addr);
quint32 ipv4_value(const QString &text);

} // namespace param_form

#endif
