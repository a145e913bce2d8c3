// The progress history on a database of 100,000 problems and 200,000 first attempts: reading
// the report, storing an answer's outcome with its attempt, the facts to practise as a test,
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

Database &store()
{
    static bench::BenchStore s(1, bench::progressHistory(), Query::profileSource());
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

// "Practise these": the problems the report lists made the test.
void BM_PractiseMostMissed(benchmark::State &state)
{
    DataSource set(store());
    QList<qint64> problems;
    for (const FactStats &fact : readProgressReport(store(), QDate::currentDate()).practise)
        problems << fact.problem;
    for (auto _ : state) {
        if (!set.requery(Query::mostMissed(problems)) || set.rowCount() != 10)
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
