#include "voice.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cstring>
#include <limits>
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

namespace {

// Mouth shapes are held at least this long so they read on screen.
constexpr qint64 MinMouthMs = 60;

struct Collector
{
    std::vector<qint16> *samples = nullptr;
    const SpeechJob *job = nullptr;
    QList<std::pair<qint64, int>> words;      // ms, character position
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

// Gives every word of a piece a start time within it: from the engine's word events where it
// sent one, spread between its neighbours where it skipped a short word.
QList<qint64> wordTimes(const QList<Token> &words, qint64 duration,
                        const QList<std::pair<qint64, int>> &events)
{
    QList<qint64> times(words.size(), -1);
    if (words.isEmpty())
        return times;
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
    for (qint64 &t : times)
        t = std::clamp<qint64>(t, 0, duration);
    return times;
}

void addMouth(QList<Utterance::MouthShape> &mouth, qint64 ms, Mouth shape)
{
    if (!mouth.isEmpty()) {
        if (mouth.last().shape == shape)
            return;
        if (ms < mouth.last().ms + MinMouthMs) {
            // Too soon to change again: a closing to rest still lands once the hold is over.
            if (shape != Mouth::Rest)
                return;
            ms = mouth.last().ms + MinMouthMs;
        }
    }
    mouth.append({ms, shape});
}

Mouth shapeAt(const QList<Utterance::MouthShape> &mouth, qint64 ms)
{
    const auto it =
        std::upper_bound(mouth.begin(), mouth.end(), ms,
                         [](qint64 t, const Utterance::MouthShape &m) { return t < m.ms; });
    return it == mouth.begin() ? Mouth::Rest : std::prev(it)->shape;
}

// The first piece is kept short so speech starts at once; later ones may run longer.
constexpr int FirstPieceChars = 120;
constexpr int PieceChars = 400;

bool endsSentence(const QString &text, qsizetype i)
{
    const QChar c = text[i];
    const bool stop = c == u'.' || c == u'!' || c == u'?' || c == u';' || c == u':' || c == u'\n';
    return stop && (i + 1 == text.size() || text[i + 1].isSpace());
}

// Cuts what is said into pieces the voice thread makes one at a time: at the last sentence
// end within the limit, else at the last blank, else (one endless word) at the limit.
void splitSay(const SpeechPiece &say, bool first, std::vector<SpeechPiece> &out)
{
    const QString &text = say.text;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype limit = first ? FirstPieceChars : PieceChars;
        first = false;
        qsizetype cut = text.size();
        if (text.size() - pos > limit) {
            qsizetype sentence = -1, blank = -1;
            for (qsizetype i = pos; i < pos + limit; ++i) {
                if (endsSentence(text, i))
                    sentence = i + 1;
                else if (text[i].isSpace() && i > pos)
                    blank = i;
            }
            cut = sentence > pos ? sentence : blank > pos ? blank : pos + limit;
        }
        SpeechPiece piece = say;
        piece.text = text.mid(pos, cut - pos);
        piece.displayStart = say.displayStart + int(pos);
        out.push_back(piece);
        pos = cut;
    }
}

std::atomic<qint64> g_heldSamples{0};

} // namespace

// ---- SpeechJob -------------------------------------------------------------------------

SpeechJob::SpeechJob(SpeechEngine &engine, const QString &text, FigureVoice voice)
    : m_engine(engine), m_voice(std::move(voice)), m_sampleRate(engine.sampleRate())
{
    const SpeechScript script = parseSpeech(text);
    m_display = script.display;
    std::vector<SpeechPiece> cut;
    bool first = true;
    for (const SpeechPiece &piece : script.pieces) {
        if (piece.kind == SpeechPiece::Say) {
            splitSay(piece, first, cut);
            first = false;
        } else {
            cut.push_back(piece);
        }
    }
    for (const SpeechPiece &piece : cut) {
        Piece p{piece, int(m_words.size()), 0};
        if (piece.kind == SpeechPiece::Say) {
            for (const Token &t : tokens(piece.text))
                m_words.append({0, piece.displayStart + t.start, t.length});
            p.wordCount = int(m_words.size()) - p.firstWord;
        }
        m_pieces.push_back(std::move(p));
    }
    // Bookmarks before anything is said stand at the very start: known before any synthesis.
    while (m_nextPiece < m_pieces.size() && m_pieces[m_nextPiece].piece.kind == SpeechPiece::Mark)
        m_bookmarks.append({0, m_pieces[m_nextPiece++].piece.value});
    if (m_nextPiece == m_pieces.size())
        m_complete = true;
}

SpeechJob::~SpeechJob()
{
    qint64 held = 0;
    for (const Block &b : m_blocks)
        held += qint64(b.samples.size());
    g_heldSamples -= held;
}

bool SpeechJob::needsWork() const
{
    return !isCancelled() && !isComplete() && readyMs() < m_wanted.load();
}

void SpeechJob::want(qint64 ms)
{
    ms = std::max<qint64>(ms, 1);
    if (ms <= m_wanted.load())
        return;
    m_wanted.store(ms);
    if (needsWork())
        m_engine.wake(shared_from_this());
}

int SpeechJob::wordAt(qint64 ms) const
{
    std::lock_guard lock(m_mutex);
    const auto it = std::upper_bound(m_wordMs.begin(), m_wordMs.end(), ms);
    return int(it - m_wordMs.begin()) - 1;
}

Mouth SpeechJob::mouthAt(qint64 ms) const
{
    std::lock_guard lock(m_mutex);
    return shapeAt(m_mouth, ms);
}

QList<Utterance::Bookmark> SpeechJob::bookmarksUpTo(int index, qint64 ms) const
{
    std::lock_guard lock(m_mutex);
    QList<Utterance::Bookmark> out;
    for (qsizetype i = index; i < m_bookmarks.size() && m_bookmarks[i].ms <= ms; ++i)
        out.append(m_bookmarks[i]);
    return out;
}

qsizetype SpeechJob::readSamples(qint64 from, qint16 *out, qsizetype max) const
{
    std::lock_guard lock(m_mutex);
    qsizetype copied = 0;
    for (const Block &b : m_blocks) {
        const qint64 end = b.first + qint64(b.samples.size());
        if (end <= from)
            continue;
        if (b.first > from + copied)
            break;
        const qint64 offset = from + copied - b.first;
        const qsizetype n = std::min<qsizetype>(max - copied, qsizetype(end - (from + copied)));
        std::copy_n(b.samples.data() + offset, n, out + copied);
        copied += n;
        if (copied == max)
            break;
    }
    return copied;
}

void SpeechJob::release(qint64 before)
{
    std::lock_guard lock(m_mutex);
    m_releasedBefore = std::max(m_releasedBefore, before);
    while (!m_blocks.empty() &&
           m_blocks.front().first + qint64(m_blocks.front().samples.size()) <= m_releasedBefore) {
        g_heldSamples -= qint64(m_blocks.front().samples.size());
        m_blocks.pop_front();
    }
}

void SpeechJob::discardAudio()
{
    m_discard = true;
    release(std::numeric_limits<qint64>::max());
}

void SpeechJob::setOnFirstPiece(std::function<void()> callback)
{
    std::lock_guard lock(m_mutex);
    m_onFirstPiece = std::move(callback);
}

void SpeechJob::waitReady(qint64 ms)
{
    want(ms);
    std::unique_lock lock(m_mutex);
    m_progress.wait(lock, [&] { return isComplete() || isCancelled() || readyMs() >= ms; });
}

std::shared_ptr<const Utterance> SpeechJob::wait()
{
    waitReady(std::numeric_limits<qint64>::max());
    auto u = std::make_shared<Utterance>();
    std::lock_guard lock(m_mutex);
    u->sampleRate = m_sampleRate;
    u->display = m_display;
    u->words = m_words;
    for (qsizetype i = 0; i < u->words.size() && i < qsizetype(m_wordMs.size()); ++i)
        u->words[i].ms = m_wordMs[size_t(i)];
    u->bookmarks = m_bookmarks;
    u->mouth = m_mouth;
    u->durationMs = readyMs();
    for (const Block &b : m_blocks)
        u->samples.insert(u->samples.end(), b.samples.begin(), b.samples.end());
    return u;
}

void SpeechJob::cancel()
{
    m_cancelled = true;
    std::lock_guard lock(m_mutex);
    m_onFirstPiece = nullptr;
    m_progress.notify_all();
}

// ---- SpeechEngine ----------------------------------------------------------------------

struct SpeechEngine::Worker
{
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::weak_ptr<SpeechJob>> jobs; // texts being spoken, oldest first
    bool quit = false;

    // The oldest job that wants more audio; forgets finished ones. Called under the lock.
    std::shared_ptr<SpeechJob> next()
    {
        for (auto it = jobs.begin(); it != jobs.end();) {
            std::shared_ptr<SpeechJob> job = it->lock();
            if (!job || job->isCancelled() || job->isComplete()) {
                if (job)
                    job->m_registered = false;
                it = jobs.erase(it);
                continue;
            }
            if (job->needsWork())
                return job;
            ++it;
        }
        return {};
    }
};

SpeechEngine &SpeechEngine::shared()
{
    static SpeechEngine engine;
    return engine;
}

qint64 SpeechEngine::heldSamples()
{
    return g_heldSamples.load();
}

SpeechEngine::SpeechEngine() : m_worker(std::make_unique<Worker>())
{
    const int rate =
        espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr,
                          espeakINITIALIZE_PHONEME_EVENTS | espeakINITIALIZE_DONT_EXIT);
    if (rate > 0) {
        m_sampleRate = rate;
        espeak_SetSynthCallback(onSynth);
    } else {
        std::fprintf(
            stderr,
            "Nivra Math: the speech engine espeak-ng did not start; characters speak silently\n");
    }
    m_worker->thread = std::thread([this] { run(); });
}

SpeechEngine::~SpeechEngine()
{
    {
        std::lock_guard lock(m_worker->mutex);
        m_worker->quit = true;
        for (auto &weak : m_worker->jobs) {
            if (auto job = weak.lock())
                job->m_cancelled = true;
        }
    }
    m_worker->wake.notify_all();
    m_worker->thread.join();
    if (m_sampleRate > 0)
        espeak_Terminate();
}

std::shared_ptr<SpeechJob> SpeechEngine::submit(const QString &text, const FigureVoice &voice)
{
    return std::make_shared<SpeechJob>(*this, text, voice);
}

void SpeechEngine::wake(const std::shared_ptr<SpeechJob> &job)
{
    {
        std::lock_guard lock(m_worker->mutex);
        if (!job->m_registered) {
            job->m_registered = true;
            m_worker->jobs.push_back(job);
        }
    }
    m_worker->wake.notify_one();
}

void SpeechEngine::run()
{
    for (;;) {
        std::shared_ptr<SpeechJob> job;
        {
            std::unique_lock lock(m_worker->mutex);
            m_worker->wake.wait(lock, [&] {
                if (m_worker->quit)
                    return true;
                job = m_worker->next();
                return bool(job);
            });
            if (m_worker->quit)
                return;
        }
        makeNextPiece(*job);
    }
}

void SpeechEngine::synthesiseSay(const SpeechJob::Piece &p, const FigureVoice &voice,
                                 const SpeechJob &job, std::vector<qint16> &samples,
                                 qint64 &silentMs, QList<std::pair<qint64, int>> &words,
                                 QList<std::pair<qint64, Mouth>> &mouth)
{
    const SpeechPiece &piece = p.piece;
    const int wordsPerMinute = piece.rate > 0 ? piece.rate : voice.rate;
    if (m_sampleRate <= 0) {
        // No engine: the words still take their time so bookmarks and the balloon behave.
        const QList<Token> tokenList = tokens(piece.text);
        const qint64 perWord = 60000 / std::clamp(wordsPerMinute, 20, 500);
        for (qsizetype w = 0; w < tokenList.size(); ++w) {
            words.append({perWord * w, tokenList[w].start});
            mouth.append({perWord * w, Mouth::Open});
            mouth.append({perWord * w + perWord / 2, Mouth::Closed});
        }
        silentMs = perWord * tokenList.size();
        return;
    }
    if (voice.espeak != m_voiceName) {
        const QByteArray name = voice.espeak.toUtf8();
        if (espeak_SetVoiceByName(name.constData()) != EE_OK)
            espeak_SetVoiceByName("en-us");
        m_voiceName = voice.espeak;
    }
    espeak_SetParameter(
        espeakRATE, std::clamp(wordsPerMinute, int(espeakRATE_MINIMUM), int(espeakRATE_MAXIMUM)),
        0);
    // Below the engine's slowest rate the extra time goes into the gaps between words.
    const int gap = wordsPerMinute < espeakRATE_MINIMUM
                        ? (60000 / wordsPerMinute - 60000 / espeakRATE_MINIMUM) / 10
                        : 0;
    espeak_SetParameter(espeakWORDGAP, gap, 0);
    espeak_SetParameter(espeakPITCH, std::clamp(voice.pitch, 0, 99), 0);
    espeak_SetParameter(espeakRANGE, std::clamp(voice.range, 0, 99), 0);

    Collector collector;
    collector.samples = &samples;
    collector.job = &job;
    g_collector = &collector;
    // Control characters would reach the engine as its own embedded commands.
    QString said = piece.text;
    for (QChar &c : said) {
        if (c.category() == QChar::Other_Control)
            c = u' ';
    }
    const QByteArray utf8 = said.toUtf8();
    espeak_Synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8,
                 nullptr, nullptr);
    g_collector = nullptr;
    words = std::move(collector.words);
    mouth = std::move(collector.phonemes);
}

bool SpeechEngine::makeNextPiece(SpeechJob &job)
{
    SpeechJob::Piece p;
    qint64 startSample = 0;
    {
        std::lock_guard lock(job.m_mutex);
        if (job.m_nextPiece >= job.m_pieces.size())
            return false;
        p = job.m_pieces[job.m_nextPiece];
        startSample = job.m_totalSamples;
    }
    const int rate = sampleRate();
    std::vector<qint16> samples;
    qint64 silentMs = 0;
    QList<std::pair<qint64, int>> words;
    QList<std::pair<qint64, Mouth>> mouth;
    switch (p.piece.kind) {
    case SpeechPiece::Mark:
        break;
    case SpeechPiece::Pause:
        silentMs = p.piece.value;
        break;
    case SpeechPiece::Say:
        synthesiseSay(p, job.m_voice, job, samples, silentMs, words, mouth);
        break;
    }
    if (job.isCancelled())
        return false;
    const qint64 count = samples.empty() ? silentMs * rate / 1000 : qint64(samples.size());
    const qint64 offsetMs = startSample * 1000 / rate;
    const qint64 durationMs = count * 1000 / rate;

    {
        std::lock_guard lock(job.m_mutex);
        if (p.piece.kind == SpeechPiece::Mark) {
            // Exactly at the join of two pieces, so no engine quirk can lose one.
            job.m_bookmarks.append({offsetMs, p.piece.value});
        } else if (p.piece.kind == SpeechPiece::Pause) {
            addMouth(job.m_mouth, offsetMs, Mouth::Rest);
        } else {
            QList<Token> list;
            for (int w = 0; w < p.wordCount; ++w) {
                const Utterance::Word &word = job.m_words[p.firstWord + w];
                list.append({word.start - p.piece.displayStart, word.length});
            }
            const QList<qint64> times = wordTimes(list, durationMs, words);
            for (const qint64 t : times) {
                const qint64 previous = job.m_wordMs.empty() ? 0 : job.m_wordMs.back();
                job.m_wordMs.push_back(std::max(offsetMs + t, previous));
            }
            for (const auto &[ms, shape] : mouth)
                addMouth(job.m_mouth, offsetMs + std::clamp<qint64>(ms, 0, durationMs), shape);
            addMouth(job.m_mouth, offsetMs + durationMs, Mouth::Rest);
        }
        if (!samples.empty() && !job.m_discard) {
            g_heldSamples += qint64(samples.size());
            job.m_blocks.push_back({startSample, std::move(samples)});
        }
        job.m_totalSamples += count;
        ++job.m_nextPiece;
        job.m_readyMs = job.m_totalSamples * 1000 / rate;
        if (job.m_nextPiece == job.m_pieces.size())
            job.m_complete = true;
        // Under the lock, so a callback cleared on the window thread is never called later.
        if (job.m_onFirstPiece && job.canBegin())
            std::exchange(job.m_onFirstPiece, nullptr)();
        job.m_progress.notify_all();
    }
    return true;
}

} // namespace nivra
