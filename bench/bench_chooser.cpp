// The character selection and story windows on the real service (offscreen windows, silent
// audio, the real clock) over a copy of the shipped database.
#include "benchstore.h"
#include "characterchoice.h"
#include "clock.h"
#include "database.h"
#include "form1.h"
#include "frmagent.h"
#include "printsurface.h"
#include "random.h"
#include "sound.h"
#include "testsupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

using namespace nivra;

namespace {

// A nested event loop, not a sleep: timers, repaints and the characters' own events go on being
// handled during the wait. The timer is bound to the loop, so it cannot fire into a loop that is
// already gone.
void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Takes the second field of statm, the resident pages, and counts 4 KiB for each: 25,000 pages
// give 100,000. The result holds only where pages are 4 KiB. Where /proc cannot be read the answer
// is 0, which means "unknown" and not "no memory".
long rssKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readAll().split(' ').value(1).toLong() * 4;
}

// The program's pieces as main() builds them, on a copy of the shipped database.
struct Program : bench::BenchStore
{
    // Declared before the service that is built on it, so it is destroyed after that service.
    SystemClock clock;
    std::unique_ptr<CharacterService> service;

    // The base class has the store ready before the body runs; the service comes last and reads
    // its characters from the shipped folder, not from the copied store.
    Program()
        : BenchStore(7, QStringLiteral("UPDATE Table1 SET Name = 'Sam', Agent = 'genie'"),
                     Query::startupSet())
    {
        service = std::make_unique<CharacterService>(
            clock, CharacterService::Options{
                       QDir(test::shippedAppDir()).filePath(QStringLiteral("characters")), true,
                       QString(), true, QPoint(10, 200)});
    }
};

// Stops at the first character that is not visible, so true means the whole line-up is on screen
// at the same moment.
bool allShown(CharacterLineUp &lineUp)
{
    for (int i = 0; i < CharacterLineUp::Count; ++i) {
        if (!lineUp.character(i).isVisible())
            return false;
    }
    return true;
}

// Gives StoryReader the preview it asks for without opening a window: the surface is a real one,
// while titles, text and the request to show are dropped. No window cost therefore enters the
// speaking time.
class NullPreview final : public PreviewWindow
{
public:
    PrintSurface printSurface;
    PrintSurface &surface() override { return printSurface; }
    void setTxtShow(const QString &) override {}
    void setTitle(const QString &) override {}
    void showPreview() override {}
};

// Repeats a pool of 25 words in order, so the same count gives the same story: 2,000 words are 80
// rounds of the pool. The only full stop comes at the very end, which makes the whole story one
// sentence.
QString words(int count)
{
    const QStringList pool = QStringLiteral("once upon a time a little dragon counted seven shiny "
                                            "apples under the old oak tree and "
                                            "then shared them with three friends who laughed")
                                 .split(u' ');
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << pool[i % pool.size()];
    return out.join(u' ') + u'.';
}

} // namespace

// Opening frmAgent to the moment all four characters are on screen.
static void BM_AgentWindowToFourShown(benchmark::State &state)
{
    Program program;
    qint64 loadNs = 0;
    // Each pass builds a new window, so loading the characters is part of every measurement;
    // loadNs sums that share separately and is divided by the iterations at the end.
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto *window = new frmAgent(*program.state, *program.service);
        loadNs += timer.nsecsElapsed();
        window->show();
        // Events are handled in slices of about a millisecond, so the moment of the fourth
        // appearance is caught closely. After five seconds the wait gives up, and a time near
        // 5,000 ms means the characters did not all appear.
        while (!allShown(window->logic().lineUp()) && timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        // The clock has been read by now: stopping the characters, deleting the window and the
        // pause that lets leftover events run stay outside the reported time.
        window->logic().lineUp().stopAll();
        delete window;
        spin(200);
    }
    // Of which loading the four character files and queueing their line-up.
    state.counters["load_ms"] = loadNs / 1e6 / double(state.iterations());
}
BENCHMARK(BM_AgentWindowToFourShown)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// Nivra Speak of a 2,000-word story to the first audio of the first reader (genie).
static void BM_StorySpeakToFirstAudio(benchmark::State &state)
{
    Program program;
    NullPreview preview;
    StoryReader reader(*program.state, *program.service,
                       [&]() -> PreviewWindow & { return preview; });
    reader.load();
    // Genie is brought on screen and given a second and a half beforehand, so that the figure
    // holds the way from text to sound and not his entrance.
    reader.lineUp().character(0).show();
    spin(1500);
    const QString story = words(int(state.range(0)));
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        reader.speak(story);
        const CharacterHandle genie = reader.lineUp().character(0);
        // speechMs() stays negative until speech is under way, so the first value of zero or more
        // ends the wait; five seconds is the limit here too.
        while (genie.speechMs() < 0 && timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        // Lets him talk briefly, leaves the reader, then waits again, so that the next pass does
        // not start on top of the speech of this one.
        spin(300);
        reader.leave();
        spin(300);
    }
}
BENCHMARK(BM_StorySpeakToFirstAudio)
    ->Arg(2000)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// The whole program's resident memory with the main window and frmAgent's four characters on
// screen and genie speaking.
static void BM_MemoryFourOnScreen(benchmark::State &state)
{
    Program program;
    SilentSound sound;
    test::ScriptedDialogs dialogs;
    Form1 form({program.app.path(), *program.db, program.random, program.clock, dialogs, sound,
                *program.service});
    form.load();
    form.show();
    spin(500);
    // No manual time is set here, so the reported time consists largely of the fixed waits. The
    // result lies in the counters.
    for (auto _ : state) {
        form.mnuChangeNivra->trigger();
        frmAgent *window = form.characterChoice();
        spin(3000);
        // Read while the window is still open, after three seconds for the characters to arrive.
        // The memory figure describes four characters only when four_shown is 1.
        state.counters["MiB_total"] = rssKb() / 1024.0;
        state.counters["four_shown"] = allShown(window->logic().lineUp()) ? 1 : 0;
        window->Command1->click();
        spin(300);
    }
}
BENCHMARK(BM_MemoryFourOnScreen)->Iterations(1)->Unit(benchmark::kMillisecond);
