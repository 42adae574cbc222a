// The floor of the start-up benchmark: a Qt Widgets program that shows one
// empty window and runs its event loop.
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication a(argc, argv);
    QWidget w;
    w.show();
    return a.exec();
}
