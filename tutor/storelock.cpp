#include "storelock.h"

#include <QThread>

namespace nivra {

StoreLock::StoreLock(const QString &dbPath) : m_path(lockPath(dbPath)), m_lock(m_path)
{
    // Only a lock whose process is gone is stale: a learner may keep the tutor open for hours.
    m_lock.setStaleLockTime(0);
}

QString StoreLock::lockPath(const QString &dbPath)
{
    return dbPath + QStringLiteral(".lock");
}

StoreLock::State StoreLock::take()
{
    if (m_lock.tryLock(0))
        return State::Taken;
    if (m_lock.error() != QLockFile::LockFailedError)
        return State::CannotWrite;
    // A copy killed (or a computer switched off) between making its lock file and writing its
    // process into it leaves the file empty or cut short: no process owns it. A copy starting
    // this instant writes its own within microseconds, so a lock still unreadable a moment
    // later is taken over.
    if (!ownerReadable()) {
        QThread::msleep(50);
        if (!ownerReadable() && m_lock.removeStaleLockFile() && m_lock.tryLock(0))
            return State::Taken;
    }
    return State::HeldByAnother;
}

bool StoreLock::ownerReadable() const
{
    qint64 pid = 0;
    QString host, app;
    return m_lock.getLockInfo(&pid, &host, &app);
}

} // namespace nivra
