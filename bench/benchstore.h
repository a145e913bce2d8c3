#pragma once

#include "database.h"
#include "datasource.h"
#include "querycatalogue.h"
#include "random.h"
#include "testsupport.h"
#include "tutorstate.h"

#include <QDateTime>

#include <memory>

namespace nivra::bench {

// What the tutor's benchmarks stand on: a copy of the shipped database, changed by grow, with
// the main window's two data sources (the profile and the test set) and the shared state.
struct BenchStore
{
    test::TempAppDir app;
    Random random;
    std::unique_ptr<Database> db;
    std::unique_ptr<DataSource> data1, data2;
    std::unique_ptr<TutorState> state;

    BenchStore(quint32 seed, const QString &grow, const Query &testSet) : random(seed)
    {
        random.fixSeed(seed);
        QString error;
        db = Database::open(app.dbPath(), random, &error);
        if (!db)
            qFatal("%s", qPrintable(error));
        if (!db->exec(grow))
            qFatal("%s", qPrintable(db->lastError()));
        data1 = std::make_unique<DataSource>(*db);
        data2 = std::make_unique<DataSource>(*db);
        if (!data1->requery(Query::profileSource()) || !data2->requery(testSet))
            qFatal("%s", qPrintable(data2->lastError()));
        state = std::make_unique<TutorState>(*data1, *data2);
    }
};

// The progress benchmarks' history: the four core tables of facts 0-12 and 99,324 problems of 50
// other libraries with larger operands; half the attempts on the core facts, half on the others,
// seven in ten right, one every 20 seconds over the last six weeks.
inline QString progressHistory()
{
    // The four operation codes in turn; "% " is never read as a place for arg().
    const QString code = QStringLiteral(
        "CASE i % 4 WHEN 0 THEN 'add' WHEN 1 THEN 'sub' WHEN 2 THEN 'time' ELSE 'div' END");
    const qint64 start = QDateTime::currentSecsSinceEpoch() - 200000 * 20;
    return QStringLiteral(
               "DELETE FROM Table2; DELETE FROM sqlite_sequence WHERE name = 'Table2';"
               "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 675)"
               " INSERT INTO Table2 (type, num1, num2, answer, week) SELECT %1, (i / 4) % 13,"
               " i / 52, '1', 'Core' FROM n;"
               "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99323)"
               " INSERT INTO Table2 (type, num1, num2, answer, week) SELECT %1, 13 + (i / 4) % 90,"
               " (i / 360) % 250, '1', 'Library ' || (i / 2000) FROM n;"
               "WITH RECURSIVE n(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM n WHERE j < 199999)"
               " INSERT INTO Attempts (problem, library, type, num1, num2, answer, right,"
               " asked_at, seconds) SELECT t.id, t.week, t.type, t.num1, t.num2, '1',"
               " (j * 13) % 10 < 7, %2 + j * 20, 1 + (j % 17) * 0.5 FROM n JOIN Table2 t ON"
               " t.id = CASE j % 2 WHEN 0 THEN 1 + (j / 2) % 676 ELSE 677 + (j * 7919) % 99324"
               " END;")
        .arg(code)
        .arg(start);
}

} // namespace nivra::bench
