#pragma once

#include "querycatalogue.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

struct sqlite3;

namespace nivra {

class Database;
class Random;
class Statement;

// One value of a fetched row: a span of the row set's text buffer.
struct DataSourceCell
{
    quint32 offset = 0;
    quint32 length = 0;
};

// A query form's rows with a cursor, and the values pending on the current row. Pending
// values are stored when the cursor leaves the row, on saveCurrentRow(), before a re-query
// and on close(). Bound fields read "" at end, on an empty set, and for unselected columns.
//
// The rows are the table as it was when the query ran, whatever is stored later. A shuffle of
// the whole problem table (the start-up set, all problems) holds only the row keys in their
// shuffled order and reads a row's values when they are first asked for, a block of rows at a
// time; before any data source stores a change to one of its rows, or deletes it, the values
// as they were are kept aside, so the set still reads as a copy taken when it ran.
class DataSource : public QObject
{
    Q_OBJECT

public:
    explicit DataSource(Database &db, QObject *parent = nullptr);
    // Stores what is still pending; a failure here can only be reported on stderr, so the
    // owning window calls close() itself where it can tell the learner.
    ~DataSource() override;

    Database &database() const { return m_db; }

    // Stores the pending values, then replaces the rows by the query's result and makes the
    // first row current (at end when the result is empty).
    bool requery(const Query &query);
    const Query &query() const { return m_query; }

    bool moveFirst();
    bool moveNext();
    bool movePrevious();
    bool moveLast();
    // Makes the first row whose id equals the value current; false when there is none.
    bool findFirstById(const QString &id);
    bool atEnd() const { return m_row < 0 || m_row >= rowCount(); }
    // Whether the current row is still in its table (false at end): the set still holds a row
    // that another data source, or another program, has deleted since the query ran.
    bool currentRowExists() const { return !atEnd() && rowExists(); }
    int rowCount() const { return int(m_keys.size()); }
    int position() const { return m_row; }

    QStringList columns() const { return m_columns; }
    bool hasColumn(const QString &column) const { return columnIndex(column) >= 0; }
    // The current row's value of a column ("" at end, when empty, or not selected); a
    // pending value reads back as written.
    QString value(const QString &column) const;
    // Gives the current row a pending value; false at end or for an unselected column.
    bool setValue(const QString &column, const QString &value);
    bool hasPending() const { return !m_pending.isEmpty(); }
    void discardPending() { m_pending.clear(); }

    bool saveCurrentRow();
    // Gives every row the value of a column and stores it, as a walk from the first row to the
    // end storing each row as it leaves would, and leaves the cursor at end. What is pending on
    // the current row is stored first, its loss said as at any move; rows deleted since the
    // query ran are passed without a word. The rows are stored in key order, in one
    // transaction where the file can be had for it at once: a shuffled set of a million
    // problems takes seconds, and a program killed on the way leaves the file as it was.
    bool storeInEveryRow(const QString &column, const QString &value);
    // Stores what is pending and appends a new, empty row that becomes current; it is
    // inserted into the table when it is stored.
    bool addNew();
    // Deletes the current row from the table; the row after it becomes current.
    bool deleteCurrent();
    // The owning window closes: stores what is pending.
    bool close();

    QString lastError() const { return m_lastError; }

Q_SIGNALS:
    // The current row changed (moved, re-queried, or its stored values changed).
    void currentChanged();
    // A store found the current row deleted from its table by another data source: its
    // pending values are dropped and the move, re-query or save goes on. Emitted for the
    // owning window to tell the learner, at most once for each run of the query: a walk over
    // a deleted library is one loss, not one per problem.
    void rowRemoved(const QString &message);

private:
    // A run of rows of a key-only set, read together.
    struct Block
    {
        int first = -1;
        int rows = 0;
        std::vector<DataSourceCell> cells;
        QByteArray arena;
    };

    static void rowChanging(void *, sqlite3 *db, int op, const char *database, const char *table,
                            qint64 key, qint64);
    void keepAsRead(sqlite3 *db, const char *table, qint64 key);
    bool requeryKeysOnly(const Query &query, const QString &columnList);
    const Block &blockOf(int row) const;
    void setKeysOnly(bool keysOnly);
    void settleOrder() const;
    void readAllRows();
    int columnIndex(const QString &column) const;
    QString cellText(int row, int column) const;
    void setCell(int row, int column, const QString &text);
    bool fail(const QString &message);
    bool rowExists() const;
    QString removedMessage() const;
    bool storePending();
    bool moveTo(int row);

    Database &m_db;
    Query m_query = Query::profileSource();
    QString m_table;
    QStringList m_columns;
    QHash<QString, int> m_columnIndex;
    mutable std::vector<qint64> m_keys;
    std::vector<DataSourceCell> m_cells;
    QByteArray m_arena;
    int m_row = -1;
    int m_newRow = -1;
    QHash<int, QString> m_pending;
    bool m_removalSaid = false;
    QString m_lastError;
    std::unique_ptr<Statement> m_store;
    QString m_storeSql;

    // Key-only sets: the rows are read by key when asked for (see above).
    bool m_keysOnly = false;
    bool m_storing = false;
    qint64 m_lastKey = 0;
    QString m_rowSql;
    QList<int> m_tableColumns;
    QByteArray m_file;
    QHash<qint64, QStringList> m_kept;
    // The generator as the query found it: the keys, still in stored order, take their
    // shuffled order from it when they are first needed.
    mutable std::unique_ptr<Random> m_draws;
    mutable std::array<Block, 2> m_blocks;
    mutable size_t m_nextBlock = 0;
};

// A window field bound to a column of a data source.
class BoundField
{
public:
    BoundField(DataSource &source, QString column) : m_source(&source), m_column(std::move(column))
    {
    }
    QString text() const { return m_source->value(m_column); }
    bool setText(const QString &text) { return m_source->setValue(m_column, text); }
    const QString &column() const { return m_column; }
    DataSource &source() const { return *m_source; }

private:
    DataSource *m_source;
    QString m_column;
};

} // namespace nivra
