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

// A box with the focus in a shown window, for the real open list.
struct ShownBox {
    ShownBox()
        : box(new QLanguageComboBox(&window)), spy(box, &QLanguageComboBox::do_language_change)
    {
        box->addItems(kItems);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    bool ready()
    {
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        box->setFocus();
        return true;
    }
    // Opens the list, presses the keys in it; the last one closes it.
    bool openList(const QList<Qt::Key> &keys)
    {
        box->showPopup();
        if (!QTest::qWaitFor([this] { return box->view()->isVisible(); }))
            return false;
        for (Qt::Key key : keys)
            QTest::keyClick(box->view(), key);
        return QTest::qWaitFor([this] { return !box->view()->isVisible(); });
    }
    void loseFocus()
    {
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QApplication::sendEvent(box, &out);
    }

    QWidget window;
    QLanguageComboBox *box;
    QSignalSpy spy;
};

// Through the real open list: moving through it highlights, Return picks.
void TestLanguageBox::pickFromOpenList()
{
    ShownBox s;
    QVERIFY(s.ready());
    QVERIFY(s.openList({Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}));
    QCOMPARE(emitted(s.spy), QList<int>{2});
    QCOMPARE(s.box->currentIndex(), 2);

    // Picking the item that is already current changes nothing.
    QVERIFY(s.openList({Qt::Key_Return}));
    QCOMPARE(emitted(s.spy), QList<int>{2});
    QCOMPARE(s.box->currentIndex(), 2);
}

void TestLanguageBox::closedListKeysAnnounceNothing()
{
    ShownBox s;
    QVERIFY(s.ready());

    // Right after construction.
    QTest::keyClick(s.box, Qt::Key_Down);
    QCOMPARE(s.box->currentIndex(), 1);
    QCOMPARE(s.spy.count(), 0);

    // Right after an announcement.
    QVERIFY(s.openList({Qt::Key_Down, Qt::Key_Return}));
    QCOMPARE(emitted(s.spy), QList<int>{2});
    QTest::keyClick(s.box, Qt::Key_Down);
    QCOMPARE(s.box->currentIndex(), 3);
    QCOMPARE(s.spy.count(), 1);

    // After a highlight the box lost the focus.
    QVERIFY(s.openList({Qt::Key_Up, Qt::Key_Escape}));
    s.loseFocus();
    QTest::keyClick(s.box, Qt::Key_Up);
    QCOMPARE(s.box->currentIndex(), 2);
    QCOMPARE(s.spy.count(), 1);
}

QTEST_MAIN(TestLanguageBox)
#include "tst_language_box.moc"
