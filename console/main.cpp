/*
 * main.cpp - Varnholt, the relay console. The same executable exports the
 * device access library's hv_ functions by name.
 */
#include <QApplication>

#include "widget.h"

int main(int argc, char *argv[])
{
    QApplication a(argc, argv);
    Widget w;
    w.show();
    return a.exec(); // 0 once the window is closed
}
