/*
 * datagram_reader.h - empties a UDP socket's queue of datagrams.
 *
 * A search is answered by every board on the network at once, back to back,
 * and the operating system keeps only so many datagrams for a socket. So the
 * queue is emptied first, with nothing but reads, and the datagrams are
 * handled afterwards in the order they came: handling an answer (showing it
 * in the form, listing the board) takes far longer than reading one.
 *
 * A template over the socket so that the tests can stand in a socket whose
 * reads fail. Socket needs hasPendingDatagrams(), pendingDatagramSize(),
 * readDatagram(char *, qint64, QHostAddress *, quint16 *) and errorString()
 * as QUdpSocket has them. GUI thread (the socket's).
 */
#ifndef DATAGRAM_READER_H
#define DATAGRAM_READER_H

#include <QByteArray>
#include <QDebug>
#include <QHostAddress>
#include <QVector>
#include <utility>

/* Datagrams read before the first of them is handled. A flood of datagrams
 * then still gets handled as it comes, a batch at a time. */
constexpr int datagram_batch_max = 4096;

/* Reads every pending datagram of `socket` and calls
 *   handle(const char *data, qint64 size, const QHostAddress &sender, quint16 port)
 * for each, in arrival order. A read that fails is skipped (reported on the
 * debug output, never handled) and ends this call: the datagrams read before
 * it are still handled, the ones after it wait for the socket's next
 * notification. Result: the number of datagrams handled. */
template <class Socket, class Handler>
int read_pending_datagrams(Socket &socket, Handler &&handle)
{
    struct Datagram {
        QByteArray bytes;
        QHostAddress sender;
        quint16 port = 0;
    };
    QVector<Datagram> batch;
    int handled = 0;
    bool failed = false;
    while (!failed && socket.hasPendingDatagrams()) {
        batch.clear();
        while (batch.size() < datagram_batch_max && socket.hasPendingDatagrams()) {
            Datagram datagram;
            const qint64 size = socket.pendingDatagramSize();
            datagram.bytes.resize(int(qBound<qint64>(0, size, 0x10000)));
            const qint64 got = socket.readDatagram(datagram.bytes.data(), datagram.bytes.size(),
                                                   &datagram.sender, &datagram.port);
            if (got < 0) {
                qDebug() << "recv failed:" << socket.errorString();
                failed = true;
                break;
            }
            datagram.bytes.resize(int(qMin<qint64>(got, datagram.bytes.size())));
            batch.append(std::move(datagram));
        }
        for (const Datagram &datagram : qAsConst(batch)) {
            handle(datagram.bytes.constData(), qint64(datagram.bytes.size()), datagram.sender,
                   datagram.port);
            ++handled;
        }
    }
    return handled;
}

#endif // DATAGRAM_READER_H
