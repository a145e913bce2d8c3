#include "storelock.h"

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
    return m_lock.error() == QLockFile::LockFailedError ? State::HeldByAnother : State::CannotWrite;
}

} // namespace nivra
