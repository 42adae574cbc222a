// Time from a search to the moment the 254th found board is listed, for the console's
// window and for the floor: a bare QUdpSocket, set up as the console's
// socket is, that only counts the same 254 answers. Both run in the test
// namespace of tests/netns/netns_run.sh with burst_net.sh; the boards are
// the hv_board process in the peer namespace (254 addresses, one socket
// each), started here. Prints the median and the best round of each and
// the ratio of the medians. The floor's time ends when it has read the
// 254th answer, the console's when the 254th item enters the list.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QListWidget>
#include <QNetworkInterface>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>
#include <algorithm>
#include <cstdio>

#include "multicast_protocol.h"
#include "widget.h"

namespace {

constexpr int boards = 254;

QString env(const char *name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

struct Round {
    double seen = -1;    // ms to the 254th answer read, or item listed
    double settled = -1; // ms until the event loop had its turn again
};

// Runs the event loop until *at is set (by whatever saw the 254th) or 5 s
// pass, and times the round from `started`.
Round wait_for(const QElapsedTimer &started, const qint64 *at)
{
    QEventLoop loop;
    QTimer poll;
    Round round;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (*at >= 0) {
            round.seen = *at / 1e6;
            round.settled = started.nsecsElapsed() / 1e6;
            loop.quit();
        } else if (started.elapsed() > 5000) {
            loop.quit();
        }
    });
    poll.start(0);
    loop.exec();
    return round;
}

// The floor: reads and counts, nothing else.
QVector<Round> floor_rounds(int rounds, const QNetworkInterface &iface)
{
    QUdpSocket socket;
    socket.bind(QHostAddress::AnyIPv4, HV_PORT,
                QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint);
    socket.setSocketOption(QAbstractSocket::MulticastLoopbackOption, 0);
    socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption,
                           multicast::receive_buffer_bytes);
    socket.joinMulticastGroup(multicast_group(), iface);
    socket.setMulticastInterface(iface);
    int count = 0;
    qint64 at = -1;
    QElapsedTimer started;
    QByteArray buffer;
    QObject::connect(&socket, &QUdpSocket::readyRead, [&] {
        while (socket.hasPendingDatagrams()) {
            buffer.resize(int(qMax<qint64>(0, socket.pendingDatagramSize())));
            if (socket.readDatagram(buffer.data(), buffer.size()) >= 0 && ++count == boards)
                at = started.nsecsElapsed();
        }
    });
    QVector<Round> ms;
    for (int r = 0; r < rounds; ++r) {
        count = 0;
        at = -1;
        started.start();
        socket.writeDatagram(multicast::search_request(), multicast_group(), HV_PORT);
        ms << wait_for(started, &at);
        QThread::msleep(20);
        QCoreApplication::processEvents();
    }
    return ms;
}

QVector<Round> console_rounds(int rounds)
{
    Widget w;
    w.show();
    auto *search = w.findChild<QPushButton *>(QStringLiteral("pushButton_search"));
    auto *list = w.findChild<QListWidget *>(QStringLiteral("listWidget_device"));
    qint64 at = -1;
    QElapsedTimer started;
    QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, [&] {
        if (list->count() == boards)
            at = started.nsecsElapsed();
    });
    QVector<Round> ms;
    for (int r = 0; r < rounds; ++r) {
        QCoreApplication::processEvents();
        at = -1;
        started.start();
        search->click();
        ms << wait_for(started, &at);
        QThread::msleep(20);
        QCoreApplication::processEvents();
    }
    return ms;
}

double median(QVector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms.isEmpty() ? -1 : ms[ms.size() / 2];
}

// Median and best of the complete rounds; the incomplete ones are counted.
double report(const char *name, const QVector<Round> &rounds)
{
    QVector<double> seen, settled;
    for (const Round &r : rounds) {
        if (r.seen < 0)
            continue;
        seen << r.seen;
        settled << r.settled;
    }
    const double best = seen.isEmpty() ? -1 : *std::min_element(seen.begin(), seen.end());
    std::printf("%-8s 254th seen: median %7.2f ms, best %7.2f ms; loop free again: median %7.2f ms"
                "  (%d rounds, %d incomplete)\n",
                name, median(seen), best, median(settled), int(rounds.size()),
                int(rounds.size() - seen.size()));
    return median(seen);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    const int rounds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 30;

    // The console joins multicast on the first usable interface: only ever
    // in the namespace that netns_run.sh made.
    QStringList names;
    for (const QNetworkInterface &i : QNetworkInterface::allInterfaces())
        names << i.name();
    names.sort();
    if (env("NS_PEER").isEmpty() || names != QStringList{env("IF_TEST"), QStringLiteral("lo")}) {
        std::fprintf(stderr, "run me through tests/netns/netns_run.sh --setup tests/console_e2e/burst_net.sh\n");
        return 2;
    }

    QTemporaryDir dir;
    const QString ready = dir.filePath(QStringLiteral("ready"));
    QProcess peer;
    peer.setProcessChannelMode(QProcess::ForwardedChannels);
    peer.start(QStringLiteral("ip"),
               {"netns", "exec", env("NS_PEER"), QStringLiteral(HV_BOARD_EXE), "--multicast",
                env("IF_PEER"), "--ready", ready, "--boards", "10.210.0.1", QString::number(boards)});
    for (int i = 0; i < 1000 && !QFile::exists(ready); ++i)
        QThread::msleep(10);
    if (!QFile::exists(ready)) {
        std::fprintf(stderr, "the boards did not start (burst_net.sh set up?)\n");
        return 1;
    }

    const QVector<Round> floor = floor_rounds(rounds, QNetworkInterface::interfaceFromName(env("IF_TEST")));
    const QVector<Round> console = console_rounds(rounds);
    const double floor_ms = report("floor", floor);
    const double console_ms = report("console", console);
    std::printf("ratio of the medians (254th seen): %.2f\n", console_ms / floor_ms);

    peer.terminate();
    peer.waitForFinished(5000);
    return 0;
}
