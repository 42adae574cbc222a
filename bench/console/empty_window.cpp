// The floor of the start-up benchmark: a Qt Widgets program that shows one
// empty window and runs its event loop. `bench_empty_window W H` shows it at
// W x H pixels (the size of the window it is compared with), without
// arguments at the platform's default size.
#include <QApplication>
#include <QStringList>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication a(argc, argv);
    QWidget w;
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3)
        w.resize(args.at(1).toInt(), args.at(2).toInt());
    w.show();
    return a.exec();
}
