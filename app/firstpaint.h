#pragma once

// Work done once a widget has first been painted: the start-up benchmark's "nivra-math: ready"
// line, and the part of start-up the first sight of the main window does not need.
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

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
                std::fputs("nivra-math: ready\n", stdout);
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
