// Local interfaces and the multicast membership, in a test namespace set up
// by interfaces.sh: two addresses on IF_TEST, one on hva0, and interfaces
// that must give nothing (loopback, down, up but not running, IPv6 only).
#include "console_fixture.h"

class InterfacesTest : public QObject
{
    Q_OBJECT

    FakeDevices fakes;
    QString if_test = QString::fromLocal8Bit(qgetenv("IF_TEST"));
    const QString if_second = QStringLiteral("hva0");

    // Where the kernel holds the group, among the two usable interfaces.
    QStringList holders()
    {
        QStringList held;
        for (const QString &dev : {if_test, if_second})
            if (kernel_member(dev))
                held << dev;
        return held;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(!if_test.isEmpty(), "run me through netns_run.sh");
        QVERIFY2(QNetworkInterface::interfaceFromName(if_second).isValid(),
                 "run me with --setup interfaces.sh");
        QLocale::setDefault(QLocale(QLocale::English));
    }
    void init() { fakes.reset(); }

    void records()
    {
        QList<LocalInterface> out;
        QList<QNetworkInterface> snapshot;
        out.append(LocalInterface{QStringLiteral("kept"), 1, 2, 3}); // appended to, not replaced
        snapshot.append(QNetworkInterface());
        collect_interfaces(out, snapshot);

        QCOMPARE(snapshot.size(), QNetworkInterface::allInterfaces().size());
        QCOMPARE(out.size(), 4);
        QCOMPARE(out[0].name, QStringLiteral("kept"));
        struct Expected {
            QString name;
            const char *ip;
            const char *netmask;
        };
        const QList<Expected> expected = {{if_test, "10.200.0.1", "255.255.255.0"},
                                          {if_test, "10.201.0.1", "255.255.255.0"},
                                          {if_second, "10.202.0.1", "255.255.0.0"}};
        for (int i = 0; i < expected.size(); ++i) {
            const LocalInterface &r = out[i + 1];
            QCOMPARE(r.name, expected[i].name);
            QCOMPARE(r.ip, ipv4(expected[i].ip));
            QCOMPARE(r.netmask, ipv4(expected[i].netmask));
            QVERIFY(r.iface_index >= 0 && r.iface_index < snapshot.size());
            QCOMPARE(snapshot[r.iface_index].name(), r.name);
        }
        // The two addresses of one interface share its position.
        QCOMPARE(out[1].iface_index, out[2].iface_index);
    }

    void device_box_holds_the_addresses()
    {
        Widget w;
        QComboBox *box = WA::ui(w)->comboBox_device;
        QCOMPARE(box->count(), 3);
        QCOMPARE(box->itemText(0), QStringLiteral("10.200.0.1"));
        QCOMPARE(box->itemText(1), QStringLiteral("10.201.0.1"));
        QCOMPARE(box->itemText(2), QStringLiteral("10.202.0.1"));
        QCOMPARE(box->itemData(0, IfacePosRole), box->itemData(1, IfacePosRole));
        QVERIFY(box->itemData(0, IfacePosRole) != box->itemData(2, IfacePosRole));
        QCOMPARE(box->itemData(2, NetmaskRole), QVariant(ipv4("255.255.0.0")));
        QCOMPARE(box->currentIndex(), 0);
        QCOMPARE(holders(), QStringList{if_test});
        QCOMPARE(WA::socket(w)->multicastInterface().name(), if_test);
        for (const QString &dev : {"lo", "hva1", "hvx0", "hvu0"})
            QVERIFY2(!kernel_member(dev), qPrintable(dev));
    }

    // Choosing entries one after another: the membership and the outgoing
    // interface follow network entries of another interface only.
    void membership_follows_the_chosen_interface()
    {
        fakes.serial("/dev/ttyS0"); // entry 0; the addresses are 1, 2 (IF_TEST) and 3 (hva0)
        Widget w;
        QComboBox *box = WA::ui(w)->comboBox_device;
        QCOMPARE(box->count(), 4);
        QCOMPARE(box->currentIndex(), 1);
        QCOMPARE(holders(), QStringList{if_test});

        struct Step {
            int entry;
            QString holder;
        };
        const QList<Step> steps = {
            {2, if_test},   // the other address of the same interface: nothing moves
            {3, if_second}, // another interface: leave, join there
            {0, if_second}, // a serial entry leaves the membership where it is
            {1, if_test},   // back
            {3, if_second},
        };
        for (const Step &step : steps) {
            box->setCurrentIndex(step.entry);
            QCOMPARE(holders(), QStringList{step.holder});
            QCOMPARE(WA::multicast_iface(w).name(), step.holder);
            QCOMPARE(WA::socket(w)->multicastInterface().name(), step.holder);
        }
        QVERIFY(WA::ui(w)->plainTextEdit_result->toPlainText().isEmpty());
    }

    void same_subnet_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("board");
        QTest::addColumn<int>("expected");
        QTest::newRow("board in the entry's subnet") << 0 << "10.200.0.77" << 1;
        QTest::newRow("board under the interface's other address") << 0 << "10.201.0.9" << 1;
        QTest::newRow("second entry of the same interface") << 1 << "10.200.0.5" << 1;
        QTest::newRow("board on another interface's subnet") << 0 << "10.202.0.5" << 0;
        QTest::newRow("wide netmask") << 2 << "10.202.200.1" << 1;
        QTest::newRow("outside the wide netmask") << 2 << "10.200.0.77" << 0;
        QTest::newRow("board found over USB HID or serial") << 0 << "0.0.0.0" << 0;
    }
    void same_subnet()
    {
        QFETCH(int, entry);
        QFETCH(QString, board);
        QFETCH(int, expected);
        Widget w;
        WA::ui(w)->comboBox_device->setCurrentIndex(entry);
        auto *item = new QListWidgetItem(QStringLiteral("found"));
        const quint64 key = (quint64(ipv4(board.toLatin1().constData())) << 32) | 10001;
        item->setData(Qt::UserRole, key);
        WA::ui(w)->listWidget_device->addItem(item);
        WA::ui(w)->listWidget_device->setCurrentRow(0);
        QCOMPARE(w.same_subnet(), expected);
    }
};

QTEST_MAIN(InterfacesTest)
#include "tst_console_interfaces.moc"
