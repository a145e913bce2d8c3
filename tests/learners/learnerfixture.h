#pragma once

#include "testsupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTest>

namespace nivra::test {

inline QByteArray sha256(const QString &path)
{
    return QCryptographicHash::hash(fileBytes(path), QCryptographicHash::Sha256);
}

// Runs SQL on a database through the sqlite3 tool, as a person repairing it would.
inline bool runSql(const QString &db, const QString &sql)
{
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {db, sql});
    return sqlite.waitForFinished() && sqlite.exitCode() == 0;
}

// count first attempts at 2 + 3, the last `right` of them right, the last asked at askedAt.
inline QString attemptsSql(int count, int right, qint64 askedAt)
{
    QString sql = QStringLiteral("BEGIN;");
    for (int i = 0; i < count; ++i)
        sql += QStringLiteral("INSERT INTO Attempts (problem, library, type, num1, num2, answer, "
                              "right, asked_at, seconds) VALUES (1, 'Addition', 'add', '2', '3', "
                              "'5', %1, %2, 2.0);")
                   .arg(i >= count - right ? 1 : 0)
                   .arg(askedAt - (count - 1 - i));
    return sql + QStringLiteral("COMMIT;");
}

} // namespace nivra::test
