// A breakdown row of the start-up benchmark: the console's form alone on a
// plain window, without the window's start-up work (languages, socket,
// interfaces, device list).
#include <QApplication>

#include "ui_widget.h"

int main(int argc, char *argv[])
{
    QApplication a(argc, argv);
    QWidget w;
    Ui::Widget ui;
    ui.setupUi(&w);
    w.show();
    return a.exec();
}
