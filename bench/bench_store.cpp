// Query and write-back speed of the problem store on a database of 100,000 problems.
#include "database.h"
#include "datasource.h"
#include "random.h"
#include "testsupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace nivra;

namespace {

// The 100,000-problem database shared by this file's benchmarks. Members are destroyed in reverse
// order, so the database goes before the generator it was opened with and before the folder
// holding its file.
struct BigStore
{
    QTemporaryDir dir;
    Random random{1};
    std::unique_ptr<Database> db;

    // Row i has its operands, library and outcome computed from i, so every run gets the same
    // data: i = 34007 becomes 12 x 6 = 72 in Library 17, with snoop 'No' because 34007 % 100 is 7.
    BigStore()
    {
        const QString path = dir.filePath(QStringLiteral("math.mdb"));
        QFile::copy(test::shippedDatabase(), path);
        // QFile::copy carries the source's permissions over, so a read-only original would give a
        // copy that refuses the deletes and inserts below.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QString error;
        db = Database::open(path, random, &error);
        // qFatal ends the process, so callers of store() can use db without a null check.
        if (!db)
            qFatal("%s", qPrintable(error));
        // 100,000 problems in 50 libraries of 2,000, each entered in one go as the editor adds
        // them; one in a hundred missed.
        db->exec(QStringLiteral(
            "DELETE FROM Table2; DELETE FROM Table3;"
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 49)"
            " INSERT INTO Table3 (Chapter) SELECT 'Library ' || i FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999)"
            " INSERT INTO Table2 (type, num1, num2, answer, correct, snoop, elephant, week, problems, Cap)"
            " SELECT 'time', i % 13, i % 11, (i % 13) * (i % 11), '',"
            "  CASE WHEN i % 100 = 7 THEN 'No' ELSE 'Yes' END, 'Yes', 'Library ' || (i / 2000),"
            "  (i % 13) || ' x ' || (i % 11) || ' = ' || ((i % 13) * (i % 11)), 0 FROM n;"));
    }
};

BigStore &store()
{
    // Built on the first call, which the benchmarks make before their timed loops, so filling the
    // tables is not measured.
    static BigStore s;
    return s;
}

void runQuery(benchmark::State &state, const Query &query)
{
    DataSource ds(*store().db);
    for (auto _ : state) {
        if (!ds.requery(query))
            state.SkipWithError(qPrintable(ds.lastError()));
        benchmark::DoNotOptimize(ds.rowCount());
    }
    state.counters["rows"] = ds.rowCount();
}

void LibrarySample(benchmark::State &state)
{
    // The stored name is 'Library 17', so finding rows here depends on a lookup that ignores case.
    runQuery(state, Query::librarySample(20, QStringLiteral("library 17")));
}
void TimesTableSample(benchmark::State &state)
{
    runQuery(state, Query::timesTableSample(20, QStringLiteral("7"), QStringLiteral("time"),
                                            QStringLiteral("Library 7")));
}
void LibraryShuffled(benchmark::State &state)
{
    runQuery(state, Query::libraryShuffled(QStringLiteral("LIBRARY 23")));
}
void MissedAll(benchmark::State &state)
{
    runQuery(state, Query::missedAll());
}
void AllProblemsShuffled(benchmark::State &state)
{
    runQuery(state, Query::allProblemsShuffled());
}

// The exit walk: every row of a 10,000-problem set gets "Unanswered" stored as it is left.
void ExitWalk(benchmark::State &state)
{
    DataSource ds(*store().db);
    ds.requery(Query::allSample(10000));
    for (auto _ : state) {
        // The previous iteration left the set at its end; without this, later walks would visit no
        // rows.
        ds.moveFirst();
        while (!ds.atEnd()) {
            ds.setValue(QStringLiteral("elephant"), QStringLiteral("Unanswered"));
            if (!ds.moveNext()) {
                state.SkipWithError(qPrintable(ds.lastError()));
                break;
            }
        }
    }
}

} // namespace

BENCHMARK(LibrarySample)->Unit(benchmark::kMillisecond);
BENCHMARK(TimesTableSample)->Unit(benchmark::kMillisecond);
BENCHMARK(LibraryShuffled)->Unit(benchmark::kMillisecond);
BENCHMARK(MissedAll)->Unit(benchmark::kMillisecond);
BENCHMARK(AllProblemsShuffled)->Unit(benchmark::kMillisecond);
// Registered last because its writes stay in the shared store; in the default order the other
// queries run on the rows as built.
BENCHMARK(ExitWalk)->Unit(benchmark::kMillisecond)->Iterations(5);
