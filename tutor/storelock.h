#pragma once

#include "database.h"

#include <QLockFile>
#include <QString>

#include <memory>

namespace nivra {

// Keeps a second copy of the tutor off a learner's database: a lock file beside math.mdb
// ("math.mdb.lock"), held for the life of the program. A lock left behind by a copy whose
// process is gone (killed, crashed), or that no process holds whatever it names, is taken over.
class StoreLock
{
public:
    explicit StoreLock(const QString &dbPath);
    StoreLock(const StoreLock &) = delete;
    StoreLock &operator=(const StoreLock &) = delete;

    static QString lockPath(const QString &dbPath);

    enum class State
    {
        Taken,
        HeldByAnother,
        CannotWrite
    };
    // Takes the lock without waiting.
    State take();
    QString path() const { return m_path; }

private:
    bool ownerReadable() const;

    QString m_path;
    QLockFile m_lock;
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
