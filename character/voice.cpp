#include "voice.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <thread>

namespace nivra {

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

bool endsSentence(const QString &text, qsizetype i)
{
    const QChar c = text[i];
    const bool stop = c == u'.' || c == u'!' || c == u'?' || c == u';' || c == u':' || c == u'\n';
    return stop && (i + 1 == text.size() || text[i + 1].isSpace());
}

bool endsClause(const QString &text, qsizetype i)
{
    return text[i] == u',' && i + 1 < text.size() && text[i + 1].isSpace();
}

// Cuts what is said into pieces the voice thread makes one at a time: the first one short so
// speech starts at once, later ones up to the engine's limit. A cut falls at the last sentence
// end within the limit, else (on an engine that cuts at clauses) the last comma, else at the
// last blank, else (one endless word) at the limit.
void splitSay(const SpeechPiece &say, bool first, const VoiceEngine &speaker,
              std::vector<SpeechPiece> &out)
{
    const QString &text = say.text;
    const bool clauses = speaker.firstPieceChars() < speaker.pieceChars() / 2;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype limit = first ? speaker.firstPieceChars() : speaker.pieceChars();
        first = false;
        qsizetype cut = text.size();
        if (text.size() - pos > limit) {
            qsizetype sentence = -1, clause = -1, blank = -1;
            for (qsizetype i = pos; i < pos + limit; ++i) {
                if (endsSentence(text, i))
                    sentence = i + 1;
                else if (clauses && endsClause(text, i))
                    clause = i + 1;
                else if (text[i].isSpace() && i > pos)
                    blank = i;
            }
            cut = sentence > pos ? sentence
                  : clause > pos ? clause
                  : blank > pos  ? blank
                                 : pos + limit;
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

SpeechJob::SpeechJob(SpeechEngine &engine, const QString &text,
                     std::shared_ptr<VoiceEngine> speaker)
    : m_engine(engine), m_speaker(std::move(speaker)), m_sampleRate(m_speaker->sampleRate())
{
    const SpeechScript script = parseSpeech(text);
    m_display = script.display;
    std::vector<SpeechPiece> cut;
    bool first = true;
    for (const SpeechPiece &piece : script.pieces) {
        if (piece.kind == SpeechPiece::Say) {
            splitSay(piece, first, *m_speaker, cut);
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
    u->joins = m_joins;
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
}

std::shared_ptr<VoiceEngine> SpeechEngine::speaker(const FigureVoice &voice)
{
    if (voice.flite.isEmpty())
        return m_espeak.voice(voice);
    QString why;
    if (auto flite = m_flite.voice(voice, &why)) {
        m_fliteSpeaks = true;
        return flite;
    }
    std::lock_guard lock(m_warnedMutex);
    if (m_warned.insert(voice.flite).second)
        std::fprintf(stderr,
                     "Nivra Math: the Flite voice \"%s\" is not available (%s); speaking with "
                     "espeak-ng instead\n",
                     qPrintable(voice.flite), qPrintable(why));
    return m_espeak.voice(voice);
}

std::shared_ptr<SpeechJob> SpeechEngine::submit(const QString &text, const FigureVoice &voice)
{
    return std::make_shared<SpeechJob>(*this, text, speaker(voice));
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

// Takes one piece from its engine into the job as it comes: its timing first, then its audio
// run by run, so playing can begin before the piece is whole. The quiet an engine puts before
// and after every piece it says is cut to a few ms that fade in and out, so pieces join without
// a pause of their own; a piece that ends at punctuation is followed by the voice's own pause
// for it. Word and mouth times move with what was cut.
class PieceWriter final : public PieceSink
{
public:
    PieceWriter(SpeechJob &job, const SpeechJob::Piece &piece, qint64 startSample)
        : m_job(job), m_piece(piece), m_startSample(startSample),
          m_offsetMs(startSample * 1000 / job.m_sampleRate),
          m_fade(qsizetype(job.m_sampleRate) * JoinFadeMs / 1000)
    {
    }

    // What the engine says for the piece: the shown text with the engine's own spoken forms
    // swapped in, and where each shown word starts in it.
    QString said()
    {
        const QString &text = m_piece.piece.text;
        QString out;
        qsizetype i = 0;
        while (i < text.size()) {
            if (text[i].isSpace()) {
                out += text[i++];
                continue;
            }
            const qsizetype start = i;
            while (i < text.size() && !text[i].isSpace())
                ++i;
            const QString token = text.mid(start, i - start);
            const QString form = m_job.m_speaker->spokenForm(token);
            out += form.isEmpty() ? token : form;
            m_map.append({int(out.size()), int(start)});
        }
        return out;
    }

    bool timing(Timing t) override
    {
        if (m_job.isCancelled())
            return false;
        m_timed = true;
        m_silent = t.silent;
        m_timing = std::move(t);
        // Silent timing has no audio to trim: it stands as it is.
        if (m_silent)
            applyTiming(0);
        return true;
    }

    bool audio(const qint16 *samples, qsizetype count) override
    {
        if (m_job.isCancelled())
            return false;
        if (count <= 0)
            return true;
        if (!m_timed)
            timing({});
        std::vector<qint16> out;
        for (qsizetype i = 0; i < count; ++i) {
            const qint16 s = samples[i];
            const bool quiet = std::abs(int(s)) <= QuietLevel;
            if (!m_sounded) {
                m_held.push_back(s);
                // Before the first sound only the last few ms are kept, to fade in.
                if (quiet && qsizetype(m_held.size()) < 4 * m_fade)
                    continue;
                const qsizetype extra = qsizetype(m_held.size()) - (quiet ? m_fade : m_fade + 1);
                if (extra > 0) {
                    m_held.erase(m_held.begin(), m_held.begin() + extra);
                    m_leadCut += extra;
                }
                if (quiet)
                    continue;
                m_held.pop_back();
                m_sounded = true;
                applyTiming(m_leadCut);
                for (size_t k = 0; k < m_held.size(); ++k)
                    out.push_back(qint16(m_held[k] * qint64(k) / qint64(m_held.size())));
                m_held.clear();
            }
            if (quiet) {
                // Quiet inside the piece stays; at its end it is cut.
                m_held.push_back(s);
                continue;
            }
            out.insert(out.end(), m_held.begin(), m_held.end());
            m_held.clear();
            out.push_back(s);
        }
        return write(std::move(out));
    }

    // The piece is whole: the quiet after its last sound is cut and the mouth closes there,
    // the pause for its punctuation follows; a silent one takes its time now.
    void finish()
    {
        if (!m_timed)
            timing({});
        if (m_silent) {
            std::lock_guard lock(m_job.m_mutex);
            if (m_count == 0)
                m_job.m_totalSamples += m_lengthMs * m_job.m_sampleRate / 1000;
            addMouth(m_job.m_mouth,
                     (m_job.m_totalSamples - m_startSample) * 1000 / m_job.m_sampleRate +
                         m_offsetMs,
                     Mouth::Rest);
            return;
        }
        if (!m_sounded)
            applyTiming(m_leadCut + qint64(m_held.size()));
        std::vector<qint16> out;
        const qsizetype keep = m_sounded ? std::min<qsizetype>(m_fade, m_held.size()) : 0;
        for (qsizetype k = 0; k < keep; ++k)
            out.push_back(qint16(m_held[size_t(k)] * qint64(keep - k) / qint64(keep)));
        m_held.clear();
        write(std::move(out));
        {
            std::lock_guard lock(m_job.m_mutex);
            // Shapes the cut left no time to be seen give way to the closed mouth.
            const qint64 end = m_job.m_totalSamples * 1000 / m_job.m_sampleRate;
            auto &mouth = m_job.m_mouth;
            while (!mouth.isEmpty() && mouth.last().ms >= m_offsetMs &&
                   (mouth.last().ms > end ||
                    (mouth.last().ms > end - MinMouthMs && mouth.last().shape != Mouth::Rest)))
                mouth.removeLast();
            addMouth(mouth, end, Mouth::Rest);
        }
        const int pause = m_job.m_speaker->pauseMs(lastMark(), m_piece.piece.rate);
        write(std::vector<qint16>(size_t(qint64(pause) * m_job.m_sampleRate / 1000), 0));
    }

private:
    // The punctuation the piece's text ends with, or a blank.
    QChar lastMark() const
    {
        const QString &text = m_piece.piece.text;
        qsizetype i = text.size();
        while (i > 0 && text[i - 1].isSpace() && text[i - 1] != u'\n')
            --i;
        return i > 0 ? text[i - 1] : QChar(u' ');
    }

    // The piece's words and mouth shapes on the job's time axis, cut samples before the first
    // kept one.
    void applyTiming(qint64 cut)
    {
        if (m_applied)
            return;
        m_applied = true;
        const qint64 cutMs = cut * 1000 / m_job.m_sampleRate;
        const Timing &t = m_timing;
        m_lengthMs = std::max<qint64>(t.lengthMs - cutMs, 0);
        // Engine positions are in the said text: each stands for the shown word it came from.
        QList<std::pair<qint64, int>> events;
        for (const auto &[ms, pos] : t.words) {
            // The first word that ends past the position, as wordTimes reads it.
            for (const auto &[saidEnd, shownAt] : m_map) {
                if (pos < saidEnd) {
                    events.append({std::max<qint64>(ms - cutMs, 0), shownAt});
                    break;
                }
            }
        }
        QList<Token> list;
        for (int w = 0; w < m_piece.wordCount; ++w) {
            const Utterance::Word &word = m_job.m_words[m_piece.firstWord + w];
            list.append({word.start - m_piece.piece.displayStart, word.length});
        }
        const QList<qint64> times = wordTimes(list, m_lengthMs, events);
        std::lock_guard lock(m_job.m_mutex);
        for (const qint64 time : times) {
            const qint64 previous = m_job.m_wordMs.empty() ? 0 : m_job.m_wordMs.back();
            m_job.m_wordMs.push_back(std::max(m_offsetMs + time, previous));
        }
        for (const auto &[ms, shape] : t.mouth)
            addMouth(m_job.m_mouth, m_offsetMs + std::clamp<qint64>(ms - cutMs, 0, m_lengthMs),
                     shape);
    }

    bool write(std::vector<qint16> samples)
    {
        if (samples.empty())
            return true;
        const auto count = qint64(samples.size());
        std::lock_guard lock(m_job.m_mutex);
        if (!m_job.m_discard) {
            g_heldSamples += count;
            m_job.m_blocks.push_back({m_job.m_totalSamples, std::move(samples)});
        }
        m_job.m_totalSamples += count;
        m_count += count;
        m_job.m_readyMs = m_job.m_totalSamples * 1000 / m_job.m_sampleRate;
        announce();
        return true;
    }

    // Under the job's lock, so a callback cleared on the window thread is never called later.
    void announce()
    {
        if (m_job.m_onFirstPiece && m_job.canBegin())
            std::exchange(m_job.m_onFirstPiece, nullptr)();
        m_job.m_progress.notify_all();
    }

    SpeechJob &m_job;
    const SpeechJob::Piece &m_piece;
    const qint64 m_startSample;
    const qint64 m_offsetMs;
    const qsizetype m_fade; // samples of quiet kept at either end of the sound
    QList<std::pair<int, int>>
        m_map; // where each word ends in the said text, where it starts shown
    bool m_timed = false;
    bool m_applied = false;
    bool m_silent = false;
    bool m_sounded = false;     // the first sound has come
    qint64 m_leadCut = 0;       // samples of quiet cut before it
    std::vector<qint16> m_held; // quiet not yet known to be followed by sound
    Timing m_timing;
    qint64 m_lengthMs = 0;
    qint64 m_count = 0;
};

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
    const int rate = job.m_sampleRate;
    const qint64 offsetMs = startSample * 1000 / rate;
    if (p.piece.kind == SpeechPiece::Say) {
        {
            std::lock_guard lock(job.m_mutex);
            if (std::exchange(job.m_said, true))
                job.m_joins.append(offsetMs);
        }
        PieceWriter writer(job, p, startSample);
        job.m_speaker->say(writer.said(), p.piece.rate, writer);
        if (job.isCancelled())
            return false;
        writer.finish();
    }
    if (job.isCancelled())
        return false;
    std::lock_guard lock(job.m_mutex);
    if (p.piece.kind == SpeechPiece::Mark) {
        // Exactly at the join of two pieces, so no engine quirk can lose one.
        job.m_bookmarks.append({offsetMs, p.piece.value});
    } else if (p.piece.kind == SpeechPiece::Pause) {
        addMouth(job.m_mouth, offsetMs, Mouth::Rest);
        // Real quiet, so a device plays on through it.
        const qint64 count = qint64(p.piece.value) * rate / 1000;
        if (!job.m_discard && count > 0) {
            g_heldSamples += count;
            job.m_blocks.push_back({job.m_totalSamples, std::vector<qint16>(size_t(count), 0)});
        }
        job.m_totalSamples += count;
    }
    ++job.m_nextPiece;
    job.m_readyMs = job.m_totalSamples * 1000 / rate;
    if (job.m_nextPiece == job.m_pieces.size())
        job.m_complete = true;
    // Under the lock, so a callback cleared on the window thread is never called later.
    if (job.m_onFirstPiece && job.canBegin())
        std::exchange(job.m_onFirstPiece, nullptr)();
    job.m_progress.notify_all();
    return true;
}

} // namespace nivra
