// The figures of the Big Test and its documents, on a copy of the shipped database grown to
// 100,000 problems: each document of a 1,000-problem test composed and paginated; the whole
// command-line process writing a 1,000-problem test sheet as a PDF; and the CPU the Big Test
// window takes while it waits, its character aside.
#include "benchstore.h"
#include "bigtest.h"
#include "characterservice.h"
#include "clock.h"
#include "database.h"
#include "datasource.h"
#include "documentprinting.h"
#include "flashcards.h"
#include "frmtest.h"
#include "printsurface.h"
#include "random.h"
#include "testdocuments.h"
#include "testsupport.h"
#include "tutorstate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>

using namespace nivra;

namespace {

constexpr int kProblems = 100000;
constexpr int kTest = 1000;

// A copy of the shipped database with 100,000 problems and a TestSet of 1,000 drawn at random.
QString grow()
{
    return QStringLiteral(
               "UPDATE Table1 SET Name = 'Sam'; DELETE FROM Table2;"
               "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
               " INSERT INTO Table2 (type, num1, num2, answer, week, elephant, Cap)"
               " SELECT CASE i % 4 WHEN 0 THEN 'add' WHEN 1 THEN 'sub' WHEN 2 THEN 'time' ELSE "
               "'div'"
               " END, i % 97, i % 13 + 1, i % 89, 'Library ' || (i % 20),"
               " CASE i % 3 WHEN 0 THEN 'Yes' WHEN 1 THEN 'No' ELSE 'Unanswered' END, 0 FROM n;")
        .arg(kProblems - 1);
}

struct Store : bench::BenchStore
{
    Store() : BenchStore(7, grow(), Query::allSample(kTest))
    {
        state->set(TutorState::lblChapter, QStringLiteral("All Math Problems"));
        for (TutorState::Field f : {TutorState::txtRight, TutorState::txtWrong,
                                    TutorState::txtTotal, TutorState::txtScore})
            state->set(f, QStringLiteral("0"));
    }
};

Store &store()
{
    static Store s;
    return s;
}

// 0-3: results, list, sheet, key; 4, 5: the two flashcard sides.
void BM_ComposeDocument(benchmark::State &state)
{
    const int document = int(state.range(0));
    Store &s = store();
    PrintSurface surface(PrintSurface::LetterTwips);
    for (auto _ : state) {
        bool ok = document < 4 ? composeTestDocument(TestDocument(document), surface, *s.state)
                               : composeFlashcards(document == 4 ? FlashcardSide::Problems
                                                                 : FlashcardSide::Answers,
                                                   surface, *s.state, PrintSurface::LetterTwips);
        if (!ok) {
            state.SkipWithError("the set could not be walked");
            break;
        }
        benchmark::DoNotOptimize(surface.document().pageCount());
    }
    state.counters["pages"] = surface.document().pageCount();
}
BENCHMARK(BM_ComposeDocument)
    ->ArgName("document")
    ->DenseRange(0, 5)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The whole process as a teacher runs it, from start to the PDF written.
void BM_CommandLineSheetPdf(benchmark::State &state)
{
    Store &s = store();
    const QString pdf = s.app.filePath(QStringLiteral("sheet.pdf"));
    for (auto _ : state) {
        QProcess p;
        QElapsedTimer t;
        t.start();
        p.start(QStringLiteral(NIVRA_EXE),
                {QStringLiteral("--print"), QStringLiteral("sheet"), QStringLiteral("--count"),
                 QString::number(kTest), QStringLiteral("--app-dir"), s.app.path(),
                 QStringLiteral("--pdf"), pdf});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            state.SkipWithError("nivra-math --print failed");
            break;
        }
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
}
BENCHMARK(BM_CommandLineSheetPdf)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The window open and waiting in each state that waits: ready, paused, finished. No character
// is loaded, so only the window's own cost is measured.
void BM_BigTestIdle(benchmark::State &state)
{
    const int phase = int(state.range(0));
    Store &s = store();
    s.db->exec(QStringLiteral("UPDATE Table1 SET Agent = 'nobody'"));
    s.data1->requery(Query::profileSource());
    SystemClock clock;
    CharacterService characters(clock, {QString(), true, QString(), false});
    DocumentPrinting documents(
        *s.state, []() -> PreviewWindow & { qFatal("no preview in the idle benchmark"); },
        PrintSurface::LetterTwips);
    for (auto _ : state) {
        s.data2->requery(Query::allSample(phase == 2 ? 1 : kTest));
        auto *w = new frmTest(*s.state, characters, clock, documents);
        w->show();
        if (phase >= 1) {
            w->logic().start();
            if (phase == 1)
                w->logic().pause();
        }
        QEventLoop loop;
        if (phase == 2) {
            // Read through and announced before the measurement begins.
            QTimer::singleShot(int(BigTest::EndCheckMs) + 100, &loop, &QEventLoop::quit);
            loop.exec();
        }
        const double before = cpuSeconds();
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        const double used = cpuSeconds() - before;
        state.SetIterationTime(20);
        state.counters["cpu_percent_of_core"] = used / 20 * 100;
        delete w;
    }
}
BENCHMARK(BM_BigTestIdle)
    ->ArgName("ready0_paused1_finished2")
    ->DenseRange(0, 2)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
