/*
 * Points descriptor 2 at a temporary file for the object's life; text() or the destructor puts the
 * saved descriptor back, after which nothing more is collected.
 */
#pragma once

#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

namespace nivra {

// Collects what reaches stderr while it lives.
class StderrCapture
{
public:
    StderrCapture()
    {
        m_file.open();
        // Text buffered earlier must leave before the switch, or it would land in the capture.
        std::fflush(stderr);
        m_saved = dup(2);
        dup2(m_file.handle(), 2);
    }
    ~StderrCapture() { restore(); }
    QString text()
    {
        restore();
        m_file.seek(0);
        return QString::fromLocal8Bit(m_file.readAll());
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        dup2(m_saved, 2);
        close(m_saved);
        m_saved = -1;
    }
    QTemporaryFile m_file;
    int m_saved = -1;
};

} // namespace nivra
