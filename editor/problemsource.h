#pragma once

#include "querycatalogue.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace nivra {

class Database;
class Statement;

// The editor's record sets on Table2 (the whole table, or the problems of one library). It has
// a cursor and pending values like a DataSource, but pending values reach the table only by
// saveCurrentRow(): leaving the row, a re-query, addNew() and close() drop them, and a new row
// begun by addNew() is dropped when the cursor leaves it. It holds only the keys of its rows
// and reads a row's values when the row becomes current, so that a table of 100,000 problems
// opens, pages and re-reads at once.
class ProblemSource : public QObject
{
    Q_OBJECT

public:
    explicit ProblemSource(Database &db, QObject *parent = nullptr);
    ~ProblemSource() override;

    Database &database() const { return m_db; }

    // WholeProblemTable or LibraryProblems; rows in stored order, the first one current.
    bool requery(const Query &query);
    // Reads the same source again.
    bool reread() { return requery(m_query); }
    // Gives this set the other's source. When the other has just read it, its rows are taken
    // over instead of being read a second time.
    bool requeryLike(const ProblemSource &other);
    const Query &query() const { return m_query; }

    bool moveFirst();
    bool moveNext();
    bool movePrevious();
    bool moveLast();
    bool moveToRow(int row);
    // Makes the first row whose id equals the text current; false when there is none.
    bool findFirstById(const QString &id);
    // The row holding the key, or -1.
    int rowOfKey(qint64 key) const;

    bool atEnd() const { return m_row < 0 || m_row >= rowCount(); }
    int rowCount() const { return int(m_keys.size()); }
    int position() const { return m_row; }
    qint64 keyAt(int row) const { return m_keys[size_t(row)]; }

    // The current row's value of a column ("" at end, on an empty set, for an unknown column
    // and for a row removed by another window); a pending value reads back as written.
    QString value(const QString &column) const;
    // Gives the current row a pending value; false at end, for id and for unknown columns.
    bool setValue(const QString &column, const QString &value);
    bool hasPending() const { return !m_pending.isEmpty(); }
    // Forgets what is pending on the current row; the stored values show again.
    void discardPending() { m_pending.clear(); }

    bool saveCurrentRow();
    // Drops what is pending and appends a new, empty row that becomes current; it reaches
    // the table when it is stored.
    bool addNew();
    bool newPending() const { return m_newRow >= 0; }
    // Forgets the new row begun by addNew(): it never reaches the table. The cursor is then
    // at end.
    void dropNew();
    // Deletes the current row from the table; the row after it becomes current.
    bool deleteCurrent();
    // Deletes every row of this set from the table in one statement; the set is then empty.
    bool deleteAll();
    // The next read goes to the table: what this set did was undone (a rolled-back change).
    void markStale() { m_keysCurrent = false; }
    // The owning window closes: what is pending is dropped.
    void close() { leaveRow(); }

    // The stored values of one column for rows first .. first + count - 1 (for the list).
    QStringList columnValues(const QString &column, int first, int count) const;

    QString lastError() const { return m_lastError; }

Q_SIGNALS:
    void currentChanged();
    // The rows were read again (or one was added or removed): lists rebuild.
    void rowsReset();
    // The rows were read again and are the same rows; their values may have changed.
    void rowsChanged();
    // A store found the current row removed from the table by another window: what was
    // pending on it is dropped. The window tells the person.
    void rowRemoved(const QString &message);

private:
    bool fail(const QString &message);
    bool storePending();
    // Drops what is pending and a new row not yet stored.
    void leaveRow();
    // The WHERE clause of a source and the values it binds; false for a source not shown here.
    bool selection(const Query &query, QString &where, QStringList &values) const;
    bool moveTo(int row);
    void loadCurrent();
    int columnIndex(const QString &column) const;
    QString changeError() const;
    // What the database has seen written, by this process and by any other.
    std::pair<qint64, qint64> changeMark() const;
    bool keysStillCurrent(const Query &query) const;
    void adoptKeys(const Query &query, std::vector<qint64> keys);

    Database &m_db;
    Query m_query = Query::wholeProblemTable();
    QStringList m_columns;
    QHash<QString, int> m_columnIndex;
    std::unique_ptr<Statement> m_rowStatement;
    std::vector<qint64> m_keys;
    // The keys are what a new read would give as long as nothing was written since changeMark()
    // read m_mark, except by this set in ways that keep the keys in step.
    bool m_keysCurrent = false;
    std::pair<qint64, qint64> m_mark{-1, -1};
    int m_row = -1;
    int m_newRow = -1;
    QStringList m_current;
    QHash<int, QString> m_pending;
    QString m_lastError;
};

} // namespace nivra
