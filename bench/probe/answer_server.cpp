// Stands in for a board's web server that sends a long answer:
//   bench_probe_answer_server PORT SIZE
// Answers each request (it ends in three CRLF pairs) whose path is "/line"
// with SIZE bytes and no line break, and any other path with the same SIZE
// bytes in lines of 100 (99 characters and a line feed); then closes. The
// characters cycle through letters and digits so that a lost or reordered
// piece shows. Creates the file named by $PEER_READY once it listens.
#include "answer_text.h"

#include <QCoreApplication>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool port_ok = false, size_ok = false;
    const quint16 port = args.size() == 3 ? args.at(1).toUShort(&port_ok) : 0;
    const int size = args.size() == 3 ? args.at(2).toInt(&size_ok) : 0;
    if (!port_ok || !size_ok || size <= 0) {
        std::fprintf(stderr, "usage: bench_probe_answer_server PORT SIZE\n");
        return 2;
    }

    QTcpServer server;
    if (!server.listen(QHostAddress::AnyIPv4, port)) {
        std::fprintf(stderr, "bench_probe_answer_server: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    const QByteArray one_line = answer_text(size, false);
    const QByteArray lines = answer_text(size, true);
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *s = server.nextPendingConnection()) {
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            auto got = std::make_shared<QByteArray>();
            QObject::connect(s, &QTcpSocket::readyRead, s, [s, got, &one_line, &lines] {
                *got += s->readAll();
                if (!got->endsWith("\r\n\r\n\r\n"))
                    return;
                s->write(got->startsWith("GET /line ") ? one_line : lines);
                s->disconnectFromHost(); // after everything written has gone out
            });
        }
    });

    const QByteArray ready = qgetenv("PEER_READY");
    if (!ready.isEmpty()) {
        QFile flag(QString::fromLocal8Bit(ready));
        if (!flag.open(QIODevice::WriteOnly))
            return 1;
    }
    return app.exec();
}
