/*
 * Runs a query against the problem database and presents its rows as a cursor that can be moved,
 * edited, extended and deleted from. requery turns the query into SQL and takes one of two paths:
 * a full read, where cells point into one shared byte buffer, or a keys-only read, where values
 * are fetched in blocks when asked for. Edits wait in memory until storePending writes them, which
 * happens before the cursor moves, before a requery and at destruction. A keys-only set must still
 * show rows as they stood when it ran, so a SQLite pre-update hook hands it the old values just
 * before another writer's change lands. Code that indexes the keys of such a set must call
 * settleOrder first, because the shuffle is put off until a row is needed.
 */
#include "datasource.h"

#include "database.h"

#define SQLITE_ENABLE_PREUPDATE_HOOK
#include <sqlite3.h>

#include "random.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <numeric>
#include <utility>

namespace nivra {

namespace {

constexpr int kMaxCount = Query::LargestCount;

// The row key is selected first under this name, so column 0 of a full read is the key and the
// table's own columns start at 1. The quotes are needed because ~ cannot stand in a bare SQL name.
QString keyAlias()
{
    return QStringLiteral("\"~key\"");
}

// "?1, ?2, ..." for values bound from position first on.
QString placeholders(int first, qsizetype n)
{
    // For example, first 3 and n 2 give "?3, ?4". An n of 0 gives an empty text, so the callers
    // write NULL or DEFAULT VALUES in that case.
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks << QStringLiteral("?%1").arg(first + i);
    return marks.join(QStringLiteral(", "));
}

// A statement in the making. The texts are bound in list order to ?1, ?2 and so on, so a number
// written into the SQL must match the text's place in the list.
struct BuiltQuery
{
    QString sql;
    QStringList texts;
    // Negative means no LIMIT clause; otherwise the value is bound as the parameter after the last
    // text.
    qint64 limit = -1;
    // Rows come back in random order: a fresh fraction drawn for every row, ascending.
    // Without a limit the rows are fetched in stored order and shuffled here, which spares
    // the database's sorter from carrying every column.
    bool shuffled = false;
};

// The same ten columns in three orders. The order decides the column numbers of the resulting set.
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

// Sorts items ascending by an unsigned 64-bit key, equal keys staying in the order they came:
// a least-significant-digit radix sort, 11 bits a pass, skipping digits that all keys share.
template <typename Item, typename KeyOf> void stableSortByKey(std::vector<Item> &items, KeyOf keyOf)
{
    // Six digits of 11 bits cover 66 bits, enough for a 64-bit key; each digit has 2048 possible
    // values, hence 6 * 2048 counters.
    constexpr int kBits = 11;
    constexpr int kDigits = (64 + kBits - 1) / kBits;
    constexpr quint64 kMask = (quint64(1) << kBits) - 1;
    std::vector<quint32> counts(size_t(kDigits) << kBits, 0);
    // One pass counts the digits for the whole sort. That works because reordering the items later
    // does not change how often a digit value occurs.
    for (const Item &item : items) {
        const quint64 key = keyOf(item);
        for (int d = 0; d < kDigits; ++d)
            ++counts[(size_t(d) << kBits) + ((key >> (kBits * d)) & kMask)];
    }
    std::vector<Item> sorted(items.size());
    for (int d = 0; d < kDigits; ++d) {
        quint32 *count = counts.data() + (size_t(d) << kBits);
        // If the first item's digit value was counted as often as there are items, they all share
        // it and the pass would move nothing. Keys below 2048 thus need at most one pass.
        if (items.empty() || count[(keyOf(items.front()) >> (kBits * d)) & kMask] == items.size())
            continue;
        // Turns the counts into start positions: counts of 2, 0, 3 become 0, 2, 2. std::exchange
        // stores the running total and hands back the old count to add to it.
        quint32 next = 0;
        for (size_t v = 0; v <= kMask; ++v)
            next += std::exchange(count[v], next);
        // Items are placed in their present order, so equal digits keep the order set by the lower
        // digits. Without that stability the passes would undo one another.
        for (const Item &item : items)
            sorted[count[(keyOf(item) >> (kBits * d)) & kMask]++] = item;
        items.swap(sorted);
    }
}

// The random order of rows read in stored order: a fresh fraction drawn for every row in
// turn, ascending, ties in stored order. A fraction in [0, 1) orders as its bits do.
std::vector<quint32> shuffledOrder(size_t rows, Random &random)
{
    // Takes exactly one draw per row. requeryKeysOnly counts on this when it moves the shared
    // generator on by as many draws.
    std::vector<quint64> draws(rows);
    for (quint64 &draw : draws)
        draw = std::bit_cast<quint64>(random.fraction());
    // order[i] is the stored row that goes to place i: draws of 0.7, 0.2, 0.5 give 1, 2, 0.
    std::vector<quint32> order(rows);
    std::iota(order.begin(), order.end(), quint32(0));
    stableSortByKey(order, [&draws](quint32 row) { return draws[row]; });
    return order;
}

// Applies one order to the keys and to their groups of width cells, so a key stays with its
// values. The text bytes need not move, since cells refer to them by offset.
void shuffleRows(std::vector<qint64> &keys, std::vector<DataSourceCell> &cells, size_t width,
                 Random &random)
{
    const std::vector<quint32> order = shuffledOrder(keys.size(), random);
    std::vector<qint64> shuffledKeys(keys.size());
    std::vector<DataSourceCell> shuffledCells(cells.size());
    for (size_t i = 0; i < order.size(); ++i) {
        const size_t from = order[i];
        shuffledKeys[i] = keys[from];
        std::copy_n(cells.begin() + ptrdiff_t(from * width), width,
                    shuffledCells.begin() + ptrdiff_t(i * width));
    }
    keys = std::move(shuffledKeys);
    cells = std::move(shuffledCells);
}

// Offsets rather than pointers are stored because the arena may be reallocated as it grows. The
// text may be null when the length is 0, and such a cell reads as empty.
void appendCell(std::vector<DataSourceCell> &cells, QByteArray &arena, const char *text, int length)
{
    cells.push_back(DataSourceCell{quint32(arena.size()), quint32(length)});
    if (length > 0)
        arena.append(text, length);
}

// Puts the new text at the end of the arena and points the cell there, so a longer text cannot
// overwrite a neighbour. The old bytes stay in the arena unused.
void writeCell(DataSourceCell &cell, QByteArray &arena, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    cell.offset = quint32(arena.size());
    cell.length = quint32(utf8.size());
    arena.append(utf8);
}

// Rows read at a time by a key-only set: a test walks on, a printout reads them all.
constexpr int kBlockRows = 64;

// The data sources that hold only keys, told of every change a data source's connection is
// about to store.
std::vector<DataSource *> &keysOnlySources()
{
    // One list for the whole process, because a change made through one connection can concern a
    // source that reads the same file through another.
    static std::vector<DataSource *> sources;
    return sources;
}

} // namespace

// The database is held by reference and must outlive this source, whose destructor may still write
// through it.
DataSource::DataSource(Database &db, QObject *parent) : QObject(parent), m_db(db) {}

DataSource::~DataSource()
{
    // The last chance to store an edit. No caller is left to take an error, so it is printed.
    if (!storePending())
        std::fprintf(stderr, "nivra-math: %s\n", qPrintable(m_lastError));
    // Takes this object off the shared list; otherwise the hook would call into a destroyed
    // source.
    setKeysOnly(false);
}

// Switches between the two ways of holding rows and keeps the shared list in step, with no source
// listed twice. It also discards the kept rows, the blocks and the waiting draws, so whatever is
// still needed from them must be read before the call, and new draws set after it.
void DataSource::setKeysOnly(bool keysOnly)
{
    auto &sources = keysOnlySources();
    const auto it = std::find(sources.begin(), sources.end(), this);
    if (keysOnly && it == sources.end())
        sources.push_back(this);
    else if (!keysOnly && it != sources.end())
        sources.erase(it);
    m_keysOnly = keysOnly;
    m_kept.clear();
    m_blocks = {};
    m_draws.reset();
}

// Carries out the shuffle that requeryKeysOnly put off, replaying its saved copy of the generator
// over the keys, which are still in stored order. Once the draws are gone further calls do
// nothing, so it can be called before each use of a key.
void DataSource::settleOrder() const
{
    if (!m_draws)
        return;
    const std::vector<quint32> order = shuffledOrder(m_keys.size(), *m_draws);
    std::vector<qint64> shuffled(m_keys.size());
    for (size_t i = 0; i < order.size(); ++i)
        shuffled[i] = m_keys[order[i]];
    m_keys = std::move(shuffled);
    m_draws.reset();
}

// SQLite calls this before a row is changed, while the old values can still be read. An insert has
// no old values, and attached or temporary databases are not what the sources read.
void DataSource::rowChanging(void *, sqlite3 *db, int op, const char *database, const char *table,
                             qint64 key, qint64)
{
    if (op == SQLITE_INSERT || qstrcmp(database, "main") != 0)
        return;
    for (DataSource *source : keysOnlySources())
        source->keepAsRead(db, table, key);
}

// Saves a row's values as they were before its first change by someone else. Later changes to the
// same key are ignored, since the copy already held is the one that matches the time of the query.
void DataSource::keepAsRead(sqlite3 *db, const char *table, qint64 key)
{
    // What this source stores itself it holds already; rows added since it ran are not its.
    if ((m_storing && db == m_db.handle()) || key > m_lastKey || m_kept.contains(key))
        return;
    // SQL table names ignore letter case, so the name reported by the hook may be spelled
    // differently from the query's.
    if (m_table.compare(QString::fromUtf8(table), Qt::CaseInsensitive) != 0)
        return;
    // A change through another connection counts only if both have the same main database file.
    if (db != m_db.handle() && m_file != QByteArray(sqlite3_db_filename(db, "main")))
        return;
    QStringList values;
    values.reserve(m_columns.size());
    // The hook numbers columns as the table does, while this set has its own order; m_tableColumns
    // translates between them. A column that cannot be read is kept as empty text, so the
    // positions still line up.
    for (const int column : std::as_const(m_tableColumns)) {
        sqlite3_value *value = nullptr;
        if (sqlite3_preupdate_old(db, column, &value) != SQLITE_OK || !value) {
            values << QString();
            continue;
        }
        // The text is asked for before its length, because asking for it may convert the value and
        // so alter the number of bytes.
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
        values << QString::fromUtf8(text, sqlite3_value_bytes(value));
    }
    m_kept.insert(key, values);
}

// Returns the cached block holding a row, reading it if need be. Blocks start at multiples of 64:
// row 130 lies in the block starting at 128. The keys must already be in their final order, and
// the reference holds only until a later call reuses that block.
const DataSource::Block &DataSource::blockOf(int row) const
{
    const int first = row - row % kBlockRows;
    for (const Block &block : m_blocks) {
        if (block.first == first)
            return block;
    }
    // Blocks are refilled in turn, so the one filled longest ago gives way.
    Block &block = m_blocks[m_nextBlock];
    m_nextBlock = (m_nextBlock + 1) % m_blocks.size();
    block.first = first;
    // The last block may be short: with 150 rows, the block starting at 128 holds 22.
    block.rows = std::min(kBlockRows, rowCount() - first);
    block.cells.clear();
    block.arena.clear();
    const int width = int(m_columns.size());
    block.cells.reserve(size_t(block.rows * width));
    Statement stmt(m_db, m_rowSql);
    // Neighbours in the set are usually far apart in the table, so each row is looked up by its
    // own key rather than as a range.
    for (int r = first; r < first + block.rows; ++r) {
        stmt.reset();
        stmt.bind(1, m_keys[size_t(r)]);
        // A row gone without word (another program) reads empty, as past the last row.
        const bool found = stmt.step();
        for (int c = 0; c < width; ++c) {
            if (!found) {
                // A missing row still gets its full width of empty cells, or the rows after it in
                // the block would be found at wrong positions.
                appendCell(block.cells, block.arena, nullptr, 0);
                continue;
            }
            appendCell(block.cells, block.arena,
                       reinterpret_cast<const char *>(sqlite3_column_text(stmt.get(), c)),
                       sqlite3_column_bytes(stmt.get(), c));
        }
    }
    return block;
}

// Turns a keys-only set into a full one without changing its order or its values.
void DataSource::readAllRows()
{
    const int width = int(m_columns.size());
    std::vector<DataSourceCell> cells;
    QByteArray arena;
    cells.reserve(m_keys.size() * size_t(width));
    for (int row = 0; row < rowCount(); ++row) {
        for (int c = 0; c < width; ++c) {
            const QByteArray utf8 = cellText(row, c).toUtf8();
            appendCell(cells, arena, utf8.constData(), int(utf8.size()));
        }
    }
    // Must come after the loop: cellText draws on the kept rows and blocks that this call
    // discards.
    setKeysOnly(false);
    m_cells = std::move(cells);
    m_arena = std::move(arena);
}

// Returns false so that callers can record the message and leave in a single statement.
bool DataSource::fail(const QString &message)
{
    m_lastError = message;
    return false;
}

// Names are looked up in lower case, as they were entered; -1 means the set has no such column.
int DataSource::columnIndex(const QString &column) const
{
    const auto it = m_columnIndex.constFind(column.toLower());
    return it == m_columnIndex.constEnd() ? -1 : it.value();
}

// Reads the held value, leaving out any pending edit. Neither index is checked, so the caller must
// pass a valid row and column.
QString DataSource::cellText(int row, int column) const
{
    const size_t width = size_t(m_columns.size());
    if (m_keysOnly) {
        settleOrder();
        // Kept rows come first: a block read after another writer's change would show the new
        // value.
        const auto kept = m_kept.constFind(m_keys[size_t(row)]);
        if (kept != m_kept.constEnd())
            return kept->at(column);
        const Block &block = blockOf(row);
        const DataSourceCell &cell =
            block.cells[size_t(row - block.first) * width + size_t(column)];
        return QString::fromUtf8(block.arena.constData() + cell.offset, cell.length);
    }
    // Cells lie row after row: with a width of 10, column 4 of row 3 is cell 34.
    const DataSourceCell &cell = m_cells[size_t(row) * width + size_t(column)];
    return QString::fromUtf8(m_arena.constData() + cell.offset, cell.length);
}

// Brings memory in line with a value that has been written to the table; it writes nothing to the
// database itself.
void DataSource::setCell(int row, int column, const QString &text)
{
    const size_t width = size_t(m_columns.size());
    if (!m_keysOnly) {
        writeCell(m_cells[size_t(row) * width + size_t(column)], m_arena, text);
        return;
    }
    settleOrder();
    const auto kept = m_kept.find(m_keys[size_t(row)]);
    if (kept != m_kept.end())
        (*kept)[column] = text;
    // A row in no loaded block needs no change here, since a later read fetches the stored value.
    for (Block &block : m_blocks) {
        if (block.first >= 0 && row >= block.first && row < block.first + block.rows)
            writeCell(block.cells[size_t(row - block.first) * width + size_t(column)], block.arena,
                      text);
    }
}

QString DataSource::value(const QString &column) const
{
    if (atEnd())
        return {};
    const int c = columnIndex(column);
    if (c < 0)
        return {};
    // An edit reads back at once, before it has reached the table.
    const auto pending = m_pending.constFind(c);
    return pending != m_pending.constEnd() ? pending.value() : cellText(m_row, c);
}

// Only notes the edit. The table is written when the cursor moves, or on a save, close or requery.
// The id is refused in any letter case.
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

// Writes the current row's edits, as an INSERT for a row from addNew and an UPDATE otherwise. On
// failure the edits stay pending, and callers such as moveTo then stop, so the cursor does not
// leave a row that is not stored.
bool DataSource::storePending()
{
    if (m_pending.isEmpty() && m_newRow < 0)
        return true;
    // With no current row there is nothing the edits could belong to, so they are dropped.
    if (atEnd()) {
        m_pending.clear();
        return true;
    }
    settleOrder();
    QStringList names;
    QList<int> cols = m_pending.keys();
    // Sorted so that the same set of columns gives the same SQL text, which is what lets the
    // cached statement be used again.
    std::sort(cols.begin(), cols.end());
    for (int c : cols)
        names << Database::quoteIdentifier(m_columns.at(c));
    const QString table = Database::quoteIdentifier(m_table);
    const bool inserting = m_row == m_newRow;

    QString sql;
    if (inserting) {
        // A new row left untouched has no columns to name, and SQL does not accept an empty column
        // list.
        sql = names.isEmpty()
                  ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                  : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(table, names.join(QStringLiteral(", ")), placeholders(1, cols.size()));
    } else {
        // With two edited columns these are ?1 and ?2, and the row key becomes ?3.
        QStringList sets;
        for (qsizetype i = 0; i < names.size(); ++i)
            sets << names.at(i) + QStringLiteral(" = ?") + QString::number(i + 1);
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3")
                  .arg(table, sets.join(QStringLiteral(", ")))
                  .arg(cols.size() + 1);
    }
    // A walk stores the same columns row after row: the statement is made once for it.
    if (!m_store || m_storeSql != sql) {
        m_store = std::make_unique<Statement>(m_db, sql);
        m_storeSql = sql;
    }
    Statement &stmt = *m_store;
    if (!stmt.ok()) {
        // Dropped so that the next attempt prepares the statement afresh.
        m_store.reset();
        return fail(QStringLiteral("The problem database %1 could not be changed: %2.")
                        .arg(m_db.path(), m_db.lastError()));
    }
    // SQLite refuses to bind values to a statement that has been stepped and not reset.
    stmt.reset();
    int index = 1;
    for (int c : cols)
        stmt.bind(index++, m_pending.value(c));
    if (!inserting)
        stmt.bind(index, m_keys[size_t(m_row)]);
    // Set only while the statement runs, so keepAsRead passes over this source's own change;
    // setCell updates the held row instead.
    m_storing = true;
    stmt.step();
    m_storing = false;
    // A failed statement leaves the change count of an earlier one in place, so failed() is asked
    // first. No row changed can mean the row is gone, which rowExists settles.
    if (!stmt.failed() && sqlite3_changes(m_db.handle()) == 0 && !inserting && !rowExists()) {
        // Another window deleted the row: nothing can hold what was written into it, and
        // keeping it pending would stop this source from ever moving again.
        m_pending.clear();
        // Said once per query, however many removed rows the cursor meets; requery clears the
        // flag.
        if (!std::exchange(m_removalSaid, true))
            Q_EMIT rowRemoved(removedMessage());
        return true;
    }
    if (stmt.failed() || sqlite3_changes(m_db.handle()) != 1)
        return fail(QStringLiteral("The problem database %1 could not be changed: %2.")
                        .arg(m_db.path(), m_db.errorText()));

    // Memory follows only after the database has accepted the change.
    for (int c : cols)
        setCell(m_row, c, m_pending.value(c));
    if (inserting) {
        // Until now the key was a placeholder 0. The key SQLite assigned replaces it, and clearing
        // m_newRow makes later edits to this row go out as updates.
        m_keys[size_t(m_row)] = sqlite3_last_insert_rowid(m_db.handle());
        const int id = columnIndex(QStringLiteral("id"));
        if (id >= 0)
            setCell(m_row, id, QString::number(m_keys[size_t(m_row)]));
        m_newRow = -1;
    }
    m_pending.clear();
    return true;
}

// False only when the lookup ran and found no row.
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

// Stores the current row without leaving it, then signals, since the stored row may have gained an
// id.
bool DataSource::saveCurrentRow()
{
    if (!storePending())
        return false;
    Q_EMIT currentChanged();
    return true;
}

// Writes one value into the whole set inside a transaction where one can be begun. moveFirst runs
// first because it stores pending edits before the bulk update starts.
bool DataSource::storeInEveryRow(const QString &column, const QString &value)
{
    if (!moveFirst())
        return false;
    const int c = columnIndex(column);
    if (c < 0 || m_columns.at(c).compare(QStringLiteral("id"), Qt::CaseInsensitive) == 0)
        return fail(QStringLiteral("The column %1 cannot be changed here.").arg(column));
    // The order built below indexes m_keys, so the shuffle must be done by now.
    settleOrder();
    // A shuffled set visits the table's pages in random order; in key order each is visited once.
    std::vector<quint32> order(m_keys.size());
    std::iota(order.begin(), order.end(), quint32(0));
    // Flipping the sign bit lets signed keys sort as unsigned ones: -1 becomes 0x7FFF... and 0
    // becomes 0x8000..., so negative keys come first.
    stableSortByKey(order,
                    [this](quint32 row) { return quint64(m_keys[row]) ^ (quint64(1) << 63); });
    Statement stmt(m_db, QStringLiteral("UPDATE %1 SET %2 = ?1 WHERE rowid = ?2")
                             .arg(Database::quoteIdentifier(m_table),
                                  Database::quoteIdentifier(m_columns.at(c))));
    // BEGIN fails if the connection already has a transaction open; the updates then run without
    // one of their own, and no COMMIT or ROLLBACK is issued for them.
    const bool batched = stmt.ok() && m_db.exec(QStringLiteral("BEGIN IMMEDIATE"));
    const auto unchanged = [&] {
        // Read before the ROLLBACK, which would replace the connection's error text.
        const QString why = m_db.errorText();
        if (batched)
            m_db.exec(QStringLiteral("ROLLBACK"));
        return fail(QStringLiteral("The problem database %1 could not be changed: %2.")
                        .arg(m_db.path(), why));
    };
    if (!stmt.ok())
        return unchanged();
    for (const quint32 row : order) {
        stmt.reset();
        stmt.bind(1, value);
        stmt.bind(2, m_keys[row]);
        m_storing = true;
        stmt.step();
        m_storing = false;
        if (stmt.failed())
            return unchanged();
        // An update that changed nothing found the row gone: it is passed as it is.
        if (sqlite3_changes(m_db.handle()) == 1)
            setCell(int(row), c, value);
    }
    // A failed COMMIT can leave the transaction open, so this path also goes through the rollback.
    if (batched && !m_db.exec(QStringLiteral("COMMIT")))
        return unchanged();
    // The cursor ends one past the last row, as after walking through the set.
    m_row = rowCount();
    Q_EMIT currentChanged();
    return true;
}

bool DataSource::close()
{
    return storePending();
}

// The shared end of the move methods. The edits are stored before m_row changes, because
// storePending writes to the row m_row names. The target is not checked: -1 and rowCount() both
// stand for no current row.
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

// At the first row it stays there, and from past the end it steps back to the last: with 5 rows, 5
// leads to 4 and 0 stays 0. An empty set gives -1.
bool DataSource::movePrevious()
{
    if (m_row <= 0)
        return moveTo(rowCount() > 0 ? 0 : -1);
    return moveTo(m_row >= rowCount() ? rowCount() - 1 : m_row - 1);
}

bool DataSource::moveLast()
{
    // An empty set gives -1, the same position moveFirst uses for it.
    return moveTo(rowCount() - 1);
}

// Moves to the first row whose id has exactly this text. If none has, the cursor and any pending
// edit stay as they were.
bool DataSource::findFirstById(const QString &id)
{
    const int c = columnIndex(QStringLiteral("id"));
    if (c < 0)
        return fail(QStringLiteral("The rows have no id to look for."));
    if (m_keysOnly) {
        settleOrder();
        // The id is the problem table's row key, and reads as its decimal numeral.
        bool ok = false;
        const qint64 key = id.toLongLong(&ok);
        const auto found = std::find(m_keys.begin(), m_keys.end(), key);
        // The key must turn back into the same text, so "007" does not find row 7, just as the
        // text comparison further down would not.
        if (ok && QString::number(key) == id && found != m_keys.end())
            return moveTo(int(found - m_keys.begin()));
        return fail(QStringLiteral("There is no problem number %1.").arg(id));
    }
    for (int row = 0; row < rowCount(); ++row) {
        if (cellText(row, c) == id)
            return moveTo(row);
    }
    return fail(QStringLiteral("There is no problem number %1.").arg(id));
}

// Adds a blank row in memory and makes it current; the table gains it only when storePending runs.
bool DataSource::addNew()
{
    if (m_columns.isEmpty())
        return fail(QStringLiteral("There are no rows to add to."));
    if (!storePending())
        return false;
    // A keys-only set finds values by stored key, which a new row does not have yet, so the set is
    // read in full first.
    if (m_keysOnly)
        readAllRows();
    m_keys.push_back(0);
    m_cells.resize(m_cells.size() + size_t(m_columns.size()));
    m_newRow = rowCount() - 1;
    m_row = m_newRow;
    Q_EMIT currentChanged();
    return true;
}

// Removes the current row from the table and from the set, dropping its pending edits unstored. A
// row that was never stored is removed from memory alone, and one already gone from the table is
// no error.
bool DataSource::deleteCurrent()
{
    if (atEnd())
        return fail(QStringLiteral("There is no current row to delete."));
    settleOrder();
    if (m_row != m_newRow) {
        Statement stmt(m_db, QStringLiteral("DELETE FROM %1 WHERE rowid = ?1")
                                 .arg(Database::quoteIdentifier(m_table)));
        stmt.bind(1, m_keys[size_t(m_row)]);
        m_storing = true;
        stmt.step();
        m_storing = false;
        if (!stmt.ok() || stmt.failed())
            return fail(QStringLiteral("The problem database %1 could not be changed: %2.")
                            .arg(m_db.path(), m_db.errorText()));
    }
    m_newRow = -1;
    m_pending.clear();
    const size_t width = size_t(m_columns.size());
    // Blocks are found by row position, and later rows now move up one place, so the cached ones
    // no longer fit. The kept copy is removed while m_keys still holds its key.
    if (m_keysOnly) {
        m_kept.remove(m_keys[size_t(m_row)]);
        m_blocks = {};
    } else {
        m_cells.erase(m_cells.begin() + ptrdiff_t(size_t(m_row) * width),
                      m_cells.begin() + ptrdiff_t(size_t(m_row + 1) * width));
    }
    m_keys.erase(m_keys.begin() + m_row);
    // The following row has moved into this position and becomes current; after deleting the last
    // row there is none.
    if (m_row >= rowCount())
        m_row = -1;
    Q_EMIT currentChanged();
    return true;
}

// The whole problem table, shuffled: its keys read in stored order and shuffled with the same
// draws as a full read, the values read by key when asked for.
bool DataSource::requeryKeysOnly(const Query &query, const QString &columnList)
{
    const QString table = query.table();
    const QString rowSql = QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?1")
                               .arg(columnList, Database::quoteIdentifier(table));
    auto unreadable = [this] {
        return fail(QStringLiteral("The problem database %1 could not be read: %2.")
                        .arg(m_db.path(), m_db.errorText()));
    };
    Statement row(m_db, rowSql);
    // Never stepped: it is prepared for its column names, which give the table's own column order
    // for the hook.
    Statement all(m_db, QStringLiteral("SELECT * FROM %1").arg(Database::quoteIdentifier(table)));
    Statement stored(m_db,
                     QStringLiteral("SELECT rowid FROM %1").arg(Database::quoteIdentifier(table)));
    if (!row.ok() || !all.ok() || !stored.ok())
        return unreadable();
    QHash<QString, int> tableColumn;
    for (int c = 0; c < sqlite3_column_count(all.get()); ++c)
        tableColumn.insert(QString::fromUtf8(sqlite3_column_name(all.get(), c)).toLower(), c);
    QStringList columns;
    QHash<QString, int> columnIndex;
    QList<int> tableColumns;
    for (int c = 0; c < sqlite3_column_count(row.get()); ++c) {
        const QString name = QString::fromUtf8(sqlite3_column_name(row.get(), c));
        columns << name;
        columnIndex.insert(name.toLower(), c);
        tableColumns << tableColumn.value(name.toLower(), -1);
    }
    // The keys in stored order. Where they run without a gap from the first to the last, the
    // count and the two ends say which they are; else any index may serve to list them, sorted.
    Statement extent(m_db, QStringLiteral("SELECT (SELECT count(*) FROM %1), (SELECT min(rowid) "
                                          "FROM %1), (SELECT max(rowid) FROM %1)")
                               .arg(Database::quoteIdentifier(table)));
    // On an empty table min and max are null and read as 0; the count of 0 then leads to the
    // listing below, which finds nothing.
    if (!extent.step())
        return unreadable();
    const qint64 count = sqlite3_column_int64(extent.get(), 0);
    const qint64 first = sqlite3_column_int64(extent.get(), 1);
    const qint64 last = sqlite3_column_int64(extent.get(), 2);
    std::vector<qint64> keys;
    // (Unsigned: the distance between the ends may not fit a signed number.)
    if (count > 0 && quint64(last) - quint64(first) == quint64(count - 1)) {
        // Keys are distinct, so 5 of them between 3 and 7 can only be 3, 4, 5, 6, 7, and no row
        // has to be read.
        keys.resize(size_t(count));
        std::iota(keys.begin(), keys.end(), first);
    } else {
        keys.reserve(size_t(count));
        while (stored.step())
            keys.push_back(sqlite3_column_int64(stored.get(), 0));
        if (stored.failed())
            return unreadable();
        // Signed keys order as their bits do once the sign bit is flipped.
        stableSortByKey(keys, [](qint64 key) { return quint64(key) ^ (quint64(1) << 63); });
    }
    // The draws are taken now, as a full read would take them; the order is made from them
    // when a row is first asked for.
    auto draws = std::make_unique<Random>(m_db.random());
    // Moves the shared generator past the draws that settleOrder will replay from the copy, so
    // whatever draws next gets the same numbers as after a full read.
    for (size_t i = 0; i < keys.size(); ++i)
        m_db.random().fraction();

    // The old set is replaced from here on, so a failure above leaves it usable. This call also
    // clears the draws, hence m_draws is set after it.
    setKeysOnly(true);
    m_query = query;
    m_table = table;
    m_columns = columns;
    m_columnIndex = columnIndex;
    // The keys are still ascending here, so the last is the largest. keepAsRead uses it to pass
    // over rows added later.
    m_lastKey = keys.empty() ? 0 : keys.back();
    m_keys = std::move(keys);
    m_draws = std::move(draws);
    m_cells = {};
    m_arena = {};
    m_rowSql = rowSql;
    m_tableColumns = tableColumns;
    m_file = QByteArray(sqlite3_db_filename(m_db.handle(), "main"));
    sqlite3_preupdate_hook(m_db.handle(), &DataSource::rowChanging, nullptr);
    m_pending.clear();
    m_removalSaid = false;
    m_newRow = -1;
    m_row = m_keys.empty() ? -1 : 0;
    Q_EMIT currentChanged();
    return true;
}

// Replaces the set with the rows of a new query. Pending edits go into the old set first; a full
// read then gathers its rows in locals, which take over only once reading has succeeded.
bool DataSource::requery(const Query &query)
{
    if (!storePending())
        return false;
    // Every connection a data source stores through tells the key-only sets of its changes.
    sqlite3_preupdate_hook(m_db.handle(), &DataSource::rowChanging, nullptr);

    BuiltQuery built;
    const QString key = QStringLiteral("rowid AS ") + keyAlias();
    // Builds a condition matching the stored spellings of a value. Numbering goes on from the
    // texts collected so far: after one text, two spellings become "?2, ?3". With none found, IN
    // (NULL) matches no row and keeps the SQL valid.
    auto variants = [&](const QString &column, const QString &value) {
        const QStringList found = m_db.caseVariants(QStringLiteral("Table2"), column, value);
        const QString list = found.isEmpty()
                                 ? QStringLiteral("NULL")
                                 : placeholders(int(built.texts.size()) + 1, found.size());
        built.texts << found;
        return QStringLiteral("%1 IN (%2)").arg(column, list);
    };
    // A count of 0 passes here and is refused further down for the forms that set a limit.
    if (query.count() < 0 || query.count() > kMaxCount)
        return fail(QStringLiteral("A test must have at least one problem."));
    switch (query.form()) {
    case Query::Form::ProfileSource:
        built.sql = QStringLiteral("SELECT %1, * FROM Table1 ORDER BY rowid").arg(key);
        break;
    case Query::Form::StartupSet:
        return requeryKeysOnly(
            query, QStringLiteral("id, type, num1, num2, correct, snoop, answer, elephant"));
    case Query::Form::WholeProblemTable:
        built.sql = QStringLiteral("SELECT %1, * FROM Table2 ORDER BY rowid").arg(key);
        break;
    case Query::Form::AllProblemsShuffled:
        return requeryKeysOnly(query, shuffledColumns(query.columns()));
    case Query::Form::LibraryShuffled:
    case Query::Form::LibrarySample: {
        const QString where = variants(QStringLiteral("week"), query.values().at(0));
        built.sql = QStringLiteral("SELECT %1, * FROM Table2 WHERE %2").arg(key, where);
        // A sample needs only some rows, so the database orders and cuts them; the full library is
        // shuffled after reading.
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
        // The library spellings take the first numbers. With two of them, num1 is ?3, type is ?4
        // and the limit becomes ?5.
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
    case Query::Form::MostMissed: {
        // The problems the report named, bound one by one; none names nothing.
        QStringList ids;
        // The ids are bound as text like the other values, so the SQL casts them to numbers.
        for (const QString &id : query.values()) {
            built.texts << id;
            ids << QStringLiteral("CAST(?%1 AS INTEGER)").arg(built.texts.size());
        }
        built.sql = QStringLiteral("SELECT %1, * FROM Table2 WHERE id IN (%2) ORDER BY rowid")
                        .arg(key, ids.isEmpty() ? QStringLiteral("NULL") : ids.join(u", "));
        built.shuffled = true;
        break;
    }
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

    // Column 0 is the row key, which is not part of the visible columns; hence the -1 here and the
    // c + 1 below.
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
    // step() returns false at the end and on an error alike, so this is what keeps a broken read
    // from passing as a short result.
    if (stmt.failed())
        return fail(QStringLiteral("The problem database %1 could not be read: %2.")
                        .arg(m_db.path(), m_db.errorText()));

    // Keys and cells are reordered together before they become the new set.
    if (built.shuffled)
        shuffleRows(keys, cells, size_t(width), m_db.random());

    // Takes the source off the keys-only list and drops what an earlier keys-only set had kept.
    setKeysOnly(false);
    m_query = query;
    m_table = query.table();
    m_columns = columns;
    m_columnIndex = columnIndex;
    m_keys = std::move(keys);
    m_cells = std::move(cells);
    m_arena = std::move(arena);
    m_pending.clear();
    m_removalSaid = false;
    m_newRow = -1;
    m_row = m_keys.empty() ? -1 : 0;
    Q_EMIT currentChanged();
    return true;
}

} // namespace nivra
