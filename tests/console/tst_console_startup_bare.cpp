// Start-up of the console's window in a test namespace without any usable
// IPv4 address: boards only, or nothing at all.
#include "console_fixture.h"

class BareStartupTest : public QObject
{
    Q_OBJECT

    FakeDevices fakes;
    QString if_test = QString::fromLocal8Bit(qgetenv("IF_TEST"));

    bool member_anywhere()
    {
        for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces())
            if (kernel_member(iface.name()))
                return true;
        return false;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(!if_test.isEmpty(), "run me through netns_run.sh");
        QLocale::setDefault(QLocale(QLocale::English));
    }
    void init() { fakes.reset(); }

    void boards_without_address()
    {
        fakes.hid(fakes.board(10001), L"HVB10001");
        fakes.serial("/dev/ttyS0");
        Widget w;
        QComboBox *box = WA::ui(w)->comboBox_device;
        QCOMPARE(box->count(), 2);
        QCOMPARE(box->currentIndex(), 0);
        QCOMPARE(box->currentText(), QStringLiteral("HVB10001"));
        QVERIFY(WA::local_interfaces(w).isEmpty());
        QVERIFY(!WA::multicast_iface(w).isValid());
        QVERIFY(!member_anywhere());
        QVERIFY(WA::ui(w)->plainTextEdit_result->toPlainText().isEmpty());
    }

    void nothing_at_all()
    {
        Widget w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QComboBox *box = WA::ui(w)->comboBox_device;
        QCOMPARE(box->count(), 0);
        QCOMPARE(box->currentIndex(), -1);
        QVERIFY(!WA::multicast_iface(w).isValid());
        QVERIFY(!member_anywhere());
        QCOMPARE(WA::ui(w)->label_ver->text(), QStringLiteral("V2.0"));

        // Without an entry the box reads as a serial entry with an empty
        // name, which no port has.
        const int got = w.board_access(w.tr("relay success"), w.tr("relay fail"),
                                       [](int) { return 0; });
        QCOMPARE(got, int(HV_ERR_FAIL));
        QCOMPARE(log_texts(w), (QStringList{"open hid fail", "open fail"}));
    }
};

QTEST_MAIN(BareStartupTest)
#include "tst_console_startup_bare.moc"
