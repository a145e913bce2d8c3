// How each character's voice sounds on each engine: median pitch and speaking rate measured on
// the audio of a fixed set of sentences, and how far the nearest other voice is (BM_Voice); and
// how its speech flows (BM_Speech): how soon the first sound comes after Speak (the time to
// make the first piece plus the quiet at its start), the longest quiet between words with no
// punctuation between them, after a comma and after a sentence's end, the voice's own pause for
// a comma inside one piece, and how far the word times stray from the sound. For a table:
//   bench_voices --benchmark_counters_tabular=true [--benchmark_filter=BM_Speech]
// The time is that of saying and measuring the sentences.
#include "figure.h"
#include "voice.h"
#include "voicemeasure.h"

#include <QElapsedTimer>
#include <QHash>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace nivra;
using namespace nivra::test;

namespace {

// A long reply, cut into several pieces by every engine, joins falling after commas, after
// full stops and (in the clause too long for one piece) between plain words.
const QString Reply = QStringLiteral(
    "Hello there, my friend! Are you ready to practise some sums with me today? What is seven "
    "plus eight? Take your time, think it through, and type your answer in the box below. When "
    "you have finished all of the problems on this page we will look at the ones that were hard "
    "and the ones that were easy and then we will count them all up together to see how well you "
    "did, and after that we can have a little rest.");
// Short enough to be one piece on every engine: its comma pause is the voice's own.
const QString OnePiece = QStringLiteral("Seven, eight and nine.");

// The character's voice as one engine speaks it: "flite" is the voice as configured (espeak-ng
// where the machine lacks its Flite voice), "espeak-ng" the voice with Flite left out.
FigureVoice voiceOn(const QString &character, const QString &engine)
{
    QString error;
    const auto figure = Figure::load(sourceCharacterDir() + u'/' + character, &error);
    if (!figure) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(character), qPrintable(error));
        return {};
    }
    return engine == u"flite" ? figure->voice : espeakVoiceOf(figure->voice);
}

VoiceFigures figuresOf(const QString &character, const QString &engine)
{
    static QHash<QString, VoiceFigures> measured;
    const QString key = character + u'/' + engine;
    if (!measured.contains(key))
        measured.insert(key, measureVoice(voiceOn(character, engine)));
    return measured.value(key);
}

void BM_Voice(benchmark::State &state, const char *character, const char *engine)
{
    const QString name = QString::fromLatin1(character);
    const QString on = QString::fromLatin1(engine);
    const FigureVoice voice = voiceOn(name, on);
    VoiceFigures figures;
    for (auto _ : state)
        figures = measureVoice(voice);
    if (!figures.isValid()) {
        state.SkipWithError("the voice made no sound");
        return;
    }
    state.counters["pitch_Hz"] = figures.pitchHz;
    state.counters["pitch_spread_pct"] = figures.pitchSpread * 100;
    state.counters["words_per_min"] = figures.wordsPerMinute;
    state.counters["speech_s"] = figures.speechSeconds;
    // The nearest other voice on the same engine, and how far it is (pitch or rate).
    QString nearest;
    double distance = 1e9;
    for (const QString &other : sourceCharacters()) {
        if (other == name)
            continue;
        const VoiceFigures theirs = figuresOf(other, on);
        if (theirs.isValid() && voiceDistance(figures, theirs) < distance) {
            distance = voiceDistance(figures, theirs);
            nearest = other;
        }
    }
    state.counters["nearest_pct"] = nearest.isEmpty() ? 0 : distance * 100;
    state.SetLabel(QStringLiteral("spoken by %1, nearest %2")
                       .arg(figures.engine, nearest.isEmpty() ? QStringLiteral("-") : nearest)
                       .toStdString());
}

void BM_Speech(benchmark::State &state, const char *character, const char *engine)
{
    const FigureVoice voice = voiceOn(QString::fromLatin1(character), QString::fromLatin1(engine));
    SpeechFlow flow;
    double makeMs = 0;
    QString spokenBy;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const auto job = SpeechEngine::shared().submit(Reply, voice);
        job->waitReady(1);
        makeMs = double(clock.nsecsElapsed()) / 1e6;
        flow = measureFlow(*job->wait());
        spokenBy = QString::fromLatin1(job->engine());
    }
    if (flow.leadMs < 0) {
        state.SkipWithError("the voice made no sound");
        return;
    }
    const SpeechFlow own = measureFlow(*SpeechEngine::shared().submit(OnePiece, voice)->wait());
    state.counters["first_sound_ms"] = makeMs + flow.leadMs;
    state.counters["lead_ms"] = flow.leadMs;
    state.counters["plain_gap_ms"] = flow.plainGapMs;
    state.counters["comma_gap_ms"] = flow.commaGapMs;
    state.counters["stop_gap_ms"] = flow.stopGapMs;
    state.counters["join_gap_ms"] = flow.joinGapMs;
    state.counters["own_comma_ms"] = own.commaGapMs;
    state.counters["word_error_ms"] = flow.wordErrorMs;
    state.counters["tail_ms"] = flow.tailMs;
    state.SetLabel(QStringLiteral("spoken by %1").arg(spokenBy).toStdString());
}

} // namespace

#define NIVRA_VOICE_BENCH(character)                                                               \
    BENCHMARK_CAPTURE(BM_Voice, character##_flite, #character, "flite")                            \
        ->Iterations(1)                                                                            \
        ->Unit(benchmark::kMillisecond);                                                           \
    BENCHMARK_CAPTURE(BM_Voice, character##_espeak, #character, "espeak-ng")                       \
        ->Iterations(1)                                                                            \
        ->Unit(benchmark::kMillisecond);                                                           \
    BENCHMARK_CAPTURE(BM_Speech, character##_flite, #character, "flite")                           \
        ->Iterations(1)                                                                            \
        ->Unit(benchmark::kMillisecond);                                                           \
    BENCHMARK_CAPTURE(BM_Speech, character##_espeak, #character, "espeak-ng")                      \
        ->Iterations(1)                                                                            \
        ->Unit(benchmark::kMillisecond)

NIVRA_VOICE_BENCH(genie);
NIVRA_VOICE_BENCH(merlin);
NIVRA_VOICE_BENCH(peedy);
NIVRA_VOICE_BENCH(robby);
