#pragma once

#include "database.h"

#include <QLockFile>
#include <QString>

#include <memory>

namespace nivra {

// Keeps a second copy of the tutor off a learner's database: a lock file beside the database's
// real file (symbolic links resolved, so a link cannot open it twice), "math.mdb.lock", held
// for the life of the program. A lock that no process on this computer holds (a killed copy's,
// a power cut's empty or garbage file) and an empty folder in its place are taken over;
// another computer's lock is taken over only when the learner says so.
class StoreLock
{
public:
    explicit StoreLock(const QString &dbPath);
    StoreLock(const StoreLock &) = delete;
    StoreLock &operator=(const StoreLock &) = delete;

    // The lock file of the database at dbPath: beside its real file.
    static QString lockPath(const QString &dbPath);

    enum class State
    {
        Taken,
        HeldHere,      // a running copy on this computer holds it
        OtherComputer, // written by a copy on the computer holderHost()
        NotAFile,      // a folder that is not empty, a pipe, a file that may not go: reason()
        Unreadable,    // whether a copy holds it cannot be told: reason()
        CannotWrite    // the lock file cannot be made: reason()
    };
    // Takes the lock without waiting.
    State take();
    // Takes over the lock of the computer holderHost(), which the learner says is not running
    // the tutor on this database. Should a copy on this computer have taken the lock meanwhile,
    // says so as take() does.
    State takeOver();

    QString path() const { return m_path; }
    // The database's real file.
    QString databasePath() const { return m_databasePath; }
    QString holderHost() const { return m_host; }
    // The process number written in the lock, 0 when none could be read.
    qint64 holderPid() const { return m_pid; }
    // Why the lock file cannot be used or made, as "it is a folder, and it is not empty".
    QString reason() const { return m_reason; }

private:
    State judgeHeld();

    QString m_databasePath;
    QString m_path;
    QLockFile m_lock;
    QString m_host;
    qint64 m_pid = 0;
    QString m_reason;
};

// The open database of the program's one learner, with the lock that keeps other copies off
// it; reads like the database itself.
struct ProblemStore
{
    std::unique_ptr<StoreLock> lock;
    std::unique_ptr<Database> db;

    explicit operator bool() const { return bool(db); }
    Database &operator*() const { return *db; }
    Database *operator->() const { return db.get(); }
    Database *get() const { return db.get(); }
};

} // namespace nivra
