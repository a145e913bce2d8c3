// The library selection window over 100,000 problems in 50 libraries, on the real store and
// the real character service (silent): from opening the window to its first paint, and from a
// click on each composing command to the window closed with lblChapter written.
#include "benchstore.h"
#include "characterservice.h"
#include "clock.h"
#include "database.h"
#include "datasource.h"
#include "designsurface.h"
#include "frmselctlibrary.h"
#include "random.h"
#include "testsupport.h"
#include "tutorstate.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

using namespace nivra;
using Steady = std::chrono::steady_clock;

namespace {

// The clock and the dialogs are declared before the service and so outlive it. One object serves
// every benchmark here, so whatever a command writes to the state is still there for the next.
struct Big : bench::BenchStore
{
    SystemClock clock;
    test::ScriptedDialogs dialogs;
    std::unique_ptr<CharacterService> service;

    // Problems are dealt out to the libraries in turn, by rowid, which counts on the 50 libraries
    // having rowids 1 to 50 in the order they are inserted. Row i = 116 gets num1 = 116 / 50 % 13
    // = 2, num2 = 116 % 11 = 6, answer 12 and rowid 116 % 50 + 1 = 17, which is Library 17: the
    // four core ones come first and the numbering goes on from 5.
    Big()
        // The four core libraries and 46 more, 2,000 problems each.
        : BenchStore(
              3,
              QStringLiteral(
                  "UPDATE Table1 SET Name = 'Sam', Agent = 'genie'; DELETE FROM Table2;"
                  "DELETE FROM Table3;"
                  "INSERT INTO Table3 (Chapter) VALUES ('Addition'), ('Subtraction'),"
                  " ('Multiplication'), ('Division');"
                  "WITH RECURSIVE n(i) AS (SELECT 5 UNION ALL SELECT i + 1 FROM n WHERE i < 50)"
                  " INSERT INTO Table3 (Chapter) SELECT 'Library ' || i FROM n;"
                  "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999)"
                  " INSERT INTO Table2 (type, num1, num2, answer, week, problems, Cap)"
                  " SELECT 'time', (i / 50) % 13, i % 11, ((i / 50) % 13) * (i % 11),"
                  " (SELECT Chapter FROM Table3 WHERE rowid = i % 50 + 1), '', 0 FROM n;"),
              Query::startupSet())
    {
        service = std::make_unique<CharacterService>(
            clock, CharacterService::Options{
                       QDir(test::shippedAppDir()).filePath(QStringLiteral("characters")), true,
                       QString(), false});
    }

    // Loaded and sized but not yet shown. The caller owns the window and has to delete it, unless
    // it deletes itself on closing.
    frmSelctLibrary *open()
    {
        auto *form = new frmSelctLibrary({*state, *service, dialogs, clock, random});
        form->load();
        form->resize(1280, 800);
        return form;
    }
};

// Built on the first call and then kept. The benchmarks call it before their loops, so filling the
// 100,000 rows is never timed, and the first call comes after main() has made the QApplication.
Big &big()
{
    static Big b;
    return b;
}

// Tells when a widget has first been painted.
class PaintWatch : public QObject
{
public:
    bool painted = false;

protected:
    // Returning false passes the event on to the widget. The flag is set just before the widget
    // paints, but the waiting loop looks at it only once processEvents() has returned, so the
    // paint itself is included in the time.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

void BM_OpenToFirstPaint(benchmark::State &state)
{
    Big &b = big();
    for (auto _ : state) {
        const auto start = Steady::now();
        QPointer<frmSelctLibrary> form = b.open();
        PaintWatch watch;
        // Watches the surface inside the form and not the form, since a paint event of the outer
        // window would not prove that the content had been drawn.
        form->surface()->installEventFilter(&watch);
        form->show();
        while (!watch.painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const auto end = Steady::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        form->surface()->removeEventFilter(&watch);
        delete form;
        // Objects handed to deleteLater() are destroyed now, so they do not pile up and burden the
        // next pass.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// From the click on a command to the window closed with the test named.
void composing(benchmark::State &state, const char *button, const char *typed)
{
    Big &b = big();
    for (auto _ : state) {
        QPointer<frmSelctLibrary> form = b.open();
        form->show();
        QCoreApplication::processEvents();
        // The library is looked up by name, so the choice does not depend on the order in which
        // the window lists them.
        form->logic().choose(form->logic().libraries().indexOf(QStringLiteral("Library 17")));
        // Emptied first, so that a name found after the click can only have come from this click
        // and not from an earlier pass.
        b.state->set(TutorState::lblChapter, QString());
        // The reply has to be in place before the click, because the command asks for it while
        // click() is still running. Commands given nullptr start with no reply waiting.
        b.dialogs.inputs = typed ? QStringList{QString::fromLatin1(typed)} : QStringList{};
        auto *command = form->findChild<QPushButton *>(QString::fromLatin1(button));

        const auto start = Steady::now();
        command->click();
        // A window that closes by deleteLater() is destroyed here, inside the measured time, and
        // the QPointer turns null with it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto end = Steady::now();
        // Success needs both: the window gone and a chapter written. Either one alone would let a
        // command that stopped halfway pass as a fast one.
        if (form || b.state->get(TutorState::lblChapter).isEmpty())
            state.SkipWithError("the window did not close with a test");
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        state.counters["problems"] = b.data2->rowCount();
        // After a successful close the pointer is null and this does nothing; it clears away a
        // window that stayed open.
        delete form;
    }
}

void BM_Command1(benchmark::State &s)
{
    composing(s, "Command1", nullptr);
}
void BM_cmdChoose(benchmark::State &s)
{
    composing(s, "cmdChoose", "20");
}
void BM_Command2(benchmark::State &s)
{
    composing(s, "Command2", "20");
}
void BM_cmdAll(benchmark::State &s)
{
    composing(s, "cmdAll", nullptr);
}
void BM_cmdTimes(benchmark::State &s)
{
    composing(s, "cmdTimes", "10");
}

} // namespace

// Manual time makes the library use the value given to SetIterationTime(), leaving out the
// preparation and clean-up of each pass. Fifteen passes are repeated three times, and only the
// statistics over the three repetitions are printed.
BENCHMARK(BM_OpenToFirstPaint)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Command1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_cmdChoose)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Command2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_cmdAll)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_cmdTimes)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// A main of its own, because widgets need a QApplication that exists before the first benchmark
// and lives until the last has ended.
int main(int argc, char **argv)
{
    // Has to be set before the QApplication is built, which is when Qt picks its platform. A value
    // already in the environment wins, so the windows can still be watched on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
