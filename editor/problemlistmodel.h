#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QStringList>

namespace nivra {

class ProblemSource;

// The problem list: one column of a record set, read a page at a time as the list shows it.
class ProblemListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    ProblemListModel(ProblemSource &source, QString column, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The text of a row, as the list shows it.
    QString text(int row) const;

    static constexpr int kPageRows = 128;

Q_SIGNALS:
    // The same rows were read again and their texts may differ: views repaint what they show.
    void textsChanged();

private:
    void reset();

    ProblemSource &m_source;
    QString m_column;
    int m_rows = 0;
    // A few pages are kept; scrolling far away reads new ones.
    mutable QHash<int, QStringList> m_pages;
};

} // namespace nivra
