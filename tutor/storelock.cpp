#include "storelock.h"

#include <QFile>
#include <QSysInfo>
#include <QThread>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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

namespace {

enum class Holder
{
    None,
    Process,
    Unknown
};

// A running copy holds its lock file open and locked, and the system lets go of that lock the
// moment the process ends, however it ends. Where the file system keeps no such locks, whether
// the file is held cannot be told.
Holder holderOf(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? Holder::None : Holder::Unknown;
    Holder holder = Holder::None;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        holder = errno == EWOULDBLOCK ? Holder::Process : Holder::Unknown;
    ::close(fd);
    return holder;
}

} // namespace

StoreLock::State StoreLock::take()
{
    if (m_lock.tryLock(0))
        return State::Taken;
    if (m_lock.error() != QLockFile::LockFailedError)
        return State::CannotWrite;
    qint64 pid = 0;
    QString host, app;
    const bool readable = m_lock.getLockInfo(&pid, &host, &app);
    // Another computer's lock is that computer's to judge.
    if (readable && !host.isEmpty() && host != QSysInfo::machineHostName())
        return State::HeldByAnother;
    // A lock file that no process holds is stale, whatever process number it names (numbers
    // are used again, by this very program too) and however little of it was written (a kill
    // or a power cut between making the file and writing it). A copy starting this instant
    // holds its file within microseconds of making it: free twice, a moment apart, is free.
    // Where holding cannot be told, only a lock still unreadable a moment later is taken over.
    const Holder first = holderOf(m_path);
    if (first == Holder::Process)
        return State::HeldByAnother;
    if (first == Holder::Unknown && readable)
        return State::HeldByAnother;
    QThread::msleep(50);
    const bool stale = first == Holder::None ? holderOf(m_path) == Holder::None : !ownerReadable();
    if (stale && m_lock.removeStaleLockFile() && m_lock.tryLock(0))
        return State::Taken;
    return State::HeldByAnother;
}

bool StoreLock::ownerReadable() const
{
    qint64 pid = 0;
    QString host, app;
    return m_lock.getLockInfo(&pid, &host, &app);
}

} // namespace nivra
