// Stands in for a board's web server in the peer namespace:
//   probe_http_peer PORT
// listens on every address of the namespace, answers each complete request
// (it ends in three CRLF pairs) with the request's bytes in hex, so the
// probe's receive pane shows exactly what arrived, and closes. Creates the
// file named by $PEER_READY once it listens.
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
    bool ok = false;
    const quint16 port = args.size() == 2 ? args.at(1).toUShort(&ok) : 0;
    if (!ok) {
        std::fprintf(stderr, "usage: probe_http_peer PORT\n");
        return 2;
    }

    QTcpServer server;
    if (!server.listen(QHostAddress::AnyIPv4, port)) {
        std::fprintf(stderr, "probe_http_peer: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    QObject::connect(&server, &QTcpServer::newConnection, [&server] {
        while (QTcpSocket *s = server.nextPendingConnection()) {
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            auto got = std::make_shared<QByteArray>();
            QObject::connect(s, &QTcpSocket::readyRead, s, [s, got] {
                *got += s->readAll();
                if (got->endsWith("\r\n\r\n\r\n")) {
                    s->write(got->toHex());
                    s->disconnectFromHost();
                }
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
