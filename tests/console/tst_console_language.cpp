// Languages: the start language from the default locale, and switching
// from the language box.
#include "console_fixture.h"

#include <QLineEdit>

// Each check builds a fresh Widget under a chosen default locale or after a pick from the language
// box. FakeDevices is reset before every test, so no board or port is present.
class LanguageTest : public QObject
{
    Q_OBJECT

    FakeDevices fakes;

    // What the user does: highlight an item of the open list, then pick it.
    static void pick(QLanguageComboBox *box, int index)
    {
        // highlighted is emitted before the index changes, as in a real pick from the open list.
        // The switch tests depend on the window seeing both signals.
        emit box->highlighted(index);
        box->setCurrentIndex(index);
    }

    // Besides the index, label and layout direction, this checks that the box lists language_names
    // in order. It also checks that the version label and window title keep their texts and that
    // nothing was logged.
    static void check_language(Widget &w, int index, const QString &label, Qt::LayoutDirection dir)
    {
        Ui::Widget *ui = WA::ui(w);
        QCOMPARE(ui->comboBox_language->count(), language_count);
        for (int i = 0; i < language_count; ++i)
            QCOMPARE(ui->comboBox_language->itemText(i), language_names().at(i));
        QCOMPARE(ui->comboBox_language->currentIndex(), index);
        QCOMPARE(ui->label_2->text(), label);
        QCOMPARE(QGuiApplication::layoutDirection(), dir);
        QCOMPARE(w.layoutDirection(), dir);
        QCOMPARE(ui->label_ver->text(), QStringLiteral("V2.0"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Halvern-Tech Relay")); // never translated
        QVERIFY(ui->plainTextEdit_result->toPlainText().isEmpty());
    }

private slots:
    void initTestCase()
    {
        // Fails at once unless IF_TEST is set.
        QVERIFY2(!qEnvironmentVariableIsEmpty("IF_TEST"), "run me through netns_run.sh");
    }
    void init()
    {
        // The default locale goes back to English before every test, because start_locale and
        // picking_the_current_item_switches_nothing change it.
        fakes.reset();
        QLocale::setDefault(QLocale(QLocale::English));
    }

    // The size check compares UTF-8 byte lengths, entry by entry in the sum, so a change in the
    // spelling or encoding of any name changes the total.
    void names()
    {
        const QStringList names = language_names();
        QCOMPARE(names.size(), language_count);
        QCOMPARE(names.first(), QStringLiteral("English"));
        QCOMPARE(names.at(12).toUtf8().size(), 32);
        QCOMPARE(names.join(QString()).toUtf8().size(), 7 + 12 + 14 + 10 + 9 + 7 + 14 + 12 + 18 + 8 + 7 + 8 + 32);
    }

    // Each locale maps to a row of the language box. Chinese for Taiwan and for China both land on
    // row 1. Swedish has no row and falls back to row 0. Urdu keeps the English label while still
    // switching to right to left.
    void start_locale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("label");
        QTest::addColumn<Qt::LayoutDirection>("dir");
        QTest::newRow("German, Austria") << QLocale(QLocale::German, QLocale::Austria) << 10
                                         << "Language" << Qt::LeftToRight;
        QTest::newRow("Chinese, Taiwan") << QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan)
                                         << 1 << "语言" << Qt::LeftToRight;
        QTest::newRow("Chinese, China") << QLocale(QLocale::Chinese, QLocale::China) << 1 << "语言"
                                        << Qt::LeftToRight;
        QTest::newRow("Arabic, Egypt") << QLocale(QLocale::Arabic, QLocale::Egypt) << 2 << "لغة"
                                       << Qt::RightToLeft;
        QTest::newRow("Urdu, Pakistan") << QLocale(QLocale::Urdu, QLocale::Pakistan) << 9
                                        << "Language" << Qt::RightToLeft;
        QTest::newRow("Swedish (no row)") << QLocale(QLocale::Swedish, QLocale::Sweden) << 0
                                          << "Language" << Qt::LeftToRight;
        QTest::newRow("Portuguese, Portugal") << QLocale(QLocale::Portuguese, QLocale::Portugal) << 3
                                              << "Língua" << Qt::LeftToRight;
    }
    void start_locale()
    {
        QFETCH(QLocale, locale);
        QFETCH(int, index);
        QFETCH(QString, label);
        QFETCH(Qt::LayoutDirection, dir);
        // The default locale must be set before the window is constructed, since the start
        // language is taken from it then.
        QLocale::setDefault(locale);
        Widget w;
        check_language(w, index, label, dir);
    }

    // A switch from the box sets the form back to its defaults but keeps the
    // relay check boxes, and logs nothing.
    void switch_from_the_box()
    {
        // The default is English after init, so the window starts on row 0.
        Widget w;
        Ui::Widget *ui = WA::ui(w);
        check_language(w, 0, "Language", Qt::LeftToRight);

        struct Step {
            int index;
            QString label;
            Qt::LayoutDirection dir;
        };
        const QList<Step> steps = {{3, "Língua", Qt::LeftToRight},
                                   {9, "Language", Qt::RightToLeft},
                                   {2, "لغة", Qt::RightToLeft},
                                   {0, "Language", Qt::LeftToRight},
                                   {4, "言語", Qt::LeftToRight}};
        for (const Step &step : steps) {
            ui->checkBox_relay_2->setChecked(true);
            ui->checkBox_relay_6->setChecked(false);
            ui->checkBox_relay_7->setChecked(true);
            ui->lineEdit_delay->setText(QStringLiteral("77"));
            ui->lineEdit_ip->setText(QStringLiteral("1.2.3.4"));
            ui->comboBox_command->setCurrentIndex(2);
            const QString delay_default = QStringLiteral("5");

            pick(ui->comboBox_language, step.index);

            check_language(w, step.index, step.label, step.dir);
            QCOMPARE(ui->lineEdit_delay->text(), delay_default);
            QCOMPARE(ui->lineEdit_ip->text(), QStringLiteral("192.168.1.100"));
            QCOMPARE(ui->comboBox_command->currentIndex(), 0);
            QVERIFY(ui->checkBox_relay_2->isChecked());
            QVERIFY(!ui->checkBox_relay_6->isChecked());
            QVERIFY(ui->checkBox_relay_7->isChecked());
        }
    }

    // An Arabic default starts on row 2. Picking row 2 again leaves the delay at 77, so the form
    // was not reset.
    void picking_the_current_item_switches_nothing()
    {
        QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::SaudiArabia));
        Widget w;
        Ui::Widget *ui = WA::ui(w);
        ui->lineEdit_delay->setText(QStringLiteral("77"));
        pick(ui->comboBox_language, 2);
        QCOMPARE(ui->lineEdit_delay->text(), QStringLiteral("77"));
        check_language(w, 2, "لغة", Qt::RightToLeft);
    }

    // The translator is replaced, not stacked, so row 10 brings the English text back. Rows
    // outside 0..language_count-1 still return 0 but keep the Arabic text and right-to-left layout
    // loaded just before.
    void load_language_replaces_the_translation()
    {
        Widget w;
        QTranslator *translator = WA::translator(w);
        QCOMPARE(load_language(translator, 1), 0);
        QCOMPARE(w.tr("Language"), QStringLiteral("语言"));
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
        QCOMPARE(load_language(translator, 2), 0);
        QCOMPARE(w.tr("Language"), QStringLiteral("لغة"));
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::RightToLeft);
        QCOMPARE(load_language(translator, 10), 0);
        QCOMPARE(w.tr("Language"), QStringLiteral("Language"));
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
        QCOMPARE(load_language(translator, 2), 0);
        for (int beyond : {language_count, -1}) { // no such row: nothing changes
            QCOMPARE(load_language(translator, beyond), 0);
            QCOMPARE(w.tr("Language"), QStringLiteral("لغة"));
            QCOMPARE(QGuiApplication::layoutDirection(), Qt::RightToLeft);
        }
    }
};

// The .moc include is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(LanguageTest)
#include "tst_console_language.moc"
