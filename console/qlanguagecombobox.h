/*
 * qlanguagecombobox.h - the console's language box.
 *
 * A combo box that announces a new current item only when the user picked
 * it from the open list. The window refills the box and sets its current
 * item after every switch; none of those changes may start another switch,
 * so the plain currentIndexChanged(int) is no use for that.
 */
#ifndef QLANGUAGECOMBOBOX_H
#define QLANGUAGECOMBOBOX_H

#include <QComboBox>
#include <QtGlobal>

class QFocusEvent;

class QLanguageComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit QLanguageComboBox(QWidget *parent = nullptr);
    ~QLanguageComboBox() override;

signals:
    /* The user picked row index from the open list. */
    void do_language_change(int index);

protected:
    void focusOutEvent(QFocusEvent *event) override;

private slots:
    void on_currentIndexChanged(int index);
    void on_highlighted(int index);

private:
    /* Nothing highlighted since construction or the last focus loss. */
    static constexpr qint32 NoPick = 2147483647;
    /* An item of the open list was highlighted: the next index change is
     * the user's pick. */
    static constexpr qint32 Highlighted = 0;
    /* The pick was announced; changes until the next highlight are the
     * program's own. */
    static constexpr qint32 Announced = 1;

    qint32 user_pick;
};

#endif
