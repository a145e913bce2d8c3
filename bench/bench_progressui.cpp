// The parents' progress window over 100,000 problems and 200,000 recorded first attempts:
// from reading the report to the window's first paint, the window alone from a report already
// read, and the printed report composed.
#include "database.h"
#include "frmprogress.h"
#include "printsurface.h"
#include "progressdocument.h"
#include "progressreport.h"
#include "random.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDateTime>

#include <benchmark/benchmark.h>

#include <memory>

using namespace nivra;

namespace {

constexpr int kProblems = 100000;
constexpr int kAttempts = 200000;

// Problems of the four operations with operands 0-12, and attempts at them over the last six
// weeks, about one in three wrong.
QString grow(qint64 now)
{
    return QStringLiteral(
               "UPDATE Table1 SET Name = 'Sam'; DELETE FROM Table2;"
               "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
               " INSERT INTO Table2 (type, num1, num2, answer, week, elephant, Cap)"
               " SELECT CASE i % 4 WHEN 0 THEN 'add' WHEN 1 THEN 'sub' WHEN 2 THEN 'time'"
               " ELSE 'div' END, i % 13, (i / 13) % 13, i % 89, 'Library ' || (i % 20),"
               " 'Unanswered', 0 FROM n;"
               "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %2)"
               " INSERT INTO Attempts (problem, library, type, num1, num2, answer, right,"
               " gave_up, asked_at, seconds)"
               " SELECT i % %1 + 1, 'Library ' || (i % 20), CASE i % 4 WHEN 0 THEN 'add'"
               " WHEN 1 THEN 'sub' WHEN 2 THEN 'time' ELSE 'div' END, (i / 4) % 13,"
               " (i / 52) % 13, '7', (i * 7) % 3 <> 0, 0, %3 - (i % 42) * 86400 - i % 600,"
               " 2.0 + i % 9 FROM n;")
        .arg(kProblems - 1)
        .arg(kAttempts - 1)
        .arg(now);
}

struct Store
{
    test::TempAppDir app;
    Random random{7};
    std::unique_ptr<Database> db;
    QDate today = QDate::currentDate();

    Store()
    {
        QString error;
        db = Database::open(app.dbPath(), random, &error);
        if (!db)
            qFatal("%s", qPrintable(error));
        if (!db->exec(grow(QDateTime::currentSecsSinceEpoch())))
            qFatal("%s", qPrintable(db->lastError()));
    }
};

Store &store()
{
    static Store s;
    return s;
}

// The window shown and painted as the parent first sees it.
void showAndPaint(frmProgress &window)
{
    window.resize(1280, 800);
    window.show();
    window.repaint();
    QCoreApplication::processEvents();
}

void ReadToFirstPaint(benchmark::State &state)
{
    Store &s = store();
    for (auto _ : state) {
        auto window = std::make_unique<frmProgress>(readProgressReport(*s.db, s.today),
                                                    QStringLiteral("Sam"), s.today, nullptr);
        showAndPaint(*window);
        state.PauseTiming();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void ReadReport(benchmark::State &state)
{
    Store &s = store();
    for (auto _ : state)
        benchmark::DoNotOptimize(readProgressReport(*s.db, s.today));
}

void WindowToFirstPaint(benchmark::State &state)
{
    Store &s = store();
    const ProgressReport report = readProgressReport(*s.db, s.today);
    for (auto _ : state) {
        auto window =
            std::make_unique<frmProgress>(report, QStringLiteral("Sam"), s.today, nullptr);
        showAndPaint(*window);
        state.PauseTiming();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void ComposePrintedReport(benchmark::State &state)
{
    Store &s = store();
    const ProgressReport report = readProgressReport(*s.db, s.today);
    PrintSurface surface(PrintSurface::LetterTwips);
    for (auto _ : state)
        composeProgressDocument(surface, report, QStringLiteral("Sam"), s.today);
}

} // namespace

BENCHMARK(ReadToFirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadReport)->Unit(benchmark::kMillisecond);
BENCHMARK(WindowToFirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(ComposePrintedReport)->Unit(benchmark::kMillisecond);
