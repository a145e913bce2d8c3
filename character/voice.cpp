#include "voice.h"

#include <espeak-ng/speak_lib.h>

#include <cstring>
#include <deque>
#include <thread>

namespace nivra {

const char *mouthPartId(Mouth m)
{
    switch (m) {
    case Mouth::Rest:
        return "mouth.rest";
    case Mouth::Closed:
        return "mouth.closed";
    case Mouth::Open:
        return "mouth.open";
    case Mouth::Wide:
        return "mouth.wide";
    case Mouth::Round:
        return "mouth.round";
    case Mouth::Teeth:
        return "mouth.teeth";
    }
    return "mouth.rest";
}

int Utterance::wordAt(qint64 ms) const
{
    int found = -1;
    for (int i = 0; i < words.size() && words[i].ms <= ms; ++i)
        found = i;
    return found;
}

Mouth Utterance::mouthAt(qint64 ms) const
{
    Mouth shape = Mouth::Rest;
    for (const MouthShape &m : mouth) {
        if (m.ms > ms)
            break;
        shape = m.shape;
    }
    return shape;
}

bool SpeechJob::isReady() const
{
    std::lock_guard lock(m_mutex);
    return bool(m_result);
}

std::shared_ptr<const Utterance> SpeechJob::wait()
{
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return bool(m_result); });
    return m_result;
}

void SpeechJob::finish(std::shared_ptr<const Utterance> u)
{
    {
        std::lock_guard lock(m_mutex);
        m_result = std::move(u);
    }
    m_done.notify_all();
}

namespace {

// Mouth shapes are held at least this long so they read on screen.
constexpr qint64 MinMouthMs = 60;

struct Collector
{
    std::vector<qint16> *samples = nullptr;
    const SpeechJob *job = nullptr;
    QList<std::pair<qint64, int>> words;       // ms, character position
    QList<std::pair<qint64, Mouth>> phonemes; // ms, shape
};
thread_local Collector *g_collector = nullptr;

Mouth mouthFor(const char *name)
{
    const char c = name[0];
    if (c == 0 || c == '_' || c == ';' || c == '\'' || c == ',')
        return Mouth::Rest;
    if (std::strchr("mbp", c))
        return Mouth::Closed;
    if (std::strchr("fv", c))
        return Mouth::Teeth;
    if (std::strchr("oOuUw0", c))
        return Mouth::Round;
    if (std::strchr("iIeEjsSzZtdnlTDY", c))
        return Mouth::Wide;
    return Mouth::Open;
}

int onSynth(short *wav, int count, espeak_EVENT *events)
{
    Collector *c = g_collector;
    if (!c)
        return 1;
    if (wav && count > 0)
        c->samples->insert(c->samples->end(), wav, wav + count);
    for (espeak_EVENT *e = events; e && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
        if (e->type == espeakEVENT_WORD)
            c->words.append({e->audio_position, e->text_position - 1});
        else if (e->type == espeakEVENT_PHONEME)
            c->phonemes.append({e->audio_position, mouthFor(e->id.string)});
    }
    return c->job->isCancelled() ? 1 : 0;
}

struct Token
{
    int start;
    int length;
};

QList<Token> tokens(const QString &text)
{
    QList<Token> out;
    int i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i].isSpace())
            ++i;
        const int start = i;
        while (i < text.size() && !text[i].isSpace())
            ++i;
        if (i > start)
            out.append({start, i - start});
    }
    return out;
}

// Gives every word of a piece a start time: from the engine's word events where it sent
// one, spread between its neighbours where it skipped a short word.
void placeWords(const SpeechPiece &piece, qint64 offset, qint64 duration,
                const QList<std::pair<qint64, int>> &events, Utterance &u)
{
    const QList<Token> words = tokens(piece.text);
    if (words.isEmpty())
        return;
    QList<qint64> times(words.size(), -1);
    for (const auto &[ms, pos] : events) {
        for (qsizetype w = 0; w < words.size(); ++w) {
            if (pos < words[w].start + words[w].length) {
                if (times[w] < 0)
                    times[w] = std::max<qint64>(ms, 0);
                break;
            }
        }
    }
    if (times[0] < 0)
        times[0] = 0;
    for (qsizetype w = 1; w < words.size(); ++w) {
        if (times[w] >= 0)
            continue;
        qsizetype next = w;
        while (next < words.size() && times[next] < 0)
            ++next;
        const qint64 end = next < words.size() ? times[next] : duration;
        const qint64 begin = times[w - 1];
        const qsizetype gaps = next - w + 1;
        for (qsizetype k = w; k < next; ++k)
            times[k] = begin + (end - begin) * (k - w + 1) / gaps;
    }
    for (qsizetype w = 0; w < words.size(); ++w) {
        const qint64 t = std::clamp<qint64>(times[w], 0, duration);
        const qint64 previous = u.words.isEmpty() ? 0 : u.words.last().ms;
        u.words.append({std::max(offset + t, previous), piece.displayStart + words[w].start, words[w].length});
    }
}

void addMouth(Utterance &u, qint64 ms, Mouth shape)
{
    if (!u.mouth.isEmpty()) {
        if (u.mouth.last().shape == shape)
            return;
        if (ms < u.mouth.last().ms + MinMouthMs) {
            // Too soon to change again: a closing to rest still lands once the hold is over.
            if (shape != Mouth::Rest)
                return;
            ms = u.mouth.last().ms + MinMouthMs;
        }
    }
    u.mouth.append({ms, shape});
}

} // namespace

struct SpeechEngine::Worker
{
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<SpeechJob>> jobs;
    bool quit = false;
};

SpeechEngine &SpeechEngine::shared()
{
    static SpeechEngine engine;
    return engine;
}

SpeechEngine::SpeechEngine() : m_worker(std::make_unique<Worker>())
{
    const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr,
                                       espeakINITIALIZE_PHONEME_EVENTS | espeakINITIALIZE_DONT_EXIT);
    if (rate > 0) {
        m_sampleRate = rate;
        espeak_SetSynthCallback(onSynth);
    } else {
        std::fprintf(stderr, "Nivra Math: the speech engine espeak-ng did not start; characters speak silently\n");
    }
    m_worker->thread = std::thread([this] { run(); });
}

SpeechEngine::~SpeechEngine()
{
    {
        std::lock_guard lock(m_worker->mutex);
        m_worker->quit = true;
        for (auto &job : m_worker->jobs)
            job->cancel();
    }
    m_worker->wake.notify_all();
    m_worker->thread.join();
    if (m_sampleRate > 0)
        espeak_Terminate();
}

std::shared_ptr<SpeechJob> SpeechEngine::submit(const QString &text, const FigureVoice &voice)
{
    auto job = std::make_shared<SpeechJob>(text, voice);
    {
        std::lock_guard lock(m_worker->mutex);
        m_worker->jobs.push_back(job);
    }
    m_worker->wake.notify_one();
    return job;
}

void SpeechEngine::run()
{
    for (;;) {
        std::shared_ptr<SpeechJob> job;
        {
            std::unique_lock lock(m_worker->mutex);
            m_worker->wake.wait(lock, [this] { return m_worker->quit || !m_worker->jobs.empty(); });
            if (m_worker->jobs.empty())
                return;
            job = std::move(m_worker->jobs.front());
            m_worker->jobs.pop_front();
        }
        job->finish(synthesise(*job));
    }
}

qint64 SpeechEngine::synthesiseSegment(const SpeechPiece &piece, const FigureVoice &voice, const SpeechJob &job,
                                       Utterance &u)
{
    const qint64 offset = qint64(u.samples.size()) * 1000 / u.sampleRate;
    const int wordsPerMinute = piece.rate > 0 ? piece.rate : voice.rate;
    if (m_sampleRate <= 0 || job.isCancelled()) {
        // No engine: the words still take their time so bookmarks and the balloon behave.
        const QList<Token> words = tokens(piece.text);
        const qint64 perWord = 60000 / std::clamp(wordsPerMinute, 20, 500);
        const qint64 duration = perWord * words.size();
        QList<std::pair<qint64, int>> events;
        for (qsizetype w = 0; w < words.size(); ++w) {
            events.append({perWord * w, words[w].start});
            addMouth(u, offset + perWord * w, Mouth::Open);
            addMouth(u, offset + perWord * w + perWord / 2, Mouth::Closed);
        }
        placeWords(piece, offset, duration, events, u);
        u.samples.resize(u.samples.size() + size_t(duration * u.sampleRate / 1000), 0);
        return duration;
    }
    if (voice.espeak != m_voiceName) {
        const QByteArray name = voice.espeak.toUtf8();
        if (espeak_SetVoiceByName(name.constData()) != EE_OK)
            espeak_SetVoiceByName("en-us");
        m_voiceName = voice.espeak;
    }
    espeak_SetParameter(espeakRATE, std::clamp(wordsPerMinute, int(espeakRATE_MINIMUM), int(espeakRATE_MAXIMUM)), 0);
    // Below the engine's slowest rate the extra time goes into the gaps between words.
    const int gap = wordsPerMinute < espeakRATE_MINIMUM ? (60000 / wordsPerMinute - 60000 / espeakRATE_MINIMUM) / 10 : 0;
    espeak_SetParameter(espeakWORDGAP, gap, 0);
    espeak_SetParameter(espeakPITCH, std::clamp(voice.pitch, 0, 99), 0);
    espeak_SetParameter(espeakRANGE, std::clamp(voice.range, 0, 99), 0);

    Collector collector;
    collector.samples = &u.samples;
    collector.job = &job;
    g_collector = &collector;
    const QByteArray utf8 = piece.text.toUtf8();
    espeak_Synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    g_collector = nullptr;
    const qint64 duration = qint64(u.samples.size()) * 1000 / u.sampleRate - offset;
    placeWords(piece, offset, duration, collector.words, u);
    for (const auto &[ms, shape] : collector.phonemes)
        addMouth(u, offset + std::clamp<qint64>(ms, 0, duration), shape);
    addMouth(u, offset + duration, Mouth::Rest);
    return duration;
}

std::shared_ptr<Utterance> SpeechEngine::synthesise(const SpeechJob &job)
{
    auto u = std::make_shared<Utterance>();
    u->sampleRate = m_sampleRate > 0 ? m_sampleRate : 22050;
    const SpeechScript script = parseSpeech(job.text);
    u->display = script.display;
    for (const SpeechPiece &piece : script.pieces) {
        const qint64 now = qint64(u->samples.size()) * 1000 / u->sampleRate;
        switch (piece.kind) {
        case SpeechPiece::Mark:
            // Exactly at the join of two pieces, so no engine quirk can lose one.
            u->bookmarks.append({now, piece.value});
            break;
        case SpeechPiece::Pause:
            u->samples.resize(u->samples.size() + size_t(qint64(piece.value) * u->sampleRate / 1000), 0);
            addMouth(*u, now, Mouth::Rest);
            break;
        case SpeechPiece::Say:
            synthesiseSegment(piece, job.voice, job, *u);
            break;
        }
    }
    u->durationMs = qint64(u->samples.size()) * 1000 / u->sampleRate;
    if (m_sampleRate <= 0)
        u->samples.clear();
    return u;
}

} // namespace nivra
