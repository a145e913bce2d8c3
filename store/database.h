#pragma once

#include <QString>
#include <QStringList>

#include <QHash>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace nivra {

class Random;

// One SQLite connection on math.mdb, checked at open, with the query functions registered.
class Database
{
public:
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Whether the caller must be able to store what it changes. The tutor refuses a database
    // that would lose the learner's answers; the reading commands (documents, the progress
    // report) never write: the file opens for reading only, is not brought up to date, keeps
    // its journal mode and gets no journal or lock files beside it.
    enum class Writing
    {
        Optional,
        Required,
        Never
    };

    // Opens an existing database read-write and checks its tables, columns and pages. Never
    // creates, repairs or overwrites the file; on failure returns null and says what is wrong.
    // Where writing is optional, a database that can only be read opens and says why in
    // readOnlyReason().
    static std::unique_ptr<Database> open(const QString &path, Random &random, QString *error,
                                          Writing writing = Writing::Optional);

    // Why nothing could be stored: the file or its folder is read-only, or SQLite refused the
    // first write. Empty when the database can be written.
    QString readOnlyReason() const { return m_readOnlyReason; }

    QString path() const { return m_path; }
    // The name and flags the connection was opened with, for a second connection on the same
    // file (a URI for a database opened for reading only).
    QByteArray openName() const { return m_openName; }
    int openFlags() const { return m_openFlags; }
    sqlite3 *handle() const { return m_db; }
    Random &random() const { return m_random; }

    // Leaves WAL mode for the rollback journal, which keeps no file beside the database between
    // writes: a read, even one that may not write, then makes none either. For the database as it
    // ships; the tutor switches its own copy back to WAL when it opens it. False and lastError()
    // when the mode could not be changed.
    bool useRollbackJournal();

    // Runs statements that take no values (tests, tools); false and lastError() on failure.
    bool exec(const QString &sql);
    QString lastError() const { return m_lastError; }
    QString errorText() const;
    void setLastError(const QString &message) { m_lastError = message; }

    // Every stored value of table.column that equals value, ignoring letter case for all
    // letters. Uses a plain index on the column where one exists, so it costs one seek per
    // distinct value instead of a scan of the table.
    QStringList caseVariants(const QString &table, const QString &column, const QString &value);

    // Letter-case-blind equality for all letters, as the queries compare text.
    static bool sameText(const QString &a, const QString &b);

    static QString quoteIdentifier(const QString &name);

private:
    Database(sqlite3 *db, QString path, Random &random);
    bool hasIndexOn(const QString &table, const QString &column);

    sqlite3 *m_db;
    QString m_path;
    Random &m_random;
    QString m_lastError;
    QString m_readOnlyReason;
    QByteArray m_openName;
    int m_openFlags = 0;
    QHash<QString, bool> m_indexed;
};

// A prepared statement that finalises itself.
class Statement
{
public:
    Statement(Database &db, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool ok() const { return m_stmt != nullptr; }
    sqlite3_stmt *get() const { return m_stmt; }
    void bind(int index, const QString &value);
    void bind(int index, qint64 value);
    // Steps once: true while a row is there; sets done() at the end or an error.
    bool step();
    bool failed() const { return m_failed; }
    void reset();

private:
    sqlite3_stmt *m_stmt = nullptr;
    bool m_failed = false;
};

} // namespace nivra
