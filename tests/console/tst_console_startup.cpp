// Start-up of the console's window with fake boards and ports, in a test
// namespace whose one usable interface is IF_TEST (one IPv4 address).
#include "console_fixture.h"

// Each test builds a Widget over the fake devices present at that moment. The namespace gives
// exactly one network entry, for IF_TEST.
class StartupTest : public QObject
{
    Q_OBJECT

    FakeDevices fakes;
    QString if_test = QString::fromLocal8Bit(qgetenv("IF_TEST"));
    // ADDR_TEST is read as dotted IPv4 text through ipv4().
    quint32 addr_test = ipv4(qgetenv("ADDR_TEST").constData());

private slots:
    void initTestCase()
    {
        QVERIFY2(!if_test.isEmpty(), "run me through netns_run.sh");
        QLocale::setDefault(QLocale(QLocale::English));
    }
    // Runs before every test so that fake boards and ports from the previous test are forgotten.
    void init() { fakes.reset(); }

    // The box lists HID boards first, then serial ports, then network addresses. Only the network
    // entry carries a netmask, an interface position and an address. It starts as the current
    // entry, the socket is bound to any IPv4 address on HV_PORT, and multicast loopback is off.
    void boards_ports_and_one_address()
    {
        fakes.hid(fakes.board(10001), L"HVB10001");
        fakes.serial("/dev/ttyS0");
        fakes.serial("/dev/ttyUSB0");
        Widget w;
        QComboBox *box = WA::ui(w)->comboBox_device;

        QCOMPARE(box->count(), 4);
        const QStringList texts = {"HVB10001", "/dev/ttyS0", "/dev/ttyUSB0",
                                   QHostAddress(addr_test).toString()};
        const QList<int> transports = {HV_TRANSPORT_HID, HV_TRANSPORT_SERIAL,
                                       HV_TRANSPORT_SERIAL, HV_TRANSPORT_UDP};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(box->itemText(i), texts[i]);
            QCOMPARE(box->itemData(i, TransportRole), QVariant(transports[i]));
        }
        for (int i = 0; i < 3; ++i)
            for (int role : {NetmaskRole, IfacePosRole, AddressRole})
                QVERIFY(!box->itemData(i, role).isValid());

        // If several snapshot entries had that name, position would end at the last one.
        int position = -1;
        for (int p = 0; p < WA::snapshot(w).size(); ++p)
            if (WA::snapshot(w).at(p).name() == if_test)
                position = p;
        QVERIFY(position >= 0);
        // 0xFFFFFF00 is a 24-bit netmask.
        QCOMPARE(box->itemData(3, NetmaskRole), QVariant(quint32(0xFFFFFF00)));
        QCOMPARE(box->itemData(3, IfacePosRole), QVariant(quint32(position)));
        QCOMPARE(box->itemData(3, AddressRole), QVariant(addr_test));
        QCOMPARE(box->currentIndex(), 3);

        QCOMPARE(WA::multicast_iface(w).name(), if_test);
        QVERIFY(kernel_member(if_test));
        QCOMPARE(WA::socket(w)->multicastInterface().name(), if_test);
        QCOMPARE(WA::socket(w)->socketOption(QAbstractSocket::MulticastLoopbackOption).toInt(), 0);
        QCOMPARE(WA::socket(w)->localPort(), quint16(HV_PORT));
        QCOMPARE(WA::socket(w)->localAddress(), QHostAddress(QHostAddress::AnyIPv4));

        QVERIFY(WA::ui(w)->plainTextEdit_result->toPlainText().isEmpty());
        QCOMPARE(WA::ui(w)->label_ver->text(), QStringLiteral("V2.0"));
        QCOMPARE(WA::ui(w)->listWidget_device->count(), 0);
        QCOMPARE(WA::ui(w)->tabWidget->currentIndex(), 0);
    }

    // The box announces its first entry while it is being filled: that
    // entry must already carry its transport and, for a network entry, its
    // address data.
    void first_entry_is_complete_when_announced_data()
    {
        QTest::addColumn<bool>("with_port");
        QTest::addColumn<int>("transport");
        QTest::newRow("serial port first") << true << HV_TRANSPORT_SERIAL;
        QTest::newRow("network entry first") << false << HV_TRANSPORT_UDP;
    }
    // The event filter is installed only around the window's construction. It hooks
    // currentIndexChanged on each combo box before the form fills it, and records the index,
    // transport and address at each announcement.
    void first_entry_is_complete_when_announced()
    {
        QFETCH(bool, with_port);
        QFETCH(int, transport);
        if (with_port)
            fakes.serial("/dev/ttyS0");

        // Catches the device box as the form creates it: a combo box gets
        // its item model as a child while its own constructor runs.
        struct Watch : QObject {
            QList<QVariantList> announced;
            QSet<QObject *> boxes;
            bool eventFilter(QObject *o, QEvent *e) override
            {
                // The boxes set keeps the signal from being connected more than once, because a
                // box receives ChildAdded for each child it gets.
                auto *box = qobject_cast<QComboBox *>(o);
                if (e->type() == QEvent::ChildAdded && box && !boxes.contains(box)) {
                    boxes.insert(box);
                    connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                            [this, box](int index) {
                                // The name is compared when the signal fires, not inside the
                                // filter, because the box is caught in its constructor before it
                                // has a name.
                                if (box->objectName() == QLatin1String("comboBox_device"))
                                    announced << QVariantList{index,
                                                              box->itemData(index, TransportRole),
                                                              box->itemData(index, AddressRole)};
                            });
                }
                return QObject::eventFilter(o, e);
            }
        } watch;
        qApp->installEventFilter(&watch);
        Widget w;
        qApp->removeEventFilter(&watch);

        QVERIFY(!watch.announced.isEmpty());
        const QVariantList first = watch.announced.first();
        // The first announcement is for entry 0 while the box is being filled. Its data must
        // already be in place at that moment.
        QCOMPARE(first.at(0).toInt(), 0);
        QCOMPARE(first.at(1), QVariant(transport));
        if (transport == HV_TRANSPORT_UDP)
            QCOMPARE(first.at(2), QVariant(addr_test));
        QCOMPARE(WA::multicast_iface(w).name(), if_test);
        QVERIFY(kernel_member(if_test));
    }

    // 43 devices are offered but only 31 are kept: the 3 HID entries, which all reach one board,
    // and ports ttyS0 to ttyS27. The one network entry follows at position 31 and is current.
    void thirty_one_devices()
    {
        board_model *b = fakes.board(20000);
        for (int i = 0; i < 3; ++i)
            fakes.hid(b, QStringLiteral("HVB2000%1").arg(i).toStdWString().c_str());
        for (int i = 0; i < 40; ++i)
            fakes.serial(QStringLiteral("/dev/ttyS%1").arg(i).toLatin1().constData());
        Widget w;
        QComboBox *box = WA::ui(w)->comboBox_device;
        QCOMPARE(WA::dev_count(w), 31);
        QCOMPARE(box->count(), 32);
        QCOMPARE(box->itemText(0), QStringLiteral("HVB20000"));
        QCOMPARE(box->itemText(3), QStringLiteral("/dev/ttyS0"));
        QCOMPARE(box->itemText(30), QStringLiteral("/dev/ttyS27"));
        QCOMPARE(box->itemData(31, TransportRole), QVariant(HV_TRANSPORT_UDP));
        QCOMPARE(box->currentIndex(), 31);
        QVERIFY(kernel_member(if_test));
    }

    // The other socket holds HV_PORT without sharing, so the window cannot bind it. The box still
    // gets its serial entry and the network entry, and nothing is logged.
    void port_held_exclusively()
    {
        QUdpSocket holder;
        QVERIFY(holder.bind(QHostAddress::AnyIPv4, HV_PORT, QAbstractSocket::DontShareAddress));
        fakes.serial("/dev/ttyS0");
        Widget w;
        QComboBox *box = WA::ui(w)->comboBox_device;
        QCOMPARE(box->count(), 2);
        QCOMPARE(box->currentIndex(), 1);
        QVERIFY(WA::ui(w)->plainTextEdit_result->toPlainText().isEmpty());
    }

    // A mouse click reaches the mapper once, with the box's number. A programmatic setChecked
    // reaches it not at all, so the mapper listens to clicks, not to changes of state.
    void relay_boxes_reach_the_mapper_by_click_only()
    {
        Widget w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(WA::relay_boxes(w).size(), 8);
        QSignalSpy spy(WA::mapper(w), SIGNAL(mapped(int)));
        for (int n = 0; n < 8; ++n) {
            QCheckBox *box = w.findChild<QCheckBox *>(QStringLiteral("checkBox_relay_%1").arg(n));
            QCOMPARE(WA::relay_boxes(w).value(n), box);
            QTest::mouseClick(box, Qt::LeftButton);
            QCOMPARE(spy.count(), 1);
            QCOMPARE(spy.takeFirst().at(0).toInt(), n);
            box->setChecked(!box->isChecked());
            QCOMPARE(spy.count(), 0);
        }
        // The window itself takes the mapped number.
        QVERIFY(!QObject::connect(WA::mapper(w), SIGNAL(mapped(int)), &w, SLOT(relay_checkbox(int)),
                                  Qt::UniqueConnection));
    }
};

// The .moc include is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(StartupTest)
#include "tst_console_startup.moc"
