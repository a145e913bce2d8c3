/*
 * Brings an older problem database up to the current schema by running the SQL steps it lacks
 * inside one transaction. The version is read once without a lock, to refuse a newer file or
 * return early, and again once the write lock is held, because only that second reading can decide
 * which steps to run. Each failure after BEGIN goes through one rollback path, so neither tables
 * nor version number change.
 */
#include "migration.h"

#include "database.h"

#include <sqlite3.h>

namespace nivra {

namespace {

// One upgrade. The steps run in array order, so the list must ascend by version and its last entry
// must equal kSchemaVersion; otherwise a file could be reported as migrated while still older.
struct Step
{
    int version; // the version the file has after this step
    const char *sql;
};

// Each step only adds; the tables and columns of earlier versions stay as they are, and every
// index is plain, so the sqlite3 tool opens and changes the file as before.
const Step kSteps[] = {
    {2, R"sql(
-- Every first attempt at a problem, in the order asked. A copy of the problem as it was asked,
-- so that the history survives a problem being edited or deleted.
CREATE TABLE Attempts (
    id       INTEGER PRIMARY KEY,
    problem  INTEGER,            -- Table2.id
    library  TEXT,               -- Table2.week when asked
    type     TEXT,
    num1     TEXT,
    num2     TEXT,
    answer   TEXT,               -- as typed; what stood in the box at a give-up
    right    INTEGER NOT NULL,   -- 1 right, 0 wrong
    gave_up  INTEGER NOT NULL DEFAULT 0,
    asked_at INTEGER NOT NULL,   -- when the problem was asked, unix seconds (UTC)
    seconds  REAL                -- from asking to the first answer; NULL when not known
);
-- The progress report reads the history through this index, fact by fact, oldest first.
CREATE INDEX Attempts_fact ON Attempts (type, num1, num2, id, right, asked_at, seconds);
-- The facts missed most are counted from this index of the misses alone, grouped by fact.
CREATE INDEX Attempts_missed ON Attempts (type, num1, num2, problem) WHERE right = 0;
)sql"},
};

} // namespace

// SQLite gives 0 for a file whose user_version was never set, so such a file counts as older than
// any step here. Only a failed read gives -1.
int schemaVersion(Database &db)
{
    Statement version(db, QStringLiteral("PRAGMA user_version"));
    if (!version.ok() || !version.step())
        return -1;
    return sqlite3_column_int(version.get(), 0);
}

bool migrateSchema(Database &db, bool writable, QString *error)
{
    // Returns false so that a caller can report and leave in one statement; error may be null.
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    auto cannotRead = [&] {
        return fail(QStringLiteral("The problem database %1 cannot be read: %2.")
                        .arg(db.path(), db.errorText()));
    };
    int version = schemaVersion(db);
    if (version < 0)
        return cannotRead();
    if (version > kSchemaVersion)
        return fail(QStringLiteral("The problem database %1 was made by a newer Nivra Math "
                                   "(version %2 of the database; this program knows up to %3). "
                                   "It has been left as it is: please use the newer program.")
                        .arg(db.path())
                        .arg(version)
                        .arg(kSchemaVersion));
    // True here does not promise the current schema: a file that can't be written passes with its
    // old version.
    if (version == kSchemaVersion || !writable || sqlite3_db_readonly(db.handle(), "main") == 1)
        return true;

    // IMMEDIATE: a second program starting at the same moment waits, then finds the step done.
    if (!db.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return fail(QStringLiteral("The problem database %1 cannot be brought up to date: %2.")
                        .arg(db.path(), db.lastError()));
    auto rollBack = [&](const QString &why) {
        db.exec(QStringLiteral("ROLLBACK"));
        return fail(QStringLiteral("The problem database %1 cannot be brought up to date: %2. "
                                   "It has been left as it was.")
                        .arg(db.path(), why));
    };
    // Another program may have migrated the file while this one waited for the lock. With the
    // version now 2, the loop skips the step and an empty transaction is committed.
    version = schemaVersion(db);
    if (version < 0)
        return rollBack(db.errorText());
    for (const Step &step : kSteps) {
        if (step.version <= version)
            continue;
        if (!db.exec(QString::fromUtf8(step.sql)) ||
            !db.exec(QStringLiteral("PRAGMA user_version = %1").arg(step.version)))
            return rollBack(db.lastError());
    }
    if (!db.exec(QStringLiteral("COMMIT")))
        return rollBack(db.lastError());
    return true;
}

} // namespace nivra
