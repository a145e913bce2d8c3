// How quickly the character answers an answer, on the real store and the real character
// service (silent): from Enter in txtSpell to the reply's Speak request, and to the reply's
// first audio sample. Synthesis starts at the Speak request and a whole text is made before it
// plays, so the first sample exists once the engine has made the reply's text: Enter to Speak
// plus the engine's time for that text, measured on an idle engine.
#include "database.h"
#include "datasource.h"
#include "maincommands.h"
#include "random.h"
#include "sound.h"
#include "testrun.h"
#include "testsupport.h"
#include "tutorstate.h"

#include "benchstore.h"
#include "characterservice.h"
#include "clock.h"
#include "figure.h"
#include "voice.h"

#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>

using namespace nivra;
using F = TutorState::Field;
using Steady = std::chrono::steady_clock;

namespace {

// A test of 500 times-table problems on a copy of the shipped database, with genie loaded.
struct Tutor : bench::BenchStore
{
    SystemClock clock;
    SilentSound sound;
    std::unique_ptr<CharacterService> service;
    std::unique_ptr<AgentConnection> connection;
    std::unique_ptr<TestRun> run;
    std::optional<Steady::time_point> spoke;
    QString replyText;
    FigureVoice voice;
    bool replying = false;

    Tutor()
        : BenchStore(
              3,
              QStringLiteral(
                  "UPDATE Table1 SET Name = 'Sam', Agent = 'genie'; DELETE FROM Table2;"
                  "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 499)"
                  " INSERT INTO Table2 (type, num1, num2, answer, week, Cap)"
                  " SELECT 'time', i % 13, i % 11, (i % 13) * (i % 11), 'Multiplication', 0 FROM "
                  "n;"),
              Query::wholeProblemTable())
    {
        service = std::make_unique<CharacterService>(
            clock, CharacterService::Options{
                       QDir(test::shippedAppDir()).filePath(QStringLiteral("characters")), true,
                       QString(), false});
        connection = std::make_unique<AgentConnection>(*service);
        connection->load(QStringLiteral("genie"), service->characterFile(QStringLiteral("genie")));
        const CharacterHandle genie = connection->character(QStringLiteral("genie"));
        if (genie.isNull())
            qFatal("genie did not load");
        QObject::connect(service.get(), &CharacterService::traced, service.get(),
                         [this](const QJsonObject &record) {
                             if (replying && !spoke &&
                                 record.value(QLatin1String("call")).toString() == u"Speak") {
                                 spoke = Steady::now();
                                 replyText = record.value(QLatin1String("text")).toString();
                             }
                         });
        QString figureError;
        const auto figure =
            Figure::load(service->characterFile(QStringLiteral("genie")), &figureError);
        if (!figure)
            qFatal("%s", qPrintable(figureError));
        voice = figure->voice;
        run = std::make_unique<TestRun>(*state, genie, random, clock, sound, QString());
        run->startTest();
    }

    // Types the answer and presses Enter; returns the seconds until the reply's Speak.
    double answer(bool right)
    {
        if (state->get(F::pod1) == TestRun::completedText())
            run->startTest();
        const QString answer = state->txtWord.text();
        run->answerEdited(right ? answer : answer + u'1');
        spoke.reset();
        replying = true;
        const Steady::time_point start = Steady::now();
        run->keyPressed(Qt::Key_Return);
        replying = false;
        connection->character(QStringLiteral("genie")).stopAll();
        if (!spoke)
            return -1;
        return std::chrono::duration<double>(*spoke - start).count();
    }
};

Tutor &tutor()
{
    static Tutor t;
    return t;
}

// Seconds the engine takes to make a text, once the cancelled speech before it has stopped.
double synthesis(const QString &text, const FigureVoice &voice)
{
    SpeechEngine::shared().submit(QStringLiteral("."), voice)->wait();
    const Steady::time_point start = Steady::now();
    const auto utterance = SpeechEngine::shared().submit(text, voice)->wait();
    const double seconds = std::chrono::duration<double>(Steady::now() - start).count();
    return utterance->samples.empty() ? -1 : seconds;
}

void BM_EnterToFirstSample(benchmark::State &state)
{
    const bool right = state.range(0) == 1;
    Tutor &t = tutor();
    for (auto _ : state) {
        const double toSpeak = t.answer(right);
        const double made = toSpeak < 0 ? -1 : synthesis(t.replyText, t.voice);
        if (made < 0) {
            state.SkipWithError("the reply made no sound");
            break;
        }
        state.SetIterationTime(toSpeak + made);
    }
}
BENCHMARK(BM_EnterToFirstSample)
    ->ArgName("right")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_EnterToSpeak(benchmark::State &state)
{
    const bool right = state.range(0) == 1;
    Tutor &t = tutor();
    for (auto _ : state) {
        const double seconds = t.answer(right);
        if (seconds < 0) {
            state.SkipWithError("the reply was never spoken");
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_EnterToSpeak)
    ->ArgName("right")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Exit over the start-up set of a large problem table, a tenth of it deleted by another window
// since the set was read: every problem left is marked "Unanswered" and the gone ones passed.
void BM_ExitWalk(benchmark::State &state)
{
    const qint64 problems = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        bench::BenchStore store(
            5,
            QStringLiteral(
                "DELETE FROM Table2; WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM "
                "n WHERE i < %1) INSERT INTO Table2 (type, num1, num2, answer, week) SELECT "
                "'add', i % 13, i % 11, (i % 13) + (i % 11), 'Addition' FROM n;")
                .arg(problems - 1),
            Query::startupSet());
        store.db->exec(QStringLiteral("DELETE FROM Table2 WHERE id % 10 = 3"));
        SystemClock clock;
        SilentSound sound;
        test::ScriptedDialogs dialogs;
        MainCommands commands(*store.state, dialogs, sound, clock, store.random, QString());
        int failures = 0;
        QObject::connect(&commands, &MainCommands::storeFailed, [&failures] { ++failures; });
        QObject::connect(store.data2.get(), &DataSource::rowRemoved, [&failures] { ++failures; });
        state.ResumeTiming();
        commands.exitProgram();
        state.PauseTiming();
        if (failures > 0)
            state.SkipWithError("Exit reported a failure");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ExitWalk)
    ->ArgName("problems")
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
