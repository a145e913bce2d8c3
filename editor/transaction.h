#pragma once

#include "database.h"

#include <QString>

namespace nivra {

// One change of the database under a name: kept whole when it ends well, undone whole
// otherwise (also when it goes out of scope without a commit). Nests inside an open one.
class Transaction
{
public:
    Transaction(Database &db, const QString &name) : m_db(db), m_name(name)
    {
        m_open = m_db.exec(QStringLiteral("SAVEPOINT ") + m_name);
    }
    ~Transaction()
    {
        if (m_open)
            rollBack();
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool isOpen() const { return m_open; }
    bool commit()
    {
        m_open = false;
        if (m_db.exec(QStringLiteral("RELEASE ") + m_name))
            return true;
        rollBack();
        return false;
    }
    void rollBack()
    {
        m_open = false;
        m_db.exec(QStringLiteral("ROLLBACK TO ") + m_name);
        m_db.exec(QStringLiteral("RELEASE ") + m_name);
    }

private:
    Database &m_db;
    QString m_name;
    bool m_open = false;
};

} // namespace nivra
