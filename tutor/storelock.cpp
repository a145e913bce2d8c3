#include "storelock.h"

#include "outputfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nivra {

namespace {

// The real file of path, with links resolved in its name and in every folder above it. A file
// not made yet is named in the real folder.
QString realPath(const QString &path)
{
    const QFileInfo info(path);
    const QString real = info.canonicalFilePath();
    if (!real.isEmpty())
        return real;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
}

enum class Holder
{
    None,
    Process,
    Unknown
};

struct Probe
{
    Holder holder = Holder::None;
    int error = 0; // why the file could not be opened
};

// A running copy holds its lock file open and locked, and the system lets go of that lock the
// moment the process ends, however it ends. Where the file system keeps no such locks, or the
// file cannot be opened, whether the file is held cannot be told.
Probe holderOf(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {errno == ENOENT ? Holder::None : Holder::Unknown, errno};
    Probe probe;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        probe.holder = errno == EWOULDBLOCK ? Holder::Process : Holder::Unknown;
    ::close(fd);
    return probe;
}

// Why no lock file can be made at path.
QString cannotMake(const QString &path, QLockFile::LockError error)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return QStringLiteral("the folder %1 cannot be written: %2")
            .arg(QDir::toNativeSeparators(folder), qt_error_string(errno));
    return error == QLockFile::PermissionError ? QStringLiteral("permission was refused")
                                               : QStringLiteral("the file system refused it");
}

} // namespace

StoreLock::StoreLock(const QString &dbPath)
    : m_databasePath(realPath(dbPath)), m_path(m_databasePath + QStringLiteral(".lock")),
      m_lock(m_path)
{
    // Only a lock whose process is gone is stale: a learner may keep the tutor open for hours.
    m_lock.setStaleLockTime(0);
}

QString StoreLock::lockPath(const QString &dbPath)
{
    return realPath(dbPath) + QStringLiteral(".lock");
}

StoreLock::State StoreLock::take()
{
    m_host.clear();
    m_pid = 0;
    m_reason.clear();
    // What stands in the lock file's place and is no file is never opened, not even by the
    // lock's own look at its owner (a pipe would wait for a writer for ever). An empty folder
    // holds nothing of anyone's and goes; anything else is the learner's to remove.
    const QByteArray name = QFile::encodeName(m_path);
    struct stat st = {};
    const bool there = ::lstat(name.constData(), &st) == 0;
    if (there && S_ISDIR(st.st_mode)) {
        if (::rmdir(name.constData()) == 0)
            return take();
        m_reason = errno == ENOTEMPTY || errno == EEXIST
                       ? QStringLiteral("it is a folder, and it is not empty")
                       : QStringLiteral("it is a folder that cannot be removed (%1)")
                             .arg(qt_error_string(errno));
        return State::NotAFile;
    }
    if (const QString odd = there ? unwritableTarget(m_path) : QString(); !odd.isEmpty()) {
        m_reason = odd;
        return State::NotAFile;
    }
    if (m_lock.tryLock(0))
        return State::Taken;
    if (m_lock.error() != QLockFile::LockFailedError) {
        m_reason = cannotMake(m_path, m_lock.error());
        return State::CannotWrite;
    }
    return judgeHeld();
}

StoreLock::State StoreLock::judgeHeld()
{
    QString app;
    const bool readable = m_lock.getLockInfo(&m_pid, &m_host, &app);
    if (!readable) {
        m_pid = 0;
        m_host.clear();
    }
    // Another computer's lock is that computer's to judge, or the learner's.
    if (readable && !m_host.isEmpty() && m_host != QSysInfo::machineHostName())
        return State::OtherComputer;
    // A lock file that no process holds is stale, whatever process number it names (numbers
    // are used again, by this very program too) and however little of it was written (a kill
    // or a power cut between making the file and writing it). A copy starting this instant
    // holds its file within microseconds of making it: free twice, a moment apart, is free.
    // Where holding cannot be told, only a lock still unreadable a moment later is taken over.
    const Probe first = holderOf(m_path);
    if (first.holder == Holder::Process)
        return State::HeldHere;
    if (first.holder == Holder::Unknown && (first.error == EACCES || first.error == EPERM)) {
        m_reason = qt_error_string(first.error);
        return State::Unreadable;
    }
    if (first.holder == Holder::Unknown && readable)
        return State::HeldHere;
    QThread::msleep(50);
    qint64 pid = 0;
    QString host;
    const bool stale = first.holder == Holder::None ? holderOf(m_path).holder == Holder::None
                                                    : !m_lock.getLockInfo(&pid, &host, &app);
    if (!stale)
        return State::HeldHere;
    // The lock's own removal opens the file for writing, which another user's file (a copy
    // run as root) refuses; the folder decides whether it may go. It goes while held here, as
    // there, so that a copy that took it meanwhile keeps it.
    if (!m_lock.removeStaleLockFile()) {
        const QByteArray file = QFile::encodeName(m_path);
        const int fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0) {
            const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
            const int refused = held || ::unlink(file.constData()) == 0 ? 0 : errno;
            ::close(fd);
            if (held)
                return State::HeldHere;
            if (refused != 0 && refused != ENOENT) {
                m_reason = QStringLiteral("it was left behind by a copy that has ended, and it "
                                          "may not be removed (%1)")
                               .arg(qt_error_string(refused));
                return State::NotAFile;
            }
        }
    }
    return m_lock.tryLock(0) ? State::Taken : State::HeldHere;
}

StoreLock::State StoreLock::takeOver()
{
    const QString host = m_host;
    qint64 pid = 0;
    QString now, app;
    // Only the lock the learner was asked about goes; whatever replaced it is judged afresh.
    if (m_lock.getLockInfo(&pid, &now, &app) && now == host && !QFile::remove(m_path) &&
        QFileInfo::exists(m_path)) {
        m_reason = cannotMake(m_path, QLockFile::PermissionError);
        return State::CannotWrite;
    }
    return take();
}

} // namespace nivra
