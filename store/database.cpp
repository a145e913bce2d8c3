#include "database.h"

#include "migration.h"
#include "random.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nivra {

namespace {

struct RequiredTable
{
    const char *name;
    QStringList columns;
};

const RequiredTable kRequired[] = {
    {"Table1", {QStringLiteral("Name"), QStringLiteral("Agent")}},
    {"Table2",
     {QStringLiteral("id"), QStringLiteral("type"), QStringLiteral("num1"), QStringLiteral("num2"),
      QStringLiteral("answer"), QStringLiteral("correct"), QStringLiteral("snoop"),
      QStringLiteral("elephant"), QStringLiteral("week"), QStringLiteral("problems"),
      QStringLiteral("Cap"), QStringLiteral("words")}},
    {"Table3", {QStringLiteral("Chapter")}},
};

QString fromSqlite(const unsigned char *text)
{
    return text ? QString::fromUtf8(reinterpret_cast<const char *>(text)) : QString();
}

// Rnd(x): a fresh fraction for every row, from the program's one generator.
void rndFunction(sqlite3_context *context, int, sqlite3_value **)
{
    auto *random = static_cast<Random *>(sqlite3_user_data(context));
    sqlite3_result_double(context, random->fraction());
}

int unicaseCollation(void *, int lenA, const void *a, int lenB, const void *b)
{
    const QString sa = QString::fromUtf8(static_cast<const char *>(a), lenA);
    const QString sb = QString::fromUtf8(static_cast<const char *>(b), lenB);
    return sa.compare(sb, Qt::CaseInsensitive);
}

QString cannotKeep(const QString &what, const QString &why)
{
    return QStringLiteral("%1 (%2), so Nivra Math could not keep the learner's answers. Make it "
                          "writable and start Nivra Math again.")
        .arg(what, why);
}

// Whether this process may change the file and make SQLite's journal files beside it, judged
// by its effective rights, as the calls that open them will be.
QString accessReason(const QFileInfo &info)
{
    const QByteArray file = QFile::encodeName(info.absoluteFilePath());
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    if (faccessat(AT_FDCWD, file.constData(), W_OK, AT_EACCESS) != 0)
        return cannotKeep(
            QStringLiteral("The problem database %1 is read-only").arg(info.filePath()),
            qt_error_string(errno));
    if (faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return cannotKeep(QStringLiteral("The folder %1 that holds the problem database is "
                                         "read-only, and the database keeps its journal there")
                              .arg(info.absolutePath()),
                          qt_error_string(errno));
    return {};
}

// The outermost folder on the way to a file that this process may not look into, which hides
// whether the file is there at all; "" when every folder may be searched.
QString unsearchableFolder(const QFileInfo &info)
{
    QString found;
    for (QString folder = info.absolutePath();;) {
        if (faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), X_OK, AT_EACCESS) != 0 &&
            errno == EACCES)
            found = folder;
        const QString above = QFileInfo(folder).path();
        if (above == folder)
            return found;
        folder = above;
    }
}

// How a reading command names the file to SQLite. With no journal beside it, the file alone holds
// every committed change and is read as it is, with no locks and no shared-memory file made
// beside it (which a read-only connection would make and leave behind). A file with a journal
// is read through it, as SQLite finds it.
QByteArray readingUri(const QFileInfo &info)
{
    const QString path = info.absoluteFilePath();
    const bool journal = QFileInfo::exists(path + QStringLiteral("-wal")) ||
                         QFileInfo::exists(path + QStringLiteral("-journal"));
    return "file:" + QUrl::toPercentEncoding(path, "/") +
           (journal ? QByteArrayLiteral("?mode=ro") : QByteArrayLiteral("?immutable=1"));
}

} // namespace

Database::Database(sqlite3 *db, QString path, Random &random)
    : m_db(db), m_path(std::move(path)), m_random(random)
{
}

Database::~Database()
{
    sqlite3_close_v2(m_db);
}

std::unique_ptr<Database> Database::open(const QString &path, Random &random, QString *error,
                                         Writing writing)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return std::unique_ptr<Database>();
    };
    // Where the rights already forbid writing, that is said instead of a read failure that
    // may only follow from it (SQLite cannot set up its journal files).
    QString readOnly;
    auto failRead = [&](const QString &why) { return fail(readOnly.isEmpty() ? why : readOnly); };
    const QFileInfo info(path);
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 && errno == EACCES) {
        if (const QString folder = unsearchableFolder(info); !folder.isEmpty())
            return fail(QStringLiteral("Nivra Math cannot look into the folder %1 (%2), so it "
                                       "cannot find the problem database %3. Make the folder "
                                       "readable and start Nivra Math again.")
                            .arg(folder, qt_error_string(EACCES), path));
    }
    if (!info.exists())
        return fail(QStringLiteral("The problem database %1 is missing.").arg(path));
    if (!info.isFile())
        return fail(QStringLiteral("The problem database %1 is not a file.").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("The problem database %1 cannot be read: %2.")
                        .arg(path, file.errorString()));
    const QByteArray magic = file.read(16);
    file.close();
    if (magic != QByteArrayLiteral("SQLite format 3\0"))
        return fail(QStringLiteral("The file %1 is not a Nivra Math problem database.").arg(path));

    const bool reading = writing == Writing::Never;
    if (!reading)
        readOnly = accessReason(info);
    // Refused before SQLite is asked, which would leave its journal files beside the database.
    if (writing == Writing::Required && !readOnly.isEmpty())
        return fail(readOnly);

    // No memory statistics: they cost a global mutex on every allocation.
    static const bool configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    Q_UNUSED(configured);

    sqlite3 *handle = nullptr;
    const QByteArray name = reading ? readingUri(info) : QFile::encodeName(path);
    const int flags = SQLITE_OPEN_NOMUTEX |
                      (reading ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI : SQLITE_OPEN_READWRITE);
    const int rc = sqlite3_open_v2(name.constData(), &handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString why = fromSqlite(reinterpret_cast<const unsigned char *>(
            handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc)));
        sqlite3_close_v2(handle);
        return failRead(
            QStringLiteral("The problem database %1 cannot be opened: %2.").arg(path, why));
    }
    std::unique_ptr<Database> db(new Database(handle, path, random));
    db->m_openName = name;
    db->m_openFlags = flags;
    sqlite3_extended_result_codes(handle, 1);
    sqlite3_busy_timeout(handle, 5000);

    // A file whose pages SQLite cannot make sense of is damaged; anything else kept it from
    // being read.
    auto failReading = [&] {
        const int code = sqlite3_errcode(handle) & 0xff;
        if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB)
            return fail(QStringLiteral("The problem database %1 is damaged: %2.")
                            .arg(path, db->errorText()));
        return failRead(QStringLiteral("The problem database %1 cannot be read: %2.")
                            .arg(path, db->errorText()));
    };

    // Check every table and column before anything could write to the file.
    for (const RequiredTable &table : kRequired) {
        const QString name = QString::fromLatin1(table.name);
        Statement info(*db, QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(name)));
        if (!info.ok())
            return failReading();
        QStringList present;
        bool counter = false; // id is the row's own number, which the database assigns
        while (info.step()) {
            const QString column = fromSqlite(sqlite3_column_text(info.get(), 1));
            present << column;
            if (column.compare(QStringLiteral("id"), Qt::CaseInsensitive) == 0)
                counter = sqlite3_column_int(info.get(), 5) == 1 &&
                          fromSqlite(sqlite3_column_text(info.get(), 2))
                                  .compare(QStringLiteral("INTEGER"), Qt::CaseInsensitive) == 0;
        }
        if (info.failed())
            return failReading();
        if (present.isEmpty())
            return fail(QStringLiteral("The problem database %1 has no table %2.").arg(path, name));
        for (const QString &column : table.columns) {
            if (!present.contains(column, Qt::CaseInsensitive))
                return fail(QStringLiteral("The problem database %1 has no column %2 in table %3.")
                                .arg(path, column, name));
        }
        // Rows are found again by their number; text there would leave new problems unnumbered.
        if (name == u"Table2" && !counter)
            return fail(QStringLiteral("The problem database %1 does not number its problems: the "
                                       "column id of table Table2 is not a counter.")
                            .arg(path));
    }

    // A file cut short or overwritten in the middle reads well until a test reaches the
    // damaged pages: find it now, while nothing has been written.
    {
        Statement check(*db, QStringLiteral("PRAGMA quick_check(1)"));
        if (!check.step())
            return failReading();
        const QString result = fromSqlite(sqlite3_column_text(check.get(), 0));
        if (result != u"ok")
            return fail(
                QStringLiteral("The problem database %1 is damaged: %2.").arg(path, result));
    }

    // Shared read-write by several data sources, in WAL mode: a program that is killed loses
    // no committed change. The switch, and for a caller that must write one write
    // transaction, find journal files that cannot be made or written even where the rights
    // allow it.
    db->m_readOnlyReason = reading ? QStringLiteral("The problem database %1 is open for reading "
                                                    "only.")
                                         .arg(path)
                                   : readOnly;
    auto refused = [&](const QString &why) {
        db->m_readOnlyReason =
            cannotKeep(QStringLiteral("The problem database %1 cannot be written").arg(path), why);
    };
    if (db->m_readOnlyReason.isEmpty() && sqlite3_db_readonly(handle, "main"))
        refused(QStringLiteral("it opened for reading only"));
    // A file made by a newer program is refused below as it is: not even its journal mode (a
    // rollback-mode file's header) changes.
    if (db->m_readOnlyReason.isEmpty() && schemaVersion(*db) <= kSchemaVersion) {
        Statement mode(*db, QStringLiteral("PRAGMA journal_mode=WAL"));
        mode.step();
        if (!mode.ok() || mode.failed())
            refused(db->errorText());
    }
    if (db->m_readOnlyReason.isEmpty())
        db->exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    // Room for the pages of a large problem table: a shuffled set visits them in random order,
    // and a walk that stores every row (Exit) would else write and read them again and again.
    db->exec(QStringLiteral("PRAGMA cache_size=-65536"));
    if (db->m_readOnlyReason.isEmpty() && writing == Writing::Required) {
        if (db->exec(QStringLiteral("BEGIN IMMEDIATE")))
            db->exec(QStringLiteral("ROLLBACK"));
        else
            refused(db->lastError());
    }
    if (writing == Writing::Required && !db->m_readOnlyReason.isEmpty())
        return fail(db->m_readOnlyReason);
    // Older files gain what this program records; newer ones are refused untouched. A file that
    // cannot be written stays at its version: nothing can be recorded in it anyway.
    if (QString why; !migrateSchema(*db, db->m_readOnlyReason.isEmpty(), &why))
        return fail(why);
    // Keep the pages of a large library in memory and read them without copying.
    db->exec(QStringLiteral("PRAGMA cache_size=-16384"));
    db->exec(QStringLiteral("PRAGMA mmap_size=268435456"));
    sqlite3_create_function_v2(handle, "Rnd", -1, SQLITE_UTF8 | SQLITE_DIRECTONLY, &random,
                               rndFunction, nullptr, nullptr, nullptr);
    sqlite3_create_collation_v2(handle, "unicase", SQLITE_UTF8, nullptr, unicaseCollation, nullptr);
    return db;
}

QString Database::errorText() const
{
    return QString::fromUtf8(sqlite3_errmsg(m_db));
}

bool Database::exec(const QString &sql)
{
    char *message = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        m_lastError = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool Database::useRollbackJournal()
{
    Statement mode(*this, QStringLiteral("PRAGMA journal_mode=DELETE"));
    if (!mode.step()) {
        m_lastError = errorText();
        return false;
    }
    const QString now = fromSqlite(sqlite3_column_text(mode.get(), 0));
    if (now != u"delete") {
        m_lastError = QStringLiteral("the database stays in journal mode %1").arg(now);
        return false;
    }
    return true;
}

QString Database::quoteIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool Database::sameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool Database::hasIndexOn(const QString &table, const QString &column)
{
    const QString key = table.toLower() + QLatin1Char('.') + column.toLower();
    const auto known = m_indexed.constFind(key);
    if (known != m_indexed.constEnd())
        return known.value();
    bool found = false;
    Statement list(*this, QStringLiteral("PRAGMA index_list(%1)").arg(quoteIdentifier(table)));
    QStringList indexes;
    while (list.step())
        indexes << fromSqlite(sqlite3_column_text(list.get(), 1));
    for (const QString &index : indexes) {
        Statement info(*this, QStringLiteral("PRAGMA index_xinfo(%1)").arg(quoteIdentifier(index)));
        // The first key column decides whether the index can be walked by value; a
        // collation other than the binary one would order the values differently.
        if (info.step()) {
            const QString name = fromSqlite(sqlite3_column_text(info.get(), 2));
            const QString collation = fromSqlite(sqlite3_column_text(info.get(), 4));
            if (name.compare(column, Qt::CaseInsensitive) == 0 &&
                collation.compare(QStringLiteral("BINARY"), Qt::CaseInsensitive) == 0)
                found = true;
        }
    }
    m_indexed.insert(key, found);
    return found;
}

QStringList Database::caseVariants(const QString &table, const QString &column,
                                   const QString &value)
{
    const QString t = quoteIdentifier(table);
    const QString c = quoteIdentifier(column);
    QStringList matches;
    auto consider = [&](const QString &stored) {
        if (sameText(stored, value))
            matches << stored;
    };
    if (hasIndexOn(table, column)) {
        // Skip from one distinct value to the next through the index.
        Statement first(*this, QStringLiteral("SELECT min(%1) FROM %2").arg(c, t));
        Statement next(*this, QStringLiteral("SELECT min(%1) FROM %2 WHERE %1 > ?1").arg(c, t));
        if (!first.step() || sqlite3_column_type(first.get(), 0) == SQLITE_NULL)
            return matches;
        QByteArray current(reinterpret_cast<const char *>(sqlite3_column_text(first.get(), 0)),
                           sqlite3_column_bytes(first.get(), 0));
        for (;;) {
            consider(QString::fromUtf8(current));
            next.reset();
            sqlite3_bind_text(next.get(), 1, current.constData(), int(current.size()),
                              SQLITE_TRANSIENT);
            if (!next.step() || sqlite3_column_type(next.get(), 0) == SQLITE_NULL)
                break;
            current = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(next.get(), 0)),
                                 sqlite3_column_bytes(next.get(), 0));
        }
        return matches;
    }
    Statement all(*this,
                  QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %1 IS NOT NULL").arg(c, t));
    while (all.step())
        consider(fromSqlite(sqlite3_column_text(all.get(), 0)));
    return matches;
}

Statement::Statement(Database &db, const QString &sql)
{
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db.handle(), utf8.constData(), int(utf8.size()), &m_stmt, nullptr) !=
        SQLITE_OK) {
        db.setLastError(db.errorText());
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        m_failed = true;
    }
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

void Statement::bind(int index, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void Statement::bind(int index, qint64 value)
{
    sqlite3_bind_int64(m_stmt, index, value);
}

bool Statement::step()
{
    if (!m_stmt)
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        m_failed = true;
    return false;
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    m_failed = false;
}

} // namespace nivra
