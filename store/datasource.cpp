#include "datasource.h"

#include "database.h"

#include <sqlite3.h>

#include "random.h"

#include <algorithm>
#include <cstdio>

namespace nivra {

namespace {

constexpr int kMaxCount = 1 << 30;

QString keyAlias()
{
    return QStringLiteral("\"~key\"");
}

// "?1, ?2, ..." for values bound from position first on.
QString placeholders(int first, qsizetype n)
{
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks << QStringLiteral("?%1").arg(first + i);
    return marks.join(QStringLiteral(", "));
}

struct BuiltQuery
{
    QString sql;
    QStringList texts;
    qint64 limit = -1;
    // Rows come back in random order: a fresh fraction drawn for every row, ascending.
    // Without a limit the rows are fetched in stored order and shuffled here, which spares
    // the database's sorter from carrying every column.
    bool shuffled = false;
};

QString shuffledColumns(Query::Columns order)
{
    switch (order) {
    case Query::Columns::Selection:
        return QStringLiteral(
            "id, type, num1, num2, correct, snoop, answer, week, elephant, problems");
    case Query::Columns::RestoreA:
        return QStringLiteral(
            "id, type, num1, num2, week, problems, answer, correct, snoop, elephant");
    case Query::Columns::RestoreB:
        return QStringLiteral(
            "id, week, num1, num2, answer, type, problems, correct, snoop, elephant");
    }
    return {};
}

void shuffleRows(std::vector<qint64> &keys, std::vector<DataSourceCell> &cells, size_t width,
                 Random &random)
{
    std::vector<std::pair<double, size_t>> order(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        order[i] = {random.fraction(), i};
    std::stable_sort(order.begin(), order.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<qint64> shuffledKeys(keys.size());
    std::vector<DataSourceCell> shuffledCells(cells.size());
    for (size_t i = 0; i < order.size(); ++i) {
        const size_t from = order[i].second;
        shuffledKeys[i] = keys[from];
        std::copy_n(cells.begin() + ptrdiff_t(from * width), width,
                    shuffledCells.begin() + ptrdiff_t(i * width));
    }
    keys = std::move(shuffledKeys);
    cells = std::move(shuffledCells);
}

} // namespace

DataSource::DataSource(Database &db, QObject *parent) : QObject(parent), m_db(db) {}

DataSource::~DataSource()
{
    if (!storePending())
        std::fprintf(stderr, "nivra-math: %s\n", qPrintable(m_lastError));
}

bool DataSource::fail(const QString &message)
{
    m_lastError = message;
    return false;
}

int DataSource::columnIndex(const QString &column) const
{
    const auto it = m_columnIndex.constFind(column.toLower());
    return it == m_columnIndex.constEnd() ? -1 : it.value();
}

QString DataSource::cellText(int row, int column) const
{
    const DataSourceCell &cell = m_cells[size_t(row) * size_t(m_columns.size()) + size_t(column)];
    return QString::fromUtf8(m_arena.constData() + cell.offset, cell.length);
}

void DataSource::setCell(int row, int column, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    DataSourceCell &cell = m_cells[size_t(row) * size_t(m_columns.size()) + size_t(column)];
    cell.offset = quint32(m_arena.size());
    cell.length = quint32(utf8.size());
    m_arena.append(utf8);
}

QString DataSource::value(const QString &column) const
{
    if (atEnd())
        return {};
    const int c = columnIndex(column);
    if (c < 0)
        return {};
    const auto pending = m_pending.constFind(c);
    return pending != m_pending.constEnd() ? pending.value() : cellText(m_row, c);
}

bool DataSource::setValue(const QString &column, const QString &value)
{
    if (atEnd())
        return fail(QStringLiteral("There is no current row to change."));
    const int c = columnIndex(column);
    if (c < 0 || m_columns.at(c).compare(QStringLiteral("id"), Qt::CaseInsensitive) == 0)
        return fail(QStringLiteral("The column %1 cannot be changed here.").arg(column));
    m_pending.insert(c, value);
    return true;
}

bool DataSource::storePending()
{
    if (m_pending.isEmpty() && m_newRow < 0)
        return true;
    if (atEnd()) {
        m_pending.clear();
        return true;
    }
    QStringList names;
    QList<int> cols = m_pending.keys();
    std::sort(cols.begin(), cols.end());
    for (int c : cols)
        names << Database::quoteIdentifier(m_columns.at(c));
    const QString table = Database::quoteIdentifier(m_table);
    const bool inserting = m_row == m_newRow;

    QString sql;
    if (inserting) {
        sql = names.isEmpty()
                  ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                  : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(table, names.join(QStringLiteral(", ")), placeholders(1, cols.size()));
    } else {
        QStringList sets;
        for (qsizetype i = 0; i < names.size(); ++i)
            sets << names.at(i) + QStringLiteral(" = ?") + QString::number(i + 1);
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3")
                  .arg(table, sets.join(QStringLiteral(", ")))
                  .arg(cols.size() + 1);
    }
    Statement stmt(m_db, sql);
    if (!stmt.ok())
        return fail(QStringLiteral("The problem database %1 could not be changed: %2.")
                        .arg(m_db.path(), m_db.lastError()));
    int index = 1;
    for (int c : cols)
        stmt.bind(index++, m_pending.value(c));
    if (!inserting)
        stmt.bind(index, m_keys[size_t(m_row)]);
    stmt.step();
    if (!stmt.failed() && sqlite3_changes(m_db.handle()) == 0 && !inserting && !rowExists()) {
        // Another window deleted the row: nothing can hold what was written into it, and
        // keeping it pending would stop this source from ever moving again. Said once.
        m_pending.clear();
        Q_EMIT rowRemoved(removedMessage());
        return true;
    }
    if (stmt.failed() || sqlite3_changes(m_db.handle()) != 1)
        return fail(QStringLiteral("The problem database %1 could not be changed: %2.")
                        .arg(m_db.path(), m_db.errorText()));

    for (int c : cols)
        setCell(m_row, c, m_pending.value(c));
    if (inserting) {
        m_keys[size_t(m_row)] = sqlite3_last_insert_rowid(m_db.handle());
        const int id = columnIndex(QStringLiteral("id"));
        if (id >= 0)
            setCell(m_row, id, QString::number(m_keys[size_t(m_row)]));
        m_newRow = -1;
    }
    m_pending.clear();
    return true;
}

bool DataSource::rowExists() const
{
    Statement stmt(m_db, QStringLiteral("SELECT 1 FROM %1 WHERE rowid = ?1")
                             .arg(Database::quoteIdentifier(m_table)));
    stmt.bind(1, m_keys[size_t(m_row)]);
    // A row that cannot be looked for is taken as still there: the caller then says why.
    return !stmt.ok() || stmt.step() || stmt.failed();
}

QString DataSource::removedMessage() const
{
    const QString table = m_table.toLower();
    const QString what = table == u"table1"   ? QStringLiteral("The learner's profile was")
                         : table == u"table3" ? QStringLiteral("This library was")
                                              : QStringLiteral("This problem was");
    return what + QStringLiteral(" removed from the problem database by another window, so what "
                                 "was just written into it could not be kept.");
}

bool DataSource::saveCurrentRow()
{
    if (!storePending())
        return false;
    Q_EMIT currentChanged();
    return true;
}

bool DataSource::close()
{
    return storePending();
}

bool DataSource::moveTo(int row)
{
    if (!storePending())
        return false;
    m_row = row;
    Q_EMIT currentChanged();
    return true;
}

bool DataSource::moveFirst()
{
    return moveTo(rowCount() > 0 ? 0 : -1);
}

bool DataSource::moveNext()
{
    if (atEnd())
        return true;
    return moveTo(m_row + 1);
}

bool DataSource::movePrevious()
{
    if (m_row <= 0)
        return moveTo(rowCount() > 0 ? 0 : -1);
    return moveTo(m_row >= rowCount() ? rowCount() - 1 : m_row - 1);
}

bool DataSource::moveLast()
{
    return moveTo(rowCount() - 1);
}

bool DataSource::findFirstById(const QString &id)
{
    const int c = columnIndex(QStringLiteral("id"));
    if (c < 0)
        return fail(QStringLiteral("The rows have no id to look for."));
    for (int row = 0; row < rowCount(); ++row) {
        if (cellText(row, c) == id)
            return moveTo(row);
    }
    return fail(QStringLiteral("There is no problem number %1.").arg(id));
}

bool DataSource::addNew()
{
    if (m_columns.isEmpty())
        return fail(QStringLiteral("There are no rows to add to."));
    if (!storePending())
        return false;
    m_keys.push_back(0);
    m_cells.resize(m_cells.size() + size_t(m_columns.size()));
    m_newRow = rowCount() - 1;
    m_row = m_newRow;
    Q_EMIT currentChanged();
    return true;
}

bool DataSource::deleteCurrent()
{
    if (atEnd())
        return fail(QStringLiteral("There is no current row to delete."));
    if (m_row != m_newRow) {
        Statement stmt(m_db, QStringLiteral("DELETE FROM %1 WHERE rowid = ?1")
                                 .arg(Database::quoteIdentifier(m_table)));
        stmt.bind(1, m_keys[size_t(m_row)]);
        stmt.step();
        if (!stmt.ok() || stmt.failed())
            return fail(QStringLiteral("The problem database %1 could not be changed: %2.")
                            .arg(m_db.path(), m_db.errorText()));
    }
    m_newRow = -1;
    m_pending.clear();
    const size_t width = size_t(m_columns.size());
    m_keys.erase(m_keys.begin() + m_row);
    m_cells.erase(m_cells.begin() + ptrdiff_t(size_t(m_row) * width),
                  m_cells.begin() + ptrdiff_t(size_t(m_row + 1) * width));
    if (m_row >= rowCount())
        m_row = -1;
    Q_EMIT currentChanged();
    return true;
}

bool DataSource::requery(const Query &query)
{
    if (!storePending())
        return false;

    BuiltQuery built;
    const QString key = QStringLiteral("rowid AS ") + keyAlias();
    auto variants = [&](const QString &column, const QString &value) {
        const QStringList found = m_db.caseVariants(QStringLiteral("Table2"), column, value);
        const QString list = found.isEmpty()
                                 ? QStringLiteral("NULL")
                                 : placeholders(int(built.texts.size()) + 1, found.size());
        built.texts << found;
        return QStringLiteral("%1 IN (%2)").arg(column, list);
    };
    if (query.count() < 0 || query.count() > kMaxCount)
        return fail(QStringLiteral("A test must have at least one problem."));
    switch (query.form()) {
    case Query::Form::ProfileSource:
        built.sql = QStringLiteral("SELECT %1, * FROM Table1 ORDER BY rowid").arg(key);
        break;
    case Query::Form::StartupSet:
        built.sql =
            QStringLiteral("SELECT %1, id, type, num1, num2, correct, snoop, answer, elephant "
                           "FROM Table2")
                .arg(key);
        built.shuffled = true;
        break;
    case Query::Form::WholeProblemTable:
        built.sql = QStringLiteral("SELECT %1, * FROM Table2 ORDER BY rowid").arg(key);
        break;
    case Query::Form::AllProblemsShuffled:
        built.sql =
            QStringLiteral("SELECT %1, %2 FROM Table2").arg(key, shuffledColumns(query.columns()));
        built.shuffled = true;
        break;
    case Query::Form::LibraryShuffled:
    case Query::Form::LibrarySample: {
        const QString where = variants(QStringLiteral("week"), query.values().at(0));
        built.sql = QStringLiteral("SELECT %1, * FROM Table2 WHERE %2").arg(key, where);
        if (query.form() == Query::Form::LibrarySample) {
            built.sql += QStringLiteral(" ORDER BY Rnd(id)");
            built.limit = query.count();
        } else {
            built.shuffled = true;
        }
        break;
    }
    case Query::Form::AllSample:
        built.sql = QStringLiteral("SELECT %1, * FROM Table2 ORDER BY Rnd(id)").arg(key);
        built.limit = query.count();
        break;
    case Query::Form::TimesTableSample: {
        const QString where = variants(QStringLiteral("week"), query.values().at(2));
        const int n = int(built.texts.size());
        built.texts << query.values().at(0) << query.values().at(1);
        built.sql =
            QStringLiteral("SELECT %1, * FROM Table2 WHERE %2 AND num1 = ?%3 COLLATE unicase "
                           "AND type = ?%4 COLLATE unicase ORDER BY Rnd(id)")
                .arg(key, where)
                .arg(n + 1)
                .arg(n + 2);
        built.limit = query.count();
        break;
    }
    case Query::Form::MissedInLibrary: {
        const QString missed = variants(QStringLiteral("snoop"), QStringLiteral("No"));
        const QString library = variants(QStringLiteral("week"), query.values().at(0));
        built.sql =
            QStringLiteral("SELECT %1, * FROM Table2 WHERE %2 AND %3").arg(key, missed, library);
        built.shuffled = true;
        break;
    }
    case Query::Form::MissedAll: {
        const QString missed = variants(QStringLiteral("snoop"), QStringLiteral("No"));
        built.sql =
            QStringLiteral("SELECT %1, * FROM Table2 WHERE %2 ORDER BY rowid").arg(key, missed);
        break;
    }
    case Query::Form::MostMissed:
        // The facts ranked from their misses alone (an index holds them); only a problem that
        // still is that fact stands for it, as an edited one may now be another.
        built.sql = QStringLiteral(
                        "SELECT Table2.rowid AS %1, Table2.* FROM (SELECT type, num1, num2, "
                        "problem, count(*) AS misses, max(id) AS latest FROM Attempts WHERE "
                        "right = 0 GROUP BY type, num1, num2) AS m JOIN Table2 ON Table2.id = "
                        "coalesce((SELECT id FROM Table2 WHERE id = m.problem AND type = m.type "
                        "AND num1 = m.num1 AND num2 = m.num2), (SELECT id FROM Table2 WHERE type "
                        "= m.type AND num1 = m.num1 AND num2 = m.num2 ORDER BY id LIMIT 1)) "
                        "ORDER BY m.misses DESC, m.latest DESC")
                        .arg(keyAlias());
        built.limit = query.count();
        built.shuffled = true;
        break;
    case Query::Form::LibraryList:
        built.sql = QStringLiteral("SELECT %1, * FROM Table3 ORDER BY rowid").arg(key);
        break;
    case Query::Form::LibraryLookup:
        built.texts << query.values().at(0);
        built.sql = QStringLiteral("SELECT %1, * FROM Table3 WHERE Chapter = ?1 COLLATE unicase "
                                   "ORDER BY rowid")
                        .arg(key);
        break;
    case Query::Form::LibraryProblems: {
        const QString where = variants(QStringLiteral("week"), query.values().at(0));
        built.sql =
            QStringLiteral("SELECT %1, * FROM Table2 WHERE %2 ORDER BY rowid").arg(key, where);
        break;
    }
    }
    if (built.limit >= 0) {
        if (built.limit < 1)
            return fail(QStringLiteral("A test must have at least one problem."));
        built.sql += QStringLiteral(" LIMIT ?%1").arg(built.texts.size() + 1);
    }

    Statement stmt(m_db, built.sql);
    if (!stmt.ok())
        return fail(QStringLiteral("The problem database %1 could not be read: %2.")
                        .arg(m_db.path(), m_db.lastError()));
    int index = 1;
    for (const QString &text : std::as_const(built.texts))
        stmt.bind(index++, text);
    if (built.limit >= 0)
        stmt.bind(index, built.limit);

    const int width = sqlite3_column_count(stmt.get()) - 1;
    QStringList columns;
    QHash<QString, int> columnIndex;
    for (int c = 0; c < width; ++c) {
        const QString name = QString::fromUtf8(sqlite3_column_name(stmt.get(), c + 1));
        columns << name;
        columnIndex.insert(name.toLower(), c);
    }
    std::vector<qint64> keys;
    std::vector<DataSourceCell> cells;
    QByteArray arena;
    while (stmt.step()) {
        keys.push_back(sqlite3_column_int64(stmt.get(), 0));
        for (int c = 0; c < width; ++c) {
            const auto *text =
                reinterpret_cast<const char *>(sqlite3_column_text(stmt.get(), c + 1));
            const int length = sqlite3_column_bytes(stmt.get(), c + 1);
            cells.push_back(DataSourceCell{quint32(arena.size()), quint32(length)});
            if (length > 0)
                arena.append(text, length);
        }
    }
    if (stmt.failed())
        return fail(QStringLiteral("The problem database %1 could not be read: %2.")
                        .arg(m_db.path(), m_db.errorText()));

    if (built.shuffled)
        shuffleRows(keys, cells, size_t(width), m_db.random());

    m_query = query;
    m_table = query.table();
    m_columns = columns;
    m_columnIndex = columnIndex;
    m_keys = std::move(keys);
    m_cells = std::move(cells);
    m_arena = std::move(arena);
    m_pending.clear();
    m_newRow = -1;
    m_row = m_keys.empty() ? -1 : 0;
    Q_EMIT currentChanged();
    return true;
}

} // namespace nivra
