/*
 * Walks a cursor over rows of Table2 while holding just their rowids, the current row's texts and
 * the values not yet stored. A read ends in adoptKeys(), which swaps in the new keys, puts the
 * cursor on the first row and tells listeners. Moves go through moveTo(), which drops unsaved work
 * by leaveRow() before loadCurrent() fetches the row. saveCurrentRow() writes pending values
 * through storePending(). A change mark taken after reads and writes lets a repeated query reuse
 * the keys while nobody else has written.
 */
#include "problemsource.h"

#include "database.h"

#include <sqlite3.h>

#include <algorithm>

namespace nivra {

namespace {

const QString kTable = QStringLiteral("Table2");

// The length comes from SQLite, so a zero character inside the text does not cut it short. An SQL
// NULL gives a null QString, which reads as empty.
QString columnText(sqlite3_stmt *stmt, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)),
                             sqlite3_column_bytes(stmt, column));
}

} // namespace

// Column names come from the prepared statement without running it. If it cannot be prepared,
// m_columns stays empty, so lookups find no column and addNew() refuses.
ProblemSource::ProblemSource(Database &db, QObject *parent) : QObject(parent), m_db(db)
{
    m_rowStatement =
        std::make_unique<Statement>(m_db, QStringLiteral("SELECT * FROM Table2 WHERE rowid = ?1"));
    if (!m_rowStatement->ok())
        return;
    for (int c = 0; c < sqlite3_column_count(m_rowStatement->get()); ++c) {
        m_columns << QString::fromUtf8(sqlite3_column_name(m_rowStatement->get(), c));
        m_columnIndex.insert(m_columns.last().toLower(), c);
    }
}

ProblemSource::~ProblemSource() = default;

// Returns false so that callers can record the reason and leave in one statement. A later success
// does not clear the message.
bool ProblemSource::fail(const QString &message)
{
    m_lastError = message;
    return false;
}

QString ProblemSource::changeError() const
{
    return QStringLiteral("The problem database %1 could not be changed: %2.")
        .arg(m_db.path(), m_db.errorText());
}

int ProblemSource::columnIndex(const QString &column) const
{
    return m_columnIndex.value(column.toLower(), -1);
}

// Two counters are needed: total_changes64 counts rows written through this connection, while
// data_version moves when another connection commits and ignores this one's own writes.
std::pair<qint64, qint64> ProblemSource::changeMark() const
{
    Statement version(m_db, QStringLiteral("PRAGMA data_version"));
    const qint64 other = version.step() ? sqlite3_column_int64(version.get(), 0) : -1;
    return {sqlite3_total_changes64(m_db.handle()), other};
}

bool ProblemSource::keysStillCurrent(const Query &query) const
{
    return m_keysCurrent && m_newRow < 0 && query.form() == m_query.form() &&
           query.values() == m_query.values() && changeMark() == m_mark;
}

// Takes the keys by value because requery() may pass m_keys itself.
void ProblemSource::adoptKeys(const Query &query, std::vector<qint64> keys)
{
    // Must be compared before the move below overwrites m_keys. Equal keys, even under a different
    // query, send rowsChanged(), so a list can keep its layout.
    const bool sameRows = keys == m_keys;
    m_query = query;
    m_keys = std::move(keys);
    m_keysCurrent = true;
    m_mark = changeMark();
    m_pending.clear();
    m_newRow = -1;
    m_row = m_keys.empty() ? -1 : 0;
    // Loaded before the signals go out, so a slot that calls value() sees the new row.
    loadCurrent();
    if (sameRows)
        Q_EMIT rowsChanged();
    else
        Q_EMIT rowsReset();
    Q_EMIT currentChanged();
}

bool ProblemSource::requeryLike(const ProblemSource &other)
{
    leaveRow();
    // Keys are worth taking over only from the same Database object and while they match the
    // table. A new row begun in the other set also forces a read here, as its key is not a stored
    // one.
    if (&other.m_db != &m_db || !other.keysStillCurrent(other.m_query))
        return requery(other.m_query);
    adoptKeys(other.m_query, other.m_keys);
    return true;
}

// An empty WHERE clause means the whole table, so callers must stop when this returns false;
// deleteAll() would otherwise delete everything. With no spelling found the clause becomes "week
// IN (NULL)", which matches no row. Two spellings give "week IN (?1, ?2)".
bool ProblemSource::selection(const Query &query, QString &where, QStringList &values) const
{
    values.clear();
    where.clear();
    if (query.form() == Query::Form::LibraryProblems) {
        // Letter case is ignored: every stored spelling of the name is asked for.
        values = m_db.caseVariants(kTable, QStringLiteral("week"), query.values().value(0));
        QStringList marks;
        for (qsizetype i = 0; i < values.size(); ++i)
            marks << QStringLiteral("?%1").arg(i + 1);
        where = QStringLiteral(" WHERE week IN (%1)")
                    .arg(marks.isEmpty() ? QStringLiteral("NULL") : marks.join(u", "));
        return true;
    }
    return query.form() == Query::Form::WholeProblemTable;
}

bool ProblemSource::requery(const Query &query)
{
    // Comes first because keysStillCurrent() refuses while a new row is held. Unsaved work is
    // therefore gone even if the read below fails.
    leaveRow();
    // Nothing written since the last read: the rows held are the rows a read would give.
    if (keysStillCurrent(query)) {
        adoptKeys(query, m_keys);
        return true;
    }
    QString where;
    QStringList values;
    if (!selection(query, where, values))
        return fail(QStringLiteral("The editor cannot show %1.").arg(query.name()));
    Statement stmt(m_db, QStringLiteral("SELECT rowid FROM Table2") + where +
                             QStringLiteral(" ORDER BY rowid"));
    if (!stmt.ok())
        return fail(QStringLiteral("The problem database %1 could not be read: %2.")
                        .arg(m_db.path(), m_db.lastError()));
    for (qsizetype i = 0; i < values.size(); ++i)
        stmt.bind(int(i + 1), values.at(i));
    // Collected apart from m_keys, so a read that breaks off halfway leaves the stored rows of the
    // old set in place.
    std::vector<qint64> keys;
    keys.reserve(size_t(qMax(rowCount(), 64)));
    while (stmt.step())
        keys.push_back(sqlite3_column_int64(stmt.get(), 0));
    if (stmt.failed())
        return fail(QStringLiteral("The problem database %1 could not be read: %2.")
                        .arg(m_db.path(), m_db.errorText()));
    adoptKeys(query, std::move(keys));
    return true;
}

// m_current stays empty at the end, on an unsaved new row and on a vanished row; value() then
// gives "" for fields with nothing pending.
void ProblemSource::loadCurrent()
{
    m_current.clear();
    if (atEnd() || m_row == m_newRow || !m_rowStatement->ok())
        return;
    // SQLite refuses to bind to a statement that has been stepped and not reset.
    m_rowStatement->reset();
    m_rowStatement->bind(1, m_keys[size_t(m_row)]);
    if (!m_rowStatement->step())
        return; // removed by another window: every field reads ""
    for (int c = 0; c < m_columns.size(); ++c)
        m_current << columnText(m_rowStatement->get(), c);
    // Ends the read at once; a SELECT left standing on its row would keep a read transaction open.
    m_rowStatement->reset();
}

QString ProblemSource::value(const QString &column) const
{
    if (atEnd())
        return {};
    const int c = columnIndex(column);
    if (c < 0)
        return {};
    const auto pending = m_pending.constFind(c);
    if (pending != m_pending.constEnd())
        return pending.value();
    return m_current.value(c);
}

bool ProblemSource::setValue(const QString &column, const QString &value)
{
    if (atEnd())
        return fail(QStringLiteral("There is no current problem to change."));
    const int c = columnIndex(column);
    if (c < 0 || column.compare(u"id", Qt::CaseInsensitive) == 0)
        return fail(QStringLiteral("The column %1 cannot be changed here.").arg(column));
    m_pending.insert(c, value);
    return true;
}

bool ProblemSource::storePending()
{
    const bool inserting = !atEnd() && m_row == m_newRow;
    // A new row is stored even when nothing was typed into it, with the table's default values.
    if (m_pending.isEmpty() && !inserting)
        return true;
    if (atEnd()) {
        m_pending.clear();
        return true;
    }
    QList<int> cols = m_pending.keys();
    // A hash gives its keys in no fixed order; sorting makes the SQL text depend just on which
    // columns changed. The binding loop below must walk this same list.
    std::sort(cols.begin(), cols.end());
    QStringList names, marks;
    for (int c : cols) {
        names << Database::quoteIdentifier(m_columns.at(c));
        marks << QStringLiteral("?%1").arg(marks.size() + 1);
    }
    QString sql;
    if (inserting) {
        sql = cols.isEmpty() ? QStringLiteral("INSERT INTO Table2 DEFAULT VALUES")
                             : QStringLiteral("INSERT INTO Table2 (%1) VALUES (%2)")
                                   .arg(names.join(u", "), marks.join(u", "));
    } else {
        // Two changed columns give "SET a = ?1, b = ?2 WHERE rowid = ?3", so the row's key is
        // bound last.
        QStringList sets;
        for (qsizetype i = 0; i < names.size(); ++i)
            sets << names.at(i) + QStringLiteral(" = ") + marks.at(i);
        sql = QStringLiteral("UPDATE Table2 SET %1 WHERE rowid = ?%2")
                  .arg(sets.join(u", "))
                  .arg(cols.size() + 1);
    }
    Statement stmt(m_db, sql);
    if (!stmt.ok())
        return fail(changeError());
    // Asked before the write, because the write itself moves the mark. Afterwards it would be
    // impossible to tell this change from someone else's.
    const bool wasCurrent = m_keysCurrent && changeMark() == m_mark;
    int index = 1;
    for (int c : cols)
        stmt.bind(index++, m_pending.value(c));
    if (!inserting)
        stmt.bind(index, m_keys[size_t(m_row)]);
    stmt.step();
    // Pending values and the new row survive a failure, so the save can be tried again.
    if (stmt.failed())
        return fail(changeError());
    if (sqlite3_changes(m_db.handle()) != 1) {
        // Another window deleted the row: nothing can hold what was written into it.
        m_pending.clear();
        Q_EMIT rowRemoved(QStringLiteral(
            "This problem was removed from the problem database by another window, so what was "
            "just written into it could not be kept."));
        return true;
    }
    // A changed library can take the row out of a library's set; the keys then need a read.
    // A new row comes last in the whole table, as a read would give it.
    const bool wholeTable = m_query.form() == Query::Form::WholeProblemTable;
    const bool keepsKeys =
        wholeTable || (!inserting && !m_pending.contains(columnIndex(QStringLiteral("week"))));
    if (inserting) {
        // Replaces the placeholder 0 from addNew() with the real rowid; from here the row is an
        // ordinary one and leaving it no longer drops it.
        m_keys[size_t(m_row)] = sqlite3_last_insert_rowid(m_db.handle());
        m_newRow = -1;
    }
    m_keysCurrent = wasCurrent && keepsKeys;
    m_mark = changeMark();
    m_pending.clear();
    loadCurrent();
    return true;
}

bool ProblemSource::saveCurrentRow()
{
    if (!storePending())
        return false;
    Q_EMIT currentChanged();
    return true;
}

// Sends no signal and may leave the cursor at -1; callers set the cursor or announce the change
// themselves.
void ProblemSource::leaveRow()
{
    m_pending.clear();
    if (m_newRow < 0)
        return;
    m_keys.erase(m_keys.begin() + m_newRow);
    if (m_row == m_newRow)
        m_row = -1;
    else if (m_row > m_newRow)
        --m_row;
    m_newRow = -1;
}

bool ProblemSource::moveTo(int row)
{
    // The new row is dropped on the way: the rows after it move up, and a move onto it lands
    // on the row before.
    if (m_newRow >= 0 && row >= m_newRow)
        --row;
    leaveRow();
    m_row = row;
    loadCurrent();
    Q_EMIT currentChanged();
    return true;
}

bool ProblemSource::moveFirst()
{
    return moveTo(rowCount() > 0 ? 0 : -1);
}

bool ProblemSource::moveNext()
{
    // From the last row this steps to rowCount(), which counts as at end; a further call does
    // nothing and still succeeds.
    return atEnd() ? true : moveTo(m_row + 1);
}

bool ProblemSource::movePrevious()
{
    // A cursor at -1 goes to the first row, while one just past the last row goes back to the
    // last.
    if (m_row <= 0)
        return moveTo(rowCount() > 0 ? 0 : -1);
    return moveTo(m_row >= rowCount() ? rowCount() - 1 : m_row - 1);
}

bool ProblemSource::moveLast()
{
    return moveTo(rowCount() - 1);
}

bool ProblemSource::moveToRow(int row)
{
    if (row < 0 || row >= rowCount())
        return fail(QStringLiteral("There is no such problem."));
    return moveTo(row);
}

// The binary search relies on ascending keys, which is why the placeholder 0 at the end is kept
// out of its range.
int ProblemSource::rowOfKey(qint64 key) const
{
    // Keys are in stored order; a pending new row (key 0) is never looked for.
    const auto end = m_newRow >= 0 ? m_keys.begin() + m_newRow : m_keys.end();
    const auto it = std::lower_bound(m_keys.begin(), end, key);
    return it != end && *it == key ? int(it - m_keys.begin()) : -1;
}

bool ProblemSource::findFirstById(const QString &id)
{
    Statement stmt(m_db, QStringLiteral("SELECT rowid FROM Table2 WHERE id = ?1 ORDER BY rowid"));
    stmt.bind(1, id);
    // Several rows may share an id, and some may lie outside this set; the first one held here
    // wins.
    while (stmt.step()) {
        const int row = rowOfKey(sqlite3_column_int64(stmt.get(), 0));
        if (row >= 0)
            return moveTo(row);
    }
    if (stmt.failed())
        return fail(QStringLiteral("The problem database %1 could not be read: %2.")
                        .arg(m_db.path(), m_db.errorText()));
    return fail(QStringLiteral("There is no problem number %1.").arg(id));
}

bool ProblemSource::addNew()
{
    if (m_columns.isEmpty())
        return fail(QStringLiteral("There are no problems to add to."));
    leaveRow();
    // The 0 only holds the place until storePending() puts in the rowid. leaveRow() above ensures
    // there is never more than one such row.
    m_keys.push_back(0);
    m_newRow = rowCount() - 1;
    m_row = m_newRow;
    loadCurrent();
    Q_EMIT currentChanged();
    return true;
}

void ProblemSource::dropNew()
{
    if (m_newRow < 0)
        return;
    if (m_row == m_newRow)
        m_pending.clear();
    m_keys.erase(m_keys.begin() + m_newRow);
    m_newRow = -1;
    m_row = -1;
    loadCurrent();
    Q_EMIT currentChanged();
}

bool ProblemSource::deleteCurrent()
{
    if (atEnd())
        return fail(QStringLiteral("There is no current problem to delete."));
    if (m_row == m_newRow) {
        dropNew();
        return true;
    }
    Statement stmt(m_db, QStringLiteral("DELETE FROM Table2 WHERE rowid = ?1"));
    if (!stmt.ok())
        return fail(changeError());
    const bool wasCurrent = m_keysCurrent && changeMark() == m_mark;
    stmt.bind(1, m_keys[size_t(m_row)]);
    stmt.step();
    if (stmt.failed())
        return fail(changeError());
    // Table and list lose the same key, so keys that were current remain so under the new mark.
    m_keysCurrent = wasCurrent;
    m_mark = changeMark();
    m_pending.clear();
    m_keys.erase(m_keys.begin() + m_row);
    if (m_newRow > m_row)
        --m_newRow;
    // The index now names the row that followed: deleting row 1 of three leaves the old row 2 at
    // 1. Deleting the last row puts the cursor at end.
    if (m_row >= rowCount())
        m_row = -1;
    loadCurrent();
    Q_EMIT rowsReset();
    Q_EMIT currentChanged();
    return true;
}

bool ProblemSource::deleteAll()
{
    leaveRow();
    QString where;
    QStringList values;
    if (!selection(m_query, where, values))
        return fail(QStringLiteral("The editor cannot delete %1.").arg(m_query.name()));
    // Deletes by the query's condition and not by the held keys, so matching rows added since the
    // last read go too.
    Statement stmt(m_db, QStringLiteral("DELETE FROM Table2") + where);
    if (!stmt.ok())
        return fail(changeError());
    for (qsizetype i = 0; i < values.size(); ++i)
        stmt.bind(int(i + 1), values.at(i));
    stmt.step();
    if (stmt.failed())
        return fail(changeError());
    m_keys.clear();
    m_keysCurrent = false;
    m_row = -1;
    loadCurrent();
    Q_EMIT rowsReset();
    Q_EMIT currentChanged();
    return true;
}

QStringList ProblemSource::columnValues(const QString &column, int first, int count) const
{
    QStringList values;
    const int c = columnIndex(column);
    first = qMax(0, first);
    // A new row is left out, since it has no stored value. With 200 stored rows, first 128 and
    // count 128, last is 199 and 72 values come back.
    const int last = qMin(first + count, m_newRow >= 0 ? m_newRow : rowCount()) - 1;
    if (last < first)
        return values;
    // Filled beforehand so that each value keeps its row's place; a row gone from the table stays
    // "".
    for (int row = first; row <= last; ++row)
        values << QString();
    if (c < 0)
        return values;
    // One range of keys; rows of other libraries in between are passed over.
    Statement stmt(m_db, QStringLiteral("SELECT rowid, %1 FROM Table2 WHERE rowid BETWEEN ?1 AND "
                                        "?2 ORDER BY rowid")
                             .arg(Database::quoteIdentifier(m_columns.at(c))));
    stmt.bind(1, m_keys[size_t(first)]);
    stmt.bind(2, m_keys[size_t(last)]);
    int row = first;
    while (row <= last && stmt.step()) {
        const qint64 key = sqlite3_column_int64(stmt.get(), 0);
        // Walks both ascending lists together. With held keys 3 and 9 and table rows 3, 5 and 9,
        // key 5 moves row on to 9, matches nothing, and the next step fills 9.
        while (row <= last && m_keys[size_t(row)] < key)
            ++row;
        if (row <= last && m_keys[size_t(row)] == key)
            values[row - first] = columnText(stmt.get(), 1);
    }
    return values;
}

} // namespace nivra
