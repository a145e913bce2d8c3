// The progress history on a database of 100,000 problems and 200,000 first attempts: reading
// the report, storing an answer's outcome with its attempt, the facts missed most as a test,
// and the migration of a database as first shipped.
#include "attemptlog.h"
#include "benchstore.h"
#include "database.h"
#include "datasource.h"
#include "migration.h"
#include "progressreport.h"
#include "random.h"
#include "testsupport.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <memory>

using namespace nivra;

namespace {

// The four operation codes in turn; "% " is never read as a place for arg().
const QString kCode = QStringLiteral(
    "CASE i % 4 WHEN 0 THEN 'add' WHEN 1 THEN 'sub' WHEN 2 THEN 'time' ELSE 'div' END");

// The four core tables of facts 0-12 and 99,324 problems of 50 other libraries with larger
// operands; half the attempts on the core facts, half on the others, seven in ten right,
// one every 20 seconds over the last six weeks.
QString history()
{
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
        .arg(kCode)
        .arg(start);
}

Database &store()
{
    static bench::BenchStore s(1, history(), Query::profileSource());
    return *s.db;
}

void BM_ReadProgressReport(benchmark::State &state)
{
    Database &db = store();
    const QDate today = QDate::currentDate();
    for (auto _ : state) {
        const ProgressReport report = readProgressReport(db, today);
        if (report.attempts != 200000)
            state.SkipWithError("the history was not read whole");
        benchmark::DoNotOptimize(report.facts.size());
    }
}
BENCHMARK(BM_ReadProgressReport)->Unit(benchmark::kMillisecond);

// One first answer as the test run stores it: the attempt staged, the outcome set, and the
// row stored by the move to the next problem (right) or at once (wrong).
void BM_AnswerStored(benchmark::State &state)
{
    const bool right = state.range(0) == 1;
    Database &db = store();
    DataSource set(db);
    if (!set.requery(Query::libraryShuffled(QStringLiteral("Library 7"))))
        qFatal("%s", qPrintable(set.lastError()));
    const QString outcome = right ? QStringLiteral("Yes") : QStringLiteral("No");
    for (auto _ : state) {
        if (set.atEnd())
            set.moveFirst();
        FirstAttempt attempt;
        attempt.problem = set.value(QStringLiteral("id")).toLongLong();
        attempt.answer = QStringLiteral("1");
        attempt.right = right;
        attempt.askedAt = QDateTime::currentSecsSinceEpoch();
        attempt.seconds = 2.5;
        bool ok = stageFirstAttempt(db, attempt);
        if (!right)
            ok = ok && set.setValue(QStringLiteral("correct"), outcome);
        ok = ok && set.setValue(QStringLiteral("snoop"), outcome) &&
             set.setValue(QStringLiteral("elephant"), outcome);
        ok = ok && (right ? set.moveNext() : set.saveCurrentRow());
        if (!right)
            ok = ok && set.moveNext();
        if (!ok || stagedAttempts(db) != 0) {
            state.SkipWithError("the answer was not stored");
            break;
        }
    }
}
BENCHMARK(BM_AnswerStored)->ArgName("right")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_PractiseMostMissed(benchmark::State &state)
{
    DataSource set(store());
    for (auto _ : state) {
        if (!set.requery(Query::mostMissed()) || set.rowCount() != 10)
            state.SkipWithError("the ten were not found");
    }
}
BENCHMARK(BM_PractiseMostMissed)->Unit(benchmark::kMillisecond);

// Opening a database as first shipped, which brings it to the current version, and for
// comparison one that is current already; the difference is the migration.
void BM_OpenShippedDatabase(benchmark::State &state)
{
    const int version = int(state.range(0));
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.mdb"));
    QFile::copy(test::shippedDatabase(), first);
    QFile::setPermissions(first, QFile::ReadOwner | QFile::WriteOwner);
    if (version < kSchemaVersion) {
        sqlite3 *raw = nullptr;
        sqlite3_open(QFile::encodeName(first).constData(), &raw);
        sqlite3_exec(raw, "DROP TABLE Attempts; PRAGMA user_version = 1;", nullptr, nullptr,
                     nullptr);
        sqlite3_close(raw);
    }
    const QString path = dir.filePath(QStringLiteral("math.mdb"));
    Random random(1);
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        QFile::copy(first, path);
        state.ResumeTiming();
        QString error;
        auto db = Database::open(path, random, &error);
        if (!db || schemaVersion(*db) != kSchemaVersion) {
            state.SkipWithError(qPrintable(error));
            break;
        }
    }
}
BENCHMARK(BM_OpenShippedDatabase)
    ->ArgName("version")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);

} // namespace
