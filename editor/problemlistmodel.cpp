#include "problemlistmodel.h"

#include "problemsource.h"

namespace nivra {

namespace {

constexpr int kKeptPages = 64;

} // namespace

ProblemListModel::ProblemListModel(ProblemSource &source, QString column, QObject *parent)
    : QAbstractListModel(parent), m_source(source), m_column(std::move(column))
{
    m_rows = m_source.rowCount() - (m_source.newPending() ? 1 : 0);
    connect(&m_source, &ProblemSource::rowsReset, this, &ProblemListModel::reset);
    connect(&m_source, &ProblemSource::rowsChanged, this, [this] {
        // The same rows: only what the list shows is read again, as it shows it. A
        // dataChanged over every row would make a list view lay all of them out again.
        m_pages.clear();
        Q_EMIT textsChanged();
    });
}

void ProblemListModel::reset()
{
    beginResetModel();
    m_pages.clear();
    m_rows = m_source.rowCount() - (m_source.newPending() ? 1 : 0);
    endResetModel();
}

int ProblemListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

QString ProblemListModel::text(int row) const
{
    if (row < 0 || row >= m_rows)
        return {};
    const int page = row / kPageRows;
    auto it = m_pages.constFind(page);
    if (it == m_pages.constEnd()) {
        if (m_pages.size() >= kKeptPages)
            m_pages.clear();
        it = m_pages.insert(page, m_source.columnValues(m_column, page * kPageRows, kPageRows));
    }
    return it->value(row - page * kPageRows);
}

QVariant ProblemListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    return text(index.row());
}

} // namespace nivra
