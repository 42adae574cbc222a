// The longest event-loop stall of Quellin's window while it receives a long
// answer through a real TCP connection: SIZE bytes as one line, beside the
// same SIZE bytes in lines of 100 (the floor). Run by hand, as root, with the
// server in the peer namespace:
//   bench/probe/run.sh BUILD [SIZE] [ROUNDS], which runs
//     bench_probe_answer_server 8080 SIZE in the peer namespace and
//     bench_probe_stall 10.200.0.2 8080 SIZE ROUNDS in the test namespace.
// A zero-interval timer runs once per pass of the event loop; the longest gap
// between two of its runs, from the click until the socket is gone, is the
// stall. Each round also checks that the pane shows every character.
#include "answer_text.h"
#include "probe_harness.h"
#include "widget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpSocket>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Result {
    double stall_ms = 0;
    double total_ms = 0;
    int reads = 0;
    bool whole = false;
};

Result receive(QWidget &window, const QString &cgi, const QByteArray &answer)
{
    auto *recv = probe_child<QPlainTextEdit>(window, "plainTextEdit_recv");
    probe_child<QPushButton>(window, "pushButton_clear_log")->click();
    probe_child<QPlainTextEdit>(window, "plainTextEdit_cgi")->setPlainText(cgi);

    Result r;
    QEventLoop loop;
    QElapsedTimer total, gap;
    qint64 longest = 0;
    bool connected = false;
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, gap.nsecsElapsed());
        gap.start();
        // Done once the window has released the socket of this request.
        const bool socket = window.findChild<QTcpSocket *>() != nullptr;
        connected = connected || socket;
        if (connected && !socket)
            loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(600000);

    total.start();
    gap.start();
    tick.start();
    probe_child<QPushButton>(window, "pushButton_call_cgi")->click();
    loop.exec();
    r.total_ms = total.nsecsElapsed() / 1e6;
    r.stall_ms = longest / 1e6;
    if (!limit.isActive())
        std::fprintf(stderr, "gave up after 600 s\n");

    // Each read is its own paragraph: the answer's own line feeds and the
    // breaks between paragraphs both show as line breaks, so compare without
    // them and count the reads from the paragraphs.
    QString shown = recv->toPlainText();
    const int answer_breaks = answer.count('\n');
    r.reads = recv->document()->blockCount() - answer_breaks;
    QByteArray want = answer;
    want.replace('\n', QByteArray());
    shown.remove(QLatin1Char('\n'));
    r.whole = shown.toLatin1() == want && shown.size() + answer_breaks == answer.size();
    return r;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_probe_stall ADDRESS PORT SIZE [ROUNDS]\n");
        return 2;
    }
    const int size = QByteArray(argv[3]).toInt();
    const int rounds = argc > 4 ? QByteArray(argv[4]).toInt() : 5;
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &msg) {
        if (type != QtDebugMsg) // the probe's own debug lines would only slow it
            std::fprintf(stderr, "%s\n", qPrintable(msg));
    });

    Widget window;
    window.show();
    aim_probe(window, QString::fromLatin1(argv[1]), QString::fromLatin1(argv[2]));

    const struct {
        const char *name;
        const char *cgi;
        bool in_lines;
    } kinds[] = {{"100-byte lines (floor)", "lines", true}, {"one line", "line", false}};
    std::vector<double> stall[2], total[2];
    bool all_whole = true;
    for (int round = 0; round < rounds; ++round) {
        for (int k = 0; k < 2; ++k) {
            const Result r = receive(window, QLatin1String(kinds[k].cgi), answer_text(size, kinds[k].in_lines));
            std::printf("round %d %-24s longest stall %8.1f ms  total %8.1f ms  reads %5d  %s\n", round,
                        kinds[k].name, r.stall_ms, r.total_ms, r.reads, r.whole ? "all shown" : "NOT ALL SHOWN");
            std::fflush(stdout);
            stall[k].push_back(r.stall_ms);
            total[k].push_back(r.total_ms);
            all_whole = all_whole && r.whole;
        }
    }
    const double floor = median(stall[0]), line = median(stall[1]);
    std::printf("median longest stall: floor %.1f ms, one line %.1f ms, ratio %.2f (goal 3)\n", floor, line,
                floor > 0 ? line / floor : 0);
    std::printf("median total: floor %.1f ms, one line %.1f ms\n", median(total[0]), median(total[1]));
    return all_whole ? 0 : 1;
}
