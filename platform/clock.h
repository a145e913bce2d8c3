#pragma once

#include <QDateTime>
#include <QElapsedTimer>

namespace nivra {

// The time of day and a monotonic clock; tests fix or advance both.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // Milliseconds since the clock was made; drives animation and speech timelines.
    virtual qint64 elapsedMs() const = 0;
};

class SystemClock final : public Clock
{
public:
    SystemClock() { m_timer.start(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 elapsedMs() const override { return m_timer.elapsed(); }

private:
    QElapsedTimer m_timer;
};

class ManualClock final : public Clock
{
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 1, 5), QTime(9, 0)))
        : m_now(start)
    {
    }
    QDateTime now() const override { return m_now.addMSecs(m_elapsed); }
    qint64 elapsedMs() const override { return m_elapsed; }

    void setTimeOfDay(QTime t) { m_now = QDateTime(m_now.date(), t).addMSecs(-m_elapsed); }
    void advance(qint64 ms) { m_elapsed += ms; }

private:
    QDateTime m_now;
    qint64 m_elapsed = 0;
};

} // namespace nivra
