// Speech start latency, frame cost, CPU share of an idle and a busy character, and memory per
// loaded character, measured on the real service (offscreen windows, silent audio).
#include "characterservice.h"
#include "clock.h"
#include "figure.h"
#include "figurerenderer.h"
#include "voice.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <cstring>
#include <sys/resource.h>

using namespace nivra;

namespace {

QString characterDir()
{
    static QTemporaryDir dir;
    static bool ready = false;
    if (!ready) {
        ready = true;
        const QDir shipped(QStringLiteral(NIVRA_BENCH_APP_DIR "/characters"));
        for (const QString &f : shipped.entryList({QStringLiteral("*.nvc")}))
            QFile::copy(shipped.filePath(f), dir.filePath(f));
        QString error;
        QFile tiny(dir.filePath(QStringLiteral("tiny.nvc")));
        if (tiny.open(QIODevice::WriteOnly))
            tiny.write(Figure::packFolder(QStringLiteral(NIVRA_BENCH_TEST_DATA "/character/tiny"),
                                          &error));
    }
    return dir.path();
}

QString benchCharacter()
{
    return QFile::exists(characterDir() + QStringLiteral("/genie.nvc")) ? QStringLiteral("genie")
                                                                        : QStringLiteral("tiny");
}

const QString ThirtyWords = QStringLiteral(
    "Hello there, my friend. Today we will practise adding numbers together. What is seven plus "
    "eight? Take your time, think it through, and type your answer in the box below.");

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long rssKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readAll().split(' ').value(1).toLong() * 4;
}

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

// Longest stall of the window thread while it lives: a 1 ms timer notes the widest gap.
class StallWatch
{
public:
    StallWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_longest = std::max(m_longest, m_since.restart()); });
        m_since.start();
        m_timer.start(1);
    }
    qint64 longestMs() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};

QString longText(int chars)
{
    QString text;
    for (int i = 0; text.size() < chars; ++i)
        text += QStringLiteral("Problem %1 is seven times eight, which makes fifty six. ").arg(i);
    return text.left(chars);
}

// Speak to the first sample of its audio, on the real clock with a visible character: a
// thirty-word reply (arg 30) and a 20,000-character story (arg 20000). Also the longest the
// window thread was held up from the Speak to a second into the speech.
// The second argument picks the voice: 0 the benchmark character's own (genie: Flite rms),
// 1 the test character's espeak-ng voice. With a third argument of 1 each Speak comes right
// after a StopAll cut the speech before: the cut must not hold the next one up.
static void BM_SpeakToFirstSample(benchmark::State &state)
{
    SystemClock clock;
    CharacterService service(clock, {characterDir(), true, {}, true});
    AgentConnection agent(service);
    const QString name = state.range(1) == 1 ? QStringLiteral("tiny") : benchCharacter();
    agent.load(name, service.characterFile(name));
    CharacterHandle c = agent.character(name);
    c.show();
    spin(1500);
    const QString text = state.range(0) == 30 ? ThirtyWords : longText(int(state.range(0)));
    qint64 stall = 0;
    for (auto _ : state) {
        StallWatch watch;
        QElapsedTimer timer;
        timer.start();
        c.speak(text);
        while (c.speechMs() < 0 && timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        spin(1000);
        stall = std::max(stall, watch.longestMs());
        c.stopAll();
        if (state.range(2) == 0)
            spin(300);
    }
    state.counters["longest_stall_ms"] = double(stall);
}
BENCHMARK(BM_SpeakToFirstSample)
    ->Args({30, 0, 0})
    ->Args({20000, 0, 0})
    ->Args({30, 1, 0})
    ->Args({20000, 1, 0})
    ->Args({30, 0, 1})
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// Resident memory added by a thousand Speaks queued behind a speech in progress.
static void BM_ThousandQueuedSpeaks(benchmark::State &state)
{
    for (auto _ : state) {
        SystemClock clock;
        CharacterService service(clock, {characterDir(), true, {}, true});
        AgentConnection agent(service);
        agent.load(benchCharacter(), service.characterFile(benchCharacter()));
        CharacterHandle c = agent.character(benchCharacter());
        c.show();
        spin(1500);
        const long idle = rssKb();
        for (int i = 0; i < 1000; ++i)
            c.speak(ThirtyWords);
        spin(2000);
        state.counters["MiB_above_idle"] = (rssKb() - idle) / 1024.0;
        QString error;
        const auto figure = Figure::load(service.characterFile(benchCharacter()), &error);
        const int rate = SpeechEngine::shared().submit(QString(), figure->voice)->sampleRate();
        state.counters["held_audio_s"] = double(SpeechEngine::heldSamples()) / rate;
        c.stopAll();
    }
}
BENCHMARK(BM_ThousandQueuedSpeaks)->Iterations(1)->Unit(benchmark::kMillisecond);

// One frame of the figure: pose, part blits and the window mask.
static void BM_FigureFrame(benchmark::State &state)
{
    QString error;
    const auto figure =
        Figure::load(characterDir() + u'/' + benchCharacter() + QStringLiteral(".nvc"), &error);
    FigureRenderer renderer(figure);
    const PosePlayer player(*figure);
    const Animation *wave = figure->animation(QStringLiteral("Wave"));
    QImage frame(170, 170, QImage::Format_ARGB32_Premultiplied);
    qint64 t = 0;
    for (auto _ : state) {
        frame.fill(Qt::transparent);
        QPainter p(&frame);
        renderer.paint(p, player.poseAt(*wave, t % wave->duration), QRectF(0, 0, 170, 170));
        p.end();
        benchmark::DoNotOptimize(QBitmap::fromImage(frame.createAlphaMask()));
        t += 33;
    }
}
BENCHMARK(BM_FigureFrame)->Unit(benchmark::kMicrosecond);

// CPU share of one character on screen over 3 s: idling (arg 0) or gesturing and speaking (1).
static void BM_CharacterCpu(benchmark::State &state)
{
    SystemClock clock;
    CharacterService service(clock, {characterDir(), true, {}, true});
    AgentConnection agent(service);
    agent.load(benchCharacter(), service.characterFile(benchCharacter()));
    CharacterHandle c = agent.character(benchCharacter());
    c.show();
    spin(1500);
    for (auto _ : state) {
        if (state.range(0) == 1) {
            // Synthesis runs ahead, once per Speak (see BM_SpeakToFirstSample); what is measured
            // here is the steady cost of gesturing, moving the mouth and the balloon.
            c.speak(ThirtyWords);
            for (int i = 0; i < 3; ++i) {
                c.play(QStringLiteral("Explain"));
                c.speak(ThirtyWords);
            }
            spin(500);
        }
        const double cpu0 = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        spin(3000);
        state.counters["cpu_percent"] = 100.0 * (cpuSeconds() - cpu0) / (wall.elapsed() / 1000.0);
        c.stopAll();
    }
}
BENCHMARK(BM_CharacterCpu)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// Resident memory added by each loaded character with its window and part cache.
static void BM_MemoryPerCharacter(benchmark::State &state)
{
    for (auto _ : state) {
        SystemClock clock;
        CharacterService service(clock, {characterDir(), true, {}, true});
        AgentConnection agent(service);
        const QStringList names = QDir(characterDir()).entryList({QStringLiteral("*.nvc")});
        spin(100);
        const long before = rssKb();
        for (const QString &file : names) {
            const QString name = file.chopped(4);
            agent.load(name, service.characterFile(name));
            agent.character(name).show();
        }
        spin(1500);
        state.counters["kb_per_character"] =
            double(rssKb() - before) / std::max<qsizetype>(1, names.size());
    }
}
BENCHMARK(BM_MemoryPerCharacter)->Iterations(1)->Unit(benchmark::kMillisecond);

const char *const FliteVoices[] = {"rms", "slt", "awb", "kal16"};

FigureVoice fliteVoice(int index)
{
    FigureVoice voice;
    voice.flite = QString::fromLatin1(FliteVoices[index]);
    return voice;
}

// Flite's speed on the voice thread: seconds of speech made per second of work, for the
// thirty-word reply with each voice (0 rms, 1 slt, 2 awb, 3 kal16).
static void BM_FliteSynthesis(benchmark::State &state)
{
    const FigureVoice voice = fliteVoice(int(state.range(0)));
    SpeechEngine::shared().submit(QStringLiteral("Warm up."), voice)->wait();
    qint64 spokenMs = 0;
    double workS = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const auto u = SpeechEngine::shared().submit(ThirtyWords, voice)->wait();
        workS += timer.nsecsElapsed() / 1e9;
        spokenMs += u->durationMs;
        state.counters["engine_is_flite"] =
            std::strcmp(SpeechEngine::shared().submit(QString(), voice)->engine(), "flite") == 0;
    }
    state.counters["x_real_time"] = spokenMs / 1000.0 / workS;
}
BENCHMARK(BM_FliteSynthesis)->DenseRange(0, 3)->Iterations(5)->Unit(benchmark::kMillisecond);

// Resident memory one Flite voice adds once loaded and used (the first voice also brings in
// Flite itself and its lexicon). Run as a fresh process per voice for a clean figure:
// --benchmark_filter=BM_FliteVoiceMemory/N.
static void BM_FliteVoiceMemory(benchmark::State &state)
{
    for (auto _ : state) {
        const long before = rssKb();
        SpeechEngine::shared().submit(ThirtyWords, fliteVoice(int(state.range(0))))->wait();
        state.counters["MiB_added"] = (rssKb() - before) / 1024.0;
    }
}
BENCHMARK(BM_FliteVoiceMemory)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kMillisecond);
