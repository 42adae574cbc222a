#include "qlanguagecombobox.h"

#include <QFocusEvent>

QLanguageComboBox::QLanguageComboBox(QWidget *parent)
    : QComboBox(parent)
{
    // The int overloads; Qt 5 also has QString ones of both signals.
    connect(this, SIGNAL(currentIndexChanged(int)), this, SLOT(on_currentIndexChanged(int)));
    connect(this, SIGNAL(highlighted(int)), this, SLOT(on_highlighted(int)));
    user_pick = NoPick;
}

QLanguageComboBox::~QLanguageComboBox() = default;

void QLanguageComboBox::on_highlighted(int index)
{
    Q_UNUSED(index);
    user_pick = Highlighted;
}

void QLanguageComboBox::on_currentIndexChanged(int index)
{
    if (user_pick != Highlighted)
        return;
    // Set before emitting: a receiver connected directly runs inside the
    // emission and may clear, refill and re-select the box, which must not
    // announce again.
    user_pick = Announced;
    emit do_language_change(index);
}

void QLanguageComboBox::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    user_pick = NoPick;
}
