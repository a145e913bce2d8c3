// The parents' progress window over 100,000 problems and 200,000 recorded first attempts:
// from reading the report to the window's first paint, the window alone from a report already
// read, and the printed report composed (the report read alone is in bench_progress).
#include "benchstore.h"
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

// The history the progress benchmarks share, read as the window reads it today.
struct Store
{
    bench::BenchStore base{1, bench::progressHistory(), Query::profileSource()};
    Database *db = base.db.get();
    QDate today = QDate::currentDate();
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
BENCHMARK(WindowToFirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(ComposePrintedReport)->Unit(benchmark::kMillisecond);
