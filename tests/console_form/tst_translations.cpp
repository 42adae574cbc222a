// The 13 translation files compiled into the console under ":/ts/".

#include <QApplication>
#include <QDir>
#include <QSet>
#include <QTranslator>
#include <QtTest>

#include "ui_widget.h"

namespace {

// Records every text that is looked up, translating none.
class RecordingTranslator : public QTranslator
{
public:
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        seen.insert(qMakePair(QByteArray(context), QByteArray(source)));
        return QString();
    }
    bool isEmpty() const override { return false; }
    mutable QSet<QPair<QByteArray, QByteArray>> seen;
};

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void resourceHoldsTheThirteenFiles();
    void language_data();
    void language();
    void noOtherFormTextIsTranslated_data();
    void noOtherFormTextIsTranslated();
};

void TestTranslations::resourceHoldsTheThirteenFiles()
{
    QStringList want = {"en_us.qm", "zh_cn.qm", "ar_sa.qm", "pt_br.qm", "ja_jp.qm", "es_es.qm", "ru_ru.qm",
                        "fr_fr.qm", "hi_in.qm", "ur_ur.qm", "de_de.qm", "it_it.qm", "bn_bd.qm"};
    QStringList got = QDir(QStringLiteral(":/ts")).entryList(QDir::Files);
    want.sort();
    got.sort();
    QCOMPARE(got, want);
}

void TestTranslations::language_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("shown"); // what "Language" reads with that file installed
    QTest::addColumn<bool>("translated");
    const QString english = QStringLiteral("Language");
    QTest::newRow("en_us") << ":/ts/en_us.qm" << english << false;
    QTest::newRow("zh_cn") << ":/ts/zh_cn.qm" << QStringLiteral("语言") << true;
    QTest::newRow("ar_sa") << ":/ts/ar_sa.qm" << QStringLiteral("لغة") << true;
    QTest::newRow("pt_br") << ":/ts/pt_br.qm" << QStringLiteral("Língua") << true;
    QTest::newRow("ja_jp") << ":/ts/ja_jp.qm" << QStringLiteral("言語") << true;
    QTest::newRow("es_es") << ":/ts/es_es.qm" << english << false;
    QTest::newRow("ru_ru") << ":/ts/ru_ru.qm" << english << false;
    QTest::newRow("fr_fr") << ":/ts/fr_fr.qm" << english << false;
    QTest::newRow("hi_in") << ":/ts/hi_in.qm" << english << false;
    QTest::newRow("ur_ur") << ":/ts/ur_ur.qm" << english << false;
    QTest::newRow("de_de") << ":/ts/de_de.qm" << english << false;
    QTest::newRow("it_it") << ":/ts/it_it.qm" << english << false;
    QTest::newRow("bn_bd") << ":/ts/bn_bd.qm" << english << false;
}

void TestTranslations::language()
{
    QFETCH(QString, path);
    QFETCH(QString, shown);
    QFETCH(bool, translated);
    QTranslator translator;
    QVERIFY(translator.load(path, QString(), QString(), QString()));
    QCOMPARE(translator.isEmpty(), !translated);
    QCOMPARE(translator.translate("Widget", "Language").isNull(), !translated);
    // Only in the context "Widget".
    QVERIFY(translator.translate("QObject", "Language").isNull());

    // Qt reports false for a translator without messages, but installs it.
    QCoreApplication::installTranslator(&translator);
    const QString got = QCoreApplication::translate("Widget", "Language");
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(got, shown);

    // The form's own caption picks it up.
    QCoreApplication::installTranslator(&translator);
    QWidget window;
    Ui::Widget ui;
    ui.setupUi(&window);
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(ui.label_2->text(), shown);
}

void TestTranslations::noOtherFormTextIsTranslated_data()
{
    language_data();
}

// Every other text of the form stays English in every language.
void TestTranslations::noOtherFormTextIsTranslated()
{
    QFETCH(QString, path);
    RecordingTranslator recorder;
    QVERIFY(QCoreApplication::installTranslator(&recorder));
    {
        QWidget window;
        Ui::Widget ui;
        ui.setupUi(&window);
    }
    QCoreApplication::removeTranslator(&recorder);
    QVERIFY(recorder.seen.size() > 100);

    QTranslator translator;
    QVERIFY(translator.load(path, QString(), QString(), QString()));
    for (const auto &text : qAsConst(recorder.seen)) {
        if (text.first != "Widget" || text.second == "Language")
            continue;
        QVERIFY2(translator.translate(text.first, text.second).isNull(), text.second.constData());
    }
}

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
