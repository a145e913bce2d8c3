#pragma once

#include <QString>

namespace nivra {

// Plays a short wave file to its end before returning; a file that cannot be played, or a
// machine without an audio device, returns at once.
class Sound
{
public:
    virtual ~Sound() = default;
    virtual void playSync(const QString &path) = 0;
};

// Makes no sound; counts what it was asked to play (tests, muted runs).
class SilentSound final : public Sound
{
public:
    void playSync(const QString &path) override
    {
        m_last = path;
        ++m_count;
    }
    int count() const { return m_count; }
    QString last() const { return m_last; }

private:
    int m_count = 0;
    QString m_last;
};

} // namespace nivra
