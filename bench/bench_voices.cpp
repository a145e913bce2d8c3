// How each character's voice sounds on each engine: median pitch and speaking rate measured on
// the audio of a fixed set of sentences, and how far the nearest other voice is. For a table:
//   bench_voices --benchmark_counters_tabular=true
// The time is that of saying and measuring the sentences.
#include "figure.h"
#include "voicemeasure.h"

#include <QHash>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace nivra;
using namespace nivra::test;

namespace {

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

} // namespace

#define NIVRA_VOICE_BENCH(character)                                                               \
    BENCHMARK_CAPTURE(BM_Voice, character##_flite, #character, "flite")                            \
        ->Iterations(1)                                                                            \
        ->Unit(benchmark::kMillisecond);                                                           \
    BENCHMARK_CAPTURE(BM_Voice, character##_espeak, #character, "espeak-ng")                       \
        ->Iterations(1)                                                                            \
        ->Unit(benchmark::kMillisecond)

NIVRA_VOICE_BENCH(genie);
NIVRA_VOICE_BENCH(merlin);
NIVRA_VOICE_BENCH(peedy);
NIVRA_VOICE_BENCH(robby);
