// The 13 translation files compiled into the console under ":/ts/".

#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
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

// One message record of a .qm file. A translation read as 0xffffffff is a
// null QString: the lookup falls back to the source text. A zero-length one
// is an empty, non-null QString, which the lookup returns as it is.
struct QmMessage
{
    QByteArray context;
    QByteArray source;
    QByteArray comment;
    QStringList translations;
};

// Reads the messages block of a .qm file. A QTranslator can only look texts
// up, so this is what tells "holds the message without a translation" from
// "holds no message".
bool readQmMessages(const QByteArray &file, QList<QmMessage> *messages, QString *error)
{
    static const uchar magic[16] = {0x3c, 0xb8, 0x64, 0x18, 0xca, 0xef, 0x9c, 0x95,
                                    0xcd, 0x21, 0x1c, 0xbf, 0x60, 0xa1, 0xbd, 0xdd};
    if (!file.startsWith(QByteArray::fromRawData(reinterpret_cast<const char *>(magic), 16))) {
        *error = QStringLiteral("no .qm magic");
        return false;
    }
    enum : quint8 { BlockMessages = 0x69 };
    enum : quint8 { TagEnd = 1, TagTranslation = 3, TagSourceText = 6, TagContext = 7, TagComment = 8 };

    QDataStream in(file);
    in.skipRawData(16);
    QByteArray block;
    bool found = false;
    while (!in.atEnd()) {
        quint8 tag;
        quint32 length;
        in >> tag >> length;
        QByteArray data(int(length), Qt::Uninitialized);
        if (in.readRawData(data.data(), data.size()) != data.size()) {
            *error = QStringLiteral("block 0x%1 cut short").arg(tag, 0, 16);
            return false;
        }
        if (tag == BlockMessages) {
            block = data;
            found = true;
        }
    }
    messages->clear();
    if (!found) // lrelease leaves the block out when there is no message
        return true;

    QDataStream m(block);
    QmMessage message;
    while (!m.atEnd()) {
        quint8 tag;
        m >> tag;
        if (tag == TagEnd) {
            messages->append(message);
            message = QmMessage();
            continue;
        }
        quint32 length;
        m >> length;
        if (m.status() != QDataStream::Ok) {
            *error = QStringLiteral("message record cut short");
            return false;
        }
        if (tag == TagTranslation && length == 0xffffffff) {
            message.translations.append(QString());
            continue;
        }
        QByteArray data(int(length), Qt::Uninitialized);
        if (m.readRawData(data.data(), data.size()) != data.size()) {
            *error = QStringLiteral("field %1 cut short").arg(tag);
            return false;
        }
        switch (tag) {
        case TagTranslation: {
            QString text(data.size() / 2, Qt::Uninitialized); // non-null even when empty
            for (int i = 0; i < text.size(); ++i)
                text[i] = QChar(ushort((uchar(data[2 * i]) << 8) | uchar(data[2 * i + 1])));
            message.translations.append(text);
            break;
        }
        case TagSourceText: message.source = data; break;
        case TagContext: message.context = data; break;
        case TagComment: message.comment = data; break;
        default:
            *error = QStringLiteral("unexpected field tag %1").arg(tag);
            return false;
        }
    }
    if (!message.translations.isEmpty() || !message.source.isEmpty() || !message.context.isEmpty()) {
        *error = QStringLiteral("last message record has no end tag");
        return false;
    }
    return true;
}

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void resourceHoldsTheThirteenFiles();
    void language_data();
    void language();
    void fileHoldsTheOneMessage_data();
    void fileHoldsTheOneMessage();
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
    QVERIFY(!translator.isEmpty()); // every file holds its message, translated or not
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

void TestTranslations::fileHoldsTheOneMessage_data()
{
    language_data();
}

void TestTranslations::fileHoldsTheOneMessage()
{
    QFETCH(QString, path);
    QFETCH(QString, shown);
    QFETCH(bool, translated);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QList<QmMessage> messages;
    QString error;
    QVERIFY2(readQmMessages(file.readAll(), &messages, &error), qPrintable(error));

    QCOMPARE(messages.size(), 1);
    const QmMessage &message = messages.first();
    QCOMPARE(message.context, QByteArray("Widget"));
    QCOMPARE(message.source, QByteArray("Language"));
    QCOMPARE(message.comment, QByteArray());
    if (translated) {
        QCOMPARE(message.translations, QStringList{shown});
    } else {
        // No translation, or a null one. QString's == takes "" for null, so
        // test isNull: an empty translation would blank the label.
        QVERIFY(message.translations.size() <= 1);
        for (const QString &text : qAsConst(message.translations))
            QVERIFY2(text.isNull(), "empty translation instead of none");
    }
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
