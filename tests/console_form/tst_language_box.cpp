// The language box announces only the user's pick from its open list.

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QSignalSpy>
#include <QtTest>

#include "qlanguagecombobox.h"

namespace {

const QStringList kItems = {QStringLiteral("English"), QStringLiteral("Deutsch"), QStringLiteral("italiana"),
                            QStringLiteral("Espanol")};

QList<int> emitted(const QSignalSpy &spy)
{
    QList<int> out;
    for (const QList<QVariant> &args : spy)
        out << args.at(0).toInt();
    return out;
}

} // namespace

class TestLanguageBox : public QObject
{
    Q_OBJECT

private slots:
    void stateTable_data();
    void stateTable();
    void programChangesAnnounceNothing();
    void receiverRefillsWithoutSecondAnnouncement();
    void pickFromOpenList();
    void closedListKeysAnnounceNothing();
};

void TestLanguageBox::stateTable_data()
{
    // Events on a box of four items, item 0 current: "h" the open list
    // highlights an item, "cN" the current item becomes N, "f" the box loses
    // the focus. Then the announced indexes.
    QTest::addColumn<QString>("events");
    QTest::addColumn<QList<int>>("announced");
    QTest::newRow("fresh: change") << "c1" << QList<int>{};
    QTest::newRow("fresh: focus out, change") << "f c1" << QList<int>{};
    QTest::newRow("highlight, change") << "h c2" << QList<int>{2};
    QTest::newRow("highlight twice, change") << "h h c2" << QList<int>{2};
    QTest::newRow("highlight, focus out, change") << "h f c2" << QList<int>{};
    QTest::newRow("after announcing: change") << "h c2 c1" << QList<int>{2};
    QTest::newRow("after announcing: highlight, change") << "h c2 h c1" << QList<int>{2, 1};
    QTest::newRow("after announcing: focus out, change") << "h c2 f c1" << QList<int>{2};
    QTest::newRow("after announcing: focus out, highlight, change") << "h c2 f h c3" << QList<int>{2, 3};
    QTest::newRow("highlight, pick the current item") << "h c0" << QList<int>{};
    QTest::newRow("highlight, current item, then change") << "h c0 c1" << QList<int>{1};
}

void TestLanguageBox::stateTable()
{
    QFETCH(QString, events);
    QFETCH(QList<int>, announced);
    QLanguageComboBox box;
    box.addItems(kItems);
    QSignalSpy spy(&box, &QLanguageComboBox::do_language_change);
    for (const QString &ev : events.split(QLatin1Char(' '))) {
        if (ev == QLatin1String("h")) {
            QComboBox &base = box;
            emit base.highlighted(1);
        } else if (ev == QLatin1String("f")) {
            QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
            QApplication::sendEvent(&box, &out);
        } else {
            box.setCurrentIndex(ev.mid(1).toInt());
        }
    }
    QCOMPARE(emitted(spy), announced);
}

void TestLanguageBox::programChangesAnnounceNothing()
{
    QLanguageComboBox box;
    QSignalSpy spy(&box, &QLanguageComboBox::do_language_change);
    QSignalSpy changes(&box, SIGNAL(currentIndexChanged(int)));
    box.addItems(kItems);
    box.setCurrentIndex(3);
    box.clear();
    box.addItems(kItems);
    box.setCurrentIndex(2);
    QVERIFY(changes.count() >= 4);
    QCOMPARE(spy.count(), 0);
}

// The console's switch clears, refills and re-selects the box inside its
// handling of the announcement: that must not announce again.
void TestLanguageBox::receiverRefillsWithoutSecondAnnouncement()
{
    QLanguageComboBox box;
    box.addItems(kItems);
    QList<int> seen;
    connect(&box, &QLanguageComboBox::do_language_change, &box, [&](int index) {
        seen << index;
        box.clear();
        box.addItems(kItems);
        box.setCurrentIndex(index);
    });
    QComboBox &base = box;
    emit base.highlighted(3);
    box.setCurrentIndex(3);
    QCOMPARE(seen, QList<int>{3});
    QCOMPARE(box.count(), kItems.size());
    QCOMPARE(box.currentIndex(), 3);
    // Later program changes stay silent too.
    box.setCurrentIndex(0);
    QCOMPARE(seen, QList<int>{3});
}

// Through the real open list: moving through it highlights, Return picks.
void TestLanguageBox::pickFromOpenList()
{
    QWidget window;
    auto *box = new QLanguageComboBox(&window);
    box->addItems(kItems);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    box->setFocus();
    QSignalSpy spy(box, &QLanguageComboBox::do_language_change);

    box->showPopup();
    QTRY_VERIFY(box->view()->isVisible());
    QTest::keyClick(box->view(), Qt::Key_Down);
    QTest::keyClick(box->view(), Qt::Key_Down);
    QTest::keyClick(box->view(), Qt::Key_Return);
    QTRY_VERIFY(!box->view()->isVisible());
    QCOMPARE(emitted(spy), QList<int>{2});
    QCOMPARE(box->currentIndex(), 2);

    // Picking the item that is already current changes nothing.
    box->showPopup();
    QTRY_VERIFY(box->view()->isVisible());
    QTest::keyClick(box->view(), Qt::Key_Return);
    QTRY_VERIFY(!box->view()->isVisible());
    QCOMPARE(emitted(spy), QList<int>{2});
    QCOMPARE(box->currentIndex(), 2);
}

void TestLanguageBox::closedListKeysAnnounceNothing()
{
    QWidget window;
    auto *box = new QLanguageComboBox(&window);
    box->addItems(kItems);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    box->setFocus();
    QSignalSpy spy(box, &QLanguageComboBox::do_language_change);

    // Right after construction.
    QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(box->currentIndex(), 1);
    QCOMPARE(spy.count(), 0);

    // Right after an announcement.
    box->showPopup();
    QTRY_VERIFY(box->view()->isVisible());
    QTest::keyClick(box->view(), Qt::Key_Down);
    QTest::keyClick(box->view(), Qt::Key_Return);
    QTRY_VERIFY(!box->view()->isVisible());
    QCOMPARE(emitted(spy), QList<int>{2});
    QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(box->currentIndex(), 3);
    QCOMPARE(spy.count(), 1);

    // After a highlight the box lost the focus.
    box->showPopup();
    QTRY_VERIFY(box->view()->isVisible());
    QTest::keyClick(box->view(), Qt::Key_Up);
    QTest::keyClick(box->view(), Qt::Key_Escape);
    QTRY_VERIFY(!box->view()->isVisible());
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QApplication::sendEvent(box, &out);
    QTest::keyClick(box, Qt::Key_Up);
    QCOMPARE(box->currentIndex(), 2);
    QCOMPARE(spy.count(), 1);
}

QTEST_MAIN(TestLanguageBox)
#include "tst_language_box.moc"
