// A full subnet answers one search: 254 boards on 254 addresses (set up by
// burst_net.sh) answer back to back, and every one of them is listed.
#include "e2e_fixture.h"

class BurstTest : public QObject
{
    Q_OBJECT

    FakeDevices fakes;

private slots:
    void initTestCase()
    {
        QVERIFY2(!env("NS_PEER").isEmpty(), "run me through netns_run.sh");
        QLocale::setDefault(QLocale(QLocale::English));
    }
    void init() { fakes.reset(); }

    void full_subnet_answers_one_search()
    {
        Boards boards;
        QVERIFY(boards.start({"--boards", "10.210.0.1", "254"}));
        Widget w;
        check_network_entry(w);

        WA::ui(w)->pushButton_search->click();
        QTRY_COMPARE_WITH_TIMEOUT(WA::ui(w)->listWidget_device->count(), 254, 10000);
        QTest::qWait(200);

        QCOMPARE(WA::ui(w)->listWidget_device->count(), 254);
        QCOMPARE(WA::device_map(w).size(), 254);
        QCOMPARE(log_texts(w).size(), 254);
        QSet<QString> texts;
        for (int i = 1; i <= 254; ++i)
            texts << QStringLiteral("10.210.0.%1:%2").arg(i).arg(1000 + i - 1);
        const QStringList listed = item_texts(w);
        QCOMPARE(QSet<QString>(listed.begin(), listed.end()), texts);
        QCOMPARE(boards.received().size(), 254); // one search, once per board
    }
};

QTEST_MAIN(BurstTest)
#include "tst_e2e_burst.moc"
