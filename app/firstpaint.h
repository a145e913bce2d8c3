#pragma once

// Work done once a widget has first been painted: the start-up benchmark's "nivra-math: ready"
// line (with the CPU time spent to it), and the part of start-up the first sight of the main
// window does not need.
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>

#include <cstdio>
#include <utility>

namespace nivra {

class FirstPaintReporter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [] {
                // With the CPU time of every thread so far, those already ended included.
                rusage used{};
                getrusage(RUSAGE_SELF, &used);
                const long long us = (used.ru_utime.tv_sec + used.ru_stime.tv_sec) * 1000000LL +
                                     used.ru_utime.tv_usec + used.ru_stime.tv_usec;
                std::printf("nivra-math: ready cpu_us=%lld\n", us);
                std::fflush(stdout);
            });
        }
        return false;
    }
};

inline void reportFirstPaint(QWidget *widget)
{
    widget->installEventFilter(new FirstPaintReporter(widget));
}

// Runs work once, from the event loop, as soon as the widget has first been painted, or after
// fallbackMs should it never be (a window kept hidden): what the first sight of the window
// does not need waits until it is on the screen.
template <typename Work> void afterFirstPaint(QWidget *widget, int fallbackMs, Work work)
{
    struct Waiter : QObject
    {
        Work work;
        bool done = false;
        Waiter(QObject *parent, Work w) : QObject(parent), work(std::move(w)) {}
        void run()
        {
            if (done)
                return;
            done = true;
            work();
            deleteLater();
        }
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint) {
                watched->removeEventFilter(this);
                QTimer::singleShot(0, this, &Waiter::run);
            }
            return false;
        }
    };
    auto *waiter = new Waiter(widget, std::move(work));
    widget->installEventFilter(waiter);
    QTimer::singleShot(fallbackMs, waiter, &Waiter::run);
}

} // namespace nivra
