/*
 * widget_language.cpp - the console's 13 languages. The translation files
 * are compiled in under ":/ts/"; only the language counts, not country or
 * script. Arabic and Urdu are laid out right to left.
 */
#include "widget.h"
#include "ui_widget.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QTranslator>

namespace {

struct Language {
    const char *path;
    QLocale::Language language;
    bool right_to_left;
    const char *name; // UTF-8, shown as it is
};

const Language languages[language_count] = {
    {":/ts/en_us.qm", QLocale::English, false, "English"},
    {":/ts/zh_cn.qm", QLocale::Chinese, false, "简体中文"},
    {":/ts/ar_sa.qm", QLocale::Arabic, true, "العربية"},
    {":/ts/pt_br.qm", QLocale::Portuguese, false, "Português"},
    {":/ts/ja_jp.qm", QLocale::Japanese, false, "日本語"},
    {":/ts/es_es.qm", QLocale::Spanish, false, "Espanol"},
    {":/ts/ru_ru.qm", QLocale::Russian, false, "русский"},
    {":/ts/fr_fr.qm", QLocale::French, false, "Le français"},
    {":/ts/hi_in.qm", QLocale::Hindi, false, "हिन्दी"},
    {":/ts/ur_ur.qm", QLocale::Urdu, true, "اردو"},
    {":/ts/de_de.qm", QLocale::German, false, "Deutsch"},
    {":/ts/it_it.qm", QLocale::Italian, false, "italiana"},
    {":/ts/bn_bd.qm", QLocale::Bengali, false, "বাংলা ভাষারb"},
};

// A file that does not load leaves the translator empty: the English
// source texts show, and the direction is still the row's.
void apply(QTranslator *translator, int index)
{
    translator->load(QString::fromLatin1(languages[index].path));
    QCoreApplication::installTranslator(translator);
    QGuiApplication::setLayoutDirection(languages[index].right_to_left ? Qt::RightToLeft
                                                                       : Qt::LeftToRight);
}

} // namespace

int initial_language(QTranslator *translator)
{
    const QLocale::Language wanted = QLocale().language();
    int index = 0;
    for (int i = 0; i < language_count; ++i) {
        if (languages[i].language == wanted) {
            index = i;
            break;
        }
    }
    apply(translator, index);
    return index;
}

int load_language(QTranslator *translator, int index)
{
    if (index < 0 || index >= language_count)
        return 0; // no such row: keep the language as it is
    QCoreApplication::removeTranslator(translator);
    apply(translator, index);
    return 0;
}

QStringList language_names()
{
    QStringList names;
    for (const Language &row : languages)
        names.append(QString::fromUtf8(row.name));
    return names;
}

void Widget::on_language_change(int index)
{
    if (index < 0)
        return; // the box reports -1 while it holds no item
    load_language(translator, index);
    const QStringList names = language_names();
    ui->retranslateUi(this);
    // The box announces none of these changes, so no second switch starts.
    ui->comboBox_language->clear();
    ui->comboBox_language->addItems(names);
    ui->comboBox_language->setCurrentIndex(index);
    ui->label_ver->setText(version_text());
}
