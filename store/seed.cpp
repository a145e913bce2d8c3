/*
 * Builds a new problem database from a schema and a tab-separated content text. The content is
 * read line by line: a profile line becomes one row, a library line is expanded into a row for
 * each pair of numbers in its two ranges. All of it is written to a temporary file beside the
 * target, in one transaction, and takes the target's place only after the commit. A failure while
 * filling therefore leaves the existing file untouched.
 */
#include "seed.h"

#include <QFile>
#include <QStringList>

#include <sqlite3.h>

namespace nivra {

namespace {

// Both ends are included; the default, 0 to -1, is empty.
struct Range
{
    int low = 0;
    int high = -1;
};

// Accepts "2..12" as 2 to 12 and "4..4" as a single number; "5..3" or a missing end is refused. On
// failure the range may already be partly overwritten, so it must not be used.
bool parseRange(const QString &text, Range *range)
{
    const QStringList ends = text.split(QStringLiteral(".."));
    bool okLow = false, okHigh = false;
    if (ends.size() != 2)
        return false;
    range->low = ends.at(0).toInt(&okLow);
    range->high = ends.at(1).toInt(&okHigh);
    return okLow && okHigh && range->low <= range->high;
}

// Runs statements on a connection it does not own and keeps the message of the last failure. A
// later success does not clear that message, so it means something only after a call returned
// false.
class Writer
{
public:
    explicit Writer(sqlite3 *db) : m_db(db) {}
    bool exec(const QString &sql)
    {
        char *message = nullptr;
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
            m_error = QString::fromUtf8(message ? message : "unknown error");
            // SQLite allocated the message, so it is freed here once copied; freeing null does
            // nothing.
            sqlite3_free(message);
            return false;
        }
        return true;
    }
    // Binds the values as text in list order, the first to ?1, and runs the statement once. It is
    // meant for statements that return no rows: anything but SQLITE_DONE counts as failure.
    bool insert(const char *sql, const QStringList &values)
    {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
            return false;
        }
        for (int i = 0; i < values.size(); ++i) {
            const QByteArray utf8 = values.at(i).toUtf8();
            // SQLITE_TRANSIENT makes SQLite take its own copy, needed because utf8 is gone at the
            // end of each pass, before the step.
            sqlite3_bind_text(stmt, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        }
        const bool ok = sqlite3_step(stmt) == SQLITE_DONE;
        // The message is read before finalizing, while it still belongs to the failed step.
        if (!ok)
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(stmt);
        return ok;
    }
    QString error() const { return m_error; }

private:
    sqlite3 *m_db;
    QString m_error;
};

// Adds the library's name to Table3 and its problems to Table2. It sets *error only for a bad line
// or an unknown rule; after a failed insert the message stays in the writer, where the caller
// looks for it.
bool addLibrary(Writer &w, const QStringList &f, QString *error)
{
    // library  name  code  sign  num1-range  num2-range  rule
    Range a, b;
    if (f.size() != 7 || !parseRange(f.at(4), &a) || !parseRange(f.at(5), &b)) {
        *error = QStringLiteral("bad library line: ") + f.join(QLatin1Char('\t'));
        return false;
    }
    const QString &name = f.at(1), &code = f.at(2), &sign = f.at(3), &rule = f.at(6);
    if (!w.insert("INSERT INTO Table3 (Chapter) VALUES (?1)", {name}))
        return false;
    // Ranges 1..3 and 0..4 give 3 × 5 = 15 problems.
    for (int x = a.low; x <= a.high; ++x) {
        for (int y = b.low; y <= b.high; ++y) {
            int n1 = x, n2 = y, answer = 0;
            if (rule == QLatin1String("sum")) {
                answer = x + y;
            } else if (rule == QLatin1String("difference")) {
                // The problem is built backwards from its answer, so it never goes below the
                // answer's range: x = 3, y = 4 gives 7 - 4 = 3.
                n1 = x + y;
                answer = x;
            } else if (rule == QLatin1String("product")) {
                answer = x * y;
            } else if (rule == QLatin1String("quotient")) {
                // Built backwards as well, so the division comes out even: x = 3, y = 4 gives 12
                // with 4, answer 3.
                n1 = x * y;
                answer = x;
            } else {
                *error = QStringLiteral("unknown rule ") + rule;
                return false;
            }
            const QString s1 = QString::number(n1), s2 = QString::number(n2),
                          sa = QString::number(answer);
            if (!w.insert("INSERT INTO Table2 (type, num1, num2, answer, correct, snoop, elephant, "
                          "week, problems, Cap) VALUES (?1, ?2, ?3, ?4, '', '', '', ?5, ?6, 0)",
                          {code, s1, s2, sa, name, problemText(s1, sign, s2, sa)}))
                return false;
        }
    }
    return true;
}

} // namespace

QString problemText(const QString &num1, const QString &sign, const QString &num2,
                    const QString &answer)
{
    return num1 + QLatin1Char(' ') + sign + QLatin1Char(' ') + num2 + QStringLiteral(" = ") +
           answer;
}

// The error pointer must not be null, since it is written on each failure.
bool writeFreshDatabase(const QString &path, const QString &schemaSql, const QString &content,
                        QString *error)
{
    const QString temporary = path + QStringLiteral(".new");
    // A temporary file left by an interrupted run would already hold tables and make the schema
    // fail.
    QFile::remove(temporary);
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(temporary).constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        // SQLite can hand out a handle even when opening fails; it needs closing, but only after
        // its message was read.
        sqlite3_close(db);
        return false;
    }
    Writer w(db);
    bool ok = w.exec(schemaSql) && w.exec(QStringLiteral("BEGIN"));
    QString why;
    const QStringList lines = content.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (!ok)
            break;
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = line.split(QLatin1Char('\t'));
        // A profile line with a wrong number of fields falls through to the unknown line error.
        if (f.at(0) == QLatin1String("profile") && f.size() == 3)
            ok = w.insert("INSERT INTO Table1 (Name, Agent) VALUES (?1, ?2)", {f.at(1), f.at(2)});
        else if (f.at(0) == QLatin1String("library"))
            ok = addLibrary(w, f, &why);
        else {
            why = QStringLiteral("unknown line: ") + line;
            ok = false;
        }
    }
    // Left in rollback mode: the file alone holds the database, and reading it makes nothing
    // beside it.
    ok = ok && w.exec(QStringLiteral("COMMIT"));
    // An empty reason means that a statement failed, so the writer has the message.
    if (!ok && why.isEmpty())
        why = w.error();
    // Closing comes before the rename so that no connection holds the file. After a failure it
    // also drops the uncommitted transaction.
    sqlite3_close(db);
    if (ok) {
        // QFile::rename does not replace an existing file, so the old one goes first. Its side
        // files go too, as SQLite could otherwise apply them to the new database.
        QFile::remove(path);
        for (const char *suffix : {"-wal", "-shm", "-journal"})
            QFile::remove(path + QLatin1String(suffix));
        ok = QFile::rename(temporary, path);
        if (!ok)
            why = QStringLiteral("cannot rename %1 to %2").arg(temporary, path);
    }
    if (!ok) {
        QFile::remove(temporary);
        *error = why;
    }
    return ok;
}

} // namespace nivra
