// Preloaded (LD_PRELOAD) into a Qt Widgets program by startup_bench.py: at
// the first moment the event loop is about to wait after a top-level window
// has been shown and painted, prints "idle <CLOCK_MONOTONIC seconds> <VmHWM
// KiB> <width> <height>" on stdout (the size of that window: its backing
// store grows with it, so the floor is shown at the same size) and ends the
// process. The same probe runs in every program
// measured, so its own cost is the same for all of them.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace {

QWidget *painted = nullptr;

long peak_rss_kib()
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            kib = std::strtol(line + 6, nullptr, 10);
    std::fclose(f);
    return kib;
}

void report()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long kib = peak_rss_kib();
    std::printf("idle %ld.%09ld %ld %d %d\n", long(now.tv_sec), long(now.tv_nsec), kib,
                painted->width(), painted->height());
    std::fflush(stdout);
    _exit(0);
}

class PaintWatch : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->isWindow())
            painted = static_cast<QWidget *>(watched);
        return false;
    }
};

void arm()
{
    auto *app = QCoreApplication::instance();
    app->installEventFilter(new PaintWatch(app));
    // Queued: the dispatcher is there once the loop runs.
    QMetaObject::invokeMethod(
        app,
        [] {
            QObject::connect(QAbstractEventDispatcher::instance(),
                             &QAbstractEventDispatcher::aboutToBlock, [] {
                                 if (painted)
                                     report();
                             });
        },
        Qt::QueuedConnection);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(arm)
