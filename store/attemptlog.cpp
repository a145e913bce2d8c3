/*
 * Holds a learner's first attempt in a temporary table until the problem's row in Table2 is
 * updated, when a temporary trigger copies it to Attempts and removes it. Staging must therefore
 * come before that update and on the same connection; attempts still waiting are lost when the
 * connection closes.
 */
#include "attemptlog.h"

#include "database.h"

#include <sqlite3.h>

namespace nivra {

namespace {

// Temporary objects live in this connection only: the file's schema stays plain. The trigger
// rides on the store of the problem's row, whether a move, a save or a re-query makes it.
const char kStagingSql[] = R"sql(
CREATE TEMP TABLE IF NOT EXISTS StagedAttempt (
    problem  INTEGER PRIMARY KEY,
    answer   TEXT,
    right    INTEGER NOT NULL,
    gave_up  INTEGER NOT NULL,
    asked_at INTEGER NOT NULL,
    seconds  REAL
);
CREATE TEMP TRIGGER IF NOT EXISTS StagedAttemptStored AFTER UPDATE ON main.Table2
FOR EACH ROW WHEN EXISTS (SELECT 1 FROM temp.StagedAttempt WHERE problem = NEW.id)
BEGIN
    INSERT INTO Attempts (problem, library, type, num1, num2, answer, right, gave_up,
                               asked_at, seconds)
        SELECT NEW.id, NEW.week, NEW.type, NEW.num1, NEW.num2, answer, right, gave_up,
               asked_at, seconds
        FROM temp.StagedAttempt WHERE problem = NEW.id;
    DELETE FROM StagedAttempt WHERE problem = NEW.id;
END;
)sql";

bool prepareStaging(Database &db)
{
    Statement present(db, QStringLiteral("SELECT 1 FROM temp.sqlite_master WHERE name = "
                                         "'StagedAttemptStored'"));
    // The script creates the trigger last, so finding it means the table is there too. Otherwise
    // the script runs, and its IF NOT EXISTS clauses make a repeat harmless.
    if (present.ok() && present.step())
        return true;
    return db.exec(QString::fromLatin1(kStagingSql));
}

} // namespace

bool stageFirstAttempt(Database &db, const FirstAttempt &attempt)
{
    if (!prepareStaging(db))
        return false;
    Statement stage(db,
                    QStringLiteral("INSERT OR REPLACE INTO temp.StagedAttempt (problem, answer, "
                                   "right, gave_up, asked_at, seconds) VALUES (?1, ?2, ?3, "
                                   "?4, ?5, ?6)"));
    if (!stage.ok())
        return false;
    stage.bind(1, attempt.problem);
    stage.bind(2, attempt.answer);
    stage.bind(3, qint64(attempt.right ? 1 : 0));
    stage.bind(4, qint64(attempt.gaveUp ? 1 : 0));
    stage.bind(5, attempt.askedAt);
    // A negative time leaves the sixth parameter unbound, which SQLite stores as NULL; 0 is stored
    // as a real time.
    if (attempt.seconds >= 0)
        sqlite3_bind_double(stage.get(), 6, attempt.seconds);
    stage.step();
    // An INSERT returns no row, so step() is false on success as well; only failed() tells an
    // error.
    if (stage.failed()) {
        db.setLastError(db.errorText());
        return false;
    }
    return true;
}

int stagedAttempts(Database &db)
{
    // Before the first staging there is no table, and counting its rows would fail and overwrite
    // the last error, so the schema is asked first.
    Statement count(db, QStringLiteral("SELECT count(*) FROM temp.sqlite_master WHERE name = "
                                       "'StagedAttempt'"));
    if (!count.ok() || !count.step() || sqlite3_column_int(count.get(), 0) == 0)
        return 0;
    Statement staged(db, QStringLiteral("SELECT count(*) FROM temp.StagedAttempt"));
    return staged.ok() && staged.step() ? sqlite3_column_int(staged.get(), 0) : 0;
}

} // namespace nivra
